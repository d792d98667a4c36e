// A vertical item's state through a document and back, alone and with its
// scene in a collection.

#include "vertical-fixture.h"

#include <libobs-vto/vertical-canvas.h>

#include <harness/test-env.h>

#include <gmock/gmock.h>

using namespace vto::test;

namespace {

// styledTwin and expectStyled form a pair: the values one sets are the values the other expects,
// so a change in one needs the same change in the other.
class VerticalSaveTest : public VerticalEngineTest {
protected:
	void SetUp() override
	{
		VerticalEngineTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
		red = colorSource(kRed, 200, 200, "red");
	}

	void TearDown() override
	{
		// The output channel holds a reference to the scene shown on it, which in turn keeps its
		// items and their sources alive, so it is emptied before the engine goes down.
		obs_set_output_source(0, nullptr);
		red = nullptr;
		VerticalEngineTest::TearDown();
	}

	// A twin with everything in its state away from the defaults.
	obs_sceneitem_t *styledTwin(obs_scene_t *scene, bool visible)
	{
		// No horizontal item is passed, so this vertical item stands without a partner.
		obs_sceneitem_t *twin = vto_vertical_scene_add(scene, red);
		vec2 pos = at(300, 900), scale = at(1.5f, 0.5f);
		obs_sceneitem_set_pos(twin, &pos);
		obs_sceneitem_set_scale(twin, &scale);
		obs_sceneitem_set_rot(twin, 30.0f);
		obs_sceneitem_set_alignment(twin, OBS_ALIGN_CENTER);
		// Left, top, right and bottom all differ, so values that changed places would be noticed:
		// left must come back as 1 and bottom as 4.
		obs_sceneitem_crop crop = {1, 2, 3, 4};
		obs_sceneitem_set_crop(twin, &crop);
		obs_sceneitem_set_scale_filter(twin, OBS_SCALE_LANCZOS);
		obs_sceneitem_set_blending_mode(twin, OBS_BLEND_SCREEN);
		obs_sceneitem_set_locked(twin, true);
		// The call returns a new reference to the item's own settings, so the text written here
		// becomes part of the item.
		OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(twin);
		obs_data_set_string(settings, "uuid", "1-2-3");
		vto_sceneitem_set_visible(twin, visible);
		return twin;
	}

	// The fatal check leaves only this helper on a null item; the calling test goes on.
	void expectStyled(obs_sceneitem_t *item, bool visible)
	{
		ASSERT_NE(item, nullptr);
		EXPECT_TRUE(vto_is_vertical_sceneitem(item));
		EXPECT_EQ(vto_sceneitem_visible(item), visible);
		// Holds for a shown vertical item as well: libobs' own flag stays off, and the layer
		// answers for the vertical canvas through vto_sceneitem_visible.
		EXPECT_FALSE(obs_sceneitem_visible(item));
		vec2 pos, scale;
		obs_sceneitem_get_pos(item, &pos);
		obs_sceneitem_get_scale(item, &scale);
		EXPECT_FLOAT_EQ(pos.x, 300);
		EXPECT_FLOAT_EQ(pos.y, 900);
		EXPECT_FLOAT_EQ(scale.x, 1.5f);
		EXPECT_FLOAT_EQ(scale.y, 0.5f);
		EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(item), 30.0f);
		// The centre is alignment 0, while a new item starts at top left, so a value that was not
		// restored is told apart.
		EXPECT_EQ(obs_sceneitem_get_alignment(item), uint32_t(OBS_ALIGN_CENTER));
		obs_sceneitem_crop crop;
		obs_sceneitem_get_crop(item, &crop);
		EXPECT_EQ(crop.left, 1);
		EXPECT_EQ(crop.bottom, 4);
		EXPECT_EQ(obs_sceneitem_get_scale_filter(item), OBS_SCALE_LANCZOS);
		EXPECT_EQ(obs_sceneitem_get_blending_mode(item), OBS_BLEND_SCREEN);
		EXPECT_TRUE(obs_sceneitem_locked(item));
		OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
		EXPECT_STREQ(obs_data_get_string(settings, "uuid"), "1-2-3");
	}

