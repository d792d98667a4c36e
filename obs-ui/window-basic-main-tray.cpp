// The tray icon, its menu, and the bookkeeping of output starts and stops
// that the icon shows (sleep inhibition, process priority, icon look).

#include "window-basic-main.hpp"
#include "window-projector.hpp"

#include "launch-switches.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/main-window-services.hpp"
#include "obs-app.hpp"
#include "platform-helpers.hpp"
#include "studio-app.hpp"
#include "system-tray-seam.hpp"
#include "ui_OBSBasic.h"
#include "window-basic-main-output-handlers.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <cstring>

namespace {

constexpr const char *k_tray_module = "main/main-frame";

config_t *tray_global_config()
{
	// Null when there is no application object; the two readers below then answer as if the
	// setting were unset.
	return App() ? App()->GlobalConfig() : nullptr;
}

bool tray_global_bool(const char *section, const char *name)
{
	config_t *config = tray_global_config();
	return config && config_get_bool(config, section, name);
}

// "General"/"ProcessPriority" when it asks for a change from Normal.
const char *tray_raised_priority()
{
	config_t *config = tray_global_config();
	const char *priority = config ? config_get_string(config, "General", "ProcessPriority") : nullptr;
	// Null, an empty string and "Normal" all come back as null, so a caller needs a single test:
	// "High" is returned as it stands, "Normal" is not. The text belongs to the config, so callers
	// use it at once and do not keep it.
	return priority && *priority && std::strcmp(priority, "Normal") != 0 ? priority : nullptr;
}

QAction *tray_action(const char *objectName, const char *key, QObject *parent)
{
	auto *action = new QAction(lookup_text(key), parent);
	action->setObjectName(QString::fromLatin1(objectName));
	return action;
}

} // namespace

bool OBSBasic::HasSystemTrayIcon() const
{
	return trayIcon != nullptr;
}

bool OBSBasic::IsAnyOutputActive() const
{
	// Without a usable handler the window counts as idle. OnDeactivate relies on this order of
	// tests: once the answer is true, it uses outputHandler without checking it again.
	return outputHandler && *outputHandler && outputHandler->Active();
}

// The studio's own pictures, never a desktop theme's icon of that name.
void OBSBasic::SetTrayIcon(const char *themeName, const char *resource)
{
	// Callers name a look such as "obs-tray-paused", but the resource alone decides the picture.
	Q_UNUSED(themeName)
	if (trayIcon)
		trayIcon->setIcon(QIcon(QString::fromLatin1(resource)));
}

void OBSBasic::FillTrayProjectorMenus()
{
	for (QMenu *menu : {trayPreviewProjector.get(), trayStudioProgramProjector.get()}) {
		if (!menu)
			continue;
		// Without this the entries of the last fill would stay beside the new ones, as the menus
		// live as long as the tray and are refilled on every activation.
		menu->clear();
		if (menu == trayPreviewProjector.get())
			AddProjectorMonitorActions(menu, this, &OBSBasic::OpenPreviewProjector);
		else
			AddProjectorMonitorActions(menu, this, &OBSBasic::OpenStudioProgramProjector);
	}
}

