// Nested scenes, groups, enumerations and lookups over both canvases.

#include "vertical-fixture.h"

#include <libobs-vto/vertical-canvas.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace vto::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Collects a scene's items in the order the walk visits them. The pointers carry no reference, so
// use them only while the scene still holds the items.
std::vector<obs_sceneitem_t *> itemsOf(obs_scene_t *scene)
{
	std::vector<obs_sceneitem_t *> items;
	vto_scene_enum_items_all(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			// The walk passes its last argument back as param, which lets a captureless lambda
			// fill the local vector.
			static_cast<std::vector<obs_sceneitem_t *> *>(param)->push_back(item);
			return true;
		},
		&items);
	return items;
}

// The same collection for a group, given the group's own item rather than its inner scene.
std::vector<obs_sceneitem_t *> itemsOfGroup(obs_sceneitem_t *group)
{
	std::vector<obs_sceneitem_t *> items;
	vto_sceneitem_group_enum_items_all(
		group,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<std::vector<obs_sceneitem_t *> *>(param)->push_back(item);
			return true;
		},
		&items);
	return items;
}

using SceneEnum = void (*)(bool (*)(void *, obs_source_t *), void *);
// Takes the enumerator as a plain function pointer, so the libobs walk and the layer's walks go
// through the same code. The names are copied into strings because the list outlives the callback
// that saw the source.
std::vector<std::string> namesOf(SceneEnum enumerate)
{
	std::vector<std::string> names;
	enumerate(
		[](void *param, obs_source_t *source) {
			static_cast<std::vector<std::string> *>(param)->push_back(obs_source_get_name(source));
			return true;
		},
		&names);
	return names;
}

void setUuid(obs_sceneitem_t *item, const char *uuid)
{
	// The getter adds a reference to the item's own settings object, which the wrapper drops on
	// return. The uuid written here therefore stays with the item.
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	obs_data_set_string(settings, "uuid", uuid);
}

class VerticalScenesTest : public VerticalEngineTest {
protected:
	void SetUp() override
	{
		VerticalEngineTest::SetUp();
		// A fatal assertion in the base SetUp only returns from that function, so the failure has
		// to be tested here before the engine is used.
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
		red = colorSource(kRed, 100, 100, "red");
		green = colorSource(kGreen, 100, 100, "green");
		blue = colorSource(kBlue, 100, 100, "blue");
	}

	void TearDown() override
	{
		// Output channel 0 holds a reference to the source it shows. Clearing it first lets the
		// releases below count, and they happen here because member destructors would run only
		// after the base teardown.
		obs_set_output_source(0, nullptr);
		red = nullptr;
		green = nullptr;
		blue = nullptr;
		VerticalEngineTest::TearDown();
	}

	// Adds source to the canvas chosen by vertical and places it in the coordinates of the scene
	// it is added to. The scene owns the returned item, so callers do not release it.
	obs_sceneitem_t *addAt(obs_scene_t *scene, obs_source_t *source, float x, float y, bool vertical)
	{
		obs_sceneitem_t *item = vertical ? vto_vertical_scene_add(scene, source) : obs_scene_add(scene, source);
		vec2 pos = at(x, y);
		obs_sceneitem_set_pos(item, &pos);
		return item;
	}

	OBSSourceAutoRelease red, green, blue;
};

TEST_F(VerticalScenesTest, ANestedSceneShowsItsOwnItemsOfEachCanvas)
{
	// One nested scene holds green for the horizontal canvas and blue for the vertical one, and is
	// itself shown at a different place on each. Its 100 pixel squares cover 100 to 200 on the
	// horizontal canvas and, on the vertical one, 400 to 500 across and 300 to 400 down. The
	// probes at 150, 150 and 450, 350 are swapped to prove that neither canvas draws the other's
	// item.
	OBSSceneAutoRelease nested = obs_scene_create("nested");
	addAt(nested, green, 0, 0, false);
	addAt(nested, blue, 0, 0, true);
	OBSSceneAutoRelease scene = obs_scene_create("main");
	addAt(scene, obs_scene_get_source(nested), 100, 100, false);
	addAt(scene, obs_scene_get_source(nested), 400, 300, true);
	showScene(scene);

	const Picture h = readHorizontal();
	const Picture v = readVertical();
	EXPECT_EQ(h.rgb(150, 150), kGreenRgb);
	EXPECT_EQ(h.rgb(450, 350), kNothing);
	EXPECT_EQ(v.rgb(450, 350), kBlueRgb);
	EXPECT_EQ(v.rgb(150, 150), kNothing);
}

