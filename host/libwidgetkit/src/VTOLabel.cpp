#include "libwidgetkit/VTOLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextDocument>

VTOLabel::VTOLabel(QWidget *parent, bool flag) : QLabel(parent), flag(flag) {}

VTOLabel::~VTOLabel() = default;

void VTOLabel::SetText(const QString &text)
{
	setText(text);
}

void VTOLabel::paintEvent(QPaintEvent *event)
{
	// A one-line text wider than the label ends in an ellipsis instead of being
	// cut off mid-letter; text() keeps the whole text for callers.
	const QString whole = text();
	const bool plain =
		textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(whole));
	const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
	if (!flag || wordWrap() || !plain || whole.isEmpty() ||
	    fontMetrics().horizontalAdvance(whole) <= area.width()) {
		QLabel::paintEvent(event);
		return;
	}
	QPainter painter(this);
	drawFrame(&painter);
	const QString shown = fontMetrics().elidedText(whole, Qt::ElideRight, area.width());
	style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
			      isEnabled(), shown, foregroundRole());
}
