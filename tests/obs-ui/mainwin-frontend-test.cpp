// The main window as plug-ins see it through the C front-end API.

#include "window-basic-main.hpp"

#include "frontend-api/OBSFrontendCallbacks.h"
#include "frontend-api/frontend-callbacks.hpp"
#include "mainwin-test-plugin.hpp"

#include <harness/events.h>
#include <harness/test-env.h>
#include <libwidgetkit/VTOViews.h>

#include <QCloseEvent>

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// Re-exports EndStartupDeferral as public so a test can end the startup phase itself. Until that
// call a new window holds back ordinary events, as the StartingUp case below expects.
class StartedWindow : public OBSBasic {
public:
	using OBSBasic::EndStartupDeferral;
	// The base window never agrees to close.
	bool ConfirmExit(QCloseEvent *) override { return true; }
};

class MainwinFrontendTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(plugin.loaded()) << dlerror();
		plugin.listen(true);
	}
	void TearDown() override
	{
		// TearDown also runs when the ASSERT in SetUp has failed, so the plug-in may not be loaded
		// here.
		if (plugin.loaded())
			plugin.listen(false);
	}

	// Lets queued calls run.
	static void drainEvents() { EXPECT_TRUE(vto::test::drainEvents()) << "the UI thread's queue did not empty"; }

	MainwinPlugin plugin;
};

TEST_F(MainwinFrontendTest, PluginSeesTheMainWindowWhileItLives)
{
	auto window = std::make_unique<OBSBasic>();
	EXPECT_EQ(plugin.mainWindow(), window.get());
	window.reset();
	EXPECT_EQ(plugin.mainWindow(), nullptr);
}

TEST_F(MainwinFrontendTest, TheTableOutlivesItsWindowAndThenAnswersEmpty)
{
	auto window = std::make_unique<OBSBasic>();
	// The table pointer has to be taken while the window lives, as there is no window left to ask
	// after the reset.
	OBSFrontendCallbacks *table = window->Api();
	window.reset();

	// A plug-in thread may still be inside it until the engine is down.
	EXPECT_EQ(table->mainWindow(), nullptr);
	EXPECT_EQ(table->obs_frontend_get_main_window_handle(), nullptr);
	EXPECT_EQ(table->obs_frontend_get_current_scene(), nullptr);
	EXPECT_EQ(table->obs_frontend_get_transition_duration(), 0);
	// Ends the life of retired tables, so it comes after the last use of `table`.
	ReleaseRetiredFrontendCallbacks();
}

TEST_F(MainwinFrontendTest, DestroyingAnOlderWindowKeepsTheNewerOnesTable)
{
	auto older = std::make_unique<OBSBasic>();
	auto newer = std::make_unique<OBSBasic>();
	// Destruction order is the point: the older window goes second to last, and its teardown must
	// not unregister the table that the newer one installed.
	older.reset();
	EXPECT_EQ(plugin.mainWindow(), newer.get());
}

TEST_F(MainwinFrontendTest, OnlyExitAndCleanupReachPluginsWhileSavingIsDeferred)
{
	enum class Stage { StartingUp, Started, InsideDeferral, AfterDeferral, ShuttingDown };
	struct Case {
		Stage stage;
		bool othersDelivered;
	};
	const Case cases[] = {
		{Stage::StartingUp, false},   {Stage::Started, true},       {Stage::InsideDeferral, false},
		{Stage::AfterDeferral, true}, {Stage::ShuttingDown, false},
	};
	const std::vector<obs_frontend_event> raised = {
		OBS_FRONTEND_EVENT_STREAMING_STARTED,
		OBS_FRONTEND_EVENT_EXIT,
		OBS_FRONTEND_EVENT_SCENE_CHANGED,
		OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP,
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.stage));
		plugin.listen(true);
		StartedWindow window;
		// Each later stage builds on a started window: InsideDeferral leaves one DeferSaveBegin
		// open, while AfterDeferral closes it again and so must behave like Started.
		if (c.stage != Stage::StartingUp)
			window.EndStartupDeferral();
		if (c.stage == Stage::InsideDeferral || c.stage == Stage::AfterDeferral)
			window.DeferSaveBegin();
		if (c.stage == Stage::AfterDeferral)
			window.DeferSaveEnd();
		if (c.stage == Stage::ShuttingDown) {
			QCloseEvent close;
			window.OnMainViewClose(&close);
			// The closing mark is set through a free function, not held by this window, so it is
			// cleared by hand to keep it out of what follows.
			vto_set_main_window_closing(false);
			// Only what is raised after the close counts here.
			plugin.listen(false);
			plugin.listen(true);
		}

		for (obs_frontend_event event : raised)
			window.OnEvent(event);

		// The comparison covers order and count too: Started expects all four events as raised,
		// InsideDeferral just EXIT and then CLEANUP.
		const std::vector<int> expected =
			c.othersDelivered ? std::vector<int>(raised.begin(), raised.end())
					  : std::vector<int>{OBS_FRONTEND_EVENT_EXIT,
							     OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP};
		EXPECT_EQ(plugin.events(), expected);
	}
}

TEST_F(MainwinFrontendTest, EventRaisedOnAnotherThreadReachesPluginsOnTheMainThread)
{
	StartedWindow window;
	window.EndStartupDeferral();
	const unsigned long mainThread = static_cast<unsigned long>(pthread_self());

	// The main thread is blocked in join() while OnEvent runs, so OnEvent must return without
	// waiting for delivery, or this would deadlock. The event arrives during the wait below.
	std::thread([&] { window.OnEvent(OBS_FRONTEND_EVENT_RECORDING_STARTED); }).join();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !plugin.events().empty(); }, 5s));
	EXPECT_EQ(plugin.events(), std::vector<int>{OBS_FRONTEND_EVENT_RECORDING_STARTED});
	EXPECT_EQ(plugin.lastEventThread(), mainThread);
}

TEST_F(MainwinFrontendTest, PluginDeferralPairSavesOnceAtItsEnd)
{
	StartedWindow window;
	window.EndStartupDeferral();

	// Pairs nest: the depth goes 1, 2, 1 here, with the save requested at depth 1, and reaches 0
	// at the last deferSaveEnd.
	plugin.deferSaveBegin();
	plugin.save();
	plugin.deferSaveBegin();
	plugin.deferSaveEnd();
	// Draining first gives a save queued too early the chance to run and be counted; without it
	// the zero would prove nothing.
	drainEvents();
	EXPECT_EQ(window.ProjectSaveCount(), 0) << "still inside the outer pair";

	plugin.deferSaveEnd();
	drainEvents();
	EXPECT_EQ(window.ProjectSaveCount(), 1);
}

} // namespace
} // namespace obsui_test
