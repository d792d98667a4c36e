#include "VTOApp.h"

#include <libwidgetkit/VTOStyle.h>

#include "VTOBasic.h"
#include "VTOMainView.h"
#include "analytics-report.hpp"
#include "app-version.hpp"
#include "config-files.hpp"
#include "config-paths.hpp"
#include "init-failure-text.hpp"
#include "log/action-log.hpp"
#include "log/log-setup.hpp"
#include "log/log-wrappers.hpp"
#include "main/host-info.hpp"
#include "main/main-window-services.hpp"
#include "main/object-validity.hpp"
#include "music/CategoryMusic.h"
#include "single-instance.hpp"
#include "startup-records.hpp"
#include "unclean-shutdown.hpp"
#include "velto-login/VTOLoginCommon.h"
#include "virtual-template/CategoryTextTemplate.h"
#include "virtual-template/CategoryVirtualTemplate.h"

#include <host-api/version-check.h>

#include "developer-tools/developer-tools.h"
#include "windows/developer-tools-menu.hpp"
#include <QVersionNumber>

#include "GuideTips/GuideRegisterManager.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>
#include <libmsgbus/message-server.h>
#include <libobs-vto/vto-obs.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/HotKeyLocker.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOViews.h>

#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QIcon>
#include <QWidget>

#include <exception>

namespace {

constexpr const char *k_main_frame = "main/main-frame";
constexpr const char *k_startup = "launcher/startup";
constexpr const char *k_runapp = "/veltopc/runapp";
// A failed start ends right after its report; give it this long to leave.
constexpr int k_failure_report_wait_ms = 2000;

std::string launch_failed_detail(unsigned code)
{
	return QStringLiteral("0x%1%2").arg(code, 0, 16).arg(vto_get_init_exit_code_str(code)).toStdString();
}

void mark_exiting()
{
	vto_set_app_exiting(true);
	vto_set_obs_exiting(true);
}

void log_launch_failed(unsigned code, const std::string &text)
{
	const std::string detail = launch_failed_detail(code);
	const vto_log_fields_t fields{{"launchFailed", detail.c_str()}};
	log_ex(false, VTO_LOG_ERROR, k_main_frame, __FILE__, __LINE__, fields, "failed to initialize, %s",
	       text.c_str());
}

void send_failure_report(const QString &reason)
{
	send_analytics(k_runapp, {{"successFail", false}, {"failReason", reason}}, true);
	VTOPlatformVelto::instance()->waitForPendingAnalogs(k_failure_report_wait_ms);
}

void add_custom_font_folder(const QString &folder)
{
	QDirIterator it(folder, {"*.ttf", "*.otf", "*.ttc"}, QDir::Files, QDirIterator::Subdirectories);
	while (it.hasNext())
		QFontDatabase::addApplicationFont(it.next());
}

bool shows_hand_cursor(const QWidget *widget)
{
	static constexpr const char *clickable[] = {
		"QComboBox",           "QPushButton", "QToolButton",          "QCheckBox",        "VTOCheckBox",
		"QRadioButton",        "QSlider",     "QListWidget",          "VTOComboBox",      "QMenu",
		"VTOComboBoxListView", "QSpinBox",    "SilentUpdateCheckBox", "VTOElideCheckBox", "QTabBar",
	};
	if (widget->property("notShowHandCursor").toBool())
		return false;
	if (widget->property("showHandCursor").toBool())
		return true;
	for (const char *name : clickable) {
		if (widget->inherits(name))
			return true;
	}
	return false;
}

} // namespace

