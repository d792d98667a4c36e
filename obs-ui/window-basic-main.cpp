/*
 * Builds the main window and keeps the basic services around it. The constructor sets up the
 * front-end API and the form, then the controls and statistics docks, the native window with its
 * preview, the timers and actions, and last the settings from the global configuration; several of
 * these steps use what an earlier one made. Free functions forward requests to the window, most of
 * them accepting a null one. The edited scene is a weak reference guarded by a mutex, while saving
 * is held back by a counter changed on the window's own thread.
 */
#include "window-basic-main.hpp"
#include "window-basic-main-handle.hpp"

#include "app-access.hpp"
#include "basic-controls.hpp"
#include "launch-switches.hpp"
#include "locale.hpp"
#include "obs-app.hpp"
#include "saved-projector-info.hpp"
#include "scene-list.hpp"
#include "shortcut-filter.hpp"
#include "studio-window.hpp"
#include "ui_OBSBasic.h"
#include "window-basic-preview.hpp"
#include "window-dock.hpp"
#include "window-main-frame.hpp"

#include "frontend-api/OBSFrontendCallbacks.h"
#include "frontend-api/frontend-callbacks.hpp"
#include "log/log-wrappers.hpp"
#include "main/windows/dll-load-blocking.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTODock.h>
#include <libwidgetkit/VTODockTitle.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <obs-nix-platform.h>
#include <util/platform.h>
#include <util/profiler.hpp>

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {

// The statistics dock is placed before the main window stands on the
// screen. On its first showing it takes the room of its rows, centred over
// the window, unless a layout restored since has moved it.
class StatsFirstPlace : public QObject {
public:
	// The filter is a child of the dock, so it goes with the dock if that is never shown.
	static void follow(QDockWidget *dock) { dock->installEventFilter(new StatsFirstPlace(dock)); }

	bool eventFilter(QObject *watched, QEvent *event) override
	{
		// False on every path: the filter watches and the dock still handles its own events.
		if (watched != parent() || event->type() != QEvent::Show)
			return false;
		auto *dock = static_cast<QDockWidget *>(parent());
		// The main window is a sub-window, so window() climbs past it to the top-level window
		// around it.
		QWidget *main = dock->parentWidget() ? dock->parentWidget()->window() : nullptr;
		// Any other position means that something has moved the dock since, and that place is
		// kept.
		if (dock->isFloating() && main && dock->pos() == first) {
			// The hint, grown to the present size and cut to the window: a hint of 900x150 with a
			// dock of 700x200 in a 1280x720 window gives 900x200.
			const QSize size = dock->sizeHint().expandedTo(dock->size()).boundedTo(main->size());
			QRect placed(QPoint(0, 0), size);
			// A floating dock is placed in screen coordinates, hence the mapping of the window's
			// corner.
			placed.moveCenter(QRect(main->mapToGlobal(QPoint(0, 0)), main->size()).center());
			dock->setGeometry(placed);
		}
		dock->removeEventFilter(this);
		// Works once. The object is still running its own eventFilter here, so deletion waits for
		// the event loop.
		deleteLater();
		return false;
	}

private:
	// Remembers where the dock stands now, so it has to be made after the dock was moved to its
	// provisional place.
	explicit StatsFirstPlace(QDockWidget *dock) : QObject(dock), first(dock->pos()) {}
	QPoint first;
};

constexpr const char *k_module = "main/main-frame";
constexpr const char *k_product_name = "VeltoCast";
constexpr int k_cpu_usage_interval_ms = 2000;

// The fallback counts just when there is no configuration at all. With one, a missing value gives
// the registered default, or false without one.
bool global_bool(const char *name, bool fallback)
{
	config_t *config = global_config();
	return config ? config_get_bool(config, "BasicWindow", name) : fallback;
}

// Half of a length, rounded half away from zero.
int rounded_half(int length)
{
	// 5 gives 3 and -5 gives -3.
	return static_cast<int>(std::lround(length * 0.5));
}

// The frame the window is made in: its parent, or the frame's content area.
QWidget *frame_of(QWidget *parent)
{
	// Starts at the parent itself and climbs; null when no widget on the way up is a main frame.
	for (QWidget *widget = parent; widget; widget = widget->parentWidget())
		if (main_frame_of(widget))
			return widget;
	return nullptr;
}

} // namespace

QObject *main_window_object(OBSBasic *main)
{
	return main;
}

QWidget *main_window_widget(OBSBasic *main)
{
	return main;
}

