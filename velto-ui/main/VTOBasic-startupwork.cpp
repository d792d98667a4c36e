/*
 * Carries the start from the launcher's arguments to a signed-in user, and holds the log-in
 * logging and the clearing of user configs. PrepareWhileEngineStarts may create the login window
 * early, and startUpWork later shows or deletes it. The launch type decides the way through
 * startUpWork: an update shows the installer download, a log-out or an invalid token shows the
 * login window, and a valid token needs neither. The state of the token is shared through the
 * login data handler, which is why refreshes and tests follow one another in a fixed order.
 */
#include "VTOBasic.h"

#include "VTOPlatformApi/VTOPlatformApi.h"

#include "config-files.hpp"
#include "launch-switches.hpp"
#include "log/log-wrappers.hpp"
#include "main/launcher-arguments.hpp"
#include "main/main-window-services.hpp"
#include "obs-app.hpp"
#include "startup-records.hpp"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/VTOLoginDataHandler.h"
#include "velto-login/VTOLoginMainView.h"

#include <host-api/analog.h>
#include <libbasekit/basekit-process.h>
#include <libbasekit/basekit.h>
#include <util/profiler.hpp>

#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QUrl>

#include <optional>

namespace {

constexpr const char *k_main_frame = "main/main-frame";
constexpr const char *k_login = "launcher/login";
constexpr const char *k_version = "4.4.2.618";
constexpr const char *k_cloud_b2b = "TORVU Cloud B2B";

// Relaunch types of the launcher.
constexpr uint32_t k_after_logout = 1;
constexpr uint32_t k_for_update = 3;

// An empty result equals none of the relaunch types when compared, so a start without the argument
// counts as neither a log-out nor an update.
std::optional<uint32_t> launch_type()
{
	uint32_t type = 0;
	if (vto_cmdline_get_uint32_arg(vto_cmdline_args(), shared_values::k_launcher_command_type, type))
		return type;
	return std::nullopt;
}

// Each value is joined straight onto its argument name. The debugger entry is a bare flag that is
// present or absent.
QStringList daemon_arguments(bool debugger)
{
	QStringList args{
		shared_values::k_launcher_command_velto_pid + QString::number(vto_current_process_id()),
		shared_values::k_launcher_command_update_gcc + QString::fromStdString(country_code()),
		shared_values::k_launcher_command_log_velto_session + QString::fromStdString(log_session_id()),
		shared_values::k_launcher_command_log_sub_velto_session + QString::fromStdString(log_sub_session_id()),
		shared_values::k_launcher_velto_version + QLatin1String(k_version),
	};
	if (debugger)
		args.append(shared_values::k_daemon_parent_is_debugger);
	return args;
}

// A failure is logged and start-up goes on without the daemon.
void start_daemon(bool debugger)
{
	const QString program = vto_get_app_dir() + QStringLiteral("/VeltoDaemon");
	vto_process_t *process = vto_process_create(program, daemon_arguments(debugger), QString(), true);
	if (!process) {
		log_error(false, k_main_frame, __FILE__, __LINE__, "create daemon process failed, error: %d",
			  vto_last_error());
		return;
	}
	log_info(false, k_main_frame, __FILE__, __LINE__, "create daemon process succeed");
	// The daemon watches us on its own.
	vto_process_destroy(process);
}

// Shows the window and waits for its end in a nested loop; 0 when it went
// away without a result.
int run_until_finished(VTOLoginMainView *view)
{
	// Showing the window may already delete it, so it is tested through this pointer before it is
	// used again.
	QPointer<VTOLoginMainView> guarded = view;
	QEventLoop loop;
	int result = 0;
	// With the loop as context the connection ends with it, so the lambda can't be called once the
	// locals it refers to are gone.
	QObject::connect(view, &QDialog::finished, &loop, [&](int r) {
		result = r;
		loop.quit();
	});
	// Covers a window deleted without finishing. The result is then still 0, the value of
	// QDialog::Rejected, so the caller sees it as a failure.
	QObject::connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
	view->show();
	// A quit that comes before exec has no effect, so entering the loop for a window that is
	// already closed would wait forever.
	if (guarded && guarded->isVisible())
		loop.exec();
	return result;
}

} // namespace

void VTOBasic::PrepareWhileEngineStarts()
{
	OBSBasic::PrepareWhileEngineStarts();
	// With the collections title it holds.
	setupDockTitleButtons();
	// Without a token the login window will probably be needed, so it is made ahead. If
	// startUpWork finds a valid token after all, it deletes it.
	if (VTOLoginUserInfo::instance()->getToken().isEmpty())
		VTOLoginMainView::instance();
}

