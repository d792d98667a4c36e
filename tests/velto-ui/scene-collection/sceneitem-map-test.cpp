// The twin record and the pairing pass against the real engine: keys,
// lookups, twins of plain items, nested scenes and groups, repairs.

#include "scene-collection/VTOSceneitemMapManager.h"

#include "vertical-fixture.h"

#include <libobs-vto/vertical-canvas.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <set>
#include <string>
#include <vector>

namespace {

using Manager = VTOSceneitemMapManager;

// The settings object is a counted reference that is released when the function returns, so the
// text is copied into the returned string first. An item without a uuid gives an empty string.
std::string uuidOf(obs_sceneitem_t *item)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	return obs_data_get_string(settings, "uuid");
}

// An unset key and a key set to "" both read as an empty string, so a comparison with "" cannot
// tell the two apart.
std::string privateString(obs_sceneitem_t *item, const char *key)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	return obs_data_get_string(settings, key);
}

// The source pointer is borrowed from the item and needs no release. A twin shares its item's
// source, so for plain items both give the same name.
std::string sourceNameOf(obs_sceneitem_t *item)
{
	return obs_source_get_name(obs_sceneitem_get_source(item));
}

// Collects horizontal and vertical items alike, in the order of the enumeration. The vector holds
// a reference to each item, so the entries stay valid even if a scene drops an item while a test
// walks the list.
std::vector<OBSSceneItem> allItems(obs_scene_t *scene)
{
	std::vector<OBSSceneItem> items;
	vto_scene_enum_items_all(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			// The lambda captures nothing so that it can serve as a C callback; the vector travels
			// through the void pointer instead.
			static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
			return true;
		},
		&items);
	return items;
}

// Adds the result of a bool comparison, 0 or 1 per item. With two horizontal items and one
// vertical one, asking for true gives 1 and asking for false gives 2.
size_t countItems(obs_scene_t *scene, bool vertical)
{
	size_t n = 0;
	for (const OBSSceneItem &item : allItems(scene))
		n += vto_is_vertical_sceneitem(item) == vertical;
	return n;
}

// Used to prove an absence: the names of reference scenes must not turn up among what
// obs_enum_scenes reports.
std::set<std::string> publicSceneNames()
{
	std::set<std::string> names;
	obs_enum_scenes(
		[](void *param, obs_source_t *source) {
			static_cast<std::set<std::string> *>(param)->insert(obs_source_get_name(source));
			return true;
		},
		&names);
	return names;
}

// A key is the id, a minus sign and the uuid. Uuids contain minus signs themselves, so parsing may
// cut only at the first one: "5-ab-cd-ef" has to give 5 and "ab-cd-ef".
TEST(SceneitemMapKeys, MadeAndParsedAtTheFirstMinusSign)
{
	struct Make {
		int64_t id;
		const char *uuid;
		const char *key;
	};
	// Id 0 and an empty uuid both give an empty key, which callers take as "cannot be recorded". A
	// negative id is still written out, as in "-3-u".
	for (const Make &c : {Make{5, "ab-cd-ef", "5-ab-cd-ef"}, Make{12, "u", "12-u"}, Make{0, "u", ""},
			      Make{5, "", ""}, Make{-3, "u", "-3-u"}})
		EXPECT_EQ(Manager::makeItemKey(c.id, c.uuid).toStdString(), c.key) << c.id << " " << c.uuid;

	struct Parse {
		const char *key;
		int64_t id;
		const char *uuid;
	};
	// Without a minus sign the whole text serves as both parts, so "17" gives 17 and "17", while
	// "abc" gives 0 and "abc". A part before the sign that is no number reads as 0, and nothing
	// after the sign gives an empty uuid.
	for (const Parse &c : {Parse{"5-ab-cd-ef", 5, "ab-cd-ef"}, Parse{"", 0, ""}, Parse{"17", 17, "17"},
			       Parse{"abc", 0, "abc"}, Parse{"x-y", 0, "y"}, Parse{"7-", 7, ""}}) {
		const auto [id, uuid] = Manager::parseItemKey(c.key);
		EXPECT_EQ(id, c.id) << c.key;
		EXPECT_EQ(uuid.toStdString(), c.uuid) << c.key;
	}
}

