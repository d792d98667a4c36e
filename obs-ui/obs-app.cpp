#include "obs-app.hpp"
#include "frontend-resources.hpp"

#include "config-paths.hpp"
#include "launch-switches.hpp"
#include "locale.hpp"
#include "platform-helpers.hpp"
#include "portable-mode.hpp"
#include "qt-gl-integration.hpp"
#include "scene-collection-texts.hpp"
#include "studio-app.hpp"

#include "frontend-api/frontend-callbacks.hpp"

#include "log/log-wrappers.hpp"

#include <host-api/analog.h>
#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libobs-vto/vto-obs.h>

#include <obs.h>
#include <util/platform.h>
#include <util/profiler.hpp>

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QSessionManager>
#include <QWidget>
#include <QWindow>

#include <strings.h>

#include <atomic>

bool restart_requested = false;

namespace {

constexpr const char *k_module = "main/main-frame";

// The host library takes a plain function pointer, so the instance whose
// texts it reads is kept here; cleared before the texts are destroyed.
std::atomic<OBSApp *> g_text_owner{nullptr};

const char *translate_for_host(const char *key)
{
	const OBSApp *app = g_text_owner.load();
	const char *text = nullptr;
	if (app && key && app->GetTextLookup() && text_lookup_getstr(app->GetTextLookup(), key, &text))
		return text;
	return key;
}

bool make_config_dir(const char *name)
{
	const std::string path = config_path_string(name);
	return !path.empty() && make_dirs_logged(path.c_str());
}

// An empty logs folder gets a dated marker file, so the folder shows when the
// program first ran.
void mark_empty_logs_folder()
{
	const std::string logs = config_path_string("VeltoCast/logs");
	if (logs.empty())
		return;
	const QString folder = QString::fromStdString(logs);
	if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
		return;
	const QString name =
		QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".txt");
	vto_write_data(folder + QLatin1Char('/') + name, QByteArray());
}

// Shown windows, dialogs and tool windows follow the main window's capture
// exclusion; popups and other kinds do not.
bool takes_capture_exclusion(QObject *receiver, QEvent *event)
{
	if (event->type() != QEvent::Show || !receiver->isWidgetType())
		return false;
	const auto *widget = static_cast<QWidget *>(receiver);
	if (!widget->isWindow() || !widget->testAttribute(Qt::WA_WState_Created) || !widget->windowHandle())
		return false;
	const Qt::WindowType type = widget->windowType();
	return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

} // namespace

// Opened by the desktop's program without our descriptors (vto_open_with_desktop).
constexpr const char *k_desktop_schemes[] = {"http", "https", "file", "mailto"};

bool is_capture_exclusion_candidate(QObject *receiver, QEvent *event)
{
	return receiver && event && takes_capture_exclusion(receiver, event);
}

OBSApp::OBSApp(int &argc, char **argv, profiler_name_store_t *store)
	: VTOUiApp(choose_engine_gl_integration(argc), argv), profilerNameStore(store)
{
	qRegisterMetaType<VoidFunc>("VoidFunc");
	// The style sheets live in the static front-end library.
	vto_init_frontend_resources();

	g_text_owner.store(this);
	vto_set_translate_cb(translate_for_host);
	// One receiver for the whole process, never replaced: plug-ins may report
	// feature uses until the process ends.
	if (OBSStudioApp *studio = StudioApp())
		vto_frontend_set_general_callbacks_internal(studio->generalCallbacks());

	for (const char *scheme : k_desktop_schemes)
		QDesktopServices::setUrlHandler(QLatin1String(scheme), &desktopOpener, "open");

#if QT_CONFIG(sessionmanager)
	// Ending the session while the main window is open would skip its
	// close handling (saving, stopping outputs): refuse and let it close.
	connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
		if (QWidget *main = MainWindowWidget()) {
			QMetaObject::invokeMethod(main, "close", Qt::QueuedConnection);
			manager.cancel();
		}
	});
#endif

	// Making the system inhibitor asks the session bus, which start-up
	// need not wait for: it is made when the first holder asks.
	sleepInhibition = SleepInhibition([this](bool active) {
		if (!sleepInhibitHandle && active)
			sleepInhibitHandle = os_inhibit_sleep_create("OBS Video/audio");
		if (sleepInhibitHandle)
			os_inhibit_sleep_set_active(sleepInhibitHandle, active);
	});

	setWindowIcon(QIcon(QStringLiteral(":/resource/images/logo/VeltoCast.ico")));
}

