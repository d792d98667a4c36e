// The vertical canvas against the real engine on the shared X server: the
// view follows dual output, and each canvas draws only its own items.

#include "vertical-fixture.h"

#include <libobs-vto/vertical-canvas.h>

#include <harness/test-env.h>

#include <gmock/gmock.h>

#include <media-io/video-io.h>

#include <functional>

using namespace vto::test;
using testing::ElementsAre;

namespace {

// Records each vto_dual_output signal in order, so a test can check both the view's state and how
// often the engine announced a change.
class VerticalCanvasTest : public VerticalEngineTest {
protected:
	void SetUp() override
	{
		VerticalEngineTest::SetUp();
		// A fatal failure in the base SetUp only returns from that function, so it has to be asked
		// for here; going on would use an engine that may not have started.
		if (HasFatalFailure())
			return;
		// The layer declares its signal when it is first used.
		EXPECT_FALSE(vto_is_dual_output_on());
		signal_handler_connect(obs_get_signal_handler(), "vto_dual_output", onDualOutput, this);
	}

	// Static because libobs takes a plain function pointer; the fixture comes back through the
	// data pointer given when connecting.
	static void onDualOutput(void *data, calldata_t *cd)
	{
		static_cast<VerticalCanvasTest *>(data)->events.push_back(calldata_bool(cd, "on"));
	}

	void TearDown() override
	{
		// Disconnected while the engine still runs, because the base TearDown shuts it down and
		// the signal handler goes with it. The "off" that the base TearDown may send is therefore
		// not recorded either.
		signal_handler_disconnect(obs_get_signal_handler(), "vto_dual_output", onDualOutput, this);
		VerticalEngineTest::TearDown();
	}

	std::vector<bool> events;
};

TEST_F(VerticalCanvasTest, DualOutputOnMakesTheViewAtTheGivenSizeAndOffRemovesIt)
{
	EXPECT_FALSE(vto_is_dual_output_on());
	obs_video_info info;
	EXPECT_FALSE(vto_get_vertical_video_info(&info));
	EXPECT_EQ(vto_get_vertical_video_t(), nullptr);

	ASSERT_TRUE(vto_set_dual_output_on(true, 720, 1280));
	EXPECT_TRUE(vto_is_dual_output_on());
	ASSERT_TRUE(vto_get_vertical_video_info(&info));
	EXPECT_EQ(info.base_width, 720u);
	EXPECT_EQ(info.base_height, 1280u);
	EXPECT_EQ(info.output_width, 720u);
	EXPECT_EQ(info.output_height, 1280u);
	ASSERT_NE(vto_get_vertical_video_t(), nullptr);
	EXPECT_EQ(video_output_get_width(vto_get_vertical_video_t()), 720u);
	EXPECT_EQ(video_output_get_height(vto_get_vertical_video_t()), 1280u);

	// The profile's sizes changed: switching on again remakes the view.
	ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
	ASSERT_TRUE(vto_get_vertical_video_info(&info));
	EXPECT_EQ(info.base_height, kVerticalCy);
	EXPECT_EQ(video_output_get_height(vto_get_vertical_video_t()), kVerticalCy);

	ASSERT_TRUE(vto_set_dual_output_on(false));
	EXPECT_FALSE(vto_is_dual_output_on());
	EXPECT_FALSE(vto_get_vertical_video_info(&info));
	EXPECT_EQ(vto_get_vertical_video_t(), nullptr);
	EXPECT_FALSE(vto_vertical_view_remove()) << "nothing left to remove";

	// One event per change of state, not per call.
	EXPECT_THAT(events, ElementsAre(true, false));
}

// Asks for 60 frames a second on an engine the fixture started at 30/1, and expects 30/1 back: the
// vertical view takes its size from the caller but its rate from the main video.
TEST_F(VerticalCanvasTest, TheVerticalViewRunsAtTheMainFrameRate)
{
	obs_video_info ovi;
	ASSERT_TRUE(obs_get_video_info(&ovi));
	ovi.base_width = ovi.output_width = kVerticalCx;
	ovi.base_height = ovi.output_height = kVerticalCy;
	ovi.fps_num = 60;
	ASSERT_NE(vto_vertical_view_add(&ovi), nullptr);
	obs_video_info vertical;
	ASSERT_TRUE(vto_get_vertical_video_info(&vertical));
	EXPECT_EQ(vertical.fps_num, 30u);
	EXPECT_EQ(vertical.fps_den, 1u);
}

TEST_F(VerticalCanvasTest, AViewWithoutASizeIsRefused)
{
	obs_video_info ovi;
	ASSERT_TRUE(obs_get_video_info(&ovi));
	// Only the base width is zeroed; the other values stay those of the running engine, so the
	// refusal can only come from the missing width.
	ovi.base_width = 0;
	EXPECT_EQ(vto_vertical_view_add(&ovi), nullptr);
	EXPECT_EQ(vto_vertical_view_add(nullptr), nullptr);
	EXPECT_EQ(vto_get_vertical_video_t(), nullptr);
}

// A scene with one red item and its twin placed elsewhere.
class TwinScene : public VerticalEngineTest {
protected:
	// The item covers 100 to 300 on both axes. The twin is then moved, but keeps the scale it was
	// made with, k = kVerticalCx / kMainCx, so from (500, 400) it is drawn 200 * k pixels wide and
	// high. The two must not overlap, or a sample could not tell which item was drawn there.
	void SetUp() override
	{
		VerticalEngineTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
		scene = obs_scene_create("scene");
		red = colorSource(kRed, 200, 200, "red");
		horizontal = obs_scene_add(scene, red);
		vec2 pos = at(100, 100);
		obs_sceneitem_set_pos(horizontal, &pos);
		twin = vto_vertical_scene_add(scene, red, horizontal);
		ASSERT_NE(twin, nullptr);
		// Inside both canvases, so a leak onto the horizontal one would show.
		pos = at(500, 400);
		obs_sceneitem_set_pos(twin, &pos);
		showScene(scene);
	}

