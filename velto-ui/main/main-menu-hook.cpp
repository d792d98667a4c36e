#include "main-menu-hook.hpp"

#include "VTOMainView.h"
#include "studio-window-calls.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Stands in for a thread mouse hook: sees every press of the GUI thread
// before its receiver does and never keeps it.
class MouseHook : public QObject {
public:
	using QObject::QObject;

	bool eventFilter(QObject *watched, QEvent *event) override
	{
		const QEvent::Type type = event->type();
		// A press reaches its native window once, before any widget.
		if ((type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress) &&
		    watched->isWindowType()) {
			++presses;
			onPress(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
		}
		return false;
	}

	int presses = 0;

private:
	static void onPress(const QPoint &global)
	{
		if (!studio_main_menu_shown())
			return;
		VTOMainView *frame = studio_window_main_view();
		auto *button = frame ? frame->findChild<QAbstractButton *>(QStringLiteral("menu")) : nullptr;
		const bool onButton = button && button->isVisible() &&
				      QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(global);
		if (!onButton)
			set_studio_main_menu_shown(false);
		else
			owner_button_press() = true;
	}

public:
	static bool &owner_button_press()
	{
		static bool pressed = false;
		return pressed;
	}
};

// A child of the application it filters: it ends with that application, and
// a later one gets a watch of its own.
QPointer<MouseHook> &watch()
{
	static QPointer<MouseHook> hook;
	return hook;
}

} // namespace

void install_main_menu_mouse_hook()
{
	QPointer<MouseHook> &hook = watch();
	if (hook || !qApp)
		return;
	hook = new MouseHook(qApp);
	MouseHook::owner_button_press() = false;
	qApp->installEventFilter(hook);
}

int main_menu_mouse_hook_presses()
{
	return watch() ? watch()->presses : 0;
}

bool take_main_menu_button_press()
{
	bool &pressed = MouseHook::owner_button_press();
	const bool was = pressed;
	pressed = false;
	return was;
}
