#include "platform/key-state.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

namespace vto::platform {

namespace {

QPointer<KeyState> g_tracker;

constexpr struct {
	Qt::KeyboardModifier modifier;
	int key;
} k_modifier_keys[] = {
	{Qt::AltModifier, Qt::Key_Alt},
	{Qt::ControlModifier, Qt::Key_Control},
	{Qt::ShiftModifier, Qt::Key_Shift},
	{Qt::MetaModifier, Qt::Key_Meta},
};

} // namespace

KeyState::KeyState(QObject *parent) : QObject(parent) {}

KeyState *KeyState::instance()
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!app)
		return nullptr;
	if (!g_tracker || g_tracker->parent() != app) {
		g_tracker = new KeyState(app);
		app->installEventFilter(g_tracker);
	}
	return g_tracker;
}

bool KeyState::eventFilter(QObject *watched, QEvent *event)
{
	const QEvent::Type type = event->type();
	if (type == QEvent::ApplicationStateChange && watched == QCoreApplication::instance()) {
		// Releases that happen elsewhere never reach us.
		if (QGuiApplication::applicationState() != Qt::ApplicationActive)
			down.clear();
		return false;
	}
	if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
		return false;

	// A key event passes every widget up the parent chain: the first one
	// changes the state, the others find it changed already.
	auto *key = static_cast<QKeyEvent *>(event);
	// The modifiers tell of modifier keys pressed before we had the focus.
	for (const auto &entry : k_modifier_keys) {
		if (key->key() == entry.key)
			continue;
		if (key->modifiers() & entry.modifier)
			down.insert(entry.key);
		else
			down.remove(entry.key);
	}
	if (type == QEvent::KeyRelease) {
		if (!key->isAutoRepeat())
			down.remove(key->key());
		return false;
	}
	const bool wasDown = down.contains(key->key());
	down.insert(key->key());
	if (!wasDown && key->key() == Qt::Key_F4 && down.contains(Qt::Key_Alt))
		emit altF4Pressed(watched);
	return false;
}

bool isKeyDown(int qtKey)
{
	KeyState *state = KeyState::instance();
	return state && state->isDown(qtKey);
}

} // namespace vto::platform
