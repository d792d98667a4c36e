// The layer across the engine's life: before it starts, when it starts again,
// and the threads libobs calls it on.

#include "vertical-fixture.h"
#include "vertical-seams.h"

#include <libobs-vto/vertical-canvas.h>
#include <libobs-vto/vto-obs.h>

#include <harness/engine.h>
#include <harness/test-env.h>

#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace vto::test;
using namespace std::chrono_literals;

namespace {

// Returns true to keep the enumeration going, so the count covers the whole list.
bool countSources(void *param, obs_source_t *)
{
	++*static_cast<int *>(param);
	return true;
}

// A plain TEST, because the fixture would start the engine. It needs a process in which no engine
// is running, which the first assertion checks.
TEST(VerticalBeforeTheEngine, EveryCallAnswersSafely)
{
	ASSERT_FALSE(obs_initialized());
	EXPECT_FALSE(vto_is_dual_output_on());
	EXPECT_FALSE(vto_set_dual_output_on(true, 1080, 1920));
	EXPECT_FALSE(vto_set_dual_output_on(false));
	// A complete size is given, so the view is refused for want of an engine and not for want of a
	// width.
	obs_video_info ovi = {};
	ovi.base_width = ovi.output_width = 1080;
	ovi.base_height = ovi.output_height = 1920;
	EXPECT_EQ(vto_vertical_view_add(&ovi), nullptr);
	EXPECT_FALSE(vto_vertical_view_remove());
	EXPECT_EQ(vto_get_vertical_video_t(), nullptr);
	EXPECT_FALSE(vto_get_vertical_video_info(&ovi));
	vto_render_vertical_main_texture();
	vto_render_vertical_main_texture_src_color_only();
	EXPECT_EQ(vto_source_get_vertical_width(nullptr), 0u);
	EXPECT_EQ(vto_source_get_vertical_height(nullptr), 0u);
	int listed = 0;
	vto_enum_vertical_scenes(countSources, &listed);
	vto_enum_all_scenes(countSources, &listed);
	EXPECT_EQ(listed, 0);
	EXPECT_EQ(vto_create_vertical_scene("early"), nullptr);
	// Any address that is not an item's will do: the layer has to answer from what it knows.
	int somewhere = 0;
	EXPECT_FALSE(vto_is_alive(&somewhere));
	EXPECT_FALSE(vto_is_vertical_sceneitem(nullptr));
	EXPECT_EQ(vto_get_active_output_count(), 0);
	EXPECT_STREQ(vto_get_active_output_name(0), "");
	EXPECT_FALSE(obs_initialized()) << "nothing started the engine";

	// Nothing of those calls is left over for the engine that follows.
	startVideoEngine(VIDEO_FORMAT_RGBA);
	// The refused switch-on above must not be remembered and carried out now that there is an
	// engine.
	EXPECT_FALSE(vto_is_dual_output_on());
	EXPECT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	EXPECT_NE(vto_get_vertical_video_t(), nullptr);
	vto_set_dual_output_on(false);
	shutdownEngine();
	// After the shutdown the layer answers as it did before the start, with no state kept from the
	// engine that ended.
	EXPECT_FALSE(vto_is_dual_output_on());
	EXPECT_EQ(vto_get_vertical_video_t(), nullptr);
}

class VerticalEngineLifeTest : public VerticalEngineTest {
protected:
	// Takes the test's own vector as its data, so each test decides how long its record lives.
	static void onDualOutput(void *data, calldata_t *cd)
	{
		static_cast<std::vector<bool> *>(data)->push_back(calldata_bool(cd, "on"));
	}
};

TEST_F(VerticalEngineLifeTest, AnEngineStartedAgainAtTheSameAddressStartsFromNothing)
{
	// The first engine ends with dual output on and a twin on show.
	ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
	{
		// The inner scope releases the scene and source before the shutdown below; left to the end
		// of the test, they would be released into the second engine.
		OBSSceneAutoRelease scene = obs_scene_create("first");
		OBSSourceAutoRelease red = colorSource(kRed, 200, 200, "red");
		ASSERT_NE(vto_vertical_scene_add(scene, red), nullptr);
		showScene(scene);
		// Makes the first engine draw the vertical canvas, so the layer has been through a full
		// render before that engine ends.
		readVertical();
		obs_set_output_source(0, nullptr);
	}
	signal_handler_t *first = obs_get_signal_handler();
	// Arranged before the shutdown, because that is when the old handler is freed and its address
	// becomes available. A layer that knew an engine by this address alone would take the second
	// for the first.
	seams::reuseForNextSignalHandler(first);
	shutdownEngine();
	// Cleared until the second start is known to have worked, so that TearDown does not shut down
	// an engine that has already ended.
	started_ = false;

	startVideoEngine(outputFormat());
	started_ = obs_initialized();
	ASSERT_TRUE(started_);
	ASSERT_EQ(obs_get_signal_handler(), first) << "the seam did not place the new handler at the old address";

	// Also the layer's first use in this engine, which declares the signal; it has to come before
	// the connect below.
	EXPECT_FALSE(vto_is_dual_output_on());
	std::vector<bool> events;
	signal_handler_connect(obs_get_signal_handler(), "vto_dual_output", onDualOutput, &events);
	ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
	// Exactly one event shows that the layer saw a change from off to on, and sent it on the new
	// engine's handler.
	EXPECT_THAT(events, testing::ElementsAre(true));

	OBSSceneAutoRelease scene = obs_scene_create("second");
	OBSSourceAutoRelease blue = colorSource(kBlue, 200, 200, "blue");
	obs_sceneitem_t *twin = vto_vertical_scene_add(scene, blue);
	ASSERT_NE(twin, nullptr);
	vec2 pos = at(300, 300);
	obs_sceneitem_set_pos(twin, &pos);
	showScene(scene);
	EXPECT_EQ(readVertical().rgb(350, 350), kBlueRgb);
	EXPECT_EQ(readHorizontal().rgb(350, 350), kNothing);
	obs_set_output_source(0, nullptr);
	// The vector is local, and TearDown switches dual output off; a handler left connected would
	// write to it after it has gone.
	signal_handler_disconnect(obs_get_signal_handler(), "vto_dual_output", onDualOutput, &events);
}

// A source whose last reference goes takes libobs' list of sources, which
// another thread may hold while it asks the layer something.
TEST_F(VerticalEngineLifeTest, EnumeratingVerticalScenesWhileTheirLastReferenceGoesDoesNotDeadlock)
{
	OBSSceneAutoRelease scene = obs_scene_create("main");
	OBSSourceAutoRelease red = colorSource(kRed, 100, 100, "red");
	obs_sceneitem_t *twin = vto_vertical_scene_add(scene, red);
	ASSERT_NE(twin, nullptr);
	// A raw pointer, because the hook below gives this reference up itself in the middle of the
	// enumeration.
	obs_scene_t *doomed = vto_create_vertical_scene("doomed");
	ASSERT_NE(doomed, nullptr);
	obs_source_t *source = obs_scene_get_source(doomed);

	// Shared between the threads without a lock: the promise orders the start, and "asked" is
	// touched by the list walker alone until that thread is joined.
	struct Asker {
		obs_sceneitem_t *twin;
		std::promise<void> inside;
		bool asked = false;
	} asker{twin, {}};
	std::thread listWalker;
	std::promise<int> listed;
	std::future<int> result = listed.get_future();
	// Sets up the crossing of two locks: this thread drops a last reference inside the layer,
	// which needs libobs' list of sources, while the other holds that list and calls into the
	// layer. If the layer kept its own lock during the release, each would wait for the other for
	// ever.
	std::thread walker([&] {
		// Armed from within the thread, because the hook fires only for the thread whose id it is
		// given.
		seams::onceWhenAskedIfRemoved(source, std::this_thread::get_id(), [&] {
			// The scene is removed and our reference goes while the layer
			// holds its own, so the layer's is the last; meanwhile another
			// thread walks the sources and asks the layer about an item.
			obs_source_remove(source);
			obs_scene_release(doomed);
			std::future<void> inside = asker.inside.get_future();
			listWalker = std::thread([&] {
				obs_enum_all_sources(
					[](void *param, obs_source_t *) {
						auto *a = static_cast<Asker *>(param);
						if (!std::exchange(a->asked, true)) {
							// Signalled from inside the callback, when libobs' list is certainly
							// being walked. Only the first source does this, since a promise can
							// be set only once.
							a->inside.set_value();
							vto_sceneitem_visible(a->twin);
						}
						return true;
					},
					&asker);
			});
			// Keeps the layer's release back until the other thread is inside the list; without
			// the wait the two might never meet.
			inside.wait();
		});
		int count = 0;
		vto_enum_vertical_scenes(countSources, &count);
		listed.set_value(count);
	});
	if (result.wait_for(10s) != std::future_status::ready) {
		std::fprintf(stderr, "enumerating the vertical scenes deadlocked\n");
		// Deadlocked threads cannot be joined, and destroying a thread that is still joinable ends
		// the process with std::terminate, so the process leaves at once without running
		// destructors.
		std::_Exit(1);
	}
	// Joined first, because its hook is what starts the other thread and assigns it.
	walker.join();
	listWalker.join();
	EXPECT_TRUE(asker.asked);
	EXPECT_EQ(result.get(), 0) << "a removed scene is not listed";
}

TEST_F(VerticalEngineLifeTest, AShowThroughLibobsIsWrittenToTheItemOnlyByTheThreadThatSaves)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
	OBSSceneAutoRelease scene = obs_scene_create("scene");
	OBSSourceAutoRelease red = colorSource(kRed, 200, 200, "red");
	obs_sceneitem_t *twin = vto_vertical_scene_add(scene, red);
	ASSERT_NE(twin, nullptr);
	// Starts hidden, so the show through libobs is a change that the layer has to pick up.
	vto_sceneitem_set_visible(twin, false);
	showScene(scene);