VTOApp::VTOApp(int &argc, char **argv, profiler_name_store_t *store) : OBSApp(argc, argv, store)
{
	// Relative data paths of the engine and the studio start at the program.
	QDir::setCurrent(vto_get_app_dir());
	// One sheet gives every window the studio's colours; windows refine it.
	vto_add_global_css({QStringLiteral("VTOApp")});
	vto_add_global_css({QStringLiteral("ThirdPlugins")});

	vto::HotKeyLocker::setHotKeyCb([this]() { UpdateHotkeyFocusSetting(true); }, [this]() { DisableHotkeys(); });
	vto::http::setDefaultRequestHeadersFactory([]() {
		QVariantMap headers;
		VTOBasic::getApiHeaders(headers, true);
		return headers;
	});
	report_runtime_stats(2, std::chrono::steady_clock::now());

	qInstallMessageHandler(qt_message_handler);
	// Sees the events of every object: the hand cursor is set here.
	installEventFilter(this);
	setWindowIcon(
		QIcon::fromTheme(QStringLiteral("obs"), QIcon(QStringLiteral(":/resource/images/logo/VeltoCast.ico"))));

	if (vto_is_dev_server())
		vto_load_dev_server();
	// Requests that name no time-out of their own wait as long as the login's.
	vto::http::setStandardTimeout(veltoNetRequestTimeout());
}

VTOApp::~VTOApp()
{
	mark_exiting();
	singleInstance.reset();
	shoppingConfig.Close();
	cookieConfig.Close();
}

VTOMainView *VTOApp::getMainView()
{
	return qobject_cast<VTOMainView *>(vto_get_main_view());
}

void VTOApp::appInit()
{
	OBSApp::AppInit();

	if (!open_config_file(shoppingConfig, "VeltoCast/torvu_shopping/torvu_shopping.ini"))
		log_error(false, k_main_frame, __FILE__, __LINE__, "torvushopppingcofig  init error");
	// Login cookies: a secret at rest.
	if (!open_private_config_file(cookieConfig, "VeltoCast/Cache/cookies.ini"))
		log_error(false, k_main_frame, __FILE__, __LINE__, "cookies  init error");

	// The shopping-live patterns are read here, on the main thread, before the
	// channel store's thread can ask for them.
	VTOSyncServerManager::instance()->getTorvuPlatformWhiteList();
	vto_set_velto_version(QVersionNumber::fromString(QString::fromLatin1(k_app_version)));
	CategoryTextTemplate::registerOnce();
	CategoryVirtualTemplate::registerOnce();
	CategoryMusic::registerOnce();
	vto::rsm::getResourceManager()->downloadAll();
	VTOPlatformApi::instance();
	VTOPlatformVelto::instance();

	vto_set_design_mode(product_setting(QStringLiteral("SupportExportTemplates"), false).toBool());

	add_custom_font_folder(vto_config_path("VeltoCast/scene-templates/") + QStringLiteral("custom_font/"));
	add_custom_font_folder(vto_get_app_data_dir(QStringLiteral("VeltoCast")) +
			       QStringLiteral("/textmotion/web/static/fonts"));
	add_custom_font_folder(vto_get_app_dir() +
			       QStringLiteral("/../../data/velto-plugins/velto-chatv2-source/fonts"));
}

bool VTOApp::obsInit()
{
	VTOLoginDataHandler::instance()->initZRB2BServiceIcons();
	if (!OBSApp::OBSInit())
		return false;

	auto *basic = qobject_cast<VTOBasic *>(GetMainWindow());
	auto *frame = qobject_cast<VTOMainView *>(GetMainFrame());
	if (basic && frame)
		connect(frame, &VTOMainView::popupSettingView, basic, &VTOBasic::onPopupSettingView);

	if (VTOMainView *view = basic ? basic->getMainView() : nullptr) {
		if (view->isVisible()) {
			basic->restoreSideBarWindowsVisible();
		} else {
			QPointer<VTOBasic> guarded = basic;
			connect(
				view, &VTOMainView::isshowSignal, this,
				[guarded, view](bool shown) {
					if (!shown || !guarded || view->property("sideBarWindowInitialized").toBool())
						return;
					view->setProperty("sideBarWindowInitialized", true);
					guarded->restoreSideBarWindowsVisible();
				},
				Qt::QueuedConnection);
		}
	}

	if (RUZOriravAPI *api = basic ? basic->getApi() : nullptr)
		api->dispatchHostEvent(5, {});

	const auto v = kernel_version_numbers();
	const std::string version = QStringLiteral("%1.%2.%3").arg(v[1]).arg(v[2]).arg(v[3]).toStdString();
	log_ex(false, VTO_LOG_INFO, k_main_frame, __FILE__, __LINE__,
	       {{"startState", "finished"}, {"OSMinorVersion", version.c_str()}}, "System has been initialized.");
	return true;
}