class SceneitemMapTest : public vto::test::VerticalEngineTest {
protected:
	// The manager is one instance shared by the tests, so pairs recorded by an earlier test are
	// cleared before the body runs. A failed assertion here makes GoogleTest skip the body.
	void SetUp() override
	{
		VerticalEngineTest::SetUp();
		ASSERT_TRUE(started_);
		manager()->clear();
	}
	// GoogleTest calls this even when SetUp failed, hence the check of started_. The record and
	// the output channel let go of their scenes before the base class takes its part down.
	void TearDown() override
	{
		if (started_) {
			manager()->clear();
			// Twins of the last test's scenes go with them.
			obs_set_output_source(0, nullptr);
		}
		VerticalEngineTest::TearDown();
	}
	static Manager *manager() { return Manager::instance(); }

	// Called by the tests that need it and not by SetUp, because the last test of this fixture
	// relies on dual output being off.
	void dualOutputOn() { ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy)); }
	// The check answers with a text that is empty when nothing is wrong. Comparing it with ""
	// instead of testing for emptiness puts the complaint itself into the failure message.
	void expectConsistent() { EXPECT_EQ(manager()->checkConsistency().toStdString(), ""); }
};

// Works on the record alone, with made-up ids and no scene, so it shows what lookups do before any
// real item is involved.
TEST_F(SceneitemMapTest, LookupsFollowTheRecordAndItsReverse)
{
	Manager *m = manager();
	// Recorded as "3-u-1" with the value 7. Of the three calls this is the one that leaves a pair,
	// so the size below is 1.
	m->setItemMapping("S", "u-1", 3, 7);
	m->setItemMapping("S", "u-2", 0, 9); // id 0: no key
	m->setItemMapping("S", "", 4, 9);    // no uuid: no key
	EXPECT_EQ(m->itemMaps().value("S").size(), 1);

	struct Find {
		const char *scene;
		int64_t id;
		const char *uuid;
		int64_t expected;
	};
	// The way from horizontal to vertical goes through the key and is asked with id 3 and "u-1".
	// The way back searches the values, so 7 finds 3 whatever uuid is passed, even an empty one.
	// An unknown scene or id gives -1.
	for (const Find &c : {Find{"S", 3, "u-1", 7}, Find{"S", 7, "u-1", 3}, Find{"S", 7, "other", 3},
			      Find{"S", 7, "", 3}, Find{"T", 3, "u-1", -1}, Find{"S", 8, "u-1", -1}})
		EXPECT_EQ(m->findMappedId(c.scene, c.id, c.uuid), c.expected)
			<< c.scene << " " << c.id << " " << c.uuid;

	// Merged maps go through the same keys; a key without a number stores nothing.
	Manager::SceneItemMaps more;
	// "11-v-w" is taken apart into 11 and "v-w" and stored again. "nonsense" parses to id 0, for
	// which no key can be made, so T ends up with one pair and not two.
	more["T"]["11-v-w"] = 12;
	more["T"]["nonsense"] = 13;
	m->mergeItemMappings(more);
	EXPECT_EQ(m->findMappedId("T", 11, "v-w"), 12);
	EXPECT_EQ(m->itemMaps().value("T").size(), 1);

	// A single pair is removed by its horizontal id and uuid. Removing a scene entry takes the
	// name away too, which is why contains is asked below and not whether the map is empty.
	m->removeItemMapping("S", 3, "u-1");
	EXPECT_EQ(m->findMappedId("S", 3, "u-1"), -1);
	m->removeSceneEntry("T");
	EXPECT_FALSE(m->itemMaps().contains("T"));

	// Null items and items of no record give nothing.
	EXPECT_FALSE(m->getMappedSceneItem(nullptr));
	EXPECT_FALSE(m->getTwinSceneItem(nullptr));
	EXPECT_FALSE(m->getHorizontalSceneItem(nullptr));
	EXPECT_TRUE(m->getReferenceSceneName(nullptr).isEmpty());
}