// A horizontal group with a child of each canvas; the vertical canvas shows
// the group through a vertical scene that holds a vertical item of it.
class GroupTest : public VerticalScenesTest {
protected:
	void SetUp() override
	{
		VerticalScenesTest::SetUp();
		if (HasFatalFailure())
			return;
		scene = obs_scene_create("main");
		// Both children start as top-level items and are moved into the group below, so only the
		// group and the twin remain directly in the scene.
		horizontalChild = addAt(scene, green, 100, 100, false);
		verticalChild = addAt(scene, blue, 50, 50, true);
		group = obs_scene_add_group(scene, "group");
		obs_sceneitem_group_add_item(group, horizontalChild);
		obs_sceneitem_group_add_item(group, verticalChild);
		// The child now lives in the group's inner scene, so that scene is the one passed as the
		// new home of its hotkeys.
		vto_obs_sceneitem_move_hotkeys(obs_sceneitem_group_get_scene(group), verticalChild);

		reference = vto_create_vertical_scene("group-ref");
		// On failure this leaves the item pointers below null, and the test body is not run.
		ASSERT_NE(reference.Get(), nullptr);
		vto_bind_vertical_scene(scene, reference);
		// The vertical path to the blue child is twin, then reference, then groupShown, then the
		// child. groupShown sits at 0, 0, so only the twin's 300, 600 shifts the group on the
		// vertical canvas.
		groupShown = addAt(reference, obs_sceneitem_get_source(group), 0, 0, true);
		twin = addAt(scene, obs_scene_get_source(reference), 300, 600, true);
		showScene(scene);
	}

	void TearDown() override
	{
		// The base teardown clears the channel too, but the scenes are released before it runs,
		// and the shown scene would otherwise stay referenced by the output.
		obs_set_output_source(0, nullptr);
		reference = nullptr;
		scene = nullptr;
		VerticalScenesTest::TearDown();
	}

	// Where each child shows on its canvas, 25 pixels into it.
	vec2 horizontalSpot() const
	{
		// Positions are read back instead of repeated from SetUp, since libobs can rewrite them
		// when it fits a group around its children.
		vec2 groupPos, childPos;
		obs_sceneitem_get_pos(group, &groupPos);
		obs_sceneitem_get_pos(horizontalChild, &childPos);
		return at(groupPos.x + childPos.x + 25, groupPos.y + childPos.y + 25);
	}
	vec2 verticalSpot() const
	{
		// 300 and 600 repeat the twin's position from SetUp and must change with it. A child at
		// 50, 50 in the group gives the spot 375, 675.
		vec2 childPos;
		obs_sceneitem_get_pos(verticalChild, &childPos);
		return at(300 + childPos.x + 25, 600 + childPos.y + 25);
	}
	static uint32_t seen(const Picture &picture, vec2 spot) { return picture.rgb(spot.x, spot.y); }

	OBSSceneAutoRelease scene, reference;
	// Borrowed from the scenes that hold them. Only scene and reference own anything here.
	obs_sceneitem_t *group = nullptr, *horizontalChild = nullptr, *verticalChild = nullptr;
	obs_sceneitem_t *groupShown = nullptr, *twin = nullptr;
};

