/*
 * Gives the button a fixed height and a width measured in bold, so the text also fits when drawn
 * bold.
 */
#include "libwidgetkit/VTOCategoryButton.h"

#include <QFontMetrics>

VTOCategoryButton::VTOCategoryButton(QWidget *parent) : QPushButton(parent)
{
	setFixedHeight(k_height);
}

void VTOCategoryButton::SetDisplayText(const QString &text)
{
	setText(text);
	QFont bold = font();
	bold.setBold(true);
	setFixedWidth(QFontMetrics(bold).horizontalAdvance(text) + 2 * k_side_padding);
}
