/*
 * Gives a mixer slider's value as the strip's own volume text, such as "-6.0 dB".
 */
#include "volume-accessible-interface.hpp"

#include "volume-control.hpp"

#include <obs-audio-controls.h>

VolumeAccessibleInterface::VolumeAccessibleInterface(QWidget *slider)
	: QAccessibleWidget(slider, QAccessible::Slider, QString())
{
}

QString VolumeAccessibleInterface::text(QAccessible::Text kind) const
{
	auto *slider = qobject_cast<VolumeSlider *>(widget());
	// A hidden slider, a missing fader or another kind of text falls back to Qt's answer.
	if (slider && slider->fad && slider->isVisible() && kind == QAccessible::Value)
		return VolControl::VolumeText(obs_fader_get_db(slider->fad));
	return QAccessibleWidget::text(kind);
}

QAccessible::Role VolumeAccessibleInterface::role() const
{
	return QAccessible::Slider;
}