// No window counts as not deferred, and in the next function as not closing.
bool main_window_save_deferred(const OBSBasic *main)
{
	return main && main->IsSaveDeferred();
}

bool main_window_closing(const OBSBasic *main)
{
	return main && main->IsClosing();
}

void on_main_window_closing(OBSBasic *main, QObject *context, std::function<void()> fn)
{
	// A direct connection: fn has finished before the emission of mainClosing returns. The
	// connection ends when context is destroyed.
	if (main)
		QObject::connect(main, &OBSBasic::mainClosing, context, std::move(fn), Qt::DirectConnection);
}

QIcon main_window_source_icon(const OBSBasic *main, const char *id)
{
	return main ? main->IconForSourceType(id) : QIcon();
}

config_t *main_window_profile_config(const OBSBasic *main)
{
	return main ? main->ProfileConfig() : nullptr;
}

undo_stack *main_window_undo_stack(OBSBasic *main)
{
	return main ? &main->UndoStack() : nullptr;
}

OBSFrontendCallbacks *main_window_api(const OBSBasic *main)
{
	return main ? main->Api() : nullptr;
}

void main_window_save_project(OBSBasic *main)
{
	if (main)
		main->SaveProject();
}

OBSOutputHandlers *main_window_output_handlers(QWidget *widget)
{
	// The cast gives null for a null widget or one of another class, so any widget may be passed.
	auto *main = qobject_cast<OBSBasic *>(widget);
	return main ? main->OutputHandler() : nullptr;
}

// Here, where the window's declaration is at hand: obs-app.cpp goes without it.
QWidget *OBSApp::MainWindowWidget() const
{
	return GetMainWindow();
}

