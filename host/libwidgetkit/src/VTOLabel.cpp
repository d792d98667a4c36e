#include "libwidgetkit/VTOLabel.h"

VTOLabel::VTOLabel(QWidget *parent, bool flag) : QLabel(parent), flag(flag) {}

VTOLabel::~VTOLabel() = default;

void VTOLabel::SetText(const QString &text)
{
	setText(text);
}