	// The program channel holds a reference to the scene, so it is cleared first. The members are
	// then released by hand, because their own destructors run only after the base TearDown has
	// shut the engine down.
	void TearDown() override
	{
		obs_set_output_source(0, nullptr);
		red = nullptr;
		scene = nullptr;
		VerticalEngineTest::TearDown();
	}

	// What each canvas shows at the item's place and at the twin's place.
	struct Seen {
		uint32_t horizontalAtItem, horizontalAtTwin, verticalAtItem, verticalAtTwin;
	};
	// Both samples lie inside their item: (150, 150) is 50 pixels in from the item's corner, and
	// (580, 480) is 80 pixels in from the twin's, which needs a scale above 80 / 200 = 0.4. Each
	// read waits for new frames first, so a change made just before the call is in the picture.
	// EXPECT is used because ASSERT cannot return from a function with a result.
	Seen look()
	{
		const Picture h = readHorizontal();
		const Picture v = readVertical();
		EXPECT_FALSE(h.empty());
		EXPECT_FALSE(v.empty());
		return {h.rgb(150, 150), h.rgb(580, 480), v.rgb(150, 150), v.rgb(580, 480)};
	}

	OBSSceneAutoRelease scene;
	OBSSourceAutoRelease red;
	// Borrowed from the scene, which owns its items; neither pointer may be used once the scene is
	// released or the item removed.
	obs_sceneitem_t *horizontal = nullptr;
	obs_sceneitem_t *twin = nullptr;
};

TEST_F(TwinScene, EachCanvasShowsOnlyItsOwnItem)
{
	EXPECT_TRUE(vto_is_vertical_sceneitem(twin));
	EXPECT_FALSE(vto_is_vertical_sceneitem(horizontal));
	// A vertical item has two visibilities: the layer's own, which decides the vertical canvas,
	// and libobs' flag, which stays off so that the horizontal canvas skips the item.
	EXPECT_TRUE(vto_sceneitem_visible(twin));
	EXPECT_FALSE(obs_sceneitem_visible(twin)) << "libobs must never draw a vertical item";

	const Seen seen = look();
	EXPECT_EQ(seen.horizontalAtItem, kRedRgb);
	EXPECT_EQ(seen.horizontalAtTwin, kNothing);
	EXPECT_EQ(seen.verticalAtItem, kNothing);
	EXPECT_EQ(seen.verticalAtTwin, kRedRgb);
}

TEST_F(TwinScene, HidingOneSideLeavesTheOtherShown)
{
	struct Case {
		bool horizontalVisible, twinVisible;
		uint32_t horizontalAtItem, verticalAtTwin;
	};
	// Each case sets both sides, so none depends on the one before. The last turns both on again,
	// which shows that hiding is undone and not just remembered.
	const Case cases[] = {
		{true, false, kRedRgb, kNothing},
		{false, true, kNothing, kRedRgb},
		{false, false, kNothing, kNothing},
		{true, true, kRedRgb, kRedRgb},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "horizontal " << c.horizontalVisible << ", twin " << c.twinVisible);
		vto_sceneitem_set_visible(horizontal, c.horizontalVisible);
		vto_sceneitem_set_visible(twin, c.twinVisible);
		EXPECT_EQ(vto_sceneitem_visible(horizontal), c.horizontalVisible);
		EXPECT_EQ(vto_sceneitem_visible(twin), c.twinVisible);
		const Seen seen = look();
		EXPECT_EQ(seen.horizontalAtItem, c.horizontalAtItem);
		EXPECT_EQ(seen.verticalAtTwin, c.verticalAtTwin);
		EXPECT_EQ(seen.horizontalAtTwin, kNothing);
		EXPECT_EQ(seen.verticalAtItem, kNothing);
	}
}

