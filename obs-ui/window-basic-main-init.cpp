/*
 * Brings the main window from loaded settings to a running state, in one long sequence whose order
 * matters. Configuration, audio and video come first, then modules, then the service and outputs
 * that build on them, then the scene collection, and last the visible window with its docks. Fatal
 * problems leave as a startup_failure exception carrying the text for the user, while a refusal by
 * startUpWork ends the sequence with a plain false. The helpers ahead of it log the encoders and
 * delay building the statistics panel.
 */
#include "startup-failure-texts.hpp"
#include "system-tray-seam.hpp"
#include "window-basic-main.hpp"
#include "window-dock-youtube-app.hpp"

#include "config-paths.hpp"
#include "launch-switches.hpp"
#include "locale.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "platform-helpers.hpp"
#include "scene-collection-file.hpp"
#include "ui_OBSBasic.h"
#include "window-basic-stats.hpp"

#include "log/log-wrappers.hpp"
#include "velto-login/auth-base.hpp"

#include <libwidgetkit/VTODock.h>
#include <util/profiler.hpp>

#include <QByteArray>
#include <QEvent>
#include <QSystemTrayIcon>

#include <cstdio>

namespace {

constexpr const char *k_module = "main/main-frame";
constexpr size_t k_path_size = 1024;
constexpr const char *k_dashes = "---------------------------------";

// Marked noreturn because it always throws; code after a failed check in OBSInit can rely on that
// check having passed.
[[noreturn]] void fail(const char *text)
{
	throw startup_failure(text);
}

// Walks the whole list of registered encoders on each call and prints those of one type, leaving
// out deprecated and internal ones.
void log_encoders(obs_encoder_type type)
{
	const char *id = nullptr;
	for (size_t i = 0; obs_enum_encoder_types(i, &id); ++i) {
		if (obs_get_encoder_caps(id) & (OBS_ENCODER_CAP_DEPRECATED | OBS_ENCODER_CAP_INTERNAL))
			continue;
		if (obs_get_encoder_type(id) != type)
			continue;
		blog(LOG_INFO, "\t- %s (%s)", id, obs_encoder_get_display_name(id));
	}
}

void log_available_encoders()
{
	blog(LOG_INFO, "%s", k_dashes);
	blog(LOG_INFO, "Available Encoders:");
	blog(LOG_INFO, "  Video Encoders:");
	log_encoders(OBS_ENCODER_VIDEO);
	blog(LOG_INFO, "  Audio Encoders:");
	log_encoders(OBS_ENCODER_AUDIO);
	blog(LOG_INFO, "==== Startup complete ===============================================");
}

// The statistics dock starts hidden and few users open it: its panel, with
// its timers and engine callback, is made when the dock first shows.
class StatsOnFirstShow : public QObject {
public:
	// A dock already on screen gets its panel at once, since no further Show event may come.
	// Otherwise a filter waits for the first one.
	static void follow(VTODock *dock)
	{
		if (dock->isVisible())
			makePanel(dock);
		else
			dock->installEventFilter(new StatsOnFirstShow(dock));
	}

	bool eventFilter(QObject *watched, QEvent *event) override
	{
		// Works once: after the first Show the filter detaches itself. It is deleted through
		// deleteLater because it is still running its own eventFilter here.
		if (watched == parent() && event->type() == QEvent::Show) {
			makePanel(static_cast<VTODock *>(parent()));
			watched->removeEventFilter(this);
			deleteLater();
		}
		// The event is never swallowed, so the dock still handles its own Show.
		return false;
	}

private:
	// The dock is the parent and so owns the filter, which goes with it if the dock is never
	// shown.
	explicit StatsOnFirstShow(VTODock *dock) : QObject(dock) {}

	static void makePanel(VTODock *dock)
	{
		// Embedded in its dock: no Close button of its own.
		if (!qobject_cast<OBSBasicStats *>(dock->widget()))
			dock->setWidget(new OBSBasicStats(dock, false));
	}
};

} // namespace

// Turns a ResetVideo error code into the message OBSInit throws. Codes without a case get the
// general GPU and driver text.
std::string video_reset_failure_text(int code)
{
	switch (code) {
	case OBS_VIDEO_MODULE_NOT_FOUND:
		return "Failed to initialize video:  Graphics module not found";
	case OBS_VIDEO_INVALID_PARAM:
		return "Failed to initialize video:  Invalid parameters";
	case OBS_VIDEO_NOT_SUPPORTED:
		return "Failed to initialize video:\n\nRequired graphics API functionality not found.  Your GPU may "
		       "not be supported.";
	default:
		return "Failed to initialize video.  Your GPU may not be supported, or your graphics drivers may need "
		       "to be updated.";
	}
}