	seams::watchBoolWrites("vto.vertical_visible");
	obs_sceneitem_set_visible(twin, true);
	ASSERT_TRUE(waitUntil([&] { return vto_sceneitem_visible(twin); }, 5s)) << "the show guard never ran";
	EXPECT_FALSE(obs_sceneitem_visible(twin));
	// Gives the engine's threads a few more frames in which a stray write would be caught, before
	// the save on this thread.
	waitFrames(3);

	OBSDataAutoRelease saved = obs_save_source(obs_scene_get_source(scene));
	const std::vector<std::thread::id> writers = seams::boolWriters();
	for (const std::thread::id &writer : writers)
		EXPECT_EQ(writer, std::this_thread::get_id()) << "an engine thread wrote the item's settings";

	// The show is in the saved scene all the same.
	OBSDataAutoRelease settings = obs_data_get_obj(saved, "settings");
	// The flags sit in the item's private settings inside the scene's saved settings, so they are
	// found again when the scene is loaded. The scene has just the twin, hence one entry.
	OBSDataArrayAutoRelease items = obs_data_get_array(settings, "items");
	ASSERT_EQ(obs_data_array_count(items), 1u);
	OBSDataAutoRelease item = obs_data_array_item(items, 0);
	OBSDataAutoRelease privateSettings = obs_data_get_obj(item, "private_settings");
	EXPECT_TRUE(obs_data_get_bool(privateSettings, "vto.vertical"));
	EXPECT_TRUE(obs_data_get_bool(privateSettings, "vto.vertical_visible"));
	obs_set_output_source(0, nullptr);
}

