/*
 * Provides a plain check box and one that shortens its label with an ellipsis to fit its width.
 * The eliding one keeps the full text and recomputes the shown part on every text change and
 * resize.
 */
#include "libwidgetkit/VTOCheckBox.h"

#include <QStyle>
#include <QStyleOptionButton>

VTOCheckBox::VTOCheckBox(QWidget *parent) : QCheckBox(parent) {}

VTOCheckBox::VTOCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent) {}

VTOCheckBox::~VTOCheckBox() = default;

VTOElideCheckBox::VTOElideCheckBox(QWidget *parent) : VTOCheckBox(parent) {}

VTOElideCheckBox::VTOElideCheckBox(const QString &text, QWidget *parent) : VTOCheckBox(parent)
{
	// Goes through this class's setText(), so the full text is stored as well.
	setText(text);
}

VTOElideCheckBox::~VTOElideCheckBox() = default;

void VTOElideCheckBox::setText(const QString &text)
{
	m_fullText = text;
	updateElidedText();
	updateGeometry();
}

QSize VTOElideCheckBox::minimumSizeHint() const
{
	// Let layouts shrink us below the full text: that is what eliding is for.
	QSize hint = QCheckBox::minimumSizeHint();
	QStyleOptionButton option;
	initStyleOption(&option);
	const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
			      style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
	hint.setWidth(indicator + fontMetrics().horizontalAdvance(QStringLiteral("...")));
	return hint;
}

void VTOElideCheckBox::resizeEvent(QResizeEvent *event)
{
	QCheckBox::resizeEvent(event);
	updateElidedText();
}

void VTOElideCheckBox::updateElidedText()
{
	QStyleOptionButton option;
	initStyleOption(&option);
	const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
			      style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
	// Never negative, even when the widget is narrower than its indicator and spacing.
	const int available = std::max(0, width() - indicator);
	const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, available);
	// Calls the base class directly: this class's setText() would overwrite the full text and
	// recurse.
	QCheckBox::setText(shown);
	setToolTip(shown == m_fullText ? QString() : m_fullText);
}