OBSBasic::OBSBasic(QWidget *parent)
	: OBSMainWindow(parent), ui(std::make_unique<Ui::OBSBasic>()), mainFrame(frame_of(parent))
{
	// The form connects slots by object name, on_OBSBasic_customContextMenuRequested among them,
	// so this name must be set before setupUi and stay as it is.
	setObjectName(QStringLiteral("OBSBasic"));

	// A sub-window of the main frame, which owns the title bar and the close.
	setWindowFlags(Qt::SubWindow);
	setAttribute(Qt::WA_NativeWindow);
	setAcceptDrops(true);
	setContextMenuPolicy(Qt::CustomContextMenu);

	api = CreateFrontendCallbacks(this);

	ui->setupUi(this);
	// The form's pointer is replaced along with the widget, so later uses of scenesFrame reach the
	// scene list.
	ui->scenesFrame = OBSSceneList::takePlaceOf(ui->scenesFrame);
	// The selection decides what the Edit menu offers, from its first opening.
	connect(ui->menuBasic_MainMenu_Edit, &QMenu::aboutToShow, this, &OBSBasic::UpdateEditMenu);
	// The program or the vertical display shares the row with the editing
	// preview in halves; at the form's stretch of 0 the preview would keep
	// only its minimum size beside them.
	ui->perviewLayoutHrz->setStretchFactor(ui->preview, 1);
	// The main frame shows its own status bar.
	ui->previewDisabledWidget->hide();
	ui->statusbar->hide();
	ui->sources->setContextMenuPolicy(Qt::CustomContextMenu);

	CreateControlsDock();
	// Holds the controls dock and not the statistics dock, which is why it stands between the two
	// calls.
	startingDockLayout = saveState();
	CreateStatsDock();

	// The docks' sheets are given in the form (cssNames), before their
	// contents exist. The scene list carries the scene rules itself: a second
	// copy on its dock would have every tile matched against both.

	// Engine objects cross threads in queued calls.
	qRegisterMetaType<int64_t>("int64_t");
	qRegisterMetaType<uint32_t>("uint32_t");
	qRegisterMetaType<OBSScene>("OBSScene");
	qRegisterMetaType<OBSSceneItem>("OBSSceneItem");
	qRegisterMetaType<OBSSource>("OBSSource");
	qRegisterMetaType<obs_hotkey_id>("obs_hotkey_id");
	qRegisterMetaType<SavedProjectorInfo *>("SavedProjectorInfo *");

	ui->sources->setAttribute(Qt::WA_MacShowFocusRect, false);

	devicePixelRatio = static_cast<float>(devicePixelRatioF());
	// The native window must exist to hear its screen changes.
	winId();
	if (QWindow *native = windowHandle())
		connect(
			native, &QWindow::screenChanged, this, [this] { RefreshForDisplayChange(); },
			Qt::DirectConnection);
	ConnectPreviewWidget(ui->preview);
	if (OBSMainFrame *frame = mainFrameApi()) {
		frameShown = !frame->isFirstShow();
		// Once true it stays true: hiding the frame later does not reset it.
		frame->onFrameShown(this, [this](bool shown) { frameShown = frameShown || shown; });
	}

	delete shortcutFilter.data();
	shortcutFilter = CreateShortcutFilter(this);
	installEventFilter(shortcutFilter);

	const std::string banner = std::string(k_product_name) + " " + OBSApp::VersionString();
	blog(LOG_INFO, "%s", banner.c_str());
	blog(LOG_INFO, "---------------------------------");

	UpdateTitleBar();

	cpuUsageInfo = os_cpu_usage_info_start();
	cpuUsageTimer = new QTimer(this);
	// The status widget is the connection's context, so a tick no longer reaches bar once that
	// widget is destroyed. Without a status bar the timer runs with no receiver.
	if (OBSFrameStatusBar *bar = frameStatusBar())
		connect(cpuUsageTimer, &QTimer::timeout, bar->statusWidget(), [bar] { bar->UpdateCPUUsage(); });
	cpuUsageTimer->start(k_cpu_usage_interval_ms);

	// Recording starts it.
	diskSpaceTimer = new QTimer(this);
	connect(diskSpaceTimer, &QTimer::timeout, this, &OBSBasic::CheckDiskSpaceRemaining);

	CreateRenameActions();
	SetupBuiltInDocks();

	ui->actionMainUndo->setShortcut(Qt::CTRL | Qt::Key_Z);
	ui->actionMainRedo->setShortcuts(
		{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
	// Undo and redo answer from any window of the program, such as a floating dock, and not just
	// from this one.
	ui->actionMainUndo->setShortcutContext(Qt::ApplicationShortcut);
	ui->actionMainRedo->setShortcutContext(Qt::ApplicationShortcut);

	CenterStatsDock();

	ui->previewDisabledWidget->setContextMenuPolicy(Qt::CustomContextMenu);
	connect(ui->enablePreviewButton, &QPushButton::clicked, this, &OBSBasic::TogglePreview);

	auto *sceneListModes = new QActionGroup(this);
	sceneListModes->setExclusive(true);
	sceneListModes->addAction(ui->actionSceneListMode);
	sceneListModes->addAction(ui->actionSceneGridMode);

	LoadShowSafeAreas();
	LoadSpacingHelpers();
	LoadPreviewOverflowSettings();
	InitContextBar();
}

void OBSBasic::CreateControlsDock()
{
	controls = new OBSBasicControls(this, this);
	controlsDock = new OBSDock(this);
	controlsDock->setObjectName(QStringLiteral("controlsDock"));
	controlsDock->setWindowTitle(lookup_text("Basic.Main.Controls"));
	controlsDock->setWidget(controls);
	// The studio's own title bar, as the other docks have.
	controlsDock->titleWidget()->setCloseButtonVisible(true);
	addDockWidget(Qt::BottomDockWidgetArea, controlsDock);
	// As the studio starts it: Docks > Controls shows it.
	controlsDock->hide();

	// Same thread: each click runs its receiver at once.
	connect(controls, &OBSBasicControls::StreamButtonClicked, this, &OBSBasic::StreamActionTriggered);
	connect(controls, &OBSBasicControls::StartStreamMenuActionClicked, this, &OBSBasic::StartStreaming);
	// StopStreaming has two overloads; the lambda selects the one with the flag and marks this as
	// a user stop.
	connect(controls, &OBSBasicControls::StopStreamMenuActionClicked, this, [this] { StopStreaming(true); });
	connect(controls, &OBSBasicControls::ForceStopStreamMenuActionClicked, this, &OBSBasic::ForceStopStreaming);
	connect(controls, &OBSBasicControls::BroadcastButtonClicked, this, &OBSBasic::BroadcastActionTriggered);
	connect(controls, &OBSBasicControls::RecordButtonClicked, this, &OBSBasic::RecordActionTriggered);
	connect(controls, &OBSBasicControls::PauseRecordButtonClicked, this, &OBSBasic::RecordPauseToggled);
	connect(controls, &OBSBasicControls::ReplayBufferButtonClicked, this, &OBSBasic::ReplayBufferActionTriggered);
	connect(controls, &OBSBasicControls::SaveReplayBufferButtonClicked, this, &OBSBasic::ReplayBufferSave);
	connect(controls, &OBSBasicControls::VirtualCamButtonClicked, this, &OBSBasic::VirtualCamActionTriggered);
	connect(controls, &OBSBasicControls::VirtualCamConfigButtonClicked, this, &OBSBasic::OpenVirtualCamConfig);
	connect(controls, &OBSBasicControls::StudioModeButtonClicked, this, &OBSBasic::TogglePreviewProgramMode);
	connect(controls, &OBSBasicControls::SettingsButtonClicked, this, &OBSBasic::on_action_Settings_triggered);
	// The window is a sub-window: closing it alone would only hide it inside
	// the frame, so Exit closes the frame, which runs the shutdown.
	connect(controls, &OBSBasicControls::ExitButtonClicked, this, [this] {
		if (QWidget *frame = mainFrame.data())
			frame->close();
		else
			close();
	});
}

void OBSBasic::CreateStatsDock()
{
	statsDock = new VTODock();
	statsDock->setObjectName(QStringLiteral("statsDock"));
	statsDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
			       QDockWidget::DockWidgetFloatable);
	statsDock->setWindowTitle(lookup_text("Basic.Stats"));
	statsDock->titleWidget()->setCloseButtonVisible(true);
	// Given an area before it floats, so the dock belongs to the window's layout and has a place
	// to return to.
	addDockWidget(Qt::BottomDockWidgetArea, statsDock);
	// Hidden before it is floated, so the dock stays off the screen until it is asked for.
	statsDock->hide();
	statsDock->setFloating(true);
	statsDock->resize(700, 200);
}

void OBSBasic::CenterStatsDock()
{
	if (!statsDock)
		return;
	// A window of 1280x720 and a dock of 700x200 give (640 - 350, 360 - 100) = (290, 260). A dock
	// larger than the window gives a negative offset.
	const QPoint offset(rounded_half(width()) - rounded_half(statsDock->width()),
			    rounded_half(height()) - rounded_half(statsDock->height()));
	statsDock->move(pos() + offset);
	// Comes after the move, because the filter takes the position at this moment as the untouched
	// one.
	StatsFirstPlace::follow(statsDock);
}

void OBSBasic::CreateRenameActions()
{
	renameSceneAction = new QAction(lookup_text("Rename"), ui->scenesDock);
	renameSceneAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
	connect(renameSceneAction, &QAction::triggered, this, &OBSBasic::EditSceneName);
	ui->scenesDock->addAction(renameSceneAction);

	auto *scenes = new QListWidget(ui->scenesDock);
	scenes->setObjectName(QStringLiteral("scenes"));
	scenes->hide();

	renameSourceAction = new QAction(lookup_text("Rename"), ui->sourcesDock);
	renameSourceAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
	connect(renameSourceAction, &QAction::triggered, this, &OBSBasic::EditSceneItemName);
	ui->sourcesDock->addAction(renameSourceAction);

	// Both actions share F2. This works because their shortcut context is the dock with its
	// children: the focus decides whether a scene or a source is renamed, and a wider context
	// would make the key ambiguous.
	renameSceneAction->setShortcut(Qt::Key_F2);
	renameSourceAction->setShortcut(Qt::Key_F2);
}

void OBSBasic::RefreshForDisplayChange()
{
	if (!studio_window())
		return;
	// The preview layout, the context bar and the pen follow with their own work.
	devicePixelRatio = static_cast<float>(devicePixelRatioF());
}

void OBSBasic::UpdateTitleBar()
{
	// The title is put together from nothing on each call, so a renamed profile or collection
	// leaves no old part behind. Parts whose name is null or empty are left out.
	QString title = QString::fromLatin1(k_product_name) + QLatin1Char(' ') +
			QString::fromStdString(OBSApp::VersionString());
	if (launch_switches::safe_mode)
		title += QStringLiteral(" (") + lookup_text("TitleBar.SafeMode") + QLatin1Char(')');
	auto *app = App();
	if (app && app->IsPortableMode())
		title += QStringLiteral(" - ") + lookup_text("TitleBar.PortableMode");
	if (config_t *config = global_config()) {
		if (const char *profile = config_get_string(config, "Basic", "Profile"); profile && *profile)
			title += QStringLiteral(" - ") + lookup_text("TitleBar.Profile") + QStringLiteral(": ") +
				 QString::fromUtf8(profile);
		if (const char *scenes = config_get_string(config, "Basic", "SceneCollection"); scenes && *scenes)
			title += QStringLiteral(" - ") + lookup_text("TitleBar.Scenes") + QStringLiteral(": ") +
				 QString::fromUtf8(scenes);
	}
	setWindowTitle(title);
}

double OBSBasic::GetCPUUsage() const
{
	// A query measures from the one before it, whoever made that, so calls in quick succession
	// cover very short spans. It gives 0 while measuring has not been started.
	return cpuUsageInfo ? os_cpu_usage_info_query(cpuUsageInfo) : 0.0;
}

void OBSBasic::LoadShowSafeAreas()
{
	// The field's own value is the fallback, so without a configuration the safe areas stay off
	// and, below, the spacing helpers stay on.
	showSafeAreas = global_bool("ShowSafeAreas", showSafeAreas);
}

void OBSBasic::LoadSpacingHelpers()
{
	spacingHelpersEnabled = global_bool("SpacingHelpersEnabled", spacingHelpersEnabled);
}

void OBSBasic::LoadPreviewOverflowSettings()
{
	ui->preview->overflowHidden = global_bool("OverflowHidden", false);
	ui->preview->overflowSelectionHidden = global_bool("OverflowSelectionHidden", false);
	ui->preview->overflowAlwaysVisible = global_bool("OverflowAlwaysVisible", false);
}

QWidget *OBSBasic::MainFrame() const
{
	return mainFrame.data();
}

OBSMainFrame *OBSBasic::mainFrameApi() const
{
	return main_frame_of(mainFrame.data());
}

const QString &OBSBasic::getServiceName() const
{
	// Returned by reference, so the empty string has to outlive the call.
	static const QString none;
	return none;
}

OBSFrameStatusBar *OBSBasic::frameStatusBar() const
{
	OBSMainFrame *frame = mainFrameApi();
	return frame ? frame->frameStatusBar() : nullptr;
}

OBSSceneAutoRelease OBSBasic::GetCurrentScene()
{
	std::lock_guard lock(currentSceneMutex);
	// The weak reference keeps no scene alive. When the scene is already gone, this is null and
	// the caller gets an empty result.
	OBSSourceAutoRelease source = obs_weak_source_get_source(currentScene);
	obs_scene_t *scene = obs_scene_from_source(source);
	// The scene is borrowed from source, so the caller needs a reference of its own before source
	// is released here.
	return OBSSceneAutoRelease(scene ? obs_scene_get_ref(scene) : nullptr);
}

void OBSBasic::SetScene(obs_scene_t *scene)
{
	obs_source_t *source = obs_scene_get_source(scene);
	OBSWeakSourceAutoRelease next = obs_source_get_weak_source(source);
	OBSWeakSource previous;
	{
		// The lock covers just the exchange of the pointers; the new weak reference was fetched
		// before it.
		std::lock_guard lock(currentSceneMutex);
		previous = std::move(currentScene);
		currentScene = next.Get();
	}
	// `previous` is released outside the lock: a release may run libobs code.
	if (scene && previous.Get() != next.Get())
		log_info(false, "main/scene", __FILE__, __LINE__, "Current scene is changed : '%s' [%p]",
			 obs_source_get_name(source), static_cast<void *>(scene));
}

void OBSBasic::OnEvent(obs_frontend_event event)
{
	if (api)
		api->dispatchEvent(event);
}

// A caller that gets true must return at once, as its work runs later on the window's thread. The
// call does not wait for that, but a begin and an end queued by one thread keep their order.
bool OBSBasic::queuedToMainThread(void (OBSBasic::*slot)())
{
	if (QThread::currentThread() == thread())
		return false;
	QMetaObject::invokeMethod(this, slot, Qt::QueuedConnection);
	return true;
}

void OBSBasic::DeferSaveBegin()
{
	if (queuedToMainThread(&OBSBasic::DeferSaveBegin))
		return;
	++saveDeferCount;
}

void OBSBasic::DeferSaveEnd()
{
	if (queuedToMainThread(&OBSBasic::DeferSaveEnd))
		return;
	// An end without a beginning would take the counter to -1, and IsSaveDeferred, which tests for
	// non-zero, would then block saving.
	if (saveDeferCount <= 0) {
		log_warn(false, k_module, __FILE__, __LINE__, "save deferral ended without a beginning");
		return;
	}
	// Pairs nest. During start-up a pair goes from 1 to 2 and back to 1 without saving; afterwards
	// it goes from 0 to 1 and back to 0, and that end saves.
	if (--saveDeferCount == 0)
		SaveProject();
}

// Takes back the 1 the counter starts with. A pair still open at that moment keeps saving
// deferred, and its own end then saves.
void OBSBasic::EndStartupDeferral()
{
	if (saveDeferCount > 0)
		--saveDeferCount;
}
