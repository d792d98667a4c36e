// The controller's set-up inside the main window's start-up: menus, docks
// and the studio's entries, the graphics-card block list, and the duties of
// the frame's first show.

#include "VTOBasic.h"
#include "scene-collection/VTOVeltoShareMemory.h"
#include "widzardView/VTOLaunchWizardView.h"

#include "scene-collection/VTOSceneCollectionView.h"

#include "app-access.hpp"
#include "scene/VTOSceneListView.h"

#include "VTOBasicStatusPanel.h"
#include "VTOMainView.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "common/MutiLanguageTestView.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/host-info.hpp"
#include "main/main-window-services.hpp"
#include "main/outside-node.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "scene/VTOSceneDataManager.h"
#include "ui_OBSBasic.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "VTOPlatformApi/zrb2b/VTOZRB2bBrowserSettings.h"
#include "laboratory/VTOLaboratoryManage.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <algorithm>
#include <libwidgetkit/VTOImages.h>
#include <memory>

#include <GL/gl.h>
#include <util/profiler.hpp>

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QSystemTrayIcon>

namespace {

constexpr const char *k_module = "main/main-frame";
constexpr const char *k_update_module = "main/update";
constexpr const char *k_notice_module = "main/notice";
constexpr const char *k_scene_module = "main/scene";
constexpr int k_scene_collection_time_interval_ms = 10000;

// libobs' OpenGL renderer lists no adapters: the one in use is named by the
// renderer string of its context. Inside the graphics context.
std::string renderer_name()
{
	// glGetString gives null when no context is current; a std::string must not be built from
	// that.
	const auto *text = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
	return text ? text : "";
}

// Joins a signal the frame may not declare yet to a slot of the receiver.
void connect_declared(QObject *sender, const char *signal, QObject *receiver, const char *slot)
{
	// Both texts must be normalized signatures such as "setDisabled(bool)". An unknown one gives
	// index -1, and then nothing is joined and no warning is logged.
	const int signalIndex = sender->metaObject()->indexOfSignal(signal);
	const int slotIndex = receiver->metaObject()->indexOfSlot(slot);
	if (signalIndex >= 0 && slotIndex >= 0)
		QObject::connect(sender, sender->metaObject()->method(signalIndex), receiver,
				 receiver->metaObject()->method(slotIndex));
}

} // namespace