TEST_F(GroupTest, EachCanvasDrawsOnlyItsChildrenOfTheGroup)
{
	const Picture h = readHorizontal();
	const Picture v = readVertical();
	// The children overlap nowhere: each canvas is empty where the other
	// child would be if it were drawn there.
	EXPECT_EQ(seen(h, horizontalSpot()), kGreenRgb);
	// Each canvas is probed at the other child's spot as well, so a child drawn on both canvases
	// fails the test even though its own colour is right.
	EXPECT_EQ(seen(h, verticalSpot()), kNothing);
	EXPECT_EQ(seen(v, verticalSpot()), kBlueRgb);
	EXPECT_EQ(seen(v, horizontalSpot()), kNothing);
}

// A new twin of a group's child keeps its place and size in the group: the
// group's own twin maps the group onto the canvas, and mapping the child
// again shrank it twice and moved it below the picture (a template's name
// straps). A twin of a top-level item is mapped.
TEST_F(GroupTest, AChildsNewTwinKeepsItsPlaceInTheGroupAndATopItemsTwinIsMapped)
{
	// The twin goes into the group's inner scene with horizontalChild as the item it is modelled
	// on, and both positions are in that group's coordinates, so they can be compared directly.
	obs_sceneitem_t *childTwin =
		vto_vertical_scene_add(obs_sceneitem_group_get_scene(group), green, horizontalChild, nullptr);
	ASSERT_NE(childTwin, nullptr);
	vec2 pos, scale, wanted, wantedScale;
	obs_sceneitem_get_pos(childTwin, &pos);
	obs_sceneitem_get_scale(childTwin, &scale);
	obs_sceneitem_get_pos(horizontalChild, &wanted);
	obs_sceneitem_get_scale(horizontalChild, &wantedScale);
	EXPECT_FLOAT_EQ(pos.x, wanted.x);
	EXPECT_FLOAT_EQ(pos.y, wanted.y);
	EXPECT_FLOAT_EQ(scale.x, wantedScale.x);

	obs_sceneitem_t *top = addAt(scene, green, 400, 200, false);
	obs_sceneitem_t *topTwin = vto_vertical_scene_add(scene, green, top, nullptr);
	ASSERT_NE(topTwin, nullptr);
	obs_sceneitem_get_scale(topTwin, &scale);
	obs_sceneitem_get_scale(top, &wantedScale);
	// Only a difference is required, so this test does not fix the mapping's exact factor.
	EXPECT_NE(scale.x, wantedScale.x) << "a top-level twin is mapped onto the vertical canvas";
	obs_sceneitem_remove(topTwin);
	obs_sceneitem_remove(top);
	obs_sceneitem_remove(childTwin);
}

TEST_F(GroupTest, HidingTheVerticalChildLeavesTheHorizontalOneAndTheOtherWayRound)
{
	vto_sceneitem_set_visible(verticalChild, false);
	EXPECT_EQ(seen(readVertical(), verticalSpot()), kNothing);
	EXPECT_EQ(seen(readHorizontal(), horizontalSpot()), kGreenRgb);
	// Shown again before the horizontal child is hidden, so the second half also starts from one
	// change and a blue pixel proves the vertical child came back.
	vto_sceneitem_set_visible(verticalChild, true);
	vto_sceneitem_set_visible(horizontalChild, false);
	EXPECT_EQ(seen(readVertical(), verticalSpot()), kBlueRgb);
	EXPECT_EQ(seen(readHorizontal(), horizontalSpot()), kNothing);
}

TEST_F(GroupTest, EnumerationsAreBottomFirstAndIncludeBothCanvases)
{
	// The group was added before the twin, so it lies lower. The children are absent here because
	// this walk does not descend into groups.
	EXPECT_THAT(itemsOf(scene), ElementsAre(group, twin));
	// obs_sceneitem_group_add_item puts the item at the group's bottom.
	EXPECT_THAT(itemsOfGroup(group), ElementsAre(verticalChild, horizontalChild));
	EXPECT_THAT(itemsOf(reference), ElementsAre(groupShown));

	// The callback raises calls to 1 and returns 1 < 1, which is false. The scene has two items,
	// so a walk that ignored the result would end with calls at 2.
	int calls = 0;
	vto_scene_enum_items_all(
		scene, [](obs_scene_t *, obs_sceneitem_t *, void *param) { return ++*static_cast<int *>(param) < 1; },
		&calls);
	EXPECT_EQ(calls, 1) << "false stops the walk";
}