	OBSSourceAutoRelease red;
};

TEST_F(VerticalSaveTest, AVerticalItemsStateRoundTripsThroughItsJsonText)
{
	for (const bool visible : {true, false}) {
		SCOPED_TRACE(visible ? "shown" : "hidden");
		OBSSceneAutoRelease scene = obs_scene_create("main");
		obs_sceneitem_t *twin = styledTwin(scene, visible);
		OBSDataAutoRelease info = obs_data_create();
		vto_scene_save_item(info, twin);
		// Copied into a string because the returned text belongs to the data object.
		const std::string json = obs_data_get_json(info);

		// Later changes to the live item do not reach the saved state.
		OBSDataAutoRelease live = obs_sceneitem_get_private_settings(twin);
		obs_data_set_string(live, "uuid", "changed");
		obs_sceneitem_remove(twin);

		OBSDataAutoRelease state = obs_data_create_from_json(json.c_str());
		// Loading into a different scene means the item's state can come only from the text, with
		// the source handed in by the caller.
		OBSSceneAutoRelease other = obs_scene_create("other");
		expectStyled(vto_scene_load_item(other, state, red), visible);
	}
}

TEST_F(VerticalSaveTest, TheKeysBoundToAVerticalItemRoundTripWithItsState)
{
	OBSSceneAutoRelease scene = obs_scene_create("main");
	obs_sceneitem_t *twin = vto_vertical_scene_add(scene, red);
	const auto [show, hide] = vto_get_sceneitem_hotkey_ids(twin);
	// A different key for each hotkey, so bindings restored to the wrong one of the pair would
	// fail.
	bindKey(show, OBS_KEY_F18);
	bindKey(hide, OBS_KEY_F19);
	OBSDataAutoRelease info = obs_data_create();
	vto_scene_save_item(info, twin);
	const std::string json = obs_data_get_json(info);
	obs_sceneitem_remove(twin);

	OBSDataAutoRelease state = obs_data_create_from_json(json.c_str());
	OBSSceneAutoRelease other = obs_scene_create("other");
	obs_sceneitem_t *loaded = vto_scene_load_item(other, state, red);
	ASSERT_NE(loaded, nullptr);
	// The loaded item is a new one with hotkeys of its own, so its ids are asked for again.
	const auto [loadedShow, loadedHide] = vto_get_sceneitem_hotkey_ids(loaded);
	EXPECT_THAT(keysOf(loadedShow), testing::ElementsAre(OBS_KEY_F18));
	EXPECT_THAT(keysOf(loadedHide), testing::ElementsAre(OBS_KEY_F19));

	pressKey(OBS_KEY_F19);
	EXPECT_FALSE(vto_sceneitem_visible(loaded)) << "the hide key works on the loaded item";
}

TEST_F(VerticalSaveTest, LoadingNeedsASceneAStateAndASource)
{
	OBSSceneAutoRelease scene = obs_scene_create("main");
	OBSDataAutoRelease state = obs_data_create();
	// Each call leaves out one argument and keeps the other two valid, so each null result is due
	// to that argument.
	EXPECT_EQ(vto_scene_load_item(nullptr, state, red), nullptr);
	EXPECT_EQ(vto_scene_load_item(scene, nullptr, red), nullptr);
	EXPECT_EQ(vto_scene_load_item(scene, state, nullptr), nullptr);
	// An empty state gives a shown vertical item at the default place.
	obs_sceneitem_t *item = vto_scene_load_item(scene, state, red);
	ASSERT_NE(item, nullptr);
	EXPECT_TRUE(vto_is_vertical_sceneitem(item));
	EXPECT_TRUE(vto_sceneitem_visible(item));
}

