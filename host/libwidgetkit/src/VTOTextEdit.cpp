/*
 * Keeps a text edit plain: setText shows markup literally, and pasted or dropped HTML is reduced
 * to its text if the source offers no plain text.
 */
#include "libwidgetkit/VTOTextEdit.h"

#include <QMimeData>
#include <QTextDocumentFragment>

VTOTextEdit::VTOTextEdit(QWidget *parent) : QTextEdit(parent)
{
	setAcceptRichText(false);
}

VTOTextEdit::~VTOTextEdit() = default;

void VTOTextEdit::setText(const QString &text)
{
	setPlainText(text);
}

void VTOTextEdit::insertFromMimeData(const QMimeData *source)
{
	if (!source)
		return;
	if (source->hasText())
		insertPlainText(source->text());
	else if (source->hasHtml())
		insertPlainText(QTextDocumentFragment::fromHtml(source->html()).toPlainText());
}