OBSApp::~OBSApp()
{
	for (const char *scheme : k_desktop_schemes)
		QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
	if (globalConfigFile && config_get_bool(globalConfigFile, "Audio", "DisableAudioDucking"))
		set_audio_ducking_disabled(false);

	sleepInhibition = SleepInhibition();
	if (sleepInhibitHandle) {
		os_inhibit_sleep_set_active(sleepInhibitHandle, false);
		os_inhibit_sleep_destroy(sleepInhibitHandle);
		sleepInhibitHandle = nullptr;
	}

	if (engineStarted) {
		log_info(false, k_module, __FILE__, __LINE__, "Start invoking obs_shutdown");
		// Shutting down while libobs' destroy thread still takes sources
		// apart frees them twice.
		if (!vto_drain_destroy_queue())
			log_warn(false, k_module, __FILE__, __LINE__,
				 "libobs' destroy queue did not drain before shutdown");
		obs_shutdown();
		log_info(false, k_module, __FILE__, __LINE__, "End invoking obs_shutdown");
	}
	// No plug-in thread is left to call into a closed window's table.
	ReleaseRetiredFrontendCallbacks();

	OBSApp *self = this;
	if (g_text_owner.compare_exchange_strong(self, nullptr))
		vto_set_translate_cb(nullptr);

	text_lookup_destroy(localeTexts);
	localeTexts = nullptr;
	globalConfigFile.Close();
}

void OBSApp::AppInit()
{
	ProfileScope("OBSApp::AppInit");

	if (!MakeUserDirs())
		throw VTOCode::failed_create_user_directory;
	if (!InitGlobalConfig())
		throw VTOCode::failed_init_global_config;
	if (!InitLocale())
		throw VTOCode::failed_load_locale;

	// Copied: the lookup owns its text.
	const std::string untitled = lookup_text("Untitled").toStdString();
	for (const char *key : {"Profile", "ProfileDir", "SceneCollection", "SceneCollectionFile"})
		config_set_default_string(globalConfigFile, "Basic", key, untitled.c_str());
	config_set_default_bool(globalConfigFile, "Basic", "ConfigOnNewProfile", true);

	// Written to memory only; whoever saves next keeps them.
	if (!config_has_user_value(globalConfigFile, "Basic", "Profile")) {
		config_set_string(globalConfigFile, "Basic", "Profile", untitled.c_str());
		config_set_string(globalConfigFile, "Basic", "ProfileDir", untitled.c_str());
	}
	if (!config_has_user_value(globalConfigFile, "Basic", "SceneCollection")) {
		config_set_string(globalConfigFile, "Basic", "SceneCollection", untitled.c_str());
		set_collection_file_setting(globalConfigFile, untitled.c_str());
	}

	if (config_get_bool(globalConfigFile, "Audio", "DisableAudioDucking"))
		set_audio_ducking_disabled(true);

	// The engine is not running yet: read the setting only.
	UpdateHotkeyFocusSetting(false);

	move_basic_to_profiles();
	move_basic_to_scene_collections();

	if (!MakeUserProfileDirs())
		throw VTOCode::failed_create_profile_directory;
}

bool OBSApp::MakeUserDirs()
{
	if (!make_config_dir("VeltoCast/basic") || !make_config_dir("VeltoCast/logs"))
		return false;

	mark_empty_logs_folder();

	static constexpr const char *folders[] = {
		"VeltoCast/profiler_data",  "VeltoCast/crashes",       "VeltoCast/user",
		"VeltoCast/updates",        "VeltoCast/plugin_config", "VeltoCast/Cache",
		"VeltoCast/torvu_shopping", "VeltoCast/crashDump",     "VeltoCast/laboratory",
	};
	for (const char *folder : folders) {
		if (!make_config_dir(folder))
			return false;
	}
	return true;
}

bool OBSApp::MakeUserProfileDirs()
{
	return make_config_dir("VeltoCast/basic/profiles") && make_config_dir("VeltoCast/basic/scenes");
}

bool OBSApp::InitLocale()
{
	ProfileScope("OBSApp::InitLocale");

	vto_logex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__, {{"flow", "AppInit"}}, 0,
		  "initialize app language");

	localeTag = vto_velto_get_locale().toStdString();
	if (!localeTag.empty())
		QLocale::setDefault(
			QLocale(QString::fromStdString(localeTag).replace(QLatin1Char('-'), QLatin1Char('_'))));

	std::string folder;
	if (!get_data_file_path("locale", folder)) {
		vto_error(true, k_module, __FILE__, __LINE__, 1, "Failed to find %s.", folder.c_str());
		return false;
	}

	// Loading twice must not stack a second copy of every file.
	text_lookup_destroy(localeTexts);
	localeTexts = nullptr;

	load_locale_files(localeTexts, folder, "en-US");
	if (localeTag != "en-US")
		load_locale_files(localeTexts, folder, localeTag);
	return true;
}

