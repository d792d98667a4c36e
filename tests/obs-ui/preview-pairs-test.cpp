// The dual-output twins through a collection's save, clear and load: every
// twin comes back at its place with its bindings, groups too, and a later
// collection carries nothing of an earlier one.

#include "collection-fixture.hpp"

#include "scene-collection/VTOSceneitemMapManager.h"

#include <libobs-vto/vertical-canvas.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace obsui_test {
namespace {

using Manager = VTOSceneitemMapManager;

// The wrapper drops the settings reference at the end of the function; the text is copied into the
// returned string before that, so the result does not depend on the settings living on.
std::string uuidOf(obs_sceneitem_t *item)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	return obs_data_get_string(settings, "uuid");
}

vec2 posOf(obs_sceneitem_t *item)
{
	vec2 pos;
	obs_sceneitem_get_pos(item, &pos);
	return pos;
}

void place(obs_sceneitem_t *item, float x, float y)
{
	vec2 pos;
	vec2_set(&pos, x, y);
	obs_sceneitem_set_pos(item, &pos);
}

// Visits every item without stopping early, so if two items share a name and a kind the last one
// visited is returned, and null if none matches. The pointer is borrowed, with no reference taken,
// so it is good only while the scene keeps the item.
obs_sceneitem_t *itemNamed(obs_scene_t *scene, const char *name, bool vertical)
{
	struct Find {
		const char *name;
		bool vertical;
		obs_sceneitem_t *found = nullptr;
	} find{name, vertical};
	vto_scene_enum_items_all(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			auto *f = static_cast<Find *>(param);
			if (vto_is_vertical_sceneitem(item) == f->vertical &&
			    std::string(obs_source_get_name(obs_sceneitem_get_source(item))) == f->name)
				f->found = item;
			return true;
		},
		&find);
	return find.found;
}

// The result of the check is added as a number: a vertical item counts 1, a horizontal one 0.
size_t verticalCount(obs_scene_t *scene)
{
	size_t n = 0;
	vto_scene_enum_items_all(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			*static_cast<size_t *>(param) += vto_is_vertical_sceneitem(item);
			return true;
		},
		&n);
	return n;
}

// Counts over the whole engine, not one scene, so it also shows a vertical scene that outlives its
// collection.
size_t verticalSceneCount()
{
	size_t n = 0;
	vto_enum_vertical_scenes(
		[](void *param, obs_source_t *) {
			++*static_cast<size_t *>(param);
			return true;
		},
		&n);
	return n;
}

// Loading bindings replaces what the hotkey had, so it ends with exactly this one key; the 0 means
// no modifier keys.
void bind(obs_hotkey_id id, obs_key_t key)
{
	obs_key_combination_t combo = {0, key};
	obs_hotkey_load_bindings(id, &combo, 1);
}

// Walks the bindings of all hotkeys and keeps those of this id. The result is a list so that a
// binding loaded twice shows: two F7 entries do not equal the single one a test expects.
std::vector<obs_key_t> keysOf(obs_hotkey_id id)
{
	struct Query {
		obs_hotkey_id id;
		std::vector<obs_key_t> keys;
	} query{id, {}};
	obs_enum_hotkey_bindings(
		[](void *param, size_t, obs_hotkey_binding_t *binding) {
			auto *q = static_cast<Query *>(param);
			if (obs_hotkey_binding_get_hotkey_id(binding) == q->id)
				q->keys.push_back(obs_hotkey_binding_get_key_combination(binding).key);
			return true;
		},
		&query);
	return query.keys;
}

class PairsTest : public CollectionTest {
protected:
	// Dual output is switched off before the base class takes its own part down, and only if
	// `started` was set, since a test may end before that.
	void TearDown() override
	{
		if (started)
			vto_set_dual_output_on(false);
		CollectionTest::TearDown();
	}
	Manager *pairs() { return Manager::instance(); }
};