// Builds one scene with each kind of item: plain, nested scene, visible group and hidden group.
// One pass must pair them all, and a second pass must leave everything as it is.
TEST_F(SceneitemMapTest, SwitchingOnGivesEveryItemNestedSceneAndGroupATwin)
{
	dualOutputOn();
	OBSSourceAutoRelease red = colorSource(vto::test::kRed, 100, 100, "red");
	OBSSourceAutoRelease blue = colorSource(vto::test::kBlue, 100, 100, "blue");
	OBSSourceAutoRelease green = colorSource(vto::test::kGreen, 100, 100, "green");
	OBSSceneAutoRelease main = obs_scene_create("main");
	OBSSceneAutoRelease nested = obs_scene_create("nested");
	// The item pointers in this test are borrowed from their scenes and stay valid because no
	// horizontal item is removed.
	obs_sceneitem_t *nestedBlue = obs_scene_add(nested, blue);
	obs_sceneitem_t *redItem = obs_scene_add(main, red);
	obs_sceneitem_t *nestedItem = obs_scene_add(main, obs_scene_get_source(nested));
	obs_sceneitem_t *group = obs_scene_add_group(main, "Group");
	obs_sceneitem_t *child = obs_scene_add(main, green);
	// The child is made in main and then moved, so its pair is expected under the group's name and
	// not under "main".
	obs_sceneitem_group_add_item(group, child);
	obs_sceneitem_t *hidden = obs_scene_add_group(main, "Hidden");
	obs_sceneitem_t *hiddenChild = obs_scene_add(main, blue);
	obs_sceneitem_group_add_item(hidden, hiddenChild);
	obs_sceneitem_set_visible(hidden, false);
	showScene(main);

	// The spy has to exist before the pass runs, since it records only signals sent while it is
	// connected.
	QSignalSpy made(manager(), &Manager::duplicateItemSuccess);
	manager()->refreshAllScenesMapping();

	std::set<obs_sceneitem_t *> announced;
	// The first argument of the signal is the horizontal item that got a twin, not the twin.
	for (const QList<QVariant> &args : made)
		announced.insert(args.at(0).value<OBSSceneItem>().Get());
	// The groups' children are left out of this list; their twins are checked further down through
	// the record and the contents of each group.
	for (obs_sceneitem_t *item : {redItem, nestedItem, group, hidden, nestedBlue})
		EXPECT_TRUE(announced.count(item)) << sourceNameOf(item);

	// Plain items and the nested scene: a vertical item of the same source and uuid.
	for (obs_sceneitem_t *item : {redItem, nestedItem}) {
		OBSSceneItem twin = manager()->getMappedSceneItem(item);
		ASSERT_TRUE(twin) << sourceNameOf(item);
		EXPECT_TRUE(vto_is_vertical_sceneitem(twin));
		EXPECT_EQ(obs_sceneitem_get_source(twin), obs_sceneitem_get_source(item));
		EXPECT_FALSE(uuidOf(item).empty());
		EXPECT_EQ(uuidOf(twin), uuidOf(item));
		// Goes back from the twin to its item, so both directions of the lookup are tested on real
		// items and must meet.
		EXPECT_EQ(manager()->getHorizontalSceneItem(twin).Get(), item);
	}
	// The nested scene's own item is paired under the nested scene's name.
	EXPECT_NE(manager()->findMappedId("nested", obs_sceneitem_get_id(nestedBlue), uuidOf(nestedBlue).c_str()), -1);
	EXPECT_EQ(countItems(nested, true), 1u);

	// Groups: a reference scene "<group>-<uuid>" that no scene list shows,
	// holding the group's vertical item; the twin shows that scene.
	std::set<std::string> referenceNames;
	// A group has two vertical items, one behind the other. getTwinSceneItem gives the one in
	// main, whose source is the reference scene; getMappedSceneItem goes on into that scene and
	// gives the item that shows the group itself.
	for (obs_sceneitem_t *g : {group, hidden}) {
		OBSSceneItem twin = manager()->getTwinSceneItem(g);
		ASSERT_TRUE(twin) << sourceNameOf(g);
		const std::string reference = manager()->getReferenceSceneName(twin).toStdString();
		const std::string prefix = sourceNameOf(g) + "-";
		ASSERT_EQ(reference.rfind(prefix, 0), 0u) << reference;
		// A uuid written out has 36 characters, so for "Group" the prefix "Group-" has 6 and the
		// whole name 42.
		EXPECT_EQ(reference.size(), prefix.size() + 36) << reference;
		EXPECT_EQ(sourceNameOf(twin), reference);
		EXPECT_EQ(privateString(twin, "referenceGroupName"), sourceNameOf(g));
		EXPECT_EQ(publicSceneNames().count(reference), 0u);
		referenceNames.insert(reference);

		OBSSceneItem inner = manager()->getMappedSceneItem(g);
		ASSERT_TRUE(inner);
		EXPECT_EQ(obs_sceneitem_get_source(inner), obs_sceneitem_get_source(g));
		// The inner item sits in the reference scene, so it needs the name of the scene the group
		// belongs to in its settings, next to the name of the reference scene holding it.
		EXPECT_EQ(privateString(inner, "sceneName"), "main");
		EXPECT_EQ(privateString(inner, "referenceSceneName"), reference);
		EXPECT_EQ(uuidOf(inner), uuidOf(g));
	}
	EXPECT_EQ(referenceNames.size(), 2u);
	// The hidden group stays hidden, and so does its vertical copy.
	EXPECT_FALSE(obs_sceneitem_visible(hidden));
	EXPECT_FALSE(vto_sceneitem_visible(manager()->getMappedSceneItem(hidden)));
	// The visible group is the counterpart: a pass that hid all vertical copies would satisfy the
	// line above but fail here.
	EXPECT_TRUE(vto_sceneitem_visible(manager()->getMappedSceneItem(group)));

	// The children have twins inside their own group, paired under its name.
	for (auto [g, c] : {std::pair{group, child}, std::pair{hidden, hiddenChild}}) {
		const int64_t twinId =
			manager()->findMappedId(sourceNameOf(g).c_str(), obs_sceneitem_get_id(c), uuidOf(c).c_str());
		ASSERT_GT(twinId, 0) << sourceNameOf(c);
		obs_sceneitem_t *twin = nullptr;
		// The list of items is a temporary that lives until the loop ends. The raw pointer kept
		// from it stays good afterwards because the group's scene still owns the item.
		for (const OBSSceneItem &inside : allItems(obs_group_from_source(obs_sceneitem_get_source(g))))
			if (vto_is_vertical_sceneitem(inside) && uuidOf(inside) == uuidOf(c))
				twin = inside;
		ASSERT_TRUE(twin);
		EXPECT_EQ(obs_sceneitem_get_id(twin), twinId);
	}
	expectConsistent();

	// A second pass finds everything paired and makes nothing.
	made.clear();
	// The spy was emptied but is still connected, so it now counts the second pass alone. The
	// count of vertical items would also reveal a twin made without a signal.
	const size_t before = countItems(main, true);
	manager()->refreshAllScenesMapping();
	EXPECT_EQ(made.count(), 0);
	EXPECT_EQ(countItems(main, true), before);
}