bool OBSBasic::OBSInit()
{
	ProfileScope("OBSBasic::OBSInit");
	config_t *global = App()->GlobalConfig();

	const char *collection = config_get_string(global, "Basic", "SceneCollectionFile");
	if (!collection)
		fail("Failed to get scene collection name");
	// Copied because the name is needed again for loadProfile, long after this point, when the
	// configuration may have been changed.
	const std::string collectionName = collection;

	char relative[k_path_size];
	const int relativeLength = snprintf(relative, sizeof(relative), "VeltoCast/basic/scenes/%s.json", collection);
	// snprintf returns the length the full text needs, so a result of 1024 or more means it was
	// cut off. The fixed parts take 28 characters: a name of 995 bytes gives 1023 and fits, one of
	// 996 is refused.
	if (relativeLength < 1 || static_cast<size_t>(relativeLength) >= sizeof(relative))
		fail("Failed to create scene collection file name");
	char savePath[k_path_size];
	const int saveLength = get_config_path(savePath, sizeof(savePath), relative);
	if (saveLength < 1 || static_cast<size_t>(saveLength) >= sizeof(savePath))
		fail("Failed to get scene collection json file path");

	if (!InitBasicConfig())
		fail("Failed to load basic.ini");
	// While the engine's resets made ahead and the module linking go on, the
	// window's widgets are made and polished as the first event loop would
	// polish them, before the sign-in or the first show has to.
	PrepareWhileEngineStarts();
	// The null receiver covers all objects of this thread, but only polish requests are delivered;
	// other posted events stay queued.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
	if (!ResetAudio())
		fail("Failed to initialize audio");
	const int video = ResetVideo();
	if (video != OBS_VIDEO_SUCCESS)
		throw startup_failure(video_reset_failure_text(video));

	if (obs_audio_monitoring_available()) {
		const char *name = config_get_string(profileConfig, "Audio", "MonitoringDeviceName");
		const char *id = config_get_string(profileConfig, "Audio", "MonitoringDeviceId");
		obs_set_audio_monitoring_device(name, id);
		blog(LOG_INFO, "Audio monitoring device:\n\tname: %s\n\tid: %s", name, id);
	}

	InitOBSCallbacks();
	InitHotkeys();

	LoadModules();
	// Our own panels stand in for the browser module's.
	set_browser_panel(vto_create_qcef());
	// The panel may be null. The browser dock menu and the restoring of browser docks further down
	// depend on it.
	embeddedBrowserAvailable = browser_panel != nullptr;

	SystemTrayInit(false);

	// A false here stops startup without an exception, and none of the steps below run.
	if (!startUpWork())
		return false;

	UpdateSystemTray(true);

	// The flags are 0 when no such output type is registered, so this has to follow LoadModules.
	vcamEnabled = (obs_get_output_flags("virtualcam_output") & OBS_OUTPUT_VIDEO) != 0;

	InitEncoderDefaults();
	CheckSimpleModeEncoderFallback();
	log_available_encoders();

	if (!InitService())
		fail("Failed to initialize service");
	Auth::LoadFromProfile(this);

	ResetOutputs();
	CreateHotkeys();
	InitPrimitives();

	sceneDuplicationMode = config_get_bool(global, "BasicWindow", "SceneDuplicationMode");
	editPropertiesMode = config_get_bool(global, "BasicWindow", "EditPropertiesMode");

	// Without a stored user choice the action keeps the state it already has.
	if (config_has_user_value(global, "BasicWindow", "ShowStatusBar"))
		ui->toggleStatusBar->setChecked(config_get_bool(global, "BasicWindow", "ShowStatusBar"));
	ui->toggleSourceIcons->setChecked(config_get_bool(global, "BasicWindow", "ShowSourceIcons"));
	const bool contextBar = config_get_bool(global, "BasicWindow", "ShowContextToolbars");
	ui->toggleContextBar->setChecked(contextBar);
	ui->contextContainer->setVisible(contextBar);

	// No save of this run has begun: what is there was left by a run that
	// ended within one.
	{
		const std::string path = savePath;
		// Cuts the file name off: a path ending in "scenes/Main.json" leaves the folder ending in
		// "scenes", which is then searched.
		const std::string folder = path.substr(0, path.find_last_of('/'));
		if (const int removed = remove_unfinished_saves(folder); removed > 0)
			blog(LOG_INFO, "Removed %d temporary file(s) of scene collection saves that did not finish",
			     removed);
	}
	// Before the collection: its load puts the saved program scene on the
	// live side, which entering studio mode afterwards would replace with
	// the scene being edited.
	SetPreviewProgramMode(launch_switches::studio_mode ||
			      config_get_bool(global, "BasicWindow", "PreviewProgramMode"));
	// The switch is used up here, so later reads of it see false.
	launch_switches::studio_mode = false;

	InitSceneCollections();
	log_flow(false, VTO_LOG_INFO, k_module, "AppInit", __FILE__, __LINE__, "Start to loadProfile");
	const bool hasLaunchFile = !App()->startupSceneCollectionFile.isEmpty();
	loadProfile(savePath, collectionName.c_str(), hasLaunchFile ? 1 : 0);

	startupLoaded = true;
	previewEnabled = config_get_bool(global, "BasicWindow", "PreviewEnabled");
	if (config_has_user_value(global, "BasicWindow", "VerticalPreviewEnabled"))
		verticalPreviewEnabled = config_get_bool(global, "BasicWindow", "VerticalPreviewEnabled");
	if (!previewEnabled) {
		// Studio mode always starts with its preview shown.
		const bool enable = previewProgramMode;
		// Queued, so it runs from the event loop rather than in the middle of startup. The flag is
		// captured by value and keeps the studio mode state of this moment.
		QMetaObject::invokeMethod(
			this, [this, enable] { EnablePreviewDisplay(enable); }, Qt::QueuedConnection);
	}

	RefreshProfiles();
	EndStartupDeferral();
	// The channel store must see the outputs the launch switches start.
	followChannelOutputEvents();
	StartRecordingOutputsFromSwitches();

	ConnectPreviewDisplay();

	// Starting hidden takes three things: a system tray, the tray setting switched on, and either
	// the launch switch or the stored start-in-tray choice.
	bool hideOnStart =
		system_tray::available() && config_get_bool(global, "BasicWindow", "SysTrayEnabled") &&
		(launch_switches::minimize_to_tray || config_get_bool(global, "BasicWindow", "SysTrayWhenStarted"));
	// Hidden with no tray icon to bring it back, the window would be lost.
	if (hideOnStart && !HasSystemTrayIcon()) {
		log_info(false, k_module, __FILE__, __LINE__, "no tray icon yet: the main frame starts shown");
		hideOnStart = false;
	}
	VTOInit();
	// The outer frame is the window to show and raise when there is one; otherwise this window is.
	QWidget *top = mainFrame ? mainFrame.data() : this;
	if (!hideOnStart) {
		top->show();
		top->activateWindow();
	}
	initAfterFirstShow();
	toggleStatusPanel(config_get_bool(profileConfig, "General", "OpenStatsOnStartup") ? 1 : 0);

	if (config_get_bool(global, "BasicWindow", "AlwaysOnTop") || launch_switches::always_on_top) {
		set_always_on_top(top, true);
		ui->actionAlwaysOnTop->setChecked(true);
	}

	if (browser_panel) {
		QAction *custom = new QAction(lookup_text("Basic.MainMenu.Docks.CustomBrowserDocks"), ui->menuDocks);
		custom->setObjectName(QStringLiteral("customBrowserDocksAction"));
		connect(custom, &QAction::triggered, this, &OBSBasic::openExtraBrowsersDialog);
		ui->menuDocks->addAction(custom);
		ui->menuDocks->addSeparator();
		// Before the custom docks are made, so the old Studio pages never open.
		YouTubeAppDock::CleanupLegacyYouTubeDocks();
		restoreExtraBrowserDocks();
		restoreZrb2bBrowserDocks();
	}

	// Set up before RestoreDockState, so that a dock shown from there on gets its panel.
	if (statsDock)
		StatsOnFirstShow::follow(statsDock);

	RestoreDockState();

	// Runs once per configuration: the stored lock state is dropped and the marker saved
	// immediately, so later starts skip this and keep the user's choice.
	if (config_get_bool(global, "General", "Pre23Defaults") &&
	    !config_get_bool(global, "General", "ResetDockLock23")) {
		config_set_bool(global, "General", "ResetDockLock23", true);
		config_remove_value(global, "BasicWindow", "DocksLocked");
		config_save_safe(global, "tmp", nullptr);
	}

	RestoreDockModes();

	// The value is set to true at the first start, so false or absent means no earlier start got
	// this far.
	if (!config_get_bool(global, "General", "FirstRun")) {
		config_set_bool(global, "General", "FirstRun", true);
		config_save_safe(global, "tmp", nullptr);
	}

	ApplyMixerLayout(config_get_bool(global, "BasicWindow", "VerticalVolControl"));
	InitMultiviewMenu();

	FinishStartupLoad();
	// Activated a second time, after the dock work done since the window was first shown.
	if (!hideOnStart)
		top->activateWindow();
	if (config_get_bool(global, "LogViewer", "ShowLogStartup"))
		on_actionViewCurrentLog_triggered();

	ShowFailedModules(moduleLoadResult.failed);
	ApplyLaunchOutputSwitches();
	checkGpuBlockList();
	return true;
}
