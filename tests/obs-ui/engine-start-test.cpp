// The engine started by the application object, with the main frame and the
// main window, on the shared X server.

#include "engine-fixture.hpp"

#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include "VTOBasic.h"
#include "VTOMainView.h"
#include "frontend-api/frontend-callbacks.hpp"

#include <gmock/gmock.h>

#include <graphics/graphics.h>
#include <obs.hpp>
#include <util/config-file.h>

#include <QMenuBar>
#include <QTimer>

#include <csignal>

using namespace std::chrono_literals;
using testing::Contains;
using testing::Not;

namespace obsui_test {
namespace {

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

class EngineStartTest : public EngineTest {
protected:
	void start()
	{
		app->AppInit();
		ASSERT_TRUE(app->OBSInit());
		ASSERT_NE(app->GetMainFrame(), nullptr);
		ASSERT_NE(app->GetMainWindow(), nullptr);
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
	VTOMainView *frame = app->GetMainFrame();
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
	EXPECT_EQ(runLoop(20s), 0);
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
	const int created = recordIndex(records, "main window create success.");
	ASSERT_GE(created, 0);
	EXPECT_EQ(records[created]["fields"]["flow"], "AppInit");
	EXPECT_EQ(records[created]["module"], "main/main-frame");
	EXPECT_EQ(recordIndex(records, "main view close has been called."), -1);
}

TEST_F(EngineStartTest, TheEngineHearsTheBrowserAccelerationChoice)
{
	app->AppInit();
	config_set_bool(app->GlobalConfig(), "General", "BrowserHWAccel", false);
	ASSERT_TRUE(app->OBSInit());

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
	EXPECT_EQ(runLoop(20s), 0);
	EXPECT_TRUE(frameGoneAtQuit);

	const std::vector<Record> records = loggedRecords();
	const int signalled = recordIndex(records, "termination signal: closing the main frame");
	EXPECT_GE(signalled, 0);
	EXPECT_GT(recordIndex(records, "==== Shutting down ===="), signalled);
}

TEST_F(EngineStartTest, TheShutdownRunsOnceWhenTheFrameIsAskedTwice)
{
	start();
	VTOMainView *frame = app->GetMainFrame();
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
	EXPECT_EQ(runLoop(20s), 0);
	EXPECT_TRUE(frameGoneAtQuit);
	EXPECT_GE(recordIndex(loggedRecords(), "main view close has been called."), 0);
}

} // namespace
} // namespace obsui_test