// Damages a paired scene in three ways, one after the other, and runs the pass after each: the
// record is lost, a twin is deleted, a vertical item has no partner.
TEST_F(SceneitemMapTest, RepairsUnrecordedMissingAndOrphanedTwins)
{
	dualOutputOn();
	OBSSourceAutoRelease red = colorSource(vto::test::kRed, 100, 100, "red");
	OBSSourceAutoRelease blue = colorSource(vto::test::kBlue, 100, 100, "blue");
	OBSSceneAutoRelease main = obs_scene_create("main");
	obs_sceneitem_t *redItem = obs_scene_add(main, red);
	obs_sceneitem_t *blueItem = obs_scene_add(main, blue);
	showScene(main);
	manager()->refreshAllScenesMapping();
	// Held by reference, so the comparisons below are between living items and cannot be fooled by
	// a new item at a freed address.
	OBSSceneItem redTwin = manager()->getMappedSceneItem(redItem);
	OBSSceneItem blueTwin = manager()->getMappedSceneItem(blueItem);
	ASSERT_TRUE(redTwin && blueTwin);

	// A collection saved with dual output off keeps the uuids but no record:
	// the pass pairs them again and makes nothing.
	manager()->removeSceneEntry("main");
	// Connected after the first pass, so the twins made by that pass are not counted.
	QSignalSpy made(manager(), &Manager::duplicateItemSuccess);
	manager()->refreshAllScenesMapping();
	EXPECT_EQ(made.count(), 0);
	EXPECT_EQ(manager()->getMappedSceneItem(redItem).Get(), redTwin.Get());
	EXPECT_EQ(manager()->getMappedSceneItem(blueItem).Get(), blueTwin.Get());
	EXPECT_EQ(countItems(main, true), 2u);

	// A recorded twin that was deleted (-2) gets a new one, with the same uuid.
	const int64_t oldId = obs_sceneitem_get_id(blueTwin);
	// This lookup also checks the recorded id against the scene itself. It gives the id while the
	// item is there and -2 once the item is gone but the pair is still recorded.
	EXPECT_EQ(manager()
			  ->findMappedItemInScene("main", obs_scene_get_source(main), obs_sceneitem_get_id(blueItem),
						  uuidOf(blueItem).c_str())
			  .first,
		  oldId);
	obs_sceneitem_remove(blueTwin);
	// Removing takes the item out of the scene; dropping this reference as well keeps the test
	// from holding on to the removed twin.
	blueTwin = nullptr;
	EXPECT_EQ(manager()
			  ->findMappedItemInScene("main", obs_scene_get_source(main), obs_sceneitem_get_id(blueItem),
						  uuidOf(blueItem).c_str())
			  .first,
		  -2);
	manager()->refreshAllScenesMapping();
	ASSERT_EQ(made.count(), 1);
	EXPECT_EQ(made.at(0).at(0).value<OBSSceneItem>().Get(), blueItem);
	OBSSceneItem fresh = manager()->getMappedSceneItem(blueItem);
	ASSERT_TRUE(fresh);
	// The new twin is a different item with an id of its own. Only the uuid carries over, and it
	// is what ties the twin to blueItem.
	EXPECT_NE(obs_sceneitem_get_id(fresh), oldId);
	EXPECT_EQ(uuidOf(fresh), uuidOf(blueItem));

	// A vertical item whose uuid no horizontal item carries is removed.
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "uuid", "00000000-0000-4000-8000-000000000000");
	obs_sceneitem_t *orphan = vto_vertical_scene_add(main, red, nullptr, settings);
	ASSERT_TRUE(orphan);
	// The id is taken before the pass, because the pass removes the item and the raw pointer must
	// not be used after that.
	const int64_t orphanId = obs_sceneitem_get_id(orphan);
	manager()->refreshAllScenesMapping();
	EXPECT_FALSE(obs_scene_find_sceneitem_by_id(main, orphanId));
	EXPECT_EQ(countItems(main, true), 2u);
	expectConsistent();
}

