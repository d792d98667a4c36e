#include "system-tray-seam.hpp"

#include <optional>

namespace system_tray {
namespace {

std::optional<TestDesktop> &test_desktop()
{
	static std::optional<TestDesktop> desktop;
	return desktop;
}

} // namespace

bool available()
{
	if (const auto &desktop = test_desktop())
		return desktop->available;
	return QSystemTrayIcon::isSystemTrayAvailable();
}

bool supportsMessages()
{
	if (const auto &desktop = test_desktop())
		return desktop->supportsMessages;
	return QSystemTrayIcon::supportsMessages();
}

void showMessage(QSystemTrayIcon *icon, const QString &title, const QString &text, QSystemTrayIcon::MessageIcon kind,
		 int milliseconds)
{
	if (!icon)
		return;
	if (const auto &desktop = test_desktop()) {
		if (desktop->messages)
			desktop->messages(title, text, kind, milliseconds);
		return;
	}
	icon->showMessage(title, text, kind, milliseconds);
}

void setTestDesktop(TestDesktop desktop)
{
	test_desktop() = std::move(desktop);
}

void clearTestDesktop()
{
	test_desktop().reset();
}

} // namespace system_tray
