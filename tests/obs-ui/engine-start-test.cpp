// The engine started by the application object, with the main frame and the
// main window, on the shared X server.

#include "engine-fixture.hpp"

#include "frame-close-deferral.hpp"
#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/frontend-callbacks.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "qt-display.hpp"
#include "velto-login/VTOLoginMainView.h"

#include <harness/test-env.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOViews.h>

#include <gmock/gmock.h>

#include <graphics/graphics.h>
#include <obs-nix-platform.h>
#include <obs.hpp>
#include <util/config-file.h>

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace std::chrono_literals;
using testing::Contains;
using testing::Not;

namespace obsui_test {
namespace {

// A close stops the outputs and shuts the engine down; two copies of the
// suite on two cores took over 20 s for it. A hang still ends here.
constexpr auto k_close_bound = 60s;

std::vector<std::string> engine_module_names()
{
	std::vector<std::string> names;
	obs_enum_modules(
		[](void *param, obs_module_t *module) {
			std::string file = obs_get_module_file_name(module);
			if (file.ends_with(".so"))
				file.resize(file.size() - 3);
			static_cast<std::vector<std::string> *>(param)->push_back(file);
		},
		&names);
	return names;
}

// Counts the client messages of one type Qt hands to a window.
class ClientMessageCounter : public QAbstractNativeEventFilter {
public:
	ClientMessageCounter(xcb_window_t window, xcb_atom_t type) : window(window), type(type) {}
	bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
	{
		if (eventType != "xcb_generic_event_t")
			return false;
		const auto *event = static_cast<const xcb_generic_event_t *>(message);
		if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
			return false;
		const auto *client = static_cast<const xcb_client_message_event_t *>(message);
		if (client->window != window || client->type != type)
			return false;
		// Qt would warn about a message it does not know, for each one.
		++count;
		return true;
	}
	int count = 0;

private:
	xcb_window_t window;
	xcb_atom_t type;
};

class EngineStartTest : public EngineTest {
protected:
	void start()
	{
		// Two suites on one small machine stall a close's step past the
		// studio's ten seconds; the case's own bound ends a real hang.
		ExitWatchdog::setDefaultTimeoutForTesting(std::chrono::seconds(60));
		app->AppInit();
		// Nobody signs in here: the login window lets the start go on.
		VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
		const bool initialized = app->OBSInit();
		VTOLoginMainView::setAnswerForTesting(std::nullopt);
		ASSERT_TRUE(initialized);
		ASSERT_NE(app->GetMainFrame(), nullptr);
		ASSERT_NE(app->GetMainWindow(), nullptr);
	}

	void TearDown() override
	{
		EngineTest::TearDown();
		ExitWatchdog::setDefaultTimeoutForTesting({});
	}

	// Records whether frame and window were gone when the loop began to quit.
	void watchQuit()
	{
		QObject::connect(app.get(), &QCoreApplication::aboutToQuit, app.get(), [this] {
			frameGoneAtQuit = app->GetMainFrame() == nullptr;
			windowGoneAtQuit = app->GetMainWindow() == nullptr;
		});
	}

