#pragma once
// What assistive tools see of the mixer's volume slider.

#include <QAccessibleWidget>

class VolumeAccessibleInterface : public QAccessibleWidget {
public:
	explicit VolumeAccessibleInterface(QWidget *slider);
};