TEST_F(GroupTest, AnEnumerationCallbackMayRemoveTheItems)
{
	// Each item is removed while the walk stands on it, so the step to the next item must not
	// depend on the current one still being linked. With the group and the twin in the scene,
	// stopping after the first removal would leave one behind.
	vto_scene_enum_items_all(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *) {
			obs_sceneitem_remove(item);
			return true;
		},
		nullptr);
	EXPECT_THAT(itemsOf(scene), IsEmpty());
}

TEST_F(GroupTest, VerticalScenesAreListedOnlyByTheLayer)
{
	// The libobs list also contains the group, as a scene of its own. Its order is not part of the
	// check.
	EXPECT_THAT(namesOf(obs_enum_scenes), testing::UnorderedElementsAre("main", "group"));
	EXPECT_THAT(namesOf(vto_enum_vertical_scenes), ElementsAre("group-ref"));
	const std::vector<std::string> all = namesOf(vto_enum_all_scenes);
	ASSERT_EQ(all.size(), 3u);
	EXPECT_EQ(all.back(), "group-ref") << "vertical scenes come last";
	EXPECT_TRUE(vto_is_vertical_scene(reference));
	EXPECT_FALSE(vto_is_vertical_scene(scene));
	// A vertical scene cannot be found through libobs's lookup by name, so code that needs one has
	// to go through the layer.
	OBSSourceAutoRelease byName = obs_get_source_by_name("group-ref");
	EXPECT_EQ(byName.Get(), nullptr);
	// The binding made in SetUp, read from the vertical side. The result carries a reference,
	// which the wrapper releases.
	OBSSceneAutoRelease bound = vto_get_bound_scene(reference);
	EXPECT_EQ(bound.Get(), scene.Get());
}

TEST_F(GroupTest, TheVerticalParentGroupIsTheVerticalItemThatShowsTheGroup)
{
	// The answer depends on the scene asked about: the same child belongs to groupShown as seen
	// from reference and to group as seen from the main scene. The twin is not a group's child, so
	// it yields null.
	EXPECT_EQ(vto_vertical_sceneitem_get_parent_group(reference, verticalChild), groupShown);
	EXPECT_EQ(vto_vertical_sceneitem_get_parent_group(scene, verticalChild), group);
	EXPECT_EQ(vto_vertical_sceneitem_get_parent_group(reference, twin), nullptr);

	struct Query {
		obs_sceneitem_t *item;
		obs_sceneitem_t *group = nullptr;
	} query{verticalChild};
	vto_enum_vertical_scenes(
		[](void *param, obs_source_t *source) {
			auto *q = static_cast<Query *>(param);
			q->group = vto_vertical_sceneitem_get_parent_group(obs_scene_from_source(source), q->item);
			// Goes on while no group is found and stops at the first vertical scene that shows
			// one, so a later scene cannot overwrite the result with null.
			return q->group == nullptr;
		},
		&query);
	EXPECT_EQ(query.group, groupShown);
}