bool OBSApp::TranslateString(const char *key, const char **out) const
{
	if (!key || !out)
		return false;

	for (const TranslationHook &hook : translationHooks) {
		if (hook && hook(key, out))
			return true;
	}
	return localeTexts && text_lookup_getstr(localeTexts, key, out);
}

// The newest hook is asked first and removed first.
void OBSApp::PushTranslationHook(TranslationHook hook)
{
	translationHooks.push_front(std::move(hook));
}

void OBSApp::PopTranslationHook()
{
	if (!translationHooks.empty())
		translationHooks.pop_front();
}

bool OBSApp::IsPortableMode() const
{
	return is_portable_mode();
}

bool OBSApp::IsUpdaterDisabled() const
{
	return launch_switches::disable_updater;
}

bool OBSApp::IsMissingFilesCheckDisabled() const
{
	return launch_switches::disable_missing_files_check;
}

std::string OBSApp::VersionString(bool platform)
{
	std::string version = obs_get_version_string();
	if (platform)
		version += " (64-bit, linux)";
	return version;
}

// PulseAudio stands in for the Windows audio session capture.
std::string OBSApp::InputAudioSourceId()
{
	return "pulse_input_capture";
}

std::string OBSApp::OutputAudioSourceId()
{
	return "pulse_output_capture";
}

std::vector<UpdateBranch> OBSApp::UpdateBranches()
{
	std::vector<UpdateBranch> result{{QStringLiteral("stable"), QString(), QString(), true, true}};

	// Read at most once a run, whether or not it worked.
	if (!branchListRead) {
		char *path = get_config_path_alloc("VeltoCast/updates/branches.json");
		std::vector<UpdateBranch> loaded;
		if (path && load_update_branches(path, loaded))
			branchList = std::move(loaded);
		bfree(path);
		branchListRead = true;
	}

	result.insert(result.end(), branchList.begin(), branchList.end());
	return result;
}

void OBSApp::RaiseSleepInhibition()
{
	sleepInhibition.raise();
}

void OBSApp::LowerSleepInhibition()
{
	sleepInhibition.lower();
}

bool OBSApp::notify(QObject *receiver, QEvent *event)
{
	if (is_capture_exclusion_candidate(receiver, event)) {
		// The main window applies its "hide from capture" setting; a main
		// window without that ability is left alone.
		QWidget *main = MainWindowWidget();
		QWindow *window = static_cast<QWidget *>(receiver)->windowHandle();
		if (main && main->metaObject()->indexOfMethod("SetDisplayAffinity(QWindow*)") >= 0)
			QMetaObject::invokeMethod(main, "SetDisplayAffinity", Qt::DirectConnection,
						  Q_ARG(QWindow *, window));
	}
	return QApplication::notify(receiver, event);
}

void OBSApp::Exec(VoidFunc func)
{
	if (func)
		func();
}

void OBSApp::ProcessSigInt() {}

void OBSApp::UpdateHotkeyFocusSetting(bool reset)
{
	if (!globalConfigFile)
		return;

	hotkeysOn = true;
	hotkeysInFocus = true;
	hotkeysOutOfFocus = true;
	emit HotKeyEnabled(true);

	const char *type = config_get_string(globalConfigFile, "General", "HotkeyFocusType");
	if (type && strcasecmp(type, "DisableHotkeysInFocus") == 0)
		hotkeysInFocus = false;
	else if (type && strcasecmp(type, "DisableHotkeysOutOfFocus") == 0)
		hotkeysOutOfFocus = false;

	if (reset)
		obs_hotkey_enable_background_press(applicationState() != Qt::ApplicationActive ? hotkeysOutOfFocus
											       : hotkeysInFocus);
}

void OBSApp::DisableHotkeys()
{
	hotkeysOn = false;
	hotkeysInFocus = false;
	hotkeysOutOfFocus = false;
	emit HotKeyEnabled(false);
	obs_hotkey_enable_background_press(applicationState() != Qt::ApplicationActive ? hotkeysOutOfFocus
										       : hotkeysInFocus);
}
