#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "mixer-mute-control.hpp"

#include "log-files.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "qt-wrappers.hpp"
#include "shortcut-filter.hpp"
#include "ui_OBSBasic.h"
#include "window-basic-main-outputs.hpp"
#include "window-basic-preview.hpp"
#include "window-basic-transform.hpp"
#include "window-dock-browser.hpp"
#include "window-extra-browsers.hpp"
#include "window-remux.hpp"

#include "frontend-api/OBSFrontendCallbacks.h"
#include "frontend-api/frontend-callbacks.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOGetPropertiesThread.h"
#include "main/windows/VTOModuleMonitor.h"
#include "studio-app.hpp"
#include "velto-login/auth-base.hpp"
#include "window-basic-main-output-handlers.hpp"
#include "window-main-frame.hpp"

#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <libobs-vto/vto-obs.h>
#include <libwidgetkit/VTOViews.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTimer>

#include <util/platform.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr const char *k_module = "main/main-frame";
constexpr int k_close_retry_ms = 1000;
// Past this, a postponed close goes on without what it waited for.
constexpr std::chrono::seconds k_postpone_limit{15};
// 30.2.3 as major x 2^24 + minor x 2^16 + patch.
constexpr int64_t k_last_version = (int64_t(30) << 24) | (int64_t(2) << 16) | 3;
constexpr int k_host_event_main_closing = 25;

// A large collection keeps libobs taking it apart for longer than the
// watchdog's time-out, much of it inside one scene's destruction: the sources
// leave the engine's list one by one meanwhile, and each destroyed source is
// signalled. Either tells the watchdog the close goes on. A side thread looks
// at the list: stuck in a hung engine, it reports nothing, as it should.
class TeardownProgress {
public:
	explicit TeardownProgress(ExitWatchdog &watchdog)
		: watchdog(watchdog),
		  destroyed(
			  obs_get_signal_handler(), "source_destroy",
			  [](void *param, calldata_t *) { static_cast<ExitWatchdog *>(param)->proceed(); }, &watchdog),
		  watcher([this] { watchList(); })
	{
	}
	~TeardownProgress()
	{
		{
			std::lock_guard lock(mutex);
			done = true;
		}
		changed.notify_all();
		watcher.join();
	}
	TeardownProgress(const TeardownProgress &) = delete;
	TeardownProgress &operator=(const TeardownProgress &) = delete;

private:
	static size_t listed()
	{
		size_t count = 0;
		obs_enum_all_sources(
			[](void *param, obs_source_t *) {
				++*static_cast<size_t *>(param);
				return true;
			},
			&count);
		return count;
	}

	void watchList()
	{
		size_t last = listed();
		std::unique_lock lock(mutex);
		while (!changed.wait_for(lock, k_list_look, [this] { return done; })) {
			lock.unlock();
			const size_t now = listed();
			if (now != last)
				watchdog.proceed();
			last = now;
			lock.lock();
		}
	}

	static constexpr std::chrono::milliseconds k_list_look{250};
	ExitWatchdog &watchdog;
	OBSSignal destroyed;
	std::mutex mutex;
	std::condition_variable changed;
	bool done = false;
	std::thread watcher;
};

bool setup_unfinished(const std::shared_future<void> &future)
{
	return future.valid() && future.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

} // namespace

bool OBSBasic::ConfirmExit(QCloseEvent *)
{
	return false;
}

void OBSBasic::RetryClose()
{
	// This window is a sub-window: its own close would only hide it.
	if (QWidget *frame = mainFrame.data())
		frame->close();
	else
		close();
}

namespace {

// Set only by a test program before the studio starts; empty in the studio.
std::function<void()> g_shutdown_step_for_testing;

} // namespace

void OBSBasic::SetShutdownStepForTesting(std::function<void()> step)
{
	g_shutdown_step_for_testing = std::move(step);
}