TEST_F(GroupTest, MovingHotkeysRegistersThePairUnderTheSceneAndKeepsItsBinding)
{
	// The pair holds the show id first and the hide id second.
	const obs_hotkey_id hide = vto_get_sceneitem_hotkey_ids(verticalChild).second;
	ASSERT_NE(hide, OBS_INVALID_HOTKEY_ID);
	OBSDataArrayAutoRelease bindings = obs_data_array_create();
	OBSDataAutoRelease binding = obs_data_create();
	obs_data_set_string(binding, "key", obs_key_to_name(OBS_KEY_F15));
	obs_data_array_push_back(bindings, binding);
	// Loads an array with one binding, so the hide hotkey has exactly F15 to carry through the
	// move.
	obs_hotkey_load(hide, bindings);

	vto_obs_sceneitem_move_hotkeys(scene, verticalChild);
	const obs_hotkey_id movedHide = vto_get_sceneitem_hotkey_ids(verticalChild).second;
	ASSERT_NE(movedHide, OBS_INVALID_HOTKEY_ID);
	// Moving registers a new pair instead of changing the old one, so ids fetched before the move
	// must be fetched again.
	EXPECT_NE(movedHide, hide);

	// Filled by two walks: the one over hotkeys finds who registered the new id and whether the
	// old id is still listed, the one over bindings finds the key.
	struct Seen {
		obs_hotkey_id hide;
		void *registerer = nullptr;
		obs_key_t key = OBS_KEY_NONE;
		bool oldLeft = false;
		obs_hotkey_id oldHide;
	} seen{movedHide};
	seen.oldHide = hide;
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id id, obs_hotkey_t *key) {
			auto *s = static_cast<Seen *>(param);
			if (id == s->hide)
				s->registerer = obs_hotkey_get_registerer(key);
			// Accumulated with or, so a match anywhere in the walk is not lost when later hotkeys
			// do not match.
			s->oldLeft |= id == s->oldHide;
			return true;
		},
		&seen);
	obs_enum_hotkey_bindings(
		[](void *param, size_t, obs_hotkey_binding_t *b) {
			auto *s = static_cast<Seen *>(param);
			if (obs_hotkey_binding_get_hotkey_id(b) == s->hide)
				s->key = obs_hotkey_binding_get_key_combination(b).key;
			return true;
		},
		&seen);
	// libobs records the weak source as registerer of a source's hotkeys, so the comparison is
	// with that pointer and not with the source itself.
	OBSWeakSourceAutoRelease sceneWeak = obs_source_get_weak_source(obs_scene_get_source(scene));
	EXPECT_EQ(seen.registerer, static_cast<void *>(sceneWeak.Get()));
	EXPECT_EQ(seen.key, OBS_KEY_F15);
	EXPECT_FALSE(seen.oldLeft) << "the old pair is gone";
}

TEST_F(GroupTest, ItemsAreFoundByIdAndUuidInsideGroups)
{
	// Both children get the same uuid on purpose, which leaves the id to tell them apart.
	setUuid(horizontalChild, "a-b-c");
	setUuid(verticalChild, "a-b-c");
	const int64_t verticalId = obs_sceneitem_get_id(verticalChild);
	EXPECT_NE(verticalId, obs_sceneitem_get_id(horizontalChild)) << "one scene, one id space";
	// The search starts at the outer scene and has to enter the group to reach the child. Starting
	// from the child's own inner scene gives the same item.
	EXPECT_EQ(vto_scene_find_sceneitem_by_id_uuid(scene, verticalId, "a-b-c"), verticalChild);
	EXPECT_EQ(vto_scene_find_sceneitem_by_id_uuid(obs_sceneitem_get_scene(verticalChild), verticalId, "a-b-c"),
		  verticalChild);
	// Id and uuid must both match: first the right id fails with a wrong uuid, then the right uuid
	// fails with an id no item has.
	EXPECT_EQ(vto_scene_find_sceneitem_by_id_uuid(scene, verticalId, "other"), nullptr);
	EXPECT_EQ(vto_scene_find_sceneitem_by_id_uuid(scene, verticalId + 100, "a-b-c"), nullptr);
}

