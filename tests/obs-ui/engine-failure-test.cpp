// Start-up that cannot go on: the engine does not start, or no usable main
// window comes of it.

#include "engine-fixture.hpp"

#include "obs-app-engine.hpp"
#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include "main/VTOMainView.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <obs.h>

#include <QTimer>

#include <cstdlib>
#include <functional>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

struct EngineFailureCase {
	const char *name;
	std::function<void()> arrange;
};

void PrintTo(const EngineFailureCase &c, std::ostream *os)
{
	*os << c.name;
}

class EngineStartFailureTest : public EngineTest, public testing::WithParamInterface<EngineFailureCase> {
protected:
	void TearDown() override
	{
		EngineTest::TearDown();
		// Started by the case itself, so not the application's to shut down.
		if (obs_initialized())
			vto::test::shutdownEngine();
	}
};

TEST_P(EngineStartFailureTest, EndsStartUpWithCode0x100F)
{
	GetParam().arrange();

	try {
		app->OBSInit();
		FAIL() << "OBSInit returned instead of throwing";
	} catch (VTOCode::init_exception_code code) {
		EXPECT_EQ(code, 0x100Fu);
	}
	EXPECT_EQ(app->GetMainFrame(), nullptr);
	EXPECT_EQ(app->GetMainWindow(), nullptr);

	const std::vector<Record> records = loggedRecords();
	const int failed = recordIndex(records, "start obs config failed");
	ASSERT_GE(failed, 0);
	EXPECT_EQ(records[failed]["level"], "error");
	EXPECT_EQ(records[failed]["module"], "main/main-frame");
	const int reported = recordIndex(records, "report analog fields");
	ASSERT_GT(reported, failed);
	EXPECT_EQ(records[reported]["fields"]["analog_failReason"], "start obs config failed");
}

INSTANTIATE_TEST_SUITE_P(
	Causes, EngineStartFailureTest,
	testing::Values(
		// The plug-in configuration path does not fit its 512-byte buffer.
		EngineFailureCase{"config_path_cannot_be_built",
				  [] { ::setenv("XDG_CONFIG_HOME", ("/tmp/" + std::string(600, 'x')).c_str(), 1); }},
		// obs_startup refuses a second start.
		EngineFailureCase{"engine_refuses_to_start",
				  [] {
					  const std::string config = vto::test::makeTempDir("config").toStdString();
					  ASSERT_TRUE(obs_startup("en-US", config.c_str(), nullptr));
				  }}),
	[](const testing::TestParamInfo<EngineFailureCase> &info) { return std::string(info.param.name); });

// A main window whose own start fails.
class FailingWindow : public OBSBasic {
public:
	using OBSBasic::OBSBasic;
	bool OBSInit() override { return false; }
	// The base window never agrees to close.
	bool ConfirmExit(QCloseEvent *) override { return true; }
};

struct WindowFailureCase {
	const char *name;
	main_window_factory factory;
	bool window_made;
};

void PrintTo(const WindowFailureCase &c, std::ostream *os)
{
	*os << c.name;
}

class MainWindowFailureTest : public EngineTest, public testing::WithParamInterface<WindowFailureCase> {};

TEST_P(MainWindowFailureTest, OBSInitIsFalseAndTheEngineStaysUp)
{
	app->AppInit();
	set_main_window_factory(GetParam().factory);

	EXPECT_FALSE(app->OBSInit());
	EXPECT_TRUE(obs_initialized());
	// The frame is left for the caller to close through the event loop.
	ASSERT_NE(app->GetMainFrame(), nullptr);
	EXPECT_EQ(app->GetMainWindow() != nullptr, GetParam().window_made);
	if (GetParam().window_made) {
		EXPECT_EQ(app->GetMainWindow()->parentWidget(),
			  qobject_cast<VTOMainView *>(app->GetMainFrame())->content());
	}

	// Whatever became of the window, closing the frame ends the program.
	QTimer::singleShot(0, app->GetMainFrame(), &QWidget::close);
	EXPECT_EQ(runLoop(20s), 0);
	EXPECT_EQ(app->GetMainFrame(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
	Causes, MainWindowFailureTest,
	testing::Values(WindowFailureCase{"not_created", [](QWidget *) -> OBSBasic * { return nullptr; }, false},
			WindowFailureCase{"own_start_fails",
					  [](QWidget *parent) -> OBSBasic * { return new FailingWindow(parent); },
					  true}),
	[](const testing::TestParamInfo<WindowFailureCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace obsui_test
