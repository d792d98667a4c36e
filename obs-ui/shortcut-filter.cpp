#include "shortcut-filter.hpp"

#include "obs-app.hpp"
#include "qt-wrappers.hpp"

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>

#include <obs.h>

#include <bit>

namespace {

class EngineHotkeySink : public HotkeySink {
public:
	// The key tables of the engine exist only once it has started; asking
	// earlier crashes inside libobs.
	obs_key_t keyFromNativeVirtualKey(int nativeKey) override
	{
		return obs_initialized() ? obs_key_from_virtual_key(nativeKey) : OBS_KEY_NONE;
	}
	void inject(obs_key_combination_t combination, bool pressed) override
	{
		if (obs_initialized())
			obs_hotkey_inject_event(combination, pressed);
	}
};

bool filter_mouse(QMouseEvent *event, bool hotkeysInFocus, HotkeySink &sink)
{
	const Qt::MouseButton button = event->button();
	if (!hotkeysInFocus && button != Qt::LeftButton)
		return true;

	switch (button) {
	case Qt::NoButton:
	case Qt::LeftButton:
	case Qt::RightButton:
	case Qt::AllButtons:
		return false;
	default:
		break;
	}

	const auto bits = static_cast<uint32_t>(button);
	if (std::popcount(bits) != 1)
		return false;
	// Qt's bit n is the engine's mouse key n + 1 (the middle button, bit 2,
	// is OBS_KEY_MOUSE3).
	const int n = std::countr_zero(bits);
	const obs_key_combination_t combination{qt_modifiers_to_obs_modifiers(event->modifiers()),
						static_cast<obs_key_t>(OBS_KEY_MOUSE1 + n)};
	sink.inject(combination, event->type() == QEvent::MouseButtonPress);
	return true;
}

bool filter_key(QObject *watched, QKeyEvent *event, bool hotkeysInFocus, HotkeySink &sink)
{
	const int key = event->key();
	const bool dialogKey = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
	if (!hotkeysInFocus && !dialogKey)
		return true;

	if (dialogKey) {
		// A dialog keeps its default and cancel keys.
		if (qobject_cast<QDialog *>(watched) && event->type() == QEvent::KeyPress)
			return false;
		if (!hotkeysInFocus)
			return true;
	}

	obs_key_t obsKey = OBS_KEY_NONE;
	switch (key) {
	case Qt::Key_Shift:
	case Qt::Key_Control:
	case Qt::Key_Meta:
	case Qt::Key_Alt:
		// Only the modifier bits count for these.
		break;
	default:
		// On X11 libobs expects the key symbol, which Qt reports as the
		// native virtual key.
		obsKey = sink.keyFromNativeVirtualKey(static_cast<int>(event->nativeVirtualKey()));
		break;
	}

	if (event->isAutoRepeat())
		return true;

	const obs_key_combination_t combination{qt_modifiers_to_obs_modifiers(event->modifiers()), obsKey};
	sink.inject(combination, event->type() == QEvent::KeyPress);
	return true;
}

} // namespace

HotkeySink &engine_hotkey_sink()
{
	static EngineHotkeySink sink;
	return sink;
}

bool filter_shortcut_event(QObject *watched, QEvent *event, bool hotkeysInFocus, HotkeySink &sink)
{
	switch (event->type()) {
	case QEvent::MouseButtonPress:
	case QEvent::MouseButtonRelease:
		return filter_mouse(static_cast<QMouseEvent *>(event), hotkeysInFocus, sink);
	case QEvent::KeyPress:
	case QEvent::KeyRelease:
		return filter_key(watched, static_cast<QKeyEvent *>(event), hotkeysInFocus, sink);
	default:
		return false;
	}
}

OBSEventFilter *CreateShortcutFilter(QObject *parent)
{
	return new OBSEventFilter(
		[](QObject *watched, QEvent *event) {
			// A window may live in a plain QApplication (a plug-in's host, a
			// test): reading the studio's settings from it reads past it.
			const OBSApp *app = App();
			return filter_shortcut_event(watched, event, app ? app->HotkeysEnabledInFocus() : true,
						     engine_hotkey_sink());
		},
		parent);
}
