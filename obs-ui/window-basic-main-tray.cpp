#include "window-basic-main.hpp"

// The tray icon and its menu come with their own work; start-up calls these
// at their places already.
void OBSBasic::SystemTrayInit(bool) {}

void OBSBasic::UpdateSystemTray(bool) {}

bool OBSBasic::HasSystemTrayIcon() const
{
	return false;
}
