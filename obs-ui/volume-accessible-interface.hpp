#pragma once
// What assistive tools see of the mixer's volume slider: a slider whose
// value is the fader's level in dB.

#include <QAccessibleWidget>

class VolumeAccessibleInterface : public QAccessibleWidget {
public:
	explicit VolumeAccessibleInterface(QWidget *slider);

	QString text(QAccessible::Text kind) const override;
	QAccessible::Role role() const override;
};