void VTOApp::resetShoppingLiveConfig()
{
	clear_config_directory("VeltoCast/torvu_shopping/torvu_shopping.ini");
	char path[512];
	const int len = get_config_path(path, sizeof(path), "VeltoCast/torvu_shopping/torvu_shopping.ini");
	if (len <= 0 || static_cast<size_t>(len) >= sizeof(path))
		return;
	shoppingConfig.Close();
	shoppingConfig.Open(path, CONFIG_OPEN_ALWAYS);
}

bool VTOApp::mainWindowExists() const
{
	return GetMainWindow() != nullptr;
}

bool VTOApp::event(QEvent *e)
{
	const QEvent::Type type = e->type();
	if ((type == QEvent::TabletEnterProximity || type == QEvent::TabletLeaveProximity) && mainWindowExists())
		return true;
	return OBSApp::event(e);
}

bool VTOApp::eventFilter(QObject *watched, QEvent *e)
{
	const QEvent::Type type = e->type();
	// Every event of every object passes here: look no further for others.
	if ((type == QEvent::Enter || type == QEvent::Leave) && watched->isWidgetType()) {
		auto *widget = static_cast<QWidget *>(watched);
		if (shows_hand_cursor(widget)) {
			if (type == QEvent::Enter && widget->isVisible())
				widget->setCursor(Qt::PointingHandCursor);
			else if (type == QEvent::Leave && !(widget->inherits("QMenu") && widget->isVisible()))
				widget->unsetCursor();
		}
	}
	return OBSApp::eventFilter(watched, e);
}

bool VTOApp::notify(QObject *receiver, QEvent *e)
{
	emit AppNotify(receiver, e);
	if (!vto_object_is_valid(receiver))
		return false;
	return OBSApp::notify(receiver, e);
}

