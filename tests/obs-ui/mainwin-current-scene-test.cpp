// The main window's current scene, read from other threads while it changes.

#include "window-basic-main.hpp"

#include "frontend-api/frontend-callbacks.hpp"
#include "main/VTOMainView.h"
#include "mainwin-test-plugin.hpp"

#include "harness/engine.h"
#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <obs-nix-platform.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// The base window never agrees to close.
class ClosableWindow : public OBSBasic {
public:
	using OBSBasic::OBSBasic;
	bool ConfirmExit(QCloseEvent *) override { return true; }
};

// Scenes need the engine's core only, no video and no modules; libobs still
// wants the X server for its hotkeys.
class MainwinCurrentSceneTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		started = true;
	}
	void TearDown() override
	{
		if (started)
			vto::test::shutdownEngine();
		// As the program: closed windows' tables live until the engine is down.
		ReleaseRetiredFrontendCallbacks();
	}

	bool started = false;
};

std::string sceneName(obs_scene_t *scene)
{
	const char *name = obs_source_get_name(obs_scene_get_source(scene));
	return name ? name : "";
}

TEST_F(MainwinCurrentSceneTest, FollowsTheSceneWhileItExists)
{
	OBSBasic window;
	EXPECT_EQ(window.GetCurrentScene().Get(), nullptr);

	obs_scene_t *scene = obs_scene_create("first");
	window.SetScene(scene);
	{
		OBSSceneAutoRelease current = window.GetCurrentScene();
		EXPECT_EQ(current.Get(), scene);
	}
	obs_scene_release(scene);
	EXPECT_EQ(window.GetCurrentScene().Get(), nullptr) << "a destroyed scene is not current";

	OBSSceneAutoRelease other = obs_scene_create("second");
	window.SetScene(other);
	window.SetScene(nullptr);
	EXPECT_EQ(window.GetCurrentScene().Get(), nullptr);
}

TEST_F(MainwinCurrentSceneTest, PluginsReadTheCurrentSceneThroughTheFrontendApi)
{
	MainwinPlugin plugin;
	ASSERT_TRUE(plugin.loaded()) << dlerror();
	OBSBasic window;
	EXPECT_EQ(plugin.currentScene(), nullptr);

	OBSSceneAutoRelease scene = obs_scene_create("shown");
	window.SetScene(scene);
	OBSSourceAutoRelease seen = plugin.currentScene();
	EXPECT_EQ(seen.Get(), obs_scene_get_source(scene));
}

TEST_F(MainwinCurrentSceneTest, PluginOwnsTheReferenceItIsHanded)
{
	MainwinPlugin plugin;
	ASSERT_TRUE(plugin.loaded()) << dlerror();
	OBSBasic window;

	obs_scene_t *scene = obs_scene_create("owned");
	obs_source_t *source = obs_scene_get_source(scene);
	OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(source);
	window.SetScene(scene);

	// Each read is the plug-in's own reference: releasing it leaves the scene
	// to its owner.
	for (int i = 0; i < 3; ++i) {
		obs_source_t *seen = plugin.currentScene();
		ASSERT_EQ(seen, source);
		obs_source_release(seen);
	}
	OBSSourceAutoRelease alive = obs_weak_source_get_source(weak);
	EXPECT_EQ(alive.Get(), source) << "a plug-in's release destroyed the scene";
	alive = nullptr;

	// And no read kept a reference of its own behind.
	obs_scene_release(scene);
	OBSSourceAutoRelease gone = obs_weak_source_get_source(weak);
	EXPECT_EQ(gone.Get(), nullptr) << "a reference leaked";
}

TEST_F(MainwinCurrentSceneTest, ReadersSeeTheOldOrTheNewSceneWhileItChanges)
{
	OBSBasic window;

	// Each change destroys the scene it replaces, so a read that is not
	// guarded against the change meets a scene being freed.
	std::atomic<bool> stop = false;
	std::atomic<long> changes = 0;
	std::thread writer([&] {
		OBSSceneAutoRelease previous;
		for (long i = 0; !stop; ++i) {
			const std::string name = "stress-" + std::to_string(i);
			OBSSceneAutoRelease next = obs_scene_create(name.c_str());
			window.SetScene(i % 4 == 3 ? nullptr : next.Get());
			previous = std::move(next);
			++changes;
		}
		window.SetScene(nullptr);
	});

	long reads = 0, strays = 0;
	const auto until = std::chrono::steady_clock::now() + 700ms;
	while (std::chrono::steady_clock::now() < until) {
		OBSSceneAutoRelease current = window.GetCurrentScene();
		if (current && sceneName(current).rfind("stress-", 0) != 0)
			++strays;
		++reads;
	}
	stop = true;
	writer.join();

	EXPECT_EQ(strays, 0);
	EXPECT_GT(changes.load(), 100) << "the writer must have raced the reader";
	EXPECT_GT(reads, 100);
	EXPECT_EQ(window.GetCurrentScene().Get(), nullptr);
}

TEST_F(MainwinCurrentSceneTest, PluginThreadReadingWhileTheWindowClosesGetsEmptyAnswersOnceItIsGone)
{
	MainwinPlugin plugin;
	ASSERT_TRUE(plugin.loaded()) << dlerror();
	OBSSceneAutoRelease scene = obs_scene_create("read while closing");
	constexpr long reads_per_phase = 2000;
	long calls = 0, empty = 0;

	// Several windows: each close is one chance for a call to be inside the
	// window's table while the window goes.
	for (int round = 0; round < 10; ++round) {
		SCOPED_TRACE(round);
		// The previous round's close marked the application as exiting,
		// which empties every answer; each round stands for a fresh start.
		vto_set_app_exiting(false);
		// As the program has it: the window in the frame, closed with it.
		QPointer<VTOMainView> frame = new VTOMainView;
		frame->setAttribute(Qt::WA_DeleteOnClose, true);
		QPointer<OBSBasic> window = new ClosableWindow(frame);
		frame->setCloseEventCallback([window](QCloseEvent *event) {
			if (window)
				window->OnMainViewClose(event);
		});
		window->SetScene(scene);

		plugin.startSceneReader();
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				return plugin.sceneReaderCounts().calls - plugin.sceneReaderCounts().empty >=
				       reads_per_phase;
			},
			10s))
			<< "the plug-in never saw the scene";

		frame->close();
		ASSERT_TRUE(vto::test::waitUntil([&] { return window.isNull(); }, 10s)) << "the window stayed";
		plugin.markSceneReader();
		const long gone = plugin.sceneReaderCounts().calls;
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return plugin.sceneReaderCounts().calls >= gone + reads_per_phase; }, 10s))
			<< "the plug-in's calls stopped returning";
		plugin.stopSceneReader();

		const MainwinPlugin::ReaderCounts counts = plugin.sceneReaderCounts();
		EXPECT_EQ(counts.scenesAfterMark, 0) << "a call after the window was gone reached a scene";
		EXPECT_GE(counts.empty, reads_per_phase);
		calls += counts.calls;
		empty += counts.empty;
	}
	std::printf("plug-in reader: %ld calls, %ld answered empty\n", calls, empty);
}

} // namespace
} // namespace obsui_test
