#include "main-menu-hook.hpp"

#include "VTOBasic.h"
#include "VTOMainView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

#include <memory>

namespace {

// Stands in for a thread mouse hook: sees every press of the GUI thread
// before its receiver does and never keeps it.
class MouseHook : public QObject {
public:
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
		VTOBasic *main = VTOBasic::instance();
		if (!main || !main->isMainMenuShown())
			return;
		VTOMainView *frame = main->getMainView();
		auto *button = frame ? frame->findChild<QAbstractButton *>(QStringLiteral("menu")) : nullptr;
		const bool onButton = button && button->isVisible() &&
				      QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(global);
		if (!onButton)
			main->setMainMenuShown(false);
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

struct HookOwner {
	std::unique_ptr<MouseHook> hook;
	// The application the watch filters: one that has ended took its
	// filter along, and a later one needs the watch again.
	QPointer<QCoreApplication> app;
	~HookOwner()
	{
		if (hook && app)
			app->removeEventFilter(hook.get());
	}
};

HookOwner &owner()
{
	static HookOwner instance;
	return instance;
}

} // namespace

void install_main_menu_mouse_hook()
{
	HookOwner &o = owner();
	if (!qApp || (o.hook && o.app == qApp))
		return;
	o.hook = std::make_unique<MouseHook>();
	o.app = qApp;
	MouseHook::owner_button_press() = false;
	qApp->installEventFilter(o.hook.get());
}

int main_menu_mouse_hook_presses()
{
	return owner().hook ? owner().hook->presses : 0;
}

bool take_main_menu_button_press()
{
	bool &pressed = MouseHook::owner_button_press();
	const bool was = pressed;
	pressed = false;
	return was;
}