TEST_F(GroupTest, TheCanvasBoxOfAGroupCountsOnlyThatCanvassChildren)
{
	// A second vertical child far from the others stretches the size libobs reports for the group,
	// which makes that size useless as the box of either canvas.
	obs_sceneitem_t *far = addAt(scene, red, 900, 1500, true);
	obs_sceneitem_group_add_item(group, far);
	// libobs sizes the group from every child, hidden to it or not.
	EXPECT_GT(obs_source_get_width(obs_sceneitem_get_source(group)), 800u);

	vec2 topLeft, bottomRight;
	// The flag picks the canvas. With false only the green child counts, so the box is its 100 by
	// 100 pixels.
	ASSERT_TRUE(vto_sceneitem_get_canvas_box(group, false, &topLeft, &bottomRight));
	EXPECT_FLOAT_EQ(bottomRight.x - topLeft.x, 100.0f);
	EXPECT_FLOAT_EQ(bottomRight.y - topLeft.y, 100.0f);
	ASSERT_TRUE(vto_sceneitem_get_canvas_box(group, true, &topLeft, &bottomRight));
	vec2 bluePos, farPos;
	obs_sceneitem_get_pos(verticalChild, &bluePos);
	obs_sceneitem_get_pos(far, &farPos);
	// Only the distance between the children matters, so a common shift of their positions cancels
	// out. With blue at x 50 and red at x 900 the width is 900 + 100 - 50 = 950.
	EXPECT_FLOAT_EQ(bottomRight.x - topLeft.x, farPos.x + 100.0f - bluePos.x)
		<< "from the blue child to the red one";
	EXPECT_FLOAT_EQ(bottomRight.y - topLeft.y, farPos.y + 100.0f - bluePos.y);
	EXPECT_FALSE(vto_sceneitem_get_canvas_box(twin, true, &topLeft, &bottomRight)) << "not a group";
}

TEST_F(GroupTest, UngroupingKeepsEachChildOnItsCanvasAtItsPlace)
{
	setUuid(verticalChild, "v-1");
	// Taken before ungrouping, because it is computed from the child's position inside the group.
	const vec2 shownAt = verticalSpot();
	vto_sceneitem_group_ungroup(group);

	// The children are looked up again from the scene, since pointers to items of the group are
	// not relied on once it is dissolved.
	std::vector<obs_sceneitem_t *> items = itemsOf(scene);
	ASSERT_EQ(items.size(), 3u); // the two children, then the twin
	EXPECT_EQ(items[2], twin);
	obs_sceneitem_t *movedVertical = nullptr, *movedHorizontal = nullptr;
	// Sorts the two lower items by canvas whatever their order. If both were on one canvas, the
	// other pointer would stay null and fail below.
	for (obs_sceneitem_t *item : {items[0], items[1]})
		(vto_is_vertical_sceneitem(item) ? movedVertical : movedHorizontal) = item;
	ASSERT_NE(movedVertical, nullptr);
	ASSERT_NE(movedHorizontal, nullptr);
	EXPECT_EQ(obs_sceneitem_get_source(movedVertical), blue.Get());
	// The layer and libobs keep separate answers: a shown vertical item is visible to the layer
	// and hidden to libobs.
	EXPECT_TRUE(vto_sceneitem_visible(movedVertical));
	EXPECT_FALSE(obs_sceneitem_visible(movedVertical));
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(movedVertical);
	EXPECT_STREQ(obs_data_get_string(settings, "uuid"), "v-1");
	const auto [show, hide] = vto_get_sceneitem_hotkey_ids(movedVertical);
	EXPECT_NE(show, OBS_INVALID_HOTKEY_ID);
	EXPECT_NE(hide, OBS_INVALID_HOTKEY_ID);

	// Each child stays where its canvas showed it; the vertical one is now
	// drawn by the scene itself instead of through the group's twin.
	vec2 pos;
	// The twin's offset is now part of the item's own position. A child at 50, 50 shown through
	// the twin at 300, 600 ends at 350, 650, and adding 25 gives the spot probed before.
	obs_sceneitem_get_pos(movedVertical, &pos);
	EXPECT_FLOAT_EQ(pos.x + 25, shownAt.x);
	EXPECT_FLOAT_EQ(pos.y + 25, shownAt.y);
	vec2 horizontalPos;
	obs_sceneitem_get_pos(movedHorizontal, &horizontalPos);
	EXPECT_EQ(readHorizontal().rgb(horizontalPos.x + 25, horizontalPos.y + 25), kGreenRgb);
	EXPECT_EQ(readVertical().rgb(shownAt.x, shownAt.y), kBlueRgb);
}