TEST_F(PairsTest, SaveClearLoadKeepsEveryTwinItsPlaceAndItsBindings)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	OBSSourceAutoRelease red = colorSource("Red");
	OBSSourceAutoRelease blue = colorSource("Blue", 0xFFFF0000);
	OBSSceneAutoRelease main = obs_scene_create("Main");
	obs_sceneitem_t *redItem = obs_scene_add(main, red);
	obs_sceneitem_t *group = obs_scene_add_group(main, "Group");
	// Blue enters the scene first and is then moved into the group. The scene itself is left with
	// two horizontal items, Red and Group, which the count of two twins after the load rests on.
	obs_sceneitem_group_add_item(group, obs_scene_add(main, blue));
	window().SetCurrentScene(obs_scene_get_source(main), true);
	pairs()->refreshAllScenesMapping();
	ASSERT_EQ(pairs()->checkConsistency().toStdString(), "");

	// A group has two counterparts, and the two lookups return different items for it. They get
	// different positions below, 33/44 for the one and 5/6 for the other, so a swap after the load
	// would fail.
	OBSSceneItem redTwin = pairs()->getMappedSceneItem(redItem);
	OBSSceneItem groupTwin = pairs()->getTwinSceneItem(group);
	OBSSceneItem groupInner = pairs()->getMappedSceneItem(group);
	ASSERT_TRUE(redTwin && groupTwin && groupInner);
	place(redTwin, 11.0f, 22.0f);
	place(groupTwin, 33.0f, 44.0f);
	place(groupInner, 5.0f, 6.0f);
	// Twin and original get different keys, so bindings handed to the wrong one of the two would
	// show after the load.
	bind(vto_get_sceneitem_hotkey_ids(redTwin).first, OBS_KEY_F7);
	bind(vto_get_sceneitem_hotkey_ids(redItem).first, OBS_KEY_F8);
	const std::string redUuid = uuidOf(redItem);
	const std::string groupUuid = uuidOf(group);
	// A copy, because the clear empties the live maps and the loaded ones are compared with these.
	const Manager::SceneItemMaps mapsBefore = pairs()->itemMaps();

	const std::string file = path("pairs.json");
	ASSERT_TRUE(window().Save(file.c_str()));
	const nlohmann::json saved = readJson(file);
	ASSERT_TRUE(saved.contains("sceneitemMaps"));
	// Sets make the order of the entries in the file irrelevant. The group is expected beside the
	// scene because it has a map of its own.
	std::set<std::string> mapped;
	for (const auto &entry : saved["sceneitemMaps"])
		mapped.insert(entry["sceneName"]);
	EXPECT_EQ(mapped, (std::set<std::string>{"Main", "Group"}));
	std::set<std::string> states;
	for (const auto &entry : saved["verticalSceneitemsInfo"])
		states.insert(entry["uuid"]);
	EXPECT_TRUE(states.count(redUuid));
	EXPECT_TRUE(states.count(groupUuid));

	// These wrappers hold references. They are let go first so that the test does not keep the
	// twins alive through the clear; the plain pointers redItem and group are not used from here
	// on either.
	redTwin = groupTwin = groupInner = nullptr;
	window().ClearSceneData();
	ASSERT_FALSE(window().IsClearingFailed());
	// Leftovers here would let the checks after the load pass without the file having restored
	// anything.
	EXPECT_TRUE(pairs()->itemMaps().isEmpty());
	EXPECT_TRUE(pairs()->referenceScenes().empty());
	EXPECT_FALSE(pairs()->hasVerticalItemsInfo());
	// Polled rather than read once, since libobs can finish destroying a source some time after
	// its last reference is gone.
	EXPECT_TRUE(vto::test::waitUntil([] { return verticalSceneCount() == 0; }, std::chrono::seconds(5)));
	// The test's own reference kept the old scene alive; it goes before the load so that the
	// lookup of "Main" below finds the loaded scene.
	main = nullptr;

	window().Load(file.c_str(), false);
	// Compared before the refresh, so equal maps must come from the file and not from the pass
	// that rebuilds the mapping.
	EXPECT_EQ(pairs()->itemMaps(), mapsBefore);
	// The pass the controller runs once the collection has changed.
	pairs()->refreshAllScenesMapping();
	EXPECT_EQ(pairs()->checkConsistency().toStdString(), "");

	OBSSourceAutoRelease loadedMain = obs_get_source_by_name("Main");
	obs_scene_t *scene = obs_scene_from_source(loadedMain);
	ASSERT_TRUE(scene);
	obs_sceneitem_t *loadedRed = itemNamed(scene, "Red", false);
	obs_sceneitem_t *loadedGroup = itemNamed(scene, "Group", false);
	ASSERT_TRUE(loadedRed && loadedGroup);
	EXPECT_EQ(uuidOf(loadedRed), redUuid);
	EXPECT_EQ(uuidOf(loadedGroup), groupUuid);
	// One twin each, nothing made twice.
	EXPECT_EQ(verticalCount(scene), 2u);

	OBSSceneItem twin = pairs()->getMappedSceneItem(loadedRed);
	ASSERT_TRUE(twin);
	EXPECT_FLOAT_EQ(posOf(twin).x, 11.0f);
	EXPECT_FLOAT_EQ(posOf(twin).y, 22.0f);
	// The twin libobs loads with the scene keeps its keys, the item its own.
	EXPECT_EQ(keysOf(vto_get_sceneitem_hotkey_ids(twin).first), std::vector<obs_key_t>{OBS_KEY_F7});
	EXPECT_EQ(keysOf(vto_get_sceneitem_hotkey_ids(loadedRed).first), std::vector<obs_key_t>{OBS_KEY_F8});

	OBSSceneItem outer = pairs()->getTwinSceneItem(loadedGroup);
	OBSSceneItem inner = pairs()->getMappedSceneItem(loadedGroup);
	ASSERT_TRUE(outer && inner);
	EXPECT_FLOAT_EQ(posOf(outer).x, 33.0f);
	EXPECT_FLOAT_EQ(posOf(outer).y, 44.0f);
	EXPECT_FLOAT_EQ(posOf(inner).x, 5.0f);
	EXPECT_FLOAT_EQ(posOf(inner).y, 6.0f);
	EXPECT_EQ(uuidOf(inner), groupUuid);

	// With dual output off the pairs are not written at all.
	ASSERT_TRUE(vto_set_dual_output_on(false));
	const std::string off = path("off.json");
	ASSERT_TRUE(window().Save(off.c_str()));
	const nlohmann::json offSaved = readJson(off);
	EXPECT_FALSE(offSaved.contains("sceneitemMaps"));
	// The states are still written as an array with dual output off, unlike the maps, whose key is
	// absent.
	EXPECT_TRUE(offSaved["verticalSceneitemsInfo"].is_array());
}