TEST_F(TwinScene, ShowingATwinThroughLibobsShowsItOnTheVerticalCanvasOnly)
{
	// Hidden through the layer first, so that the show through libobs below is a real change and
	// the red pixel can only come from it.
	vto_sceneitem_set_visible(twin, false);
	obs_sceneitem_set_visible(twin, true);
	// Read before the flags are checked: the reads wait for frames, which gives the layer time to
	// move the show from libobs' flag to its own.
	const Seen seen = look();
	EXPECT_EQ(seen.horizontalAtTwin, kNothing);
	EXPECT_EQ(seen.verticalAtTwin, kRedRgb);
	EXPECT_TRUE(vto_sceneitem_visible(twin));
	EXPECT_FALSE(obs_sceneitem_visible(twin));
}

TEST_F(TwinScene, TheTwinStartsOnTheVerticalCanvasScaledFromTheItem)
{
	// A new twin is needed because SetUp has already moved the other one away from its starting
	// place.
	obs_sceneitem_t *fresh = vto_vertical_scene_add(scene, red, horizontal);
	ASSERT_NE(fresh, nullptr);
	vec2 pos, scale;
	obs_sceneitem_get_pos(fresh, &pos);
	obs_sceneitem_get_scale(fresh, &scale);
	// The main canvas is shrunk to the vertical width and centred in its height. With a 1920x1080
	// main and a 1080x1920 vertical canvas, k is 0.5625, the shrunk picture is 607.5 high, and an
	// item at (100, 100) lands at x = 56.25 and y = 56.25 + (1920 - 607.5) / 2 = 712.5.
	const float k = float(kVerticalCx) / float(kMainCx);
	EXPECT_FLOAT_EQ(pos.x, 100 * k);
	EXPECT_FLOAT_EQ(pos.y, 100 * k + (kVerticalCy - kMainCy * k) / 2);
	EXPECT_FLOAT_EQ(scale.x, k);
	EXPECT_NE(obs_sceneitem_get_id(fresh), obs_sceneitem_get_id(twin));
	EXPECT_NE(obs_sceneitem_get_id(fresh), obs_sceneitem_get_id(horizontal));
}

TEST_F(TwinScene, ACroppedTwinIsDrawnCroppedAtItsPlace)
{
	obs_sceneitem_crop crop = {100, 0, 0, 0}; // left half gone
	obs_sceneitem_set_crop(twin, &crop);
	// The crop leaves 100 source pixels, drawn 100 * k wide from x = 500. The sample at 550 is
	// inside for any k above 0.5, which is why it lies further left than the one look() takes.
	const Picture v = readVertical();
	EXPECT_EQ(v.rgb(550, 480), kRedRgb);
	EXPECT_EQ(v.rgb(650, 480), kNothing) << "the cropped twin is 100 source pixels wide";
	// x = 250 is 150 pixels into the item, in the half that a 100 pixel crop on the left would
	// have moved away, so red there means the item is still whole.
	const Picture h = readHorizontal();
	EXPECT_EQ(h.rgb(250, 150), kRedRgb) << "the horizontal item keeps its own crop";
}