void OBSBasic::SystemTrayInit(bool visible)
{
	// The icon, menu and connections are made once. A later call ends here and its argument has no
	// effect; a second pass would connect every action twice.
	if (systemTrayInitDone)
		return;
	systemTrayInitDone = true;

	trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/resource/images/logo/VeltoCast.svg")), this);
	trayIcon->setToolTip(QStringLiteral("Velto Cast"));

	showHide = tray_action("showHide", "Basic.SystemTray.Show", trayIcon);
	// An output may already be running when the tray is built, so each label starts from the
	// current state. Later changes come from the output events, as in OnVirtualCamStart.
	sysTrayStream =
		tray_action("sysTrayStream",
			    StreamingActive() ? "Basic.Main.StopStreaming" : "Basic.Main.StartStreaming", trayIcon);
	sysTrayRecord =
		tray_action("sysTrayRecord",
			    RecordingActive() ? "Basic.Main.StopRecording" : "Basic.Main.StartRecording", trayIcon);
	sysTrayReplayBuffer = tray_action(
		"sysTrayReplayBuffer",
		ReplayBufferActive() ? "Basic.Main.StopReplayBuffer" : "Basic.Main.StartReplayBuffer", trayIcon);
	sysTrayVirtualCam =
		tray_action("sysTrayVirtualCam",
			    VirtualCamActive() ? "Basic.Main.StopVirtualCam" : "Basic.Main.StartVirtualCam", trayIcon);
	trayExit = tray_action("exit", "Exit", trayIcon);

	// Neither addMenu nor setContextMenu takes ownership in Qt, so the window's own pointers keep
	// these three menus alive. The actions are children of the icon and go with it.
	trayMenu = std::make_unique<QMenu>();
	trayPreviewProjector = std::make_unique<QMenu>(lookup_text("PreviewProjector"));
	trayPreviewProjector->setObjectName(QStringLiteral("previewProjector"));
	trayStudioProgramProjector = std::make_unique<QMenu>(lookup_text("StudioProgramProjector"));
	trayStudioProgramProjector->setObjectName(QStringLiteral("studioProgramProjector"));
	FillTrayProjectorMenus();

	trayMenu->addAction(showHide);
	trayMenu->addSeparator();
	trayMenu->addMenu(trayPreviewProjector.get());
	trayMenu->addMenu(trayStudioProgramProjector.get());
	trayMenu->addSeparator();
	trayMenu->addAction(sysTrayStream);
	trayMenu->addAction(sysTrayRecord);
	trayMenu->addAction(sysTrayReplayBuffer);
	trayMenu->addAction(sysTrayVirtualCam);
	sysTrayBanner = tray_action("sysTrayBanner", "Basic.Main.Wizard", trayIcon);
	trayMenu->addAction(sysTrayBanner);
	trayMenu->addSeparator();
	trayMenu->addAction(trayExit);

	trayIcon->setContextMenu(trayMenu.get());
	// This must precede the OnActivate or OnDeactivate call below: both change the picture only on
	// a visible icon.
	trayIcon->setVisible(visible);

	if (outputHandler && *outputHandler && !outputHandler->horizontalHandler()->replayBuffer)
		sysTrayReplayBuffer->setEnabled(false);

	if (IsAnyOutputActive()) {
		log_info(false, k_tray_module, __FILE__, __LINE__, "There is output when velto start");
		// Forced, because the outputs may have started before there was an icon to paint, and
		// outputsInactiveFlag would then turn an ordinary call away.
		OnActivate(true);
	} else {
		log_info(false, k_tray_module, __FILE__, __LINE__, "There is not output when velto start");
		OnDeactivate(true);
	}

	if (App())
		connect(App(), &OBSApp::HotKeyEnabled, this, [this](bool enabled) {
			if (trayMenu)
				trayMenu->setEnabled(enabled);
			ui->menubar->setEnabled(enabled);
		});
	connect(trayIcon, &QSystemTrayIcon::activated, this, &OBSBasic::IconActivated);
	connect(showHide, &QAction::triggered, this, &OBSBasic::ToggleShowHide);
	// Going live and recording from the tray take the channels' own path.
	connect(sysTrayStream, &QAction::triggered, this, [this] { toggleChannelsLive(); });
	connect(sysTrayRecord, &QAction::triggered, this, [this] { toggleChannelsRecord(); });
	connect(sysTrayReplayBuffer, &QAction::triggered, this, &OBSBasic::ReplayBufferActionTriggered);
	connect(sysTrayVirtualCam, &QAction::triggered, this, &OBSBasic::VirtualCamActionTriggered);
	connect(sysTrayBanner, &QAction::triggered, this, [] { studio_wake_up_launch_wizard(); });
	connect(trayExit, &QAction::triggered, this, [this] {
		if (QWidget *frame = mainFrame.data())
			close_main_view(frame);
	});
}

// The state of the channels at the click decides, not the text that the tray action shows.
void OBSBasic::toggleChannelsLive()
{
	if (channelsLive())
		stopChannelsLive();
	else
		startChannelsLive();
}

void OBSBasic::toggleChannelsRecord()
{
	if (channelsRecording())
		stopChannelsRecord();
	else
		startChannelsRecord();
}

void OBSBasic::UpdateSystemTray(bool firstStart)
{
	if (!system_tray::available())
		return;
	// Only the first-start call may build the tray here. If no tray was available then, later
	// calls end at this line and no icon appears.
	if (!trayIcon && !firstStart)
		return;

	const bool whenStarted = tray_global_bool("BasicWindow", "SysTrayWhenStarted");
	const bool enabled = tray_global_bool("BasicWindow", "SysTrayEnabled");
	SystemTrayInit(firstStart);

	// The setting is read on each call, so a change takes effect without a rebuild: a hidden icon
	// keeps its menu and connections.
	if (!enabled) {
		log_info(false, k_tray_module, __FILE__, __LINE__, "trayIcon hide");
		trayIcon->hide();
		return;
	}
	log_info(false, k_tray_module, __FILE__, __LINE__, "trayIcon show");
	trayIcon->show();
	// The launch switch is used up here and counts for one start, while SysTrayWhenStarted is a
	// stored setting that applies to every start.
	if (firstStart && (whenStarted || launch_switches::minimize_to_tray)) {
		EnablePreviewDisplay(false);
		launch_switches::minimize_to_tray = false;
	}
}

void OBSBasic::ShowTrayMessage(const QString &text, QSystemTrayIcon::MessageIcon icon)
{
	// The log keeps what a hidden icon or a desktop without balloons loses.
	const QByteArray utf8 = text.toUtf8();
	const char *kind = icon == QSystemTrayIcon::Critical  ? "critical"
			   : icon == QSystemTrayIcon::Warning ? "warning"
							      : "information";
	log_info(false, k_tray_module, __FILE__, __LINE__, "tray message (%s): %s", kind, utf8.constData());
	if (!trayIcon || !trayIcon->isVisible() || !system_tray::supportsMessages())
		return;
	system_tray::showMessage(trayIcon, QStringLiteral("VeltoCast"), text, icon, 10000);
}