// Saves a twin's state, removes the twin and has the pass build it again, to show that place and
// hotkeys come from the saved state.
TEST_F(SceneitemMapTest, TwinComesBackFromItsSavedStateWithItsBindings)
{
	dualOutputOn();
	OBSSourceAutoRelease red = colorSource(vto::test::kRed, 100, 100, "red");
	OBSSceneAutoRelease main = obs_scene_create("main");
	obs_sceneitem_t *redItem = obs_scene_add(main, red);
	showScene(main);
	manager()->refreshAllScenesMapping();
	OBSSceneItem twin = manager()->getMappedSceneItem(redItem);
	ASSERT_TRUE(twin);
	// Set on the twin alone. A rebuilt twin that merely copied the horizontal item's place would
	// not stand at 321, 654.
	const vec2 place = vto::test::at(321.0f, 654.0f);
	obs_sceneitem_set_pos(twin, &place);
	const auto [show, hide] = vto_get_sceneitem_hotkey_ids(twin);
	ASSERT_NE(show, OBS_INVALID_HOTKEY_ID);
	vto::test::bindKey(show, OBS_KEY_F7);

	OBSDataArrayAutoRelease saved = manager()->saveVerticalItemsInfo();
	ASSERT_EQ(obs_data_array_count(saved), 1u);
	OBSDataAutoRelease record = obs_data_array_item(saved, 0);
	// The record carries the uuid shared by the pair, which lets it be matched to the horizontal
	// item later, when the twin no longer exists.
	EXPECT_EQ(std::string(obs_data_get_string(record, "uuid")), uuidOf(redItem));

	// As a load finds it: the horizontal item with its uuid, no twin, no record.
	obs_sceneitem_remove(twin);
	twin = nullptr;
	manager()->removeSceneEntry("main");
	// Loaded before the pass, since the pass is what creates the twin and must already find the
	// saved state then.
	manager()->loadVerticalItemsInfo(saved);
	manager()->refreshAllScenesMapping();

	OBSSceneItem rebuilt = manager()->getMappedSceneItem(redItem);
	ASSERT_TRUE(rebuilt);
	vec2 pos;
	obs_sceneitem_get_pos(rebuilt, &pos);
	EXPECT_FLOAT_EQ(pos.x, 321.0f);
	EXPECT_FLOAT_EQ(pos.y, 654.0f);
	// The hotkey is asked for again from the rebuilt item, and its keys are compared, because the
	// earlier id belonged to the twin that was removed.
	const obs_hotkey_id rebuiltShow = vto_get_sceneitem_hotkey_ids(rebuilt).first;
	EXPECT_EQ(vto::test::keysOf(rebuiltShow), std::vector<obs_key_t>{OBS_KEY_F7});
	expectConsistent();
}