void OBSBasic::mainViewCloseEvent(QCloseEvent *event)
{
	if (closing) {
		log_warn(false, k_module, __FILE__, __LINE__, "main view close has been called.");
		return;
	}

	const bool setupPending =
		setup_unfinished(setupStreamingFutures[0]) || setup_unfinished(setupStreamingFutures[1]);
	const bool blocked = blocking_loop_count.load() != 0;
	if (setupPending || blocked) {
		const auto now = std::chrono::steady_clock::now();
		if (!closePostponedSince)
			closePostponedSince = now;
		if (now - *closePostponedSince < k_postpone_limit) {
			if (blocked && !setupPending)
				vto_set_main_window_closing(false);
			QTimer::singleShot(k_close_retry_ms, this, [this, blocked, setupPending] {
				if (blocked && !setupPending)
					log_info(false, k_module, __FILE__, __LINE__, "obs basic close");
				RetryClose();
			});
			event->ignore();
			return;
		}
		// Waiting on would keep the studio open for good; the outputs of an
		// unfinished set-up are force-stopped below.
		log_warn(false, k_module, __FILE__, __LINE__, "closing after %lld s of postponing: %s still unfinished",
			 (long long)k_postpone_limit.count(), setupPending ? "the stream set-up" : "a blocking task");
		setupStreamingFutures[0] = {};
		setupStreamingFutures[1] = {};
	}

	const auto refuse = [this, event] {
		event->ignore();
		vto_set_main_window_closing(false);
		restart_requested = false;
		closePostponedSince.reset();
	};
	if (!ConfirmExit(event)) {
		refuse();
		return;
	}
	for (OBSRemux *remux : {autoRemuxDialog.data(), remuxDialog.data()}) {
		if (remux && !remux->close()) {
			refuse();
			return;
		}
	}
	if (OBSMainFrame *frame = mainFrameApi()) {
		frame->frameCloseEvent(event);
		if (!event->isAccepted()) {
			refuse();
			return;
		}
	}

	blog(LOG_INFO, "==== Shutting down ==================================================");
	if (api)
		api->dispatchHostEvent(k_host_event_main_closing, {});
	closing = true;
	closePostponedSince.reset();

	removeWatermark();
	// Released without its callback: the exit stops the outputs below.
	outro.reset();
	RemovePreviewDrawCallback();
	ui->preview->DestroyDisplay();
	if (OBSBasicPreview *vertical = verticalDisplay.data())
		vertical->DestroyDisplay();

	if (outputHandler && *outputHandler && VirtualCamActive())
		StopVirtualCam();
	// An unfinished set-up may still start its outputs: they stop as exit stops.
	stoppingForExit = true;
	endLivesForExit();

	vto_set_app_exiting(true);
	vto_set_obs_exiting(true);
	if (trayIcon)
		trayIcon->hide();
	emit mainClosing();
	if (!vto_set_temp_sharememory(shared_values::k_daemon_sm_key, QByteArrayLiteral("over")))
		log_warn(false, k_module, __FILE__, __LINE__, "the exit state could not be left for the daemon");

	OnCloseAccepted();

	// Each step done is progress: the watchdog ends a close that hangs in one
	// step, not one that a busy machine makes slow as a whole.
	exitWatchdog.arm();
	if (g_shutdown_step_for_testing)
		g_shutdown_step_for_testing();

	studio_block_dump_exit();
	exitWatchdog.proceed("the block dump's exit");
	// An upload ends by its own time-out; the close waits no longer than that.
	WaitForLogUpload(std::chrono::milliseconds(log_upload_timeout_ms() + 2000));
	exitWatchdog.proceed("the log upload");
	VTOGetPropertiesThread::shutdown();
	QCoreApplication::sendPostedEvents();
	exitWatchdog.proceed("the properties thread");

	signalHandlers.clear();
	Auth::SaveToProfile(this);
	SaveProjectImmediately();
	auth.reset();
	exitWatchdog.proceed("the save");
	// Closed unapplied: the user did not ask for its edits.
	delete extraBrowsersDialog.data();
	if (browser_panel) {
		storeExtraBrowserDocks();
		storeZrb2bBrowserDocks();
	}
	removeAllExtraBrowserDocks();
	exitWatchdog.proceed("the browser docks");

	OnEvent(OBS_FRONTEND_EVENT_SCRIPTING_SHUTDOWN);
	exitWatchdog.proceed("the scripting shutdown");
	// From here nothing is saved, and plug-ins hear only the exit and the clean-up.
	++saveDeferCount;
	// Without an engine there is no scene data to clear.
	if (obs_initialized()) {
		TeardownProgress progress(exitWatchdog);
		ClearSceneData();
	}
	exitWatchdog.proceed("the scene data");
	OnEvent(OBS_FRONTEND_EVENT_EXIT);
	exitWatchdog.proceed("the exit event");
	FinishShutdown();
	emit mainCloseFinished();

	exitWatchdog.release();
	event->accept();
}