TEST_F(TwinScene, TheTwinsHotkeysAreTheLayersAndSwitchTheVerticalVisibility)
{
	const auto [show, hide] = vto_get_sceneitem_hotkey_ids(twin);
	ASSERT_NE(show, OBS_INVALID_HOTKEY_ID);
	ASSERT_NE(hide, OBS_INVALID_HOTKEY_ID);
	const auto [hshow, hhide] = vto_get_sceneitem_hotkey_ids(horizontal);
	EXPECT_NE(hshow, OBS_INVALID_HOTKEY_ID);
	EXPECT_NE(hshow, show);

	// libobs' own pair of the twin is gone: a press of it would draw the
	// twin on the horizontal canvas.
	int libobsShows = 0;
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id, obs_hotkey_t *key) {
			// Both items show the source "red", so libobs would name their hotkeys alike. A count
			// of one is the horizontal item's; two would mean the twin's pair is still registered.
			if (std::string(obs_hotkey_get_name(key)) == "libobs.show_scene_item.red")
				++*static_cast<int *>(param);
			return true;
		},
		&libobsShows);
	EXPECT_EQ(libobsShows, 1);

	// Bind F13 to hide and F14 to show, then press them.
	auto bind = [](obs_hotkey_id id, obs_key_t key) {
		OBSDataArrayAutoRelease bindings = obs_data_array_create();
		OBSDataAutoRelease binding = obs_data_create();
		obs_data_set_string(binding, "key", obs_key_to_name(key));
		obs_data_array_push_back(bindings, binding);
		obs_hotkey_load(id, bindings);
	};
	bind(hide, OBS_KEY_F13);
	bind(show, OBS_KEY_F14);
	auto press = [](obs_key_t key) {
		obs_key_combination_t combo = {0, key};
		obs_hotkey_inject_event(combo, true);
		obs_hotkey_inject_event(combo, false);
	};
	// Set explicitly so that the injected presses count whatever the setting was before.
	obs_hotkey_enable_background_press(true);
	press(OBS_KEY_F13);
	EXPECT_FALSE(vto_sceneitem_visible(twin));
	EXPECT_TRUE(vto_sceneitem_visible(horizontal));
	// libobs releases a binding only when its poll sees the key up, and a
	// pair ignores one key while the other counts as held.
	EXPECT_TRUE(waitUntil(
		[&] {
			press(OBS_KEY_F14);
			return vto_sceneitem_visible(twin);
		},
		std::chrono::seconds(3)));
	EXPECT_FALSE(obs_sceneitem_visible(twin));
}

TEST_F(TwinScene, RemovingTheTwinLeavesTheItemAndDropsTheTwinsHotkeys)
{
	// Taken before the removal, since afterwards there is no item left to ask.
	const obs_hotkey_id show = vto_get_sceneitem_hotkey_ids(twin).first;
	EXPECT_TRUE(vto_is_alive(twin));
	obs_sceneitem_remove(twin);
	// The pointer now serves only as a value to look up; the test no longer reads the item through
	// it.
	EXPECT_FALSE(vto_is_alive(twin));
	EXPECT_TRUE(vto_is_alive(horizontal));
	bool found = false;
	// The callback captures nothing, as libobs needs a plain function pointer, so the id looked
	// for and the result travel together through its parameter.
	struct Find {
		obs_hotkey_id show;
		bool *found;
	} find{show, &found};
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id id, obs_hotkey_t *) {
			auto *f = static_cast<Find *>(param);
			*f->found |= id == f->show;
			return true;
		},
		&find);
	EXPECT_FALSE(found);
	const Picture h = readHorizontal();
	EXPECT_EQ(h.rgb(150, 150), kRedRgb);
}

TEST_F(TwinScene, WithoutAVerticalViewNothingDrawsAndTheCanvasSizeIsZero)
{
	ASSERT_TRUE(vto_set_dual_output_on(false));
	// A scene reports the size of the vertical canvas, which is gone, while a plain source such as
	// the colour keeps its own 200 pixels.
	EXPECT_EQ(vto_source_get_vertical_width(obs_scene_get_source(scene)), 0u);
	EXPECT_EQ(vto_source_get_vertical_width(red), 200u);
	const Picture v = readVertical();
	EXPECT_EQ(v.rgb(580, 480), kNothing);
	const Picture h = readHorizontal();
	EXPECT_EQ(h.rgb(150, 150), kRedRgb);
}

