#include "obs-app-engine.hpp"

#include "config-paths.hpp"
#include "frame-close-deferral.hpp"
#include "module-folders.hpp"
#include "obs-app.hpp"
#include "signal-quit.hpp"
#include "video-audio-parameters.hpp"
#include "window-basic-main.hpp"
#include "window-main-frame.hpp"

#include "log/log-wrappers.hpp"
#include "log/studio-reports.hpp"

#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>
#include <libobs-vto/private-data.h>
#include <libobs-vto/vto-obs.h>
#include <libwidgetkit/VTOViews.h>

#include <obs-nix-platform.h>
#include <obs.hpp>
#include <util/profiler.hpp>

#include <QBuffer>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QMenuBar>
#include <QThread>
#include <qpa/qplatformnativeinterface.h>

#include <functional>

namespace {

constexpr const char *k_module = "main/main-frame";
constexpr size_t k_path_size = 512;

main_window_factory &window_factory()
{
	static main_window_factory factory;
	return factory;
}

struct StudioMakers {
	main_frame_factory frame;
	main_window_factory window;
};

StudioMakers &studio_makers()
{
	static StudioMakers makers;
	return makers;
}

const char *bool_text(bool value)
{
	return value ? "true" : "false";
}

bool global_bool(config_t *config, const char *section, const char *name)
{
	return config && config_get_bool(config, section, name);
}

std::string local_time_text()
{
	return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString();
}

// The engine draws through EGL on the display server Qt uses, X11 (on a
// connection of its own) or Wayland. Other Qt platforms (offscreen, ...)
// give it none: video then cannot start.
void select_nix_platform(EngineX11Connection &x11Connection)
{
	const QString platform = QGuiApplication::platformName();
	if (platform == QLatin1String("xcb")) {
		auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
		if (void *display = x11 ? x11Connection.open(x11->display()) : nullptr) {
			obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
			obs_set_nix_platform_display(display);
			return;
		}
	} else if (platform.startsWith(QLatin1String("wayland"))) {
		// Qt 6.4 has no public native interface for Wayland yet.
		QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
		if (void *display = native ? native->nativeResourceForIntegration("wl_display") : nullptr) {
			obs_set_nix_platform(OBS_NIX_PLATFORM_WAYLAND);
			obs_set_nix_platform_display(display);
			return;
		}
	}
	const QByteArray name = platform.toUtf8();
	log_warn(false, k_module, __FILE__, __LINE__, "Qt platform '%s' gives the engine no display to draw on",
		 name.constData());
}

void declare_global_signals()
{
	vto_declare_global_signals();
	signal_handler_add(obs_get_signal_handler(), "void source_message(ptr source, int event_type, ptr msg_data)");
}

void apply_browser_acceleration(bool enabled)
{
	OBSDataAutoRelease data = obs_data_create();
	obs_data_set_bool(data, "BrowserHWAccel", enabled);
	obs_apply_private_data(data);
}

void report_engine_start_failure()
{
	report_analytics(QStringLiteral("/veltopc/runapp"),
			 {{QStringLiteral("successFail"), false},
			  {QStringLiteral("failReason"), QStringLiteral("start obs config failed")}},
			 true);
}

Qt::ConnectionType task_connection(bool wait)
{
	if (!wait)
		return Qt::AutoConnection;
	return QThread::currentThread() == qApp->thread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection;
}

// The main window's pictures and icons and its network-state watcher load
// these Qt plug-ins. Libraries open one at a time, whatever thread opens
// them: loaded before the graphics driver links, they do not wait for it.
void load_window_plugins()
{
	for (const char *format : {"svg", "gif", "jpeg", "ico"}) {
		QBuffer empty;
		QImageReader reader(&empty, format);
		reader.canRead();
	}
	const QIcon icon(QStringLiteral(":/res/images/media-pause.svg"));
	vto::NetworkState::instance();
}

} // namespace

namespace {

// The frame of a base window alone: closing it closes the window, as the
// studio's frame does.
class PlainMainFrame : public QWidget {
public:
	using QWidget::QWidget;
	std::function<void(QCloseEvent *)> onClose;

protected:
	void closeEvent(QCloseEvent *event) override
	{
		if (onClose)
			onClose(event);
		else
			QWidget::closeEvent(event);
	}
};

} // namespace

QWidget *create_main_view(QWidget *parent)
{
	if (const main_frame_factory &make = studio_makers().frame)
		return make(parent);
	return new PlainMainFrame(parent);
}

OBSBasic *create_main_window(QWidget *frame)
{
	// Made in the content area it is laid out in: moving the built window
	// there restyles every widget of it.
	OBSMainFrame *api = main_frame_of(frame);
	QWidget *parent = api ? api->content() : frame;
	if (const main_window_factory &factory = window_factory())
		return factory(parent);
	if (const main_window_factory &make = studio_makers().window)
		return make(parent);
	return new OBSBasic(parent);
}

void set_studio_window_makers(main_frame_factory frame, main_window_factory window)
{
	studio_makers() = {std::move(frame), std::move(window)};
}

void set_main_window_factory(main_window_factory factory)
{
	window_factory() = std::move(factory);
}

void ui_task_handler(obs_task_t task, void *param, bool wait)
{
	const VoidFunc run = [task, param] { task(param); };
	QMetaObject::invokeMethod(App(), "Exec", task_connection(wait), Q_ARG(VoidFunc, run));
}

OBSBasic *OBSApp::GetMainWindow() const
{
	return mainWindowPtr.data();
}

