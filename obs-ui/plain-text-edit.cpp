/*
 * Keeps runs of spaces inside `font` elements through the document's style and, when asked, sets
 * the system's fixed font by style sheet.
 */
#include "plain-text-edit.hpp"

#include <QFontDatabase>

OBSPlainTextEdit::OBSPlainTextEdit(QWidget *parent, bool monospace) : QPlainTextEdit(parent)
{
	document()->setDefaultStyleSheet(QStringLiteral("font { white-space: pre; }"));

	if (monospace) {
		const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
		setStyleSheet(
			QStringLiteral("font-family: %1; font-size: %2pt;").arg(fixed.family()).arg(fixed.pointSize()));
	}
}