	bool frameGoneAtQuit = false;
	bool windowGoneAtQuit = false;
};

TEST_F(EngineStartTest, StartsWithOpenGLAndDebianModulesAndEndsWhenTheFrameCloses)
{
	start();
	VTOMainView *frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
	OBSBasic *window = app->GetMainWindow();

	// The frame holds the window in its content area and is on screen.
	EXPECT_EQ(window->parentWidget(), frame->content());
	EXPECT_TRUE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
	EXPECT_TRUE(frame->isVisible());
	EXPECT_FALSE(window->menuBar()->isVisible());
	auto *studio = qobject_cast<VTOBasic *>(window);
	ASSERT_NE(studio, nullptr);
	EXPECT_EQ(VTOBasic::instance(), studio);
	EXPECT_EQ(studio->getMainView(), frame);
	EXPECT_EQ(frontend_callbacks(), studio->getApi());

	ASSERT_TRUE(obs_initialized());
	OBSDataAutoRelease engine_data = obs_get_private_data();
	EXPECT_TRUE(obs_data_get_bool(engine_data, "BrowserHWAccel")) << "on by default";
	ASSERT_NE(obs_get_video(), nullptr);
	obs_video_info ovi = {};
	ASSERT_TRUE(obs_get_video_info(&ovi));
	// The canvas is the profile's, from the 1920x1080 screen of the first start.
	EXPECT_EQ(ovi.base_width, config_get_uint(window->ProfileConfig(), "Video", "BaseCX"));
	EXPECT_EQ(ovi.base_width, 1920u);
	EXPECT_EQ(ovi.output_height, 720u);
	EXPECT_EQ(ovi.output_format, VIDEO_FORMAT_NV12);
	obs_enter_graphics();
	EXPECT_EQ(gs_get_device_type(), GS_DEVICE_OPENGL);
	obs_leave_graphics();
	obs_audio_info ai = {};
	ASSERT_TRUE(obs_get_audio_info(&ai));
	EXPECT_EQ(ai.samples_per_sec, 48000u);
	EXPECT_EQ(ai.speakers, SPEAKERS_STEREO);

	const std::vector<std::string> modules = engine_module_names();
	for (const char *name : {"obs-ffmpeg", "obs-x264", "rtmp-services"})
		EXPECT_THAT(modules, Contains(name));
	for (const char *name : {"frontend-tools", "obs-websocket"})
		EXPECT_THAT(modules, Not(Contains(name)));
	EXPECT_EQ(window->ModuleLoadResult().loaded.size(), modules.size());

	watchQuit();
	QTimer::singleShot(0, frame, &QWidget::close);
	EXPECT_EQ(runLoop(k_close_bound), 0);
	EXPECT_TRUE(frameGoneAtQuit) << "the loop must end only after the frame was deleted";
	EXPECT_TRUE(windowGoneAtQuit);
	EXPECT_EQ(VTOBasic::instance(), nullptr);
	EXPECT_EQ(frontend_callbacks(), nullptr);

	const std::vector<Record> records = loggedRecords();
	const std::vector<std::string> flow = {
		"Current Date/Time: ",
		"Browser Hardware Acceleration: true",
		"Hide OBS windows from screen capture: false",
		"Qt Version: ",
		"Portable mode: false",
		"main window create success.",
		"modules loaded: ",
		"==== Shutting down ====",
	};
	int previous = -1;
	for (const std::string &line : flow) {
		const int at = recordIndex(records, line);
		EXPECT_GT(at, previous) << "missing or out of order: " << line;
		previous = at;
	}
	// Made ahead while the window was built, and taken by the window's own
	// start: a second reset would mean the two read the profile differently.
	for (const char *reset : {"audio settings reset:", "video settings reset:"}) {
		const auto count = std::count_if(records.begin(), records.end(), [reset](const Record &record) {
			return record.value("message", std::string()).starts_with(reset);
		});
		EXPECT_EQ(count, 1) << reset;
	}
	const int created = recordIndex(records, "main window create success.");
	ASSERT_GE(created, 0);
	EXPECT_EQ(records[created]["fields"]["flow"], "AppInit");
	EXPECT_EQ(records[created]["module"], "main/main-frame");
	EXPECT_EQ(recordIndex(records, "main view close has been called."), -1);
}

// libobs' present frees every event waiting on the connection it draws
// through; on Qt's connection that was a map, an expose or a key press Qt
// never saw, whenever the engine's thread read the socket first.
TEST_F(EngineStartTest, WhileThePreviewDrawsEveryEventTheServerSendsReachesTheStudio)
{
	start();
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	ASSERT_NE(x11, nullptr);
	EXPECT_NE(obs_get_nix_platform_display(), static_cast<void *>(x11->display()));

	VTOMainView *frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			for (auto *display : frame->findChildren<OBSQTDisplay *>())
				if (display->GetDisplay())
					return true;
			return false;
		},
		30s))
		<< "the preview never got the engine's display";

	// A client of its own sends the messages, so that they reach Qt's
	// connection while the engine presents.
	std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
										&xcb_disconnect);
	xcb_connection_t *sender = connection.get();
	ASSERT_EQ(xcb_connection_has_error(sender), 0);
	const char probe[] = "VTO_TEST_PROBE";
	xcb_intern_atom_reply_t *atom =
		xcb_intern_atom_reply(sender, xcb_intern_atom(sender, 0, std::strlen(probe), probe), nullptr);
	ASSERT_NE(atom, nullptr);
	const xcb_atom_t type = atom->atom;
	std::free(atom);
	const auto window = static_cast<xcb_window_t>(frame->winId());
	ClientMessageCounter counter(window, type);
	qApp->installNativeEventFilter(&counter);
	struct Uninstall {
		ClientMessageCounter *filter;
		~Uninstall() { qApp->removeNativeEventFilter(filter); }
	} uninstall{&counter};

	// Bursts between the engine's frames, each of which presents the preview.
	constexpr int k_rounds = 60;
	constexpr int k_burst = 200;
	int sent = 0;
	for (int round = 0; round < k_rounds; ++round) {
		for (int i = 0; i < k_burst; ++i) {
			xcb_client_message_event_t message = {};
			message.response_type = XCB_CLIENT_MESSAGE;
			message.format = 32;
			message.window = window;
			message.type = type;
			message.data.data32[0] = static_cast<uint32_t>(sent++);
			xcb_send_event(sender, 0, window, XCB_EVENT_MASK_NO_EVENT,
				       reinterpret_cast<const char *>(&message));
		}
		xcb_flush(sender);
		const uint32_t frames = obs_get_total_frames();
		ASSERT_TRUE(vto::test::waitUntil([&] { return obs_get_total_frames() > frames; }, 10s));
	}
	EXPECT_TRUE(vto::test::waitUntil([&] { return counter.count == sent; }, 20s))
		<< counter.count << " of " << sent << " messages reached the studio";
}