// The twins of a group's children keep the children's order: a name strap's
// text stays over its strap on the vertical canvas.
TEST_F(SceneitemMapTest, TheTwinsOfAGroupsChildrenKeepTheirOrder)
{
	dualOutputOn();
	OBSSourceAutoRelease strap = colorSource(vto::test::kRed, 100, 40, "strap");
	OBSSourceAutoRelease name = colorSource(vto::test::kBlue, 60, 20, "name");
	OBSSceneAutoRelease main = obs_scene_create("main");
	obs_sceneitem_t *group = obs_scene_add_group(main, "Straps");
	// Made inside the group, as a loaded collection or template makes them.
	for (obs_source_t *source : {strap.Get(), name.Get()})
		obs_scene_add(obs_sceneitem_group_get_scene(group), source);
	showScene(main);
	manager()->refreshAllScenesMapping();

	// The first list takes horizontal names and the second vertical ones. One enumeration fills
	// both, so each keeps its own order however the two kinds are mixed.
	std::pair<std::vector<std::string>, std::vector<std::string>> lists;
	vto_sceneitem_group_enum_items_all(
		group,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			auto *found =
				static_cast<std::pair<std::vector<std::string>, std::vector<std::string>> *>(param);
			(vto_is_vertical_sceneitem(item) ? found->second : found->first)
				.push_back(obs_source_get_name(obs_sceneitem_get_source(item)));
			return true;
		},
		&lists);
	const std::vector<std::string> &horizontal = lists.first;
	const std::vector<std::string> &vertical = lists.second;
	// A twin has the same source as its item, so equal lists of names mean the same children in
	// the same order, with none missing or doubled.
	EXPECT_EQ(horizontal, (std::vector<std::string>{"strap", "name"}));
	EXPECT_EQ(vertical, horizontal) << "bottom first on both canvases";
}

// The group is already paired and hidden when an item joins it, so the second pass has to reach
// into a hidden group to make just that twin.
TEST_F(SceneitemMapTest, NewItemOfAHiddenGroupGetsItsTwinInsideWithoutShowingIt)
{
	dualOutputOn();
	OBSSourceAutoRelease red = colorSource(vto::test::kRed, 100, 100, "red");
	OBSSourceAutoRelease blue = colorSource(vto::test::kBlue, 100, 100, "blue");
	OBSSceneAutoRelease main = obs_scene_create("main");
	obs_sceneitem_t *group = obs_scene_add_group(main, "Hidden");
	obs_sceneitem_group_add_item(group, obs_scene_add(main, red));
	obs_sceneitem_set_visible(group, false);
	showScene(main);
	manager()->refreshAllScenesMapping();

	// The group's visibility changes are seen: a show would be one.
	int shows = 0;
	// Kept in a variable because connecting and disconnecting must be given the same function and
	// the same parameter.
	auto onVisible = [](void *param, calldata_t *data) {
		if (calldata_bool(data, "visible"))
			++*static_cast<int *>(param);
	};
	// Visibility signals come from the scene that contains the item, so the handler is that of
	// main and not the group's own.
	signal_handler_t *handler = obs_source_get_signal_handler(obs_scene_get_source(main));
	signal_handler_connect(handler, "item_visible", onVisible, &shows);

	obs_sceneitem_t *added = obs_scene_add(main, blue);
	obs_sceneitem_group_add_item(group, added);
	manager()->refreshAllScenesMapping();

	const int64_t twinId = manager()->findMappedId("Hidden", obs_sceneitem_get_id(added), uuidOf(added).c_str());
	// Lookups report a missing pair as a negative number, so an id above 0 proves that a pair was
	// recorded under the group's name.
	ASSERT_GT(twinId, 0);
	// The twin sits inside the group, a vertical item of the same uuid.
	obs_sceneitem_t *twin = nullptr;
	for (const OBSSceneItem &inside : allItems(obs_group_from_source(obs_sceneitem_get_source(group))))
		if (vto_is_vertical_sceneitem(inside) && uuidOf(inside) == uuidOf(added))
			twin = inside;
	ASSERT_TRUE(twin);
	EXPECT_EQ(obs_sceneitem_get_id(twin), twinId);
	EXPECT_FALSE(obs_sceneitem_visible(group));
	// The handler holds the address of a local variable, so it is disconnected before the test
	// returns.
	signal_handler_disconnect(handler, "item_visible", onVisible, &shows);
	expectConsistent();
}

