#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"

namespace {
constexpr const char *k_module = "main/main-frame";
}

// The tray icon and its menu come with their own work; start-up calls these
// at their places already.
void OBSBasic::SystemTrayInit(bool) {}

void OBSBasic::UpdateSystemTray(bool) {}

bool OBSBasic::HasSystemTrayIcon() const
{
	return false;
}

void OBSBasic::ShowTrayMessage(const QString &text, QSystemTrayIcon::MessageIcon icon)
{
	// TODO(OBSBasic tray): a balloon titled with the product name for 10 s once the tray icon exists
	const QByteArray utf8 = text.toUtf8();
	if (icon == QSystemTrayIcon::Warning || icon == QSystemTrayIcon::Critical)
		log_warn(false, k_module, __FILE__, __LINE__, "tray message: %s", utf8.constData());
	else
		log_info(false, k_module, __FILE__, __LINE__, "tray message: %s", utf8.constData());
}
