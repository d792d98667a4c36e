#pragma once
// Feeds the keys and mouse buttons of filtered widgets into the engine's
// hotkeys.

#include <QObject>

#include <functional>

#include <obs.h>

class QEvent;

class OBSEventFilter : public QObject {
	Q_OBJECT
public:
	using EventFilterFunc = std::function<bool(QObject *watched, QEvent *event)>;

	OBSEventFilter(EventFilterFunc filter, QObject *parent = nullptr) : QObject(parent), filter(std::move(filter))
	{
	}

protected:
	bool eventFilter(QObject *watched, QEvent *event) override { return filter(watched, event); }

private:
	EventFilterFunc filter;
};

// Where the filter's decisions go: the engine, or a test.
class HotkeySink {
public:
	virtual ~HotkeySink() = default;
	// OBS_KEY_NONE when the key has no engine key.
	virtual obs_key_t keyFromNativeVirtualKey(int nativeKey) = 0;
	virtual void inject(obs_key_combination_t combination, bool pressed) = 0;
};

// The engine's hotkeys; nothing reaches them before the engine has started.
HotkeySink &engine_hotkey_sink();

// True when the event is consumed.
bool filter_shortcut_event(QObject *watched, QEvent *event, bool hotkeysInFocus, HotkeySink &sink);

// The caller installs the filter on the widgets whose input should reach the
// hotkeys; the application's hotkey-focus setting applies.
OBSEventFilter *CreateShortcutFilter(QObject *parent);