TEST_F(GroupTest, UngroupingKeepsTheKeysBoundToTheVerticalChild)
{
	const auto [show, hide] = vto_get_sceneitem_hotkey_ids(verticalChild);
	// Two different keys, so that a swap of show and hide during ungrouping would be noticed.
	bindKey(show, OBS_KEY_F16);
	bindKey(hide, OBS_KEY_F17);
	vto_sceneitem_group_ungroup(group);

	obs_sceneitem_t *moved = nullptr;
	// Canvas and source together single out the blue child: the green one is horizontal, and the
	// twin shows the reference scene.
	for (obs_sceneitem_t *item : itemsOf(scene))
		if (vto_is_vertical_sceneitem(item) && obs_sceneitem_get_source(item) == blue.Get())
			moved = item;
	ASSERT_NE(moved, nullptr);
	const auto [movedShow, movedHide] = vto_get_sceneitem_hotkey_ids(moved);
	EXPECT_THAT(keysOf(movedShow), ElementsAre(OBS_KEY_F16));
	EXPECT_THAT(keysOf(movedHide), ElementsAre(OBS_KEY_F17));

	pressKey(OBS_KEY_F17);
	EXPECT_FALSE(vto_sceneitem_visible(moved)) << "the hide key works on the moved child";
	EXPECT_FALSE(obs_sceneitem_visible(moved));
}

TEST_F(VerticalScenesTest, IsAliveFollowsItemsAndSources)
{
	OBSSceneAutoRelease scene = obs_scene_create("main");
	obs_sceneitem_t *item = addAt(scene, red, 0, 0, false);
	obs_sceneitem_t *twin = addAt(scene, red, 0, 0, true);
	// Held as a raw pointer so that the test itself drops the last reference below and can then
	// ask about the dead scene.
	obs_scene_t *vertical = vto_create_vertical_scene("private");
	obs_source_t *verticalSource = obs_scene_get_source(vertical);
	// Kept to ask about the address after red is released. It must not be dereferenced then.
	obs_source_t *redSource = red.Get();

	struct Case {
		const char *what;
		const void *object;
	};
	for (const Case &c : {Case{"item", item}, Case{"twin", twin}, Case{"source", redSource},
			      Case{"scene", obs_scene_get_source(scene)}, Case{"vertical scene", verticalSource}}) {
		SCOPED_TRACE(c.what);
		EXPECT_TRUE(vto_is_alive(c.object));
	}
	// Both items show the same source, so this also checks that removing one does not make the
	// other count as dead.
	obs_sceneitem_remove(twin);
	EXPECT_FALSE(vto_is_alive(twin));
	EXPECT_TRUE(vto_is_alive(item));
	obs_scene_release(vertical);
	EXPECT_FALSE(vto_is_alive(verticalSource));
	EXPECT_THAT(namesOf(vto_enum_vertical_scenes), IsEmpty());
	// Scene items hold references to their source. Both must be gone before dropping red can
	// destroy it.
	obs_sceneitem_remove(item);
	red = nullptr;
	EXPECT_FALSE(vto_is_alive(redSource));
	EXPECT_FALSE(vto_is_alive(nullptr));
}

TEST_F(VerticalScenesTest, FuncStacksFitTheBuffer)
{
	// Sixteen bytes cannot be expected to hold eight frames, so the text has to be cut and still
	// end in a null inside the buffer, without coming out empty.
	char small[16];
	vto_get_func_stacks(small, sizeof(small), 8);
	EXPECT_LT(std::strlen(small), sizeof(small));
	EXPECT_GT(std::strlen(small), 0u);
	char large[4096];
	vto_get_func_stacks(large, sizeof(large), 4);
	// The last argument limits the frames: with one line per frame, four frames give at most four
	// newlines.
	EXPECT_LE(std::count(large, large + std::strlen(large), '\n'), 4);
}

} // namespace