// Returns false when the login or download window ends without being accepted, and throws when an
// update start lacks its installer address. The caller has to handle both.
bool VTOBasic::startUpWork()
{
	ProfileScope("VTOBasic::startUpWork");
	const bool debugger = vto_is_debugger_present(-1);
	log_info(false, k_main_frame, __FILE__, __LINE__, "the velto app is in debugger mode: %s",
		 debugger ? "YES" : "NO");
	// Before a daemon watches us: an exit mark left by an earlier run would
	// stop the relaunch after a crash of this one.
	vto_claim_daemon_exit_state();
	// If the daemon started this process, no second one is created.
	if (!launch_switches::started_by_daemon)
		start_daemon(debugger);

	// Hotkeys stay off while the user signs in, until UpdateHotkeyFocusSetting further down. The
	// exits before that point do not reach it.
	App()->DisableHotkeys();

	// A live's end lowers the output count its prepare raised (InitDualOutputEnabled).
	VTOPlatformApi::instance()->initialize();

	VTOLoginDataHandler *handler = VTOLoginDataHandler::instance();
	VTOLoginUserInfo *userInfo = VTOLoginUserInfo::instance();
	const std::optional<uint32_t> type = launch_type();
	const bool afterLogout = type == k_after_logout;
	const bool forUpdate = type == k_for_update;
	if (!afterLogout && !forUpdate) {
		log_info(false, k_login, __FILE__, __LINE__, "not logout or mac update");
		handler->refreshVeltoToken();
	}
	// The refresh above did not give a valid token, so the user info is read again and the refresh
	// tried a second time.
	if (userInfo->isOwnLogin() && handler->isTokenInvalid() && !forUpdate) {
		log_info(false, k_main_frame, __FILE__, __LINE__, "start read lens user info to check token ");
		userInfo->getUserInfoFromCamApp();
		handler->refreshVeltoToken();
	}

	// Stays true when no window has to be shown.
	bool succeeded = true;
	if (forUpdate) {
		QString url;
		if (!vto_cmdline_get_arg(vto_cmdline_args(), shared_values::k_launcher_command_update_file, url) ||
		    url.isEmpty()) {
			log_error(false, k_login, __FILE__, __LINE__,
				  "launched for an update without the installer address; start-up ends");
			throw VTOCode::common;
		}
		// Scheme, host and path: a query may carry the download's signature.
		const QByteArray text =
			QUrl(url).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toEncoded();
		log_info(false, k_login, __FILE__, __LINE__, "appInstallFileUrl = %s", text.constData());
		VTOLoginMainView *view = VTOLoginMainView::instance();
		view->changeView(VTOLoginMainView::k_installer_download);
		// The headers are built just to read the country code out of them.
		QVariantMap headers;
		getApiHeaders(headers, true);
		view->startdownloadNewInstallPackage(url, headers.value(QStringLiteral("X-velto-cc")).toString());
		succeeded = run_until_finished(view) == QDialog::Accepted;
		logLoginSuccess(succeeded);
	} else if (handler->isTokenInvalid() || afterLogout) {
		handler->startupLogin = false;
		VTOLoginMainView *view = VTOLoginMainView::instance();
		view->showNoticeView();
		view->showUpdateTipOrLogin();
		// Lowered before the window runs, so that afterwards it tells whether the sign-in
		// refreshed the token. If not, the refresh is done below.
		handler->tokenRefreshed = false;
		// Logged before exec, which blocks until the user is done; the waiting time would
		// otherwise count as launch time.
		log_launch_duration();
		succeeded = view->exec() == QDialog::Accepted;
		logLoginSuccess(succeeded);
	} else if (VTOLoginMainView *unused = VTOLoginMainView::existing()) {
		// Made ahead for a sign-in another application's stored one spared.
		delete unused;
	}
	if (!succeeded) {
		log_info(false, k_login, __FILE__, __LINE__,
			 "the login window was left without a sign-in; start-up ends");
		return false;
	}

	App()->UpdateHotkeyFocusSetting(true);
	VTOSyncServerManager::instance()->copyChatTagIcons();
	if (!handler->tokenRefreshed)
		handler->refreshVeltoToken();
	handler->initZRB2BServiceIcons();
	handler->getVeltoThumbnail({});
	VTOSyncServerManager::instance()->updateSupportedPlatforms();
	return true;
}

void VTOBasic::endLoginForSignal()
{
	VTOLoginMainView::endForTermination();
}

// Takes the window's outcome as it is, so callers need no test of their own; a failed login logs
// nothing.
void VTOBasic::logLoginSuccess(bool succeeded)
{
	if (!succeeded)
		return;
	// Kept in a local because the log calls use its raw pointer, which a temporary would leave
	// dangling.
	const QByteArray name = VTOLoginDataHandler::instance()->getLoginName().toUtf8();
	log_ex(false, VTO_LOG_INFO, k_login, __FILE__, __LINE__, {{"veltoLogin", name.constData()}},
	       "velto login success name = %s", name.constData());
	if (name == k_cloud_b2b) {
		const QByteArray service = VTOLoginUserInfo::instance()->getZORPServiceName().toUtf8();
		vto_send_analog(ANALOG_B2B_LOGIN,
				{{QStringLiteral("platform"), VTOLoginUserInfo::instance()->getLoginName()},
				 {QStringLiteral("serviceName"), QString::fromUtf8(service)}});
		log_ex(false, VTO_LOG_INFO, k_login, __FILE__, __LINE__, {{"b2bServiceName", service.constData()}},
		       "b2b login success");
	}
}

void VTOBasic::clearUserConfigs()
{
	log_info(false, k_login, __FILE__, __LINE__, "user info expired, clear user configs");
	for (const char *path :
	     {"VeltoCast/user/cache", "VeltoCast/Cache", "VeltoCast/plugin_config", "VeltoCast/user/gcc.json",
	      "VeltoCast/user/config.ini", "VeltoCast/global.ini", "VeltoCast/torvu_shopping"})
		clear_config_directory(path);

	// Where backup_launcher_settings wrote it, portable or not.
	const QString backup = vto_config_path("VeltoCast/global.bak");
	const QString global = vto_config_path("VeltoCast/global.ini");
	// QFile::rename does not overwrite, so this works only once the loop above has cleared
	// global.ini. The backup is used up by it, and without one the rename fails and its result is
	// ignored.
	if (!backup.isEmpty() && !global.isEmpty())
		QFile::rename(backup, global);
}