// Prepares the interface in an order that matters: the menus are trimmed first, the virtual camera
// and laboratory entries are made next, and only then does adjustedMenu gather them. It relies on
// ui being set up already.
void VTOBasic::VTOInit()
{
	ProfileScope("VTOBasic::VTOInit");
	VTOLaboratoryManage::instance()->initLaboratory();
	adjustFileMenu();

	// actions() returns a list of its own, so removing entries from the menu does not disturb the
	// loop.
	for (QAction *action : ui->sceneCollectionMenu->actions()) {
		if (action->isSeparator() || action->objectName() == QLatin1String("actionShowMissingFiles"))
			ui->sceneCollectionMenu->removeAction(action);
	}
	ui->sceneCollectionMenu->insertSeparator(ui->actionSceneCollectionManagement);

	for (QAction *action :
	     {ui->toggleStatusBar, ui->toggleListboxToolbars, ui->toggleStats, ui->actionDupProfile,
	      ui->actionRenameProfile, ui->actionRemoveProfile, ui->autoConfigure, ui->autoConfigure2})
		action->setVisible(false);

	// These two come before adjustedMenu, which takes their entries only if they exist; otherwise
	// its first call would leave them out of the actions registered on the window.
	initVirtualCamMenu();
	initLabMenu();

	ui->actionCheckForUpdates->setVisible(false);
	// The permissions review is macOS's.
	ui->actionShowMacPermissions->setVisible(false);
	ui->menuCrashLogs->menuAction()->setVisible(false);
	ui->menuLogFiles->menuAction()->setVisible(false);

	for (QMenu *menu : {ui->menu_File, ui->menuBasic_MainMenu_Edit, ui->orderMenu, ui->scalingMenu,
			    ui->transformMenu, ui->viewMenu, ui->menuDocks, ui->profileMenu, ui->sceneCollectionMenu,
			    ui->menuTools, ui->menuBasic_MainMenu_Help})
		menu->setWindowFlags(Qt::Popup | Qt::NoDropShadowWindowHint);

	// Called for its effects, the returned list is not needed here: the first call makes the
	// logout and exit actions and registers the entries, so that shortcuts work before the menu is
	// ever opened.
	adjustedMenu();

	if (VTOMainView *frame = getMainView()) {
		if (QPushButton *menuButton = frame->getMenuButton())
			connect(menuButton, &QAbstractButton::clicked, this, &VTOBasic::showMainMenu);
	}

	// The getter turns a stored value outside 0 to 2 into 0; the setter then hands the result to
	// the scene list and saves it.
	setSceneDisplayMethod(getSceneDisplayMethod());

	setupDockTitleButtons();

	if (config_t *config = global_config()) {
		const char *updateUrl = config_get_string(config, "AppUpdate", "updateUrl");
		if (updateUrl && *updateUrl)
			log_info(false, k_update_module, __FILE__, __LINE__, "VTOInit() method enter update program");
	}

	VTOLaboratoryManage::instance()->checkLabZipUpdate();
	VTOPlatformApi::instance()->initialize();

	setupMixerDockActions();
	config_t *global = global_config();
	// The setting says locked and the call wants enabled, hence the negation. Without a
	// configuration the buttons are enabled.
	setDetachButtonsEnabled(!(global && config_get_bool(global, "BasicWindow", "DocksLocked")));

	setDefaultThumbnail();

	// Drops every connection these entries already have, so that a click runs only the slot joined
	// below and not an earlier one as well.
	for (QAction *action :
	     {ui->actionHelpPortal, ui->actionWebsite, ui->actionShowAbout, ui->actionRepair, ui->actionHelpOpenSource})
		disconnect(action, nullptr, nullptr, nullptr);
	connect(ui->actionHelpPortal, &QAction::triggered, this, &VTOBasic::on_actionHelpPortal_triggered);
	connect(ui->actionHelpOpenSource, &QAction::triggered, this, &VTOBasic::on_actionHelpOpenSource_triggered);
	connect(ui->actionVeltoDiscord, &QAction::triggered, this, &VTOBasic::on_actionDiscord_triggered);
	connect(ui->actionWebsite, &QAction::triggered, this, &VTOBasic::on_actionWebsite_triggered);
	connect(ui->actionShowAbout, &QAction::triggered, this, &VTOBasic::on_actionShowAbout_triggered);
	// The signal carries a bool while the slot wants two texts, so the lambda passes empty ones.
	connect(ui->actionContactUs, &QAction::triggered, this, [this] { on_actionContactUs_triggered({}, {}); });
	connect(ui->actionBlog, &QAction::triggered, this, &VTOBasic::on_actionBlog_triggered);
	connect(ui->actionRepair, &QAction::triggered, this, &VTOBasic::on_actionRepair_triggered);
	connect(ui->actionStudioMode, &QAction::triggered, this, &VTOBasic::on_actionStudioMode_triggered);
	connect(ui->stats, &QAction::triggered, this, &VTOBasic::on_stats_triggered);
	connect(ui->actionVeltoPolicy, &QAction::triggered, this, &VTOBasic::on_actionVeltoPolicy_triggered);

	ui->actionRepair->setText(ui->actionRepair->text().replace(QStringLiteral("VELTO"), QStringLiteral("OBS")));

	createStudioModeTitle();
	// The draw pen's toolbar is made at its first use (OnDrawPenClicked).
	sendInteractionWindowSettings();

	if (product_setting(QStringLiteral("MultiLanguageTest"), false).toBool()) {
		QAction *tool = ui->menuBasic_MainMenu_Help->addAction(QStringLiteral("MultiLanguageTest Tool"));
		connect(
			tool, &QAction::triggered, this,
			[] {
				// The view has no parent; the pointer destroys it once exec returns.
				const std::unique_ptr<MutiLanguageTestView> view =
					std::make_unique<MutiLanguageTestView>(nullptr);
				view->exec();
			},
			Qt::DirectConnection);
	}
}