// libobs makes an object where an ended one was (the seams make it do so):
// the layer must not take it for the ended one it may still remember.
class VerticalReuseTest : public VerticalEngineTest {
protected:
	void SetUp() override
	{
		VerticalEngineTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
		red = colorSource(kRed, 100, 100, "red");
		green = colorSource(kGreen, 100, 100, "green");
	}
	void TearDown() override
	{
		// Also covers a test that left early, so that recording does not run on into the next one.
		seams::recordBlocks(false);
		obs_set_output_source(0, nullptr);
		red = nullptr;
		green = nullptr;
		VerticalEngineTest::TearDown();
	}

	static std::vector<std::string> verticalSceneNames()
	{
		std::vector<std::string> names;
		vto_enum_vertical_scenes(
			[](void *param, obs_source_t *source) {
				static_cast<std::vector<std::string> *>(param)->push_back(obs_source_get_name(source));
				return true;
			},
			&names);
		return names;
	}

	OBSSourceAutoRelease red, green;
};

TEST_F(VerticalReuseTest, AVerticalSceneMadeWhereAnEndedOneWasIsBoundAsItself)
{
	OBSSceneAutoRelease parent = obs_scene_create("parent");
	// Kept alive to the end, so that a binding wrongly taken over from the ended scene would lead
	// to a real scene and be seen, not come back empty.
	OBSSceneAutoRelease earlierParent = obs_scene_create("earlier parent");
	obs_source_t *ended = nullptr;
	{
		// Recorded only around the creation, so that the scene's own allocations are the ones
		// noted.
		seams::recordBlocks(true);
		OBSSceneAutoRelease earlier = vto_create_vertical_scene("earlier");
		seams::recordBlocks(false);
		ASSERT_NE(earlier.Get(), nullptr);
		vto_bind_vertical_scene(earlierParent, earlier);
		ended = obs_scene_get_source(earlier);
		// Has to be named while the scene still exists; the scope then ends and drops the last
		// reference.
		seams::reuseForNextOfItsSize(ended);
	}
	// libobs destroys sources later, on a queue. Only once that is drained is the old memory free
	// for the next scene to be placed there.
	ASSERT_TRUE(vto_drain_destroy_queue());
	seams::recordBlocks(true);
	OBSSceneAutoRelease reused = vto_create_vertical_scene("next");
	seams::recordBlocks(false);
	ASSERT_EQ(obs_scene_get_source(reused), ended) << "the seam did not place the new scene at the old address";

	vto_bind_vertical_scene(parent, reused);
	// Asked through the reused address: the answer must be the parent bound just now, not the
	// earlier one.
	OBSSceneAutoRelease bound = vto_get_bound_scene(reused);
	EXPECT_EQ(bound.Get(), parent.Get());
	EXPECT_THAT(verticalSceneNames(), testing::ElementsAre("next"));
}

} // namespace