void OBSBasic::IconActivated(QSystemTrayIcon::ActivationReason reason)
{
	// Every activation, so the lists are current when the menu opens.
	FillTrayProjectorMenus();
	// The other reasons, such as a context click, need nothing beyond the refill above.
	if (reason != QSystemTrayIcon::Trigger)
		return;
	QWidget *frame = mainFrame.data();
	if (!frame)
		return;
	// A minimized window still counts as visible in Qt, so a hidden one is handled here and a
	// minimized one is restored below.
	if (!frame->isVisible()) {
		ToggleShowHide();
		return;
	}
	// Clearing just this bit keeps the others, so a window that was maximized before comes back
	// maximized.
	if (frame->isMinimized())
		frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
	frame->activateWindow();
}

void OBSBasic::ToggleShowHide()
{
	QWidget *top = mainFrame ? mainFrame.data() : this;
	const bool visible = top->isVisible();
	if (visible) {
		// Hiding is refused if a modal dialog or an alert is still open after this, since it would
		// be left without its window. Showing needs no such test.
		CloseDialogs();
		if (!modalDialogs.isEmpty() || !alertViews.isEmpty()) {
			log_info(false, k_tray_module, __FILE__, __LINE__, "exist modalDialogs");
			return;
		}
	}
	SetShowing(!visible, true);
}

void OBSBasic::OnActivate(bool force)
{
	set_taskbar_overlay_icon(1);
	if (trayIcon && trayIcon->isVisible())
		SetTrayIcon("obs-tray-active", ":/resource/images/logo/VeltoActive.ico");
	// Past this line runs once per busy period. If a recording starts while a stream runs, the
	// flag is already false, so the sleep count and priority are not raised again.
	if (!outputsInactiveFlag && !force)
		return;
	outputsInactiveFlag = false;

	ui->autoConfigure->setEnabled(false);
	if (App()) {
		// The inhibition is raised on the step from 0 to 1 and lowered by OnDeactivate on the step
		// from 1 to 0.
		if (sleepInhibitCount++ == 0)
			App()->RaiseSleepInhibition();
	}
	if (const char *priority = tray_raised_priority())
		set_process_priority(priority);

	// The size is kept from the last time video was available; without video the old value stays.
	obs_video_info ovi = {};
	if (obs_initialized() && obs_get_video_info(&ovi))
		savedCanvasSize = std::make_pair(int(ovi.base_width), int(ovi.base_height));
}

void OBSBasic::OnDeactivate(bool force)
{
	const bool trayShown = trayIcon && trayIcon->isVisible();
	// A forced call only paints the idle look. It leaves the flag, the sleep count and the
	// priority as they are.
	if (force) {
		set_taskbar_overlay_icon(0);
		if (trayShown)
			SetTrayIcon("obs-tray", ":/resource/images/logo/VeltoCast.ico");
		return;
	}

	if (!IsAnyOutputActive()) {
		// Several paths report the same stop, for example StopVirtualCam and then
		// OnVirtualCamStop. The second finds the flag set, so nothing is lowered twice.
		if (outputsInactiveFlag)
			return;
		outputsInactiveFlag = true;
		ui->autoConfigure->setEnabled(true);
		if (App() && sleepInhibitCount > 0 && --sleepInhibitCount == 0)
			App()->LowerSleepInhibition();
		if (tray_raised_priority())
			set_process_priority("Normal");
		set_taskbar_overlay_icon(0);
		if (trayShown)
			SetTrayIcon("obs-tray", ":/resource/images/logo/VeltoCast.ico");
		return;
	}

	// Some output is still running, so the rest concerns only the look.
	if (!trayShown)
		return;
	BasicOutputHandler *horizontal = outputHandler->horizontalHandler();
	const bool paused = horizontal && horizontal->fileOutput && obs_output_paused(horizontal->fileOutput);
	if (!paused) {
		SetTrayIcon("obs-tray-active", ":/resource/images/logo/VeltoActive.ico");
		set_taskbar_overlay_icon(1);
		return;
	}
	// A paused recording looks idle when it is alone and active when a stream, the replay buffer
	// or the virtual camera runs beside it.
	const bool othersActive = outputHandler->StreamingActiveOf(0) || outputHandler->StreamingActiveOf(1) ||
				  (horizontal && (horizontal->ReplayBufferActive() || horizontal->VirtualCamActive()));
	if (othersActive) {
		SetTrayIcon("obs-tray-paused", ":/resource/images/logo/VeltoActive.ico");
		set_taskbar_overlay_icon(1);
	} else {
		SetTrayIcon("obs-tray-paused", ":/resource/images/logo/VeltoCast.ico");
		set_taskbar_overlay_icon(0);
	}
}