QWidget *OBSApp::GetMainFrame() const
{
	return mainFrame.data();
}

bool OBSApp::StartEngine(const char *locale, profiler_name_store_t *store)
{
	char path[k_path_size];
	const int length = get_config_path(path, sizeof(path), "VeltoCast/plugin_config");
	// A cut path would put the modules' settings somewhere else.
	if (length <= 0 || static_cast<size_t>(length) >= sizeof(path))
		return false;

	select_nix_platform(engineX11);
	return obs_startup(locale, path, store);
}

OBSBasic *OBSApp::CreateMainWindow()
{
	mainFrame = create_main_view(nullptr);
	mainWindowPtr = create_main_window(mainFrame);
	return mainWindowPtr;
}

bool OBSApp::OBSInit()
{
	ProfileScope("OBSApp::OBSInit");

	qRegisterMetaType<VoidFunc>("VoidFunc");

	// The module libraries' linking and the engine's first resets run while
	// the windows are built; however start-up ends, both are done before it does.
	start_module_preload(vto_get_app_dir().toStdString(), IsPortableMode());
	const struct StartAheadEnd {
		EngineStartAhead &ahead;
		~StartAheadEnd()
		{
			finish_module_preload(false);
			ahead.wait();
		}
	} startAheadEnd{engineAhead};

	if (!StartEngine(localeTag.c_str(), profilerNameStore)) {
		log_error(false, k_module, __FILE__, __LINE__, "start obs config failed");
		report_engine_start_failure();
		throw VTOCode::failed_main_view;
	}
	obs_set_ui_task_handler(ui_task_handler);
	// Before the graphics driver links: the loader serves one library at a time.
	load_window_plugins();
	obs_audio_info2 audio = {};
	obs_video_info video = {};
	if (obs_get_nix_platform_display() && engine_settings_ahead(GlobalConfig(), audio, video))
		engineAhead.start(audio, video);

	// libbasekit does not tell local logs apart yet; the engine hears it as off.
	vto_set_dev_mode(vto_velto_is_dev());
	vto_set_local_log(false);

	engineStarted = true;
	declare_global_signals();

	const bool browser_acceleration = global_bool(GlobalConfig(), "General", "BrowserHWAccel");
	apply_browser_acceleration(browser_acceleration);

	blog(LOG_INFO, "Current Date/Time: %s", local_time_text().c_str());
	blog(LOG_INFO, "Browser Hardware Acceleration: %s", bool_text(browser_acceleration));
	blog(LOG_INFO, "Hide OBS windows from screen capture: %s",
	     bool_text(global_bool(GlobalConfig(), "BasicWindow", "HideOBSWindowsFromCapture")));
	blog(LOG_INFO, "Qt Version: %s (runtime), %s (compiled)", qVersion(), QT_VERSION_STR);
	blog(LOG_INFO, "Portable mode: %s", bool_text(IsPortableMode()));

	// The program ends when the main frame is gone, not with its last window.
	QGuiApplication::setQuitOnLastWindowClosed(false);

	{
		ProfileScope("OBSApp::CreateMainWindow");
		CreateMainWindow();
	}
	QWidget *frame = mainFrame;
	OBSMainFrame *frameApi = main_frame_of(frame);
	// Wired before anything can fail: the program ends with the frame, window or not.
	frame->setAttribute(Qt::WA_DeleteOnClose, true);
	// Queued: the loop ends after the frame and everything in it are gone.
	connect(frame, &QObject::destroyed, this, &QCoreApplication::quit, Qt::QueuedConnection);
	install_signal_quit(this, [this] {
		log_info(false, k_module, __FILE__, __LINE__, "termination signal: closing the main frame");
		if (OBSBasic *window = mainWindowPtr.data()) {
			window->setExitForSignal(true);
			// The frame's close waits for the start-up, which may be waiting for a sign-in.
			window->endLoginForSignal();
		}
		// A close the start-up holds back cannot end the prompts open now.
		vto_end_modal_views();
		if (mainFrame)
			mainFrame->close();
		else
			quit();
	});

	OBSBasic *window = mainWindowPtr;
	if (!window) {
		log_error(false, k_module, __FILE__, __LINE__, "the main window could not be created");
		return false;
	}
	log_flow(false, VTO_LOG_INFO, k_module, "AppInit", __FILE__, __LINE__, "main window create success.");

	QPointer<OBSBasic> guarded_window = window;
	const auto close_window = [guarded_window](QCloseEvent *event) {
		if (guarded_window)
			guarded_window->OnMainViewClose(event);
	};
	if (frameApi)
		frameApi->setCloseEventCallback(close_window);
	else if (auto *plain = dynamic_cast<PlainMainFrame *>(frame))
		plain->onClose = close_window;
	window->menuBar()->hide();

	if (frameApi)
		frameApi->connectSideBarClicks(window, [window](int id) { window->OnSideBarButtonClicked(id); });

	auto *layout = new QHBoxLayout(frameApi ? frameApi->content() : frame);
	layout->setContentsMargins(5, 0, 5, 5);
	layout->setSpacing(0);
	layout->addWidget(window, 1);

	{
		const FrameCloseDeferral deferral(frame);
		if (!window->OBSInit())
			return false;
	}

	const auto apply_focus_rule = [this](Qt::ApplicationState state) {
		obs_hotkey_enable_background_press(state == Qt::ApplicationActive ? hotkeysInFocus : hotkeysOutOfFocus);
	};
	connect(this, &QGuiApplication::applicationStateChanged, this, apply_focus_rule);
	apply_focus_rule(applicationState());
	return true;
}