void VTOBasic::initAfterFirstShow()
{
	ProfileScope("VTOBasic::initAfterFirstShow");
	// Hidden until the guide tips show it: its banners and crash notice load meanwhile.
	VTOLaunchWizardView::instance();
	if (!initChannelUI())
		log_warn(false, k_module, __FILE__, __LINE__, "the main frame has no place for the channels area");
	OutsideNode::createOnce();
}

void VTOBasic::adjustFileMenu()
{
	// Set at the very end and shared by the whole process: a second call returns before it could
	// add another videos entry or more separators.
	static bool adjusted = false;
	if (adjusted)
		return;

	QMenu *file = ui->menu_File;
	file->setTitle(lookup_text("Basic.MainMenu.File.Settings"));
	// removeAction only takes the entries out of the menu, the actions live on. That is why
	// actionRemux can be added again below, at the end.
	for (QAction *action :
	     {ui->actionShow_Recordings, ui->actionRemux, ui->actionShowProfileFolder, ui->actionE_xit})
		file->removeAction(action);
	// The old separators would stand in the wrong places after the removal above. They are deleted
	// as well, since new ones are inserted below.
	for (QAction *action : file->actions()) {
		if (action->isSeparator()) {
			file->removeAction(action);
			action->deleteLater();
		}
	}
	QAction *videos = file->addAction(lookup_text("Basic.MainMenu.File.ShowVideosFolder"));
	connect(videos, &QAction::triggered, this, &VTOBasic::on_actionShowVideosFolder_triggered);
	file->addAction(ui->actionRemux);
	// insertSeparator puts the line above the named entry. With Remux added last, the menu ends
	// with the videos folder, a line, then Remux.
	file->insertSeparator(ui->actionShowSettingsFolder);
	file->insertSeparator(ui->actionRemux);

	adjusted = true;
}

// Returns the main menu's entries in the order they are shown. showMainMenu asks for them at each
// opening, so the logout and exit actions are made on the first call only and reused afterwards.
// The camera and laboratory entries are left out until their actions exist.
QList<QAction *> VTOBasic::adjustedMenu()
{
	QList<QAction *> entries{ui->menu_File->menuAction(),
				 ui->menuBasic_MainMenu_Help->menuAction(),
				 ui->sceneCollectionMenu->menuAction(),
				 ui->menuBasic_MainMenu_Edit->menuAction(),
				 ui->viewMenu->menuAction(),
				 ui->menuDocks->menuAction(),
				 ui->profileMenu->menuAction(),
				 ui->menuTools->menuAction()};
	if (virtualCamMenu)
		entries.append(virtualCamMenu->menuAction());
	if (labAction)
		entries.append(labAction);

	// Kept in a variable because logoutAction is set just below, and the answer is needed again at
	// the end to register the entries only once.
	const bool first = !logoutAction;
	if (first) {
		logoutAction = new QAction(lookup_text("Basic.MainMenu.File.Logout"), this);
		addAction(logoutAction);
		connect(logoutAction, &QAction::triggered, this, &VTOBasic::showLogoutAlert);

		exitAction =
			new QAction(lookup_text("Basic.MainMenu.File.Exit"), App() ? App()->MainWindowWidget() : this);
		exitAction->setShortcut(QKeySequence(lookup_text("Shift+X")));
		// The application context lets the shortcut work while another window of the studio has
		// the focus.
		exitAction->setShortcutContext(Qt::ApplicationShortcut);
		connect(exitAction, &QAction::triggered, this, &VTOBasic::exitStep);

		// The signal's bool goes straight into setDisabled: settings cannot be opened while going
		// live is pending, and can again when it reports false.
		if (VTOMainView *frame = getMainView())
			connect_declared(frame, "onGolivePending(bool)", ui->action_Settings, "setDisabled(bool)");
	}
	entries.append(logoutAction);
	entries.append(exitAction);
	// Their shortcuts work with the menu closed.
	if (first)
		addActions(entries);
	return entries;
}