TEST_F(SceneitemMapTest, ReferenceSceneNameIsACopyAndNeedsAVerticalSceneItem)
{
	dualOutputOn();
	OBSSourceAutoRelease red = colorSource(vto::test::kRed, 100, 100, "red");
	OBSSceneAutoRelease main = obs_scene_create("main");
	obs_sceneitem_t *group = obs_scene_add_group(main, "G");
	obs_sceneitem_group_add_item(group, obs_scene_add(main, red));
	// Uses the same source as the group's child but sits directly in main, so its twin is an
	// ordinary vertical item without a reference scene.
	obs_sceneitem_t *plain = obs_scene_add(main, red);
	showScene(main);
	manager()->refreshAllScenesMapping();

	OBSSceneItem twin = manager()->getTwinSceneItem(group);
	ASSERT_TRUE(twin);
	const QString name = manager()->getReferenceSceneName(twin);
	const std::string kept = name.toStdString();
	ASSERT_FALSE(kept.empty());
	// Later edits of the settings do not reach a name already handed out.
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(twin);
	// The longer text forces the stored string to change. A name that still pointed into the
	// settings would change with it.
	obs_data_set_string(settings, "referenceSceneName", "something much longer than the name it replaces");
	EXPECT_EQ(name.toStdString(), kept);
	// Put back because the lookups below find the reference scene through this setting.
	obs_data_set_string(settings, "referenceSceneName", kept.c_str());

	// A horizontal item, or a vertical one of a plain source, carries none.
	EXPECT_TRUE(manager()->getReferenceSceneName(group).isEmpty());
	EXPECT_TRUE(manager()->getReferenceSceneName(manager()->getMappedSceneItem(plain)).isEmpty());

	// A reference scene with two items, or one not recorded, gives no mapped item.
	auto found = manager()->referenceScenes().find(name);
	ASSERT_NE(found, manager()->referenceScenes().end());
	obs_scene_t *reference = found->second;
	// The mapped item of a group is the single item of its reference scene. With a second one the
	// lookup gives nothing instead of choosing, and it works again once the extra item is removed.
	obs_sceneitem_t *extra = vto_vertical_scene_add(reference, red);
	ASSERT_TRUE(extra);
	EXPECT_FALSE(manager()->getMappedSceneItem(group));
	obs_sceneitem_remove(extra);
	EXPECT_TRUE(manager()->getMappedSceneItem(group));
	// The lookup goes from the twin to the name in its settings, then to the recorded scene of
	// that name. The scene still exists here, but the broken name ends the search.
	obs_data_set_string(settings, "referenceSceneName", "not-a-recorded-scene");
	EXPECT_FALSE(manager()->getMappedSceneItem(group));
	obs_data_set_string(settings, "referenceSceneName", kept.c_str());

	// Selected lookups answer only for a selected twin.
	OBSSceneItem mapped = manager()->getMappedSceneItem(plain);
	// The selection asked about is that of the twin: plain is passed in both calls and only its
	// twin's state changes in between.
	obs_sceneitem_select(mapped, false);
	EXPECT_FALSE(manager()->getSelectedMappedSceneItem(plain));
	obs_sceneitem_select(mapped, true);
	EXPECT_EQ(manager()->getSelectedMappedSceneItem(plain).Get(), mapped.Get());
}

// Does not call dualOutputOn. Both passes, over all scenes and over the current one, must then
// leave scene and record untouched.
TEST_F(SceneitemMapTest, PassDoesNothingWithDualOutputOff)
{
	OBSSourceAutoRelease red = colorSource(vto::test::kRed, 100, 100, "red");
	OBSSceneAutoRelease main = obs_scene_create("main");
	obs_scene_add(main, red);
	showScene(main);
	manager()->refreshAllScenesMapping();
	manager()->refreshCurrentSceneMapping();
	EXPECT_EQ(countItems(main, true), 0u);
	EXPECT_TRUE(manager()->itemMaps().isEmpty());
	OBSDataArrayAutoRelease maps = manager()->saveSceneitemMaps();
	// With nothing recorded the result is null and not an empty array, so a caller has to allow
	// for null.
	EXPECT_FALSE(maps);
}

} // namespace
