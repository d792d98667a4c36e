/*
 * Changes controls with their signals blocked, and carries values from engine callbacks to those
 * setters. The value is read during the callback, since the parameters belong to the emission, and
 * only a copy travels through the target's event queue.
 */
#include "settings-silent-widgets.hpp"

#include <callback/calldata.h>

#include <QMetaObject>

void SilentUpdateCheckBox::setCheckedSilently(bool checked)
{
	// Restoring the former state keeps signals blocked for a caller that had blocked them already.
	const bool blocked = blockSignals(true);
	setChecked(checked);
	blockSignals(blocked);
}

void SilentUpdateSpinBox::setValueSilently(int value)
{
	const bool blocked = blockSignals(true);
	setValue(value);
	blockSignals(blocked);
}

namespace {

void relay_checked(void *target, calldata_t *params)
{
	const bool enabled = calldata_bool(params, "enabled");
	QMetaObject::invokeMethod(static_cast<QObject *>(target), "setCheckedSilently", Qt::QueuedConnection,
				  Q_ARG(bool, enabled));
}

void relay_delay(void *target, calldata_t *params)
{
	const int delay = static_cast<int>(calldata_int(params, "delay"));
	// The setter is found by name and argument type, so it must stay a slot taking int.
	QMetaObject::invokeMethod(static_cast<QObject *>(target), "setValueSilently", Qt::QueuedConnection,
				  Q_ARG(int, delay));
}

} // namespace

void settings_push_to_mute_changed_relay(void *target, calldata_t *params)
{
	relay_checked(target, params);
}

void settings_push_to_mute_delay_relay(void *target, calldata_t *params)
{
	relay_delay(target, params);
}

void settings_push_to_talk_changed_relay(void *target, calldata_t *params)
{
	relay_checked(target, params);
}

void settings_push_to_talk_delay_relay(void *target, calldata_t *params)
{
	relay_delay(target, params);
}