void OBSBasic::SaveWindowFlags()
{
	config_t *config = global_config();
	if (!config)
		return;
	config_set_int(config, "General", "LastVersion", k_last_version);
	config_set_bool(config, "BasicWindow", "PreviewEnabled", previewEnabled);
	config_set_bool(config, "BasicWindow", "VerticalPreviewEnabled", verticalPreviewEnabled);
	config_set_bool(config, "BasicWindow", "AlwaysOnTop", ui->actionAlwaysOnTop->isChecked());
	config_set_bool(config, "BasicWindow", "SceneDuplicationMode", sceneDuplicationMode);
	config_set_bool(config, "BasicWindow", "EditPropertiesMode", editPropertiesMode);
	config_set_bool(config, "BasicWindow", "PreviewProgramMode", previewProgramMode);
	// The form's initial states would overwrite the user's choice.
	if (frameShown) {
		config_set_bool(config, "BasicWindow", "DocksLocked", ui->lockDocks->isChecked());
		config_set_bool(config, "BasicWindow", "SideDocks", ui->sideDocks->isChecked());
	}
	config_save_safe(config, "tmp", nullptr);
}

OBSBasic::~OBSBasic()
{
	// First: a plug-in thread may be inside a call to this window. From here
	// on its calls get empty answers; the table itself lives until the
	// engine is down.
	RetireFrontendCallbacks(api);
	api = nullptr;
	// The transform dialog records its undo step against this window on its
	// way out: it goes while the window is still whole.
	delete transformWindow.data();
	// So does the properties dialog, which saves the project as it goes.
	delete propertiesWindow.data();
	if (OBSMixerMuteControl *control = mixer_mute_control())
		control->disconnectSignals();

	exitWatchdog.arm();
	// Projectors are windows of their own that draw with this window's
	// scenes: none outlives it.
	ClearProjectors();
	exitWatchdog.proceed("the projectors");
	if (cpuUsageTimer)
		cpuUsageTimer->stop();
	if (diskSpaceTimer)
		diskSpaceTimer->stop();
	// Posted events are left alone here: the frame's widgets around this
	// window are half destroyed, and delivering to them (a pending deletion
	// above all) crashes. Qt drops what was posted to objects that go.
	// The fetch ends within its own time-out; one that does not is left to
	// finish alone: deleting a running thread would abort the process.
	if (supporterFetchThread) {
		const int bound =
			std::max(1000, vto::settings::value(vto::settings::k_about_timeout_ms).toInt()) + 1000;
		if (!supporterFetchThread->wait(QDeadlineTimer(bound)))
			(void)supporterFetchThread.release();
		supporterFetchThread.reset();
	}
	exitWatchdog.proceed("the supporter fetch");

	delete shortcutFilter.data();
	delete cpuUsageTimer.data();
	os_cpu_usage_info_destroy(cpuUsageInfo);
	cpuUsageInfo = nullptr;

	ShutdownHotkeys();
	exitWatchdog.proceed("the hotkeys");
	service = nullptr;
	outputHandler.reset();
	exitWatchdog.proceed("the outputs");
	delete autoRemuxDialog.data();

	ReleaseDrawing();
	if (verticalView) {
		vto_vertical_view_remove();
		verticalView = nullptr;
	}
	exitWatchdog.proceed("the drawing");

	SaveWindowFlags();
	// No page may outlive the panel that made it.
	for (const QList<std::shared_ptr<QDockWidget>> *docks :
	     {&zrb2bBrowserDocks, &browserExtraDocks, &apiExtraDocks})
		for (const std::shared_ptr<QDockWidget> &dock : *docks)
			if (auto *browser = qobject_cast<BrowserDock *>(dock.get())) {
				browser->closeEmbeddedBrowser();
				exitWatchdog.proceed("a browser page");
			}
	release_browser_panel();
	exitWatchdog.proceed("the browser panel");
	studio_block_dump_stop();
	VTOModuleMonitor::instance()->StopMonitor();
	exitWatchdog.release();
}