TEST_F(VerticalSaveTest, ASavedSceneLoadsBackWithItsVerticalItemsOnTheirCanvas)
{
	OBSDataArrayAutoRelease collection = obs_data_array_create();
	{
		OBSSceneAutoRelease scene = obs_scene_create("main");
		obs_sceneitem_t *horizontal = obs_scene_add(scene, red);
		vec2 pos = at(100, 100);
		// The source is 200 by 200, so this item covers 100 to 300 both ways, and the pixel (150,
		// 150) read at the end lies inside it.
		obs_sceneitem_set_pos(horizontal, &pos);
		// The order of adding matters: horizontal, styled, hidden is the order in which the loaded
		// items are indexed below.
		styledTwin(scene, true);
		obs_sceneitem_t *hidden = vto_vertical_scene_add(scene, red);
		vto_sceneitem_set_visible(hidden, false);
		OBSDataAutoRelease sceneData = obs_save_source(obs_scene_get_source(scene));
		OBSDataAutoRelease redData = obs_save_source(red);
		obs_data_array_push_back(collection, redData);
		obs_data_array_push_back(collection, sceneData);
		obs_source_remove(obs_scene_get_source(scene));
	}
	// The scene's reference went with the block above; this is the fixture's own, which would
	// otherwise keep the old source alive.
	red = nullptr;
	// The lookup returns a reference, which is dropped again on return, so the polling does not
	// itself keep the source alive.
	auto gone = [](const char *name) {
		OBSSourceAutoRelease source = obs_get_source_by_name(name);
		return !source;
	};
	// Sources may be destroyed a little later on another thread. Loading must wait, or the old
	// sources would still be found under the names about to be loaded.
	ASSERT_TRUE(waitUntil([&] { return gone("main") && gone("red"); }, std::chrono::seconds(5)));

	// The caller keeps what it loads; libobs lets the rest go.
	std::vector<OBSSource> kept;
	obs_load_sources(
		collection,
		[](void *param, obs_source_t *source) {
			static_cast<std::vector<OBSSource> *>(param)->emplace_back(source);
		},
		&kept);
	OBSSourceAutoRelease loaded = obs_get_source_by_name("main");
	ASSERT_NE(loaded.Get(), nullptr);
	obs_scene_t *scene = obs_scene_from_source(loaded);
	// The pointers hold no references; they stay valid because the loaded scene does.
	std::vector<obs_sceneitem_t *> items;
	vto_scene_enum_items_all(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<std::vector<obs_sceneitem_t *> *>(param)->push_back(item);
			return true;
		},
		&items);
	// Fatal, since the lines below index all three items.
	ASSERT_EQ(items.size(), 3u);
	EXPECT_FALSE(vto_is_vertical_sceneitem(items[0]));
	EXPECT_TRUE(obs_sceneitem_visible(items[0]));
	expectStyled(items[1], true);
	EXPECT_TRUE(vto_is_vertical_sceneitem(items[2]));
	EXPECT_FALSE(vto_sceneitem_visible(items[2]));

	// Loaded vertical items get the layer's hotkeys, and are drawn only on
	// the vertical canvas.
	EXPECT_NE(vto_get_sceneitem_hotkey_ids(items[1]).first, OBS_INVALID_HOTKEY_ID);
	// With rotation, centring and crop undone, the drawn area is easy to work out: 200 by 200
	// scaled by 1.5 and 0.5 gives 300 by 100, from (300, 900) to (600, 1000). The pixel (310, 910)
	// is just inside.
	obs_sceneitem_set_rot(items[1], 0.0f);
	obs_sceneitem_set_alignment(items[1], OBS_ALIGN_LEFT | OBS_ALIGN_TOP);
	obs_sceneitem_crop none = {};
	obs_sceneitem_set_crop(items[1], &none);
	showScene(scene);
	const Picture v = readVertical();
	const Picture h = readHorizontal();
	EXPECT_EQ(v.rgb(310, 910), kRedRgb);
	// The horizontal item covers this place on its own canvas, so black here shows that it is not
	// drawn on the vertical one.
	EXPECT_EQ(v.rgb(150, 150), kNothing);
	EXPECT_EQ(h.rgb(150, 150), kRedRgb);
	obs_set_output_source(0, nullptr);
	obs_source_remove(loaded);
}

} // namespace
