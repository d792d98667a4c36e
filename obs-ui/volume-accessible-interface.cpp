#include "volume-accessible-interface.hpp"

VolumeAccessibleInterface::VolumeAccessibleInterface(QWidget *slider)
	: QAccessibleWidget(slider, QAccessible::Slider, QString())
{
}
