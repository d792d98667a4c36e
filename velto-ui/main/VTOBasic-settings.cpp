// The controller's side of the settings dialog: opening it on a page, one at
// a time, and acting on the result it ends with.

#include "VTOBasic.h"

#include "VTOMainView.h"
#include "config-files.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "qt-wrappers.hpp"
#include "window-basic-settings.hpp"

#include <host-api/logout.h>
#include <libbasekit/basekit.h>

#include <QApplication>
#include <QPointer>

namespace {

// Runs the settings dialog modally and turns its result into a log-out, a sign-out, a restart or a
// tooltip check. onPopupSettingView() is the entry that acts on the result and keeps the frame's
// settings button in step; showSettingView() only opens the dialog and returns the number, or -1
// when none was shown or the app is exiting.
constexpr const char *k_settings_entry_module = "main/setting";

} // namespace

int VTOBasic::showSettingView(const QString &tab, const QString &group)
{
	// While another blocking loop runs, the request is tried again a second later, for as long as
	// that lasts. The retry goes through onPopupSettingView() so that the result is still acted
	// on.
	if (blocking_loop_count.load() != 0) {
		const QString retryTab = tab;
		const QString retryGroup = group;
		QTimer::singleShot(1000, this,
				   [this, retryTab, retryGroup] { onPopupSettingView(retryTab, retryGroup); });
		return -1;
	}
	// exec() spins an event loop, so a second request can arrive while the dialog is open; it is
	// refused here.
	if (settingsOpen)
		return -1;

	settingsOpen = true;
	const QByteArray tabText = tab.toUtf8();
	const QByteArray groupText = group.toUtf8();
	log_info(false, k_settings_entry_module, __FILE__, __LINE__, "settings view opens: tab %s, group %s",
		 tabText.constData(), groupText.constData());
	OBSBasicSettings settings(this);
	settingsView = &settings;
	connect(this, &OBSBasic::mainClosing, &settings, &OBSBasicSettings::closeForMainWindow);
	settings.openOnPage(tab, group);
	settings.exec();
	if (vto_get_app_exiting())
		return -1;

	const int result = settings.result();
	UpdateSystemTray(false);
	settingsOpen = false;
	if (QWidget *focused = QApplication::focusWidget())
		focused->clearFocus();
	log_info(false, k_settings_entry_module, __FILE__, __LINE__, "settings view closed with result %d", result);
	return result;
}

void VTOBasic::onPopupSettingView(const QString &tab, const QString &group)
{
	// The frame may go while the dialog runs (the main window closing).
	const QPointer<VTOMainView> frame = getMainView();
	if (frame && !frame->isSettingsEnabled())
		return;
	if (frame)
		frame->setSettingsChecked(true);
	const int result = showSettingView(tab, group);
	if (frame)
		frame->setSettingsChecked(false);
	// A dialog ended by the closing main window asks for nothing.
	if (vto_get_app_exiting())
		return;

	// 3 logs out, 4 signs out, 1280 restarts at once and 1281 restarts only after a Yes. Anything
	// else, -1 included, ends in the tooltip check.
	switch (result) {
	case 3:
		setExitForLogout(true);
		VeltoLogout();
		break;
	case 4:
		setExitForLogout(true);
		restore_launcher_settings_from_backup();
		vto_velto_signout();
		break;
	case 1280:
		setExitForRestart(true);
		restartApp();
		break;
	case 1281:
		if (alert_question_with_buttons(this, lookup_text("Confirm"), lookup_text("Basic.Settings.NeedRestart"),
						QDialogButtonBox::Yes | QDialogButtonBox::No,
						QDialogButtonBox::NoButton) == QDialogButtonBox::Yes)
			restartApp();
		break;
	default:
		emit goLiveCheckTooltip();
		break;
	}
}

void VTOBasic::setServiceName(const QString &name)
{
	// Three exact spellings are mapped: "Twitch - RTMPS" is stored as "Twitch", for instance, and
	// "YouTube" as "YouTube - RTMPS". Any other name is kept as given.
	QString normalised = name;
	if (name == QLatin1String("Twitch - WHIP"))
		normalised = QStringLiteral("WHIP");
	else if (name == QLatin1String("Twitch - RTMPS"))
		normalised = QStringLiteral("Twitch");
	else if (name == QLatin1String("YouTube"))
		normalised = QStringLiteral("YouTube - RTMPS");
	if (normalised != serviceName)
		serviceName = normalised;
}