// What a vertical item does to its source's state in libobs, against what a
// horizontal item does.
class VerticalActivityTest : public VerticalEngineTest {
protected:
	void SetUp() override
	{
		VerticalEngineTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
		scene = obs_scene_create("scene");
		onlyVertical = colorSource(kRed, 100, 100, "only vertical");
		shared = colorSource(kGreen, 100, 100, "shared");
		// Has no horizontal counterpart, so this source can be on show only through its vertical
		// item, unlike "shared", which has one item on each canvas.
		twin = vto_vertical_scene_add(scene, onlyVertical);
		sharedHorizontal = obs_scene_add(scene, shared);
		sharedTwin = vto_vertical_scene_add(scene, shared, sharedHorizontal);
	}

	void TearDown() override
	{
		obs_set_output_source(0, nullptr);
		onlyVertical = nullptr;
		shared = nullptr;
		scene = nullptr;
		VerticalEngineTest::TearDown();
	}

	// Showing and active must both match: a source with one set and the other clear satisfies
	// neither expectation.
	static bool onShow(obs_source_t *source, bool expected)
	{
		return obs_source_showing(source) == expected && obs_source_active(source) == expected;
	}

	OBSSceneAutoRelease scene;
	OBSSourceAutoRelease onlyVertical, shared;
	obs_sceneitem_t *twin = nullptr, *sharedHorizontal = nullptr, *sharedTwin = nullptr;
};

TEST_F(VerticalActivityTest, AShownVerticalItemShowsAndActivatesItsSourceAndGivesItBack)
{
	struct Step {
		const char *what;
		std::function<void()> act;
		bool onlyVerticalOn, sharedOn;
	};
	// The steps run on from one another, so their order matters. When dual output comes back on,
	// the horizontal item is still hidden, so "shared" is active again through its twin alone;
	// removing both twins later leaves it active through the horizontal item shown in between.
	const Step steps[] = {
		{"nothing on the program yet", [] {}, false, false},
		{"scene on the program", [&] { showScene(scene); }, true, true},
		{"twin hidden", [&] { vto_sceneitem_set_visible(twin, false); }, false, true},
		{"twin shown", [&] { vto_sceneitem_set_visible(twin, true); }, true, true},
		{"horizontal item hidden", [&] { vto_sceneitem_set_visible(sharedHorizontal, false); }, true, true},
		{"its twin hidden too", [&] { vto_sceneitem_set_visible(sharedTwin, false); }, true, false},
		{"its twin shown", [&] { vto_sceneitem_set_visible(sharedTwin, true); }, true, true},
		{"scene off the program", [] { obs_set_output_source(0, nullptr); }, false, false},
		{"scene back on the program", [&] { showScene(scene); }, true, true},
		{"dual output off", [] { vto_set_dual_output_on(false); }, false, false},
		{"dual output on", [] { vto_set_dual_output_on(true, kVerticalCx, kVerticalCy); }, true, true},
		{"horizontal item shown", [&] { vto_sceneitem_set_visible(sharedHorizontal, true); }, true, true},
		{"twins removed",
		 [&] {
			 obs_sceneitem_remove(twin);
			 obs_sceneitem_remove(sharedTwin);
		 },
		 false, true},
		{"horizontal item removed", [&] { obs_sceneitem_remove(sharedHorizontal); }, false, false},
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.what);
		step.act();
		// Polled because the engine may settle these states on a later frame, not within the call.
		EXPECT_TRUE(waitUntil(
			[&] { return onShow(onlyVertical, step.onlyVerticalOn) && onShow(shared, step.sharedOn); },
			std::chrono::seconds(5)))
			<< "only vertical: showing " << obs_source_showing(onlyVertical) << ", active "
			<< obs_source_active(onlyVertical) << "; shared: showing " << obs_source_showing(shared)
			<< ", active " << obs_source_active(shared);
	}
	// Given back as often as taken: nothing holds them once the scene goes.
	obs_set_output_source(0, nullptr);
	waitFrames(2);
	EXPECT_FALSE(obs_source_active(onlyVertical));
	EXPECT_FALSE(obs_source_showing(onlyVertical));
	EXPECT_FALSE(obs_source_active(shared));
}

} // namespace