// Compares the graphics card in use with the service's block list and warns on a match. A missing
// or hidden frame ends the check before the adapter's name is recorded, so the caller must wait
// until the frame is visible.
void VTOBasic::checkGpuBlockList()
{
	ProfileScope("VTOBasic::checkGpuBlockList");
	VTOMainView *frame = getMainView();
	if (!frame || frame->isHidden())
		return;
	config_t *global = global_config();
	const uint64_t adapter = global ? config_get_uint(global, "Video", "AdapterIdx") : 0;

	std::string name;
	// glGetString needs a current OpenGL context, which holds only between entering and leaving
	// the graphics context. The list lookup and the notice stay outside, so the renderer is not
	// held up by them.
	obs_enter_graphics();
	// The renderer is the only adapter there is, index 0.
	if (adapter == 0)
		name = renderer_name();
	obs_leave_graphics();
	// For an adapter index other than 0 the name recorded here is empty.
	set_current_adapter_name(name);

	const std::vector<std::string> blocked =
		VTOSyncServerManager::instance()->getGpuModelBlacklist(QStringLiteral("GpuModels.json"));
	// The whole name must be equal, letter case included: a list entry "Card A" does not match a
	// renderer called "Card A/PCIe".
	if (std::find(blocked.begin(), blocked.end(), name) == blocked.end())
		return;
	if (App() && App()->GetMainWindow())
		ShowTrayMessage(lookup_text("blacklist.graphicscard.lower.requirement"), QSystemTrayIcon::Warning);
	// Logged even when there is no main window to show the tray message.
	log_ex(false, VTO_LOG_WARN, k_notice_module, __FILE__, __LINE__, {{"unsupportedGraphicsCard", name.c_str()}},
	       "Graphics card does not meet the minimum system requirements supported by VELTO.");
}

void VTOBasic::setDefaultThumbnail()
{
	// The sign-in keeps the user's picture as the Base64 text of a PNG.
	QPixmap picture;
	QFile stored(VTOLoginDataHandler::thumbnailFilePath());
	if (stored.open(QIODevice::ReadOnly))
		picture.loadFromData(QByteArray::fromBase64(stored.readAll()), "PNG");
	// Covers each way of having no picture: the file cannot be opened, it is empty, or its decoded
	// bytes are not a PNG.
	if (picture.isNull()) {
		log_warn(false, "launcher/login", __FILE__, __LINE__, "use velto default thumbnail");
		picture = QPixmap(QStringLiteral(":/resource/images/sns-profile/img-setting-profile-blank.svg"));
	}
	if (VTOMainView *frame = getMainView())
		frame->setUserButtonIcon(QIcon(vto_shared_circle_mask_image(picture)));
}

// Gives the stored method, or 0 when it is outside 0 to 2: a stored 2 stays 2, a stored 7 reads as
// 0. The wrong value itself is left in the configuration; setSceneDisplayMethod is what overwrites
// it.
int VTOBasic::getSceneDisplayMethod() const
{
	config_t *global = global_config();
	if (!global)
		return 0;
	// Only a value written by the user or the program counts here, not a registered default.
	if (config_has_user_value(global, "BasicWindow", "SceneDisplayMethod")) {
		const int64_t method = config_get_int(global, "BasicWindow", "SceneDisplayMethod");
		return method >= 0 && method <= 2 ? int(method) : 0;
	}
	// Changes the configuration in memory only; it reaches the disk with the next save.
	config_set_int(global, "BasicWindow", "SceneDisplayMethod", 0);
	return 0;
}

// Applies the method to the scene list and saves it at once. The value is not checked here, so
// callers pass 0 to 2. If the scene list is absent or of another type, the setting is still
// stored.
void VTOBasic::setSceneDisplayMethod(int method)
{
	if (VTOSceneListView *list = qobject_cast<VTOSceneListView *>(SceneList()))
		list->setSceneDisplayMethod(method);
	if (config_t *global = global_config()) {
		config_set_int(global, "BasicWindow", "SceneDisplayMethod", method);
		// The safe save writes a temporary file first and then puts it in place, so an interrupted
		// write does not leave half a configuration. The null argument means no backup copy.
		config_save_safe(global, "tmp", nullptr);
	}
	log_info(false, k_scene_module, __FILE__, __LINE__, "current scene display method : %s",
		 VTOSceneListView::displayMethodName(method));
}

