#pragma once
// What the desktop offers the tray icon: whether there is a tray at all and
// whether it shows balloons. One place, so that tests on a bare X server
// (which has no tray) can say what the desktop would.

#include <QString>
#include <QSystemTrayIcon>

#include <functional>

namespace system_tray {

bool available();
bool supportsMessages();
// Shows a balloon on the icon (through the test's sink when one is set).
void showMessage(QSystemTrayIcon *icon, const QString &title, const QString &text, QSystemTrayIcon::MessageIcon kind,
		 int milliseconds);

struct TestDesktop {
	bool available = true;
	bool supportsMessages = true;
	// Receives the balloons instead of the desktop; may be empty.
	std::function<void(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon kind,
			   int milliseconds)>
		messages;
};
void setTestDesktop(TestDesktop desktop);
// Back to asking the real desktop.
void clearTestDesktop();

} // namespace system_tray
