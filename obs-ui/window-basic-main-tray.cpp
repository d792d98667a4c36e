#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"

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
	// TODO(tray icon): show the balloon once the icon exists.
	const QByteArray utf8 = text.toUtf8();
	const char *kind = icon == QSystemTrayIcon::Critical  ? "critical"
			   : icon == QSystemTrayIcon::Warning ? "warning"
							      : "information";
	log_info(false, "main/main-frame", __FILE__, __LINE__, "tray message (%s): %s", kind, utf8.constData());
}