// Moves the scene list from real-time to thumbnail display once there are too many scenes, and
// tells the user. The switch happens once for each rise above ten scenes, so a user who goes back
// to real-time afterwards keeps it.
void VTOBasic::checkSceneDisplayMethod()
{
	// The rest touches widgets and flags of the window, so a call from another thread is queued to
	// the window's own and returns at once.
	if (QThread::currentThread() != thread()) {
		QMetaObject::invokeMethod(this, &VTOBasic::checkSceneDisplayMethod, Qt::QueuedConnection);
		return;
	}
	// Ten scenes are still within the limit, the eleventh triggers the switch. Falling back to ten
	// clears the mark, so the next eleventh scene can switch again.
	if (VTOSceneDataManager::instance()->getSceneCount() <= 10) {
		sceneDisplayAutoSwitched = false;
		return;
	}
	if (sceneDisplayAutoSwitched || getSceneDisplayMethod() != DisplayMethodRealTime)
		return;
	log_info(false, k_module, __FILE__, __LINE__,
		 "Scene display mode automatically switches from real-time mode to thumbnail mode.");
	setSceneDisplayMethod(DisplayMethodThumbnail);
	sceneDisplayAutoSwitched = true;
	// No dialog during loading: the tip is remembered, and OnMainViewShow gives it at the frame's
	// first show.
	if (IsLoadingCollection())
		sceneDisplayTipPending = true;
	else
		message_box_information(this, lookup_text("Alert.Title"), lookup_text("Scene.Realtime.Limit.Tips"));
}

// Runs the duties of the first show exactly once. Until that show each call starts the notice
// timer, a hide included; once firstShowPending is cleared, later calls do nothing.
void VTOBasic::OnMainViewShow(bool isShow)
{
	if (firstShowPending) {
		log_info(false, k_module, __FILE__, __LINE__, "start notice timer");
		noticeTimer.start();
	}
	if (!isShow || !firstShowPending)
		return;

	log_info(false, k_update_module, __FILE__, __LINE__, "enter OnMainViewShow(%d)", int(isShow));
	loadLauncherUpdateData();
	// Cleared before the alerts below: should another show arrive while one of them is open, it
	// returns at the check above instead of repeating the duties.
	firstShowPending = false;

	log_info(false, k_update_module, __FILE__, __LINE__, "enter ShowLoadSceneCollectionError");
	if (HasLaunchImportError())
		alert_warning(this, lookup_text("Alert.title"), TakeLaunchImportError());
	log_info(false, k_update_module, __FILE__, __LINE__, "enter showChangeSceneDisplayAlert");
	if (sceneDisplayTipPending) {
		// Cleared before the box opens, so the tip is not given twice.
		sceneDisplayTipPending = false;
		message_box_information(this, lookup_text("Alert.Title"), lookup_text("Scene.Realtime.Limit.Tips"));
	}

	log_info(false, k_update_module, __FILE__, __LINE__, "enter StartUpdateSceneCollectionTimeTimer");
	sceneCollectionTimeTimer.setInterval(k_scene_collection_time_interval_ms);
	// The unique connection keeps a single refresh for each timeout, which comes every 10000 ms,
	// or ten seconds.
	connect(&sceneCollectionTimeTimer, &QTimer::timeout, this, &VTOBasic::OnUpdateSceneCollectionTimeTimerTriggered,
		Qt::UniqueConnection);
	sceneCollectionTimeTimer.start();

	log_info(false, k_update_module, __FILE__, __LINE__,
		 "enter QApplication::postEvent(ui->scenesDock->titleBarWidget(), new QEvent(QEvent::Resize))");
	// The event queue takes ownership of the posted event and deletes it.
	if (QWidget *title = ui->scenesDock->titleBarWidget())
		QApplication::postEvent(title, new QEvent(QEvent::Resize));

	VTOVeltoShareMemory::instance();
	// The cloud-B2B docks follow the service's support links at every start.
	if (auto *browserSettings = qobject_cast<VTOZRB2bBrowserSettings *>(browserSettingsView.data()))
		browserSettings->onRefreshButtonClicked();
	refreshDualOutputPairing();
	runAfterBannerShown([this](QWidget *parent) { showMainViewAfter(parent); });
	snapshot_frame_counters();
}

void VTOBasic::OnUpdateSceneCollectionTimeTimerTriggered()
{
	if (auto *view = qobject_cast<VTOSceneCollectionView *>(SceneCollectionView()))
		view->RefreshSaveTime();
}