void VTOApp::sessionExpiredhandler()
{
	QWidget *parent = nullptr;
	if (VTOBasic *basic = VTOBasic::instance())
		parent = basic->getMainView();
	VTOAlertView::information(parent, QString::fromUtf8(vto_translate("Alert.Title")),
				  QString::fromUtf8(vto_translate("main.message.velto.login.session.expired")),
				  QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	// The login view belongs to the login plug-in, which is not part of this
	// build: the expired session is only recorded.
	log_info(false, k_main_frame, __FILE__, __LINE__, "login session expired");
}

unsigned VTOApp::reportInitFailure(unsigned code)
{
	log_launch_failed(code, init_failure_text(code).toStdString());
	mark_exiting();
	return code;
}

unsigned VTOApp::handleInitFailure(unsigned code)
{
	if (code == VTOCode::not_support_engine_driver && log_blacklisted_software("VeltoInitFailed"))
		code = VTOCode::fasoo_reason;
	const QString text = init_failure_text(code);
	log_launch_failed(code, text.toStdString());
	send_failure_report(text);
	mark_exiting();
	return code;
}

void VTOApp::reportUnknownFailure(const std::string &text)
{
	const std::string detail = launch_failed_detail(VTOCode::unknown_exception);
	vto_log_fields_t fields{{"launchFailed", detail.c_str()}};
	// What was thrown says what went wrong; it used to be dropped unread.
	if (!text.empty())
		fields.push_back({"exceptionText", text.c_str()});
	log_ex(false, VTO_LOG_ERROR, k_main_frame, __FILE__, __LINE__, fields,
	       "failed to initialize, unknown exception catched");
	send_failure_report(QStringLiteral("unknown exception"));
	mark_exiting();
	log_blacklisted_software("VeltoInitFailed");
}

void VTOApp::claimSingleInstance()
{
	singleInstance = std::make_unique<SingleInstance>();
	if (singleInstance->claim() == SingleInstance::Claim::Second) {
		const QString path = startupSceneCollectionFile;
		if (!path.isEmpty())
			log_info(false, k_startup, __FILE__, __LINE__, "VELTO already running with psc path");
		singleInstance->wakeFirstInstance(path);
		singleInstance.reset();
		throw VTOCode::already_running;
	}
	connect(singleInstance.get(), &SingleInstance::wakeupRequested, this, &VTOApp::wakeupMainWindow);
	// Only the first instance talks to the launcher's sub-processes.
	vto::ipc::mainServer()->listen(vto::ipc::MessageServer::defaultServerName());
}

void VTOApp::wakeupMainWindow()
{
	QObject *window = GetMainWindow();
	if (!window) {
		log_info(false, k_startup, __FILE__, __LINE__, "wake-up before the main window exists");
		return;
	}
	// Queued: the collection a wake-up opens must not load inside the socket handler that reported it.
	QMetaObject::invokeMethod(window, "singletonWakeup", Qt::QueuedConnection);
}

int VTOApp::runStarted(ProfilingScope &startupScope)
{
	uint32_t restartType = 0;
	const bool hasRestartType =
		vto_cmdline_get_uint32_arg(vto_cmdline_args(), shared_values::k_launcher_command_type, restartType);
	log_info(false, "VTOAPP", __FILE__, __LINE__, "restartType = %d", hasRestartType ? int(restartType) : 0);
	// 1: restarted after the login expired.
	if (hasRestartType && restartType == 1)
		VTOBasic::clearUserConfigs();

	appInit();
	rotate_logs(false, "VeltoCast/profiler_data");
	claimSingleInstance();

	clear_user_picture(VTOLoginUserInfo::instance()->getAuthType());

	log_flow(false, VTO_LOG_INFO, k_main_frame, "AppInit", __FILE__, __LINE__,
		 "app configuration information initialization completed.");
	GuideRegisterManager::instance()->loadNewFunctionTips();
	log_flow(false, VTO_LOG_INFO, k_main_frame, "AppInit", __FILE__, __LINE__, "init program");

	if (!obsInit()) {
		log_error(false, k_main_frame, __FILE__, __LINE__, "init mainView failed");
		singleInstance->release();
		const bool windowMade = GetMainWindow() != nullptr;
		if (QPointer<VTOMainView> view = qobject_cast<VTOMainView *>(GetMainFrame())) {
			QMetaObject::invokeMethod(
				this,
				[view]() {
					if (view)
						close_main_view(view);
				},
				Qt::QueuedConnection);
			const int result = exec();
			// Ended before the window opened (a login left unsigned): never a success.
			if (windowMade)
				return result != 0 ? result : static_cast<int>(VTOCode::common);
		}
		// Without a main window the start failed, whatever the loop said.
		return static_cast<int>(handleInitFailure(VTOCode::common));
	}

	if (launch_duration_pending)
		log_launch_duration();
	startupScope.stop();

	log_flow(false, VTO_LOG_INFO, k_main_frame, "AppInit", __FILE__, __LINE__, "start wakeup thread");
	connect(this, &QCoreApplication::aboutToQuit, this, [this]() {
		if (singleInstance)
			singleInstance->release();
	});
	started = true;

	send_analytics(k_runapp, {{"successFail", true}}, true);
	// The back end's connection is known from the service settings by now.
	enable_action_log_sending();
	if (!VTOLoginUserInfo::instance()->getHashedUserCode().isEmpty())
		enable_deferred_action_logs();
	GuideRegisterManager::instance()->scheduleShowAll();
	log_blacklisted_software("VeltoStarted");
	vto_async_invoke(this, []() {
		add_tools_menu_separator();
		add_developer_tools();
	});
	return exec();
}

int VTOApp::runProgram(VTOApp &app, int, char **, ProfilingScope &startupScope)
{
	// Returns once all of the start-up batch's requests have ended (it waits
	// in a local event loop), so everything below sees its configuration.
	VTOLoginDataHandler::instance()->getAppInitDataFromRemote({});
	try {
		return app.runStarted(startupScope);
	} catch (VTOCode::init_exception_code code) {
		return static_cast<int>(handleInitFailure(code));
	} catch (const std::exception &e) {
		reportUnknownFailure(e.what());
	} catch (const char *text) {
		reportUnknownFailure(text ? text : "");
	} catch (const QString &text) {
		reportUnknownFailure(text.toStdString());
	} catch (...) {
		reportUnknownFailure({});
	}
	vto_process_terminate(VTOCode::unknown_exception);
}
