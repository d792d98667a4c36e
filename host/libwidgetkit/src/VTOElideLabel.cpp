/*
 * Keeps the whole text in m_fullText and hands QLabel only what fits, cutting it anew on each new
 * text or resize. The tooltip holds the whole text while it is cut.
 */
#include "libwidgetkit/VTOElideLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

VTOElideLabel::VTOElideLabel(QWidget *parent) : QLabel(parent) {}

VTOElideLabel::~VTOElideLabel() = default;

void VTOElideLabel::setText(const QString &text)
{
	// QLabel::setText is not virtual: a text set through a QLabel pointer misses this field and is
	// lost at the next resize.
	m_fullText = text;
	elide();
}

void VTOElideLabel::resizeEvent(QResizeEvent *event)
{
	QLabel::resizeEvent(event);
	elide();
}

QSize VTOElideLabel::minimumSizeHint() const
{
	// Any width will do: the text is cut to it.
	return QSize(0, QLabel::minimumSizeHint().height());
}

void VTOElideLabel::elide()
{
	const int width = contentsRect().width();
	// Without any width yet the text goes in whole, and a later resize cuts it.
	const QString shown = width > 0 ? fontMetrics().elidedText(m_fullText, Qt::ElideRight, width) : m_fullText;
	QLabel::setText(shown);
	setToolTip(shown == m_fullText ? QString() : m_fullText);
}
