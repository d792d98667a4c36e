#pragma once
// Which keys are held down now, as the application's own key events tell:
// the stand-in of an asynchronous key-state query. An application-wide event
// filter keeps the state; a key pressed while another program had the focus
// is not known, and the state is dropped when the application loses it.

#include <QObject>
#include <QSet>

namespace vto::platform {

class KeyState : public QObject {
	Q_OBJECT

public:
	// The tracker of the current application object, installed on first
	// use; null without an application. UI thread only.
	static KeyState *instance();

	bool isDown(int qtKey) const { return down.contains(qtKey); }

signals:
	// Alt+F4 went down in a key event for `receiver`. Nothing else closes a
	// window on it here: a desktop that binds Alt+F4 keeps the keys to itself.
	void altF4Pressed(QObject *receiver);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	explicit KeyState(QObject *parent);

	QSet<int> down;
};

// KeyState::instance()->isDown(qtKey); false without an application.
bool isKeyDown(int qtKey);

} // namespace vto::platform