TEST_F(EngineStartTest, TheEngineHearsTheBrowserAccelerationChoice)
{
	app->AppInit();
	config_set_bool(app->GlobalConfig(), "General", "BrowserHWAccel", false);
	// Nobody signs in here: the login window lets the start go on.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	const bool initialized = app->OBSInit();
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	ASSERT_TRUE(initialized);

	OBSDataAutoRelease engine_data = obs_get_private_data();
	ASSERT_TRUE(obs_data_has_user_value(engine_data, "BrowserHWAccel"));
	EXPECT_FALSE(obs_data_get_bool(engine_data, "BrowserHWAccel"));
	EXPECT_GE(recordIndex(loggedRecords(), "Browser Hardware Acceleration: false"), 0);
}

TEST_F(EngineStartTest, ATerminationSignalClosesTheFrameAndEndsTheLoop)
{
	start();
	watchQuit();
	QTimer::singleShot(0, app.get(), [] { std::raise(SIGTERM); });
	EXPECT_EQ(runLoop(k_close_bound), 0);
	EXPECT_TRUE(frameGoneAtQuit);

	const std::vector<Record> records = loggedRecords();
	const int signalled = recordIndex(records, "termination signal: closing the main frame");
	EXPECT_GE(signalled, 0);
	EXPECT_GT(recordIndex(records, "==== Shutting down ===="), signalled);
}

TEST_F(EngineStartTest, ATerminationSignalWhileTheStartUpHoldsTheCloseEndsTheOpenPrompt)
{
	start();
	watchQuit();
	VTOMainView *frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
	// As while the start-up runs: the frame's close waits until it is over.
	auto held = std::make_unique<FrameCloseDeferral>(frame);
	std::chrono::milliseconds promptOpen{-1};
	QTimer::singleShot(0, app.get(), [&] {
		QTimer::singleShot(100ms, app.get(), [] { std::raise(SIGTERM); });
		// A prompt the signal leaves open is ended here, so that the case fails instead of hanging.
		QTimer::singleShot(10s, app.get(), [] { vto_end_modal_views(); });
		QElapsedTimer open;
		open.start();
		VTOAlertView::information(frame, QStringLiteral("Update"), QStringLiteral("The check failed."));
		promptOpen = std::chrono::milliseconds(open.elapsed());
		held.reset();
	});
	EXPECT_EQ(runLoop(k_close_bound + 10s), 0);
	EXPECT_GE(promptOpen.count(), 0);
	EXPECT_LT(promptOpen, 5s) << "the prompt stayed open after the signal";
	EXPECT_TRUE(frameGoneAtQuit);
	EXPECT_GE(recordIndex(loggedRecords(), "main frame close held back until the start-up ended"), 0);
}

TEST_F(EngineStartTest, TheShutdownRunsOnceWhenTheFrameIsAskedTwice)
{
	start();
	VTOMainView *frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
	// The first close is refused by a check: the frame stays, the window is untouched.
	bool allow = false;
	frame->addCanCloseChecker([&allow] { return allow; });
	EXPECT_FALSE(frame->close());
	EXPECT_FALSE(app->GetMainWindow()->IsClosing());

	// Once the check agrees, the window's close handling starts the shutdown.
	allow = true;
	QCloseEvent event;
	app->GetMainWindow()->OnMainViewClose(&event);
	EXPECT_TRUE(app->GetMainWindow()->IsClosing());

	watchQuit();
	QTimer::singleShot(0, frame, &QWidget::close);
	EXPECT_EQ(runLoop(k_close_bound), 0);
	EXPECT_TRUE(frameGoneAtQuit);
	EXPECT_GE(recordIndex(loggedRecords(), "main view close has been called."), 0);
}

} // namespace
} // namespace obsui_test
