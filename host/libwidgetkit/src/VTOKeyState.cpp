/*
 * Keeps the set of keys now held down by filtering the application's events, for vto_is_key_down
 * to look up. Nothing is recorded before vto_track_key_state has run with an application in place.
 * The set has no lock, so these functions belong on the GUI thread.
 */
#include "libwidgetkit/VTOKeyState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>

namespace {

QSet<int> g_down;

class KeyStateFilter : public QObject {
public:
	using QObject::QObject;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		switch (event->type()) {
		case QEvent::KeyPress:
		// A key taken by a shortcut may send only ShortcutOverride and no KeyPress, so either one
		// counts as down.
		case QEvent::ShortcutOverride: {
			auto *key = static_cast<QKeyEvent *>(event);
			g_down.insert(key->key());
			// The release of Alt can go missing; a later key that arrives without the Alt modifier
			// proves that it is up.
			if (!(key->modifiers() & Qt::AltModifier) && key->key() != Qt::Key_Alt)
				g_down.remove(Qt::Key_Alt);
			break;
		}
		case QEvent::KeyRelease: {
			auto *key = static_cast<QKeyEvent *>(event);
			// A held key can send repeated releases, which do not mean that it was let go.
			if (!key->isAutoRepeat())
				g_down.remove(key->key());
			break;
		}
		case QEvent::ApplicationDeactivate:
			// The releases go to another program.
			g_down.clear();
			break;
		default:
			break;
		}
		return QObject::eventFilter(watched, event);
	}
};

// Turns null when the application object deletes the filter, so tracking can start again with a
// new application.
QPointer<KeyStateFilter> g_filter;

} // namespace

void vto_track_key_state()
{
	if (g_filter || !QCoreApplication::instance())
		return;
	g_filter = new KeyStateFilter(QCoreApplication::instance());
	QCoreApplication::instance()->installEventFilter(g_filter);
}

bool vto_is_key_down(Qt::Key key)
{
	return g_down.contains(key);
}

void vto_reset_key_state()
{
	g_down.clear();
}