TEST_F(PairsTest, ALaterCollectionCarriesNoneOfTheStatesOfTheFirst)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	{
		// The block ends the test's own references, so that the later clear is not held up by
		// them.
		OBSSourceAutoRelease red = colorSource("Red");
		OBSSceneAutoRelease main = obs_scene_create("First");
		obs_scene_add(main, red);
		window().SetCurrentScene(obs_scene_get_source(main), true);
		pairs()->refreshAllScenesMapping();
	}
	const std::string first = path("first.json");
	ASSERT_TRUE(window().Save(first.c_str()));
	ASSERT_EQ(readJson(first)["verticalSceneitemsInfo"].size(), 1u);
	window().ClearSceneData();
	// Going through the file makes the manager hold states that came from a load, which are the
	// ones that must not reach the next collection.
	window().Load(first.c_str(), false);
	ASSERT_TRUE(pairs()->hasVerticalItemsInfo());

	// A new collection without any vertical item: none of the first's states.
	window().ClearSceneData();
	// With dual output off the second collection gets no twins, so any state in its file could
	// only stem from the first.
	ASSERT_TRUE(vto_set_dual_output_on(false));
	{
		OBSSourceAutoRelease blue = colorSource("Blue", 0xFFFF0000);
		OBSSceneAutoRelease other = obs_scene_create("Second");
		obs_scene_add(other, blue);
		window().SetCurrentScene(obs_scene_get_source(other), true);
	}
	const std::string second = path("second.json");
	ASSERT_TRUE(window().Save(second.c_str()));
	const nlohmann::json saved = readJson(second);
	ASSERT_TRUE(saved["verticalSceneitemsInfo"].is_array());
	EXPECT_EQ(saved["verticalSceneitemsInfo"].size(), 0u) << saved["verticalSceneitemsInfo"].dump();

	// Loading a file without states replaces what was kept, too.
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	// Filled again first; without this the last expectation would hold even if the call below did
	// nothing.
	window().Load(first.c_str(), false);
	ASSERT_TRUE(pairs()->hasVerticalItemsInfo());
	OBSDataArrayAutoRelease empty = obs_data_array_create();
	pairs()->loadVerticalItemsInfo(empty);
	EXPECT_FALSE(pairs()->hasVerticalItemsInfo());
}

} // namespace
} // namespace obsui_test
