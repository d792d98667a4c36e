#pragma once
// Controls of the settings dialog that take a value from libobs without
// reporting it as the user's edit, and the libobs signal relays that feed
// them from whatever thread the engine signals on.

#include <libwidgetkit/VTOCheckBox.h>

#include <QSpinBox>

struct calldata;
typedef struct calldata calldata_t;

class SilentUpdateCheckBox : public VTOCheckBox {
	Q_OBJECT

public:
	using VTOCheckBox::VTOCheckBox;

public slots:
	void setCheckedSilently(bool checked);
};

class SilentUpdateSpinBox : public QSpinBox {
	Q_OBJECT

public:
	using QSpinBox::QSpinBox;

public slots:
	void setValueSilently(int value);
};

// Handlers for a source's own signal handler; the user data is the target
// widget, which must outlive the connection. Each reads its parameter
// ("enabled" or "delay") and queues the silent setter on the target.
void settings_push_to_mute_changed_relay(void *target, calldata_t *params);
void settings_push_to_mute_delay_relay(void *target, calldata_t *params);
void settings_push_to_talk_changed_relay(void *target, calldata_t *params);
void settings_push_to_talk_delay_relay(void *target, calldata_t *params);
