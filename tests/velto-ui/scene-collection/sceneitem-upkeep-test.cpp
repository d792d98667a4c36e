// The pairs following the user's edits on real scenes with dual output on:
// ungrouping, grouping, drops, renames, copies, reference-scene bindings
// and the clearing before a collection is loaded.

#include "scene-collection/VTOSceneitemMapManager.h"

#include "vertical-fixture.h"

#include <harness/test-env.h>
#include <libobs-vto/vertical-canvas.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <string>
#include <vector>

// Named: this file shares its compilation unit with the pairing tests.
namespace upkeep_test {

using Manager = VTOSceneitemMapManager;
using Names = std::vector<std::string>;

// Releases its settings reference on return, after the text has been copied. An unset key gives an
// empty string, which the tests below use to tell whether an item carries a setting.
std::string privateString(obs_sceneitem_t *item, const char *key)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	return obs_data_get_string(settings, key);
}

std::string uuidOf(obs_sceneitem_t *item)
{
	return privateString(item, "uuid");
}

std::string nameOf(obs_sceneitem_t *item)
{
	return obs_source_get_name(obs_sceneitem_get_source(item));
}

// The vector holds a reference to each item, so a loop over it stays valid while the scene
// changes. Items inside groups are not included; groupScene gives access to those.
std::vector<OBSSceneItem> itemsOf(obs_scene_t *scene)
{
	std::vector<OBSSceneItem> items;
	vto_scene_enum_items_all(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
			return true;
		},
		&items);
	return items;
}

// "V:" marks a vertical item; bottom first.
Names layout(obs_scene_t *scene)
{
	Names names;
	// The name is that of the source, so a plain item A and its twin read "A" and "V:A", while a
	// group's twin reads "V:" and the name of its reference scene.
	for (const OBSSceneItem &item : itemsOf(scene))
		names.push_back((vto_is_vertical_sceneitem(item) ? "V:" : "") + nameOf(item));
	return names;
}

// The same, where the order does not matter.
Names members(obs_scene_t *scene)
{
	Names names = layout(scene);
	// Sorting goes by character code, capitals before small letters, and the expected lists must
	// be written that way: "A", "G", "V:A", "V:g1", "g1".
	std::sort(names.begin(), names.end());
	return names;
}

// The scene is borrowed from the group item, so it is not released and must not be used once the
// group is gone.
obs_scene_t *groupScene(obs_sceneitem_t *group)
{
	return obs_sceneitem_group_get_scene(group);
}

// The vertical item of the scene carrying the uuid, or null.
obs_sceneitem_t *verticalWithUuid(obs_scene_t *scene, const std::string &uuid)
{
	// The references in the list end with the loop, so the pointer returned is good only as long
	// as the scene keeps the item.
	for (const OBSSceneItem &item : itemsOf(scene))
		if (vto_is_vertical_sceneitem(item) && uuidOf(item) == uuid)
			return item;
	return nullptr;
}

// A source counts as gone when it is freed or when it is marked as removed. The second case
// matters because something else may still hold a reference after the removal.
bool sourceRemoved(obs_weak_source_t *weak)
{
	OBSSourceAutoRelease source = obs_weak_source_get_source(weak);
	return !source || obs_source_removed(source);
}

std::vector<std::string> livingVerticalScenes()
{
	std::vector<std::string> names;
	vto_enum_vertical_scenes(
		[](void *param, obs_source_t *source) {
			// A removed scene can still be listed while someone holds it, so such scenes are
			// passed over.
			if (!obs_source_removed(source))
				static_cast<std::vector<std::string> *>(param)->push_back(obs_source_get_name(source));
			return true;
		},
		&names);
	return names;
}

class SceneitemUpkeepTest : public vto::test::VerticalEngineTest {
protected:
	// Dual output is switched on for each test of this fixture, after the pairs left in the shared
	// manager have been cleared.
	void SetUp() override
	{
		VerticalEngineTest::SetUp();
		ASSERT_TRUE(started_);
		manager()->clear();
		ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
	}
	// The references are dropped by hand because a fixture's members are destroyed only after
	// TearDown, when the engine has already been taken down.
	void TearDown() override
	{
		if (started_) {
			manager()->clear();
			obs_set_output_source(0, nullptr);
		}
		// Held references go before the engine does.
		main = nullptr;
		red = nullptr;
		blue = nullptr;
		green = nullptr;
		white = nullptr;
		VerticalEngineTest::TearDown();
	}
	static Manager *manager() { return Manager::instance(); }

	// main: A, group G (g1, g2), B; all paired.
	void buildMainWithGroup()
	{
		red = colorSource(vto::test::kRed, 100, 100, "A");
		blue = colorSource(vto::test::kBlue, 100, 100, "B");
		green = colorSource(vto::test::kGreen, 100, 100, "g1");
		white = colorSource(0xFFFFFFFF, 100, 100, "g2");
		main = obs_scene_create("main");
		a = obs_scene_add(main, red);
		group = obs_scene_add_group(main, "G");
		// The children are made in main and moved into the group before B is added, so main holds
		// A, G and B from the bottom up. The drop test relies on this starting point.
		g1 = obs_scene_add(main, green);
		g2 = obs_scene_add(main, white);
		obs_sceneitem_group_add_item(group, g1);
		obs_sceneitem_group_add_item(group, g2);
		b = obs_scene_add(main, blue);
		showScene(main);
		manager()->refreshAllScenesMapping();
		ASSERT_FALSE(referenceName().empty());
		// The group's twin is listed under its reference scene's name, because that scene is its
		// source. The name contains a uuid and differs from run to run, so it is asked for and not
		// written out.
		ASSERT_EQ(members(main), (Names{"A", "B", "G", "V:A", "V:B", "V:" + referenceName()}));
		ASSERT_EQ(members(groupScene(group)), (Names{"V:g1", "V:g2", "g1", "g2"}));
	}
	// Looked up anew on each call, through the group item and its twin. A test that ungroups must
	// take the name beforehand.
	std::string referenceName() { return manager()->getReferenceSceneName(groupTwin()).toStdString(); }
	OBSSceneItem groupTwin() { return manager()->getTwinSceneItem(group); }
	OBSSceneItem twinOf(obs_sceneitem_t *item) { return manager()->getMappedSceneItem(item); }
	obs_scene_t *referenceScene()
	{
		auto found = manager()->referenceScenes().find(QString::fromStdString(referenceName()));
		// Gives null when the name is not recorded. The scene returned is borrowed from the
		// manager's record.
		return found == manager()->referenceScenes().end() ? nullptr : found->second.Get();
	}
	void expectConsistent() { EXPECT_EQ(manager()->checkConsistency().toStdString(), ""); }

	OBSSourceAutoRelease red, blue, green, white;
	OBSSceneAutoRelease main;
	// Borrowed from the scenes that own the items. A test that makes one of them invalid, as
	// ungrouping does with the group, must not use it afterwards.
	obs_sceneitem_t *a = nullptr, *b = nullptr, *group = nullptr, *g1 = nullptr, *g2 = nullptr;
};

TEST_F(SceneitemUpkeepTest, UngroupingDropsTheGroupsTwinAndReferenceSceneButKeepsTheChildrensTwins)
{
	ASSERT_NO_FATAL_FAILURE(buildMainWithGroup());
	// Copied as text before the ungrouping, so that the twins can be recognised by uuid later
	// without touching the old items.
	const std::string g1Uuid = uuidOf(g1), g2Uuid = uuidOf(g2);
	ASSERT_TRUE(verticalWithUuid(groupScene(group), g1Uuid));
	// A weak reference, since a strong one would itself keep the scene alive and hide whether it
	// was let go.
	OBSWeakSourceAutoRelease reference = obs_source_get_weak_source(obs_scene_get_source(referenceScene()));
	const QString referenceKey = QString::fromStdString(referenceName());

	// Must come before the ungrouping, while the group item, its children and its twin can still
	// be reached.
	manager()->groupItemsWithDualOutput(group, true);
	vto_sceneitem_group_ungroup(group);
	// The group item is gone after the call above, so the member is reset and cannot be used by
	// mistake.
	group = nullptr;

	EXPECT_TRUE(sourceRemoved(reference));
	EXPECT_EQ(manager()->referenceScenes().count(referenceKey), 0u);
	EXPECT_FALSE(manager()->itemMaps().contains("G"));
	// The children and their twins now sit in the scene itself.
	const Names ungrouped{"A", "B", "V:A", "V:B", "V:g1", "V:g2", "g1", "g2"};
	EXPECT_EQ(members(main), ungrouped);

	// The next pass pairs them again by uuid instead of making new twins.
	QSignalSpy made(manager(), &Manager::duplicateItemSuccess);
	// Ungrouping dropped the entry "G", so the children's pairs are missing from the record now.
	// The uuids they still share are enough for the pass to restore them.
	manager()->refreshCurrentSceneMapping();
	EXPECT_EQ(made.count(), 0);
	EXPECT_EQ(members(main), ungrouped);
	// The item is looked up again by name instead of trusting the pointer from before the
	// ungrouping.
	obs_sceneitem_t *newG1 = obs_scene_find_source(main, "g1");
	ASSERT_TRUE(newG1);
	OBSSceneItem twin = twinOf(newG1);
	ASSERT_TRUE(twin);
	EXPECT_EQ(uuidOf(twin), g1Uuid);
	expectConsistent();
}

// Groups one pair out of main and checks that it moves to the group's entry, while the pair that
// stays behind is left alone.
TEST_F(SceneitemUpkeepTest, GroupingMovesOnlyTheGroupedPairs)
{
	ASSERT_NO_FATAL_FAILURE(buildMainWithGroup());
	OBSSceneItem twinA = twinOf(a), twinB = twinOf(b);
	// Keys are made before the grouping. They consist of id and uuid and not of a container's
	// name, so the same key is expected under "H" afterwards.
	const QString keyA = Manager::makeItemKey(obs_sceneitem_get_id(a), QString::fromStdString(uuidOf(a)));
	const QString keyB = Manager::makeItemKey(obs_sceneitem_get_id(b), QString::fromStdString(uuidOf(b)));
	// An earlier group of the same name left an entry behind.
	manager()->setItemMapping("H", "stale-uuid", 99, 98);

	// As the sources list groups A with its twin.
	std::vector<obs_sceneitem_t *> grouped{twinA, a};
	obs_sceneitem_t *h = obs_scene_insert_group(main, "H", grouped.data(), grouped.size());
	ASSERT_TRUE(h);
	// The grouping itself does not move the pairs, so this call follows it. Both items are passed,
	// but the pair is stored once, under the horizontal item's key.
	manager()->moveItemMappings("main", "H", {OBSSceneItem(a), OBSSceneItem(twinA)});

	const Manager::ItemMap expectedH{{keyA, obs_sceneitem_get_id(twinA)}};
	EXPECT_EQ(manager()->itemMaps().value("H"), expectedH);
	EXPECT_FALSE(manager()->itemMaps().value("main").contains(keyA));
	// The default of -1 makes a missing key fail the comparison, as no item has that id.
	EXPECT_EQ(manager()->itemMaps().value("main").value(keyB, -1), obs_sceneitem_get_id(twinB));
	EXPECT_EQ(twinOf(a).Get(), twinA.Get()) << "found under the group's name now";

	// The pass gives the group its twin and leaves the moved pair alone.
	QSignalSpy made(manager(), &Manager::duplicateItemSuccess);
	manager()->refreshCurrentSceneMapping();
	// One signal is expected, for the new group. A second one would mean that the moved pair was
	// not recognised and got another twin.
	ASSERT_EQ(made.count(), 1);
	EXPECT_EQ(made.at(0).at(0).value<OBSSceneItem>().Get(), h);
	EXPECT_EQ(members(groupScene(h)), (Names{"A", "V:A"}));
	expectConsistent();

	// Moving from a name without pairs records nothing.
	manager()->moveItemMappings("nowhere", "J", {OBSSceneItem(b)});
	// Not even an empty entry may appear under the new name, so the name itself is asked for.
	EXPECT_FALSE(manager()->itemMaps().contains("J"));
}

TEST_F(SceneitemUpkeepTest, DropOrderPutsEachTwinBeforeItsItemAndRecordsItInItsNewContainer)
{
	ASSERT_NO_FATAL_FAILURE(buildMainWithGroup());
	OBSSceneItem twinA = twinOf(a), twinB = twinOf(b), twinG = groupTwin();
	// The children's twins live in the group's scene, so they are searched for there by uuid.
	obs_sceneitem_t *twinG1 = verticalWithUuid(groupScene(group), uuidOf(g1));
	obs_sceneitem_t *twinG2 = verticalWithUuid(groupScene(group), uuidOf(g2));
	ASSERT_TRUE(twinA && twinB && twinG && twinG1 && twinG2);

	// g2 lost its twin: it passes unchanged.
	obs_sceneitem_remove(twinG2);

	// Bottom first; a group's entry opens its items. A follows the group's
	// items but is top level; the collapsed group lists g1's twin as well.
	const std::vector<obs_sceneitem_order_info> order{{nullptr, b}, {nullptr, group}, {group, twinG1},
							  {group, g1},  {group, g2},      {nullptr, a}};
	std::vector<obs_sceneitem_order_info> result = manager()->reorderWithTwins(main, order);

	struct Entry {
		obs_sceneitem_t *group;
		obs_sceneitem_t *item;
	};
	// Six entries become nine: twins are put in front of b, group and a. The twin of g1 is already
	// in the list and stays single, and g2 has none and gets nothing.
	const std::vector<Entry> expected{{nullptr, twinB}, {nullptr, b},     {nullptr, twinG},
					  {nullptr, group}, {group, twinG1},  {group, g1},
					  {group, g2},      {nullptr, twinA}, {nullptr, a}};
	// The sizes must agree before the loop, which indexes both lists.
	ASSERT_EQ(result.size(), expected.size());
	for (size_t i = 0; i < expected.size(); ++i) {
		EXPECT_EQ(result[i].group, expected[i].group) << i;
		EXPECT_EQ(result[i].item, expected[i].item) << i << " " << nameOf(result[i].item);
	}

	// Pairs under the container they were listed in.
	auto key = [](obs_sceneitem_t *item) {
		return Manager::makeItemKey(obs_sceneitem_get_id(item), QString::fromStdString(uuidOf(item)));
	};
	// A pair is recorded by container: b, the group and a have no group in the list and go to
	// "main", while g1 goes to "G". The group's own pair points to its twin in main.
	const Manager::ItemMap expectedMain{{key(a), obs_sceneitem_get_id(twinA)},
					    {key(b), obs_sceneitem_get_id(twinB)},
					    {key(group), obs_sceneitem_get_id(twinG)}};
	EXPECT_EQ(manager()->itemMaps().value("main"), expectedMain);
	// The group's entry is made again from what was listed: g2's stale
	// pair goes with it.
	const Manager::ItemMap expectedG{{key(g1), obs_sceneitem_get_id(twinG1)}};
	EXPECT_EQ(manager()->itemMaps().value("G"), expectedG);

	// libobs takes the list as it is.
	struct Apply {
		std::vector<obs_sceneitem_order_info> *list;
	} apply{&result};
	// Runs the callback with the scene locked, so the new order is applied as one step. The
	// callback takes a single pointer, which leads to the list.
	obs_scene_atomic_update(
		main,
		[](void *param, obs_scene_t *scene) {
			auto *list = static_cast<Apply *>(param)->list;
			obs_scene_reorder_items2(scene, list->data(), list->size());
		},
		&apply);
	EXPECT_EQ(layout(main), (Names{"V:B", "B", "V:" + referenceName(), "G", "V:A", "A"}));
	// The children of a group are not part of main's layout, so they are compared separately. No
	// "V:g2" appears, because reordering does not create missing twins.
	EXPECT_EQ(layout(groupScene(group)), (Names{"V:g1", "g1", "g2"}));
}

// The opposite case to "G" above. There one listed pair was enough for the entry to be made again;
// here no listed item has a twin, so there is nothing to put in its place.
TEST_F(SceneitemUpkeepTest, ContainerOfOnlyTwinlessItemsKeepsItsEntry)
{
	OBSSourceAutoRelease color = colorSource(vto::test::kRed, 100, 100, "lone");
	OBSSceneAutoRelease scene = obs_scene_create("solo");
	// No pass runs in this test, so the item stays without a twin although dual output is on.
	obs_sceneitem_t *lone = obs_scene_add(scene, color);
	showScene(scene);
	manager()->setItemMapping("solo", "kept-uuid", 41, 42);

	const std::vector<obs_sceneitem_order_info> order{{nullptr, lone}};
	const std::vector<obs_sceneitem_order_info> result = manager()->reorderWithTwins(scene, order);
	ASSERT_EQ(result.size(), 1u);
	EXPECT_EQ(result[0].item, lone);
	EXPECT_EQ(manager()->itemMaps().value("solo").value("41-kept-uuid", -1), 42);
}

TEST_F(SceneitemUpkeepTest, RenamesReachThePairsAndTheTwinsSettings)
{
	ASSERT_NO_FATAL_FAILURE(buildMainWithGroup());
	// The two items carry different names: the twin in main keeps the group's name, and the inner
	// item in the reference scene keeps the name of the scene. Each rename below must reach the
	// one that holds it.
	OBSSceneItem twin = groupTwin();
	obs_sceneitem_t *inner = twinOf(group);
	ASSERT_TRUE(twin && inner);
	// Copies taken before the renames. Ids and uuids do not depend on names, so the same pairs
	// must turn up unchanged under the new ones.
	const Manager::ItemMap groupPairs = manager()->itemMaps().value("G");
	const Manager::ItemMap mainPairs = manager()->itemMaps().value("main");

	obs_source_t *groupSource = obs_sceneitem_get_source(group);
	obs_source_set_name(groupSource, "Renamed group");
	// The source already has its new name by now, so the old one has to be passed along to find
	// the entry.
	manager()->renameScene(groupSource, "G", "Renamed group");
	EXPECT_EQ(privateString(twin, "referenceGroupName"), "Renamed group");
	EXPECT_FALSE(manager()->itemMaps().contains("G"));
	EXPECT_EQ(manager()->itemMaps().value("Renamed group"), groupPairs);

	obs_source_t *mainSource = obs_scene_get_source(main);
	obs_source_set_name(mainSource, "Renamed scene");
	manager()->renameScene(mainSource, "main", "Renamed scene");
	EXPECT_EQ(privateString(inner, "sceneName"), "Renamed scene");
	EXPECT_FALSE(manager()->itemMaps().contains("main"));
	EXPECT_EQ(manager()->itemMaps().value("Renamed scene"), mainPairs);
	// The lookups follow: the twins are found under the new names.
	EXPECT_EQ(twinOf(a).Get(), manager()->getTwinSceneItem(a).Get());
	// The child is found through the record of "Renamed group", so this covers the group's rename
	// as the line before covers the scene's.
	EXPECT_TRUE(twinOf(g1));
	expectConsistent();

	// Names without pairs, and calls missing a part, change nothing.
	const Manager::SceneItemMaps before = manager()->itemMaps();
	struct Case {
		obs_source_t *source;
		const char *oldName;
		const char *newName;
	};
	// The first case aims a name without pairs at one that has some, and those must survive. The
	// others leave out the source, the old name or the new name in turn.
	for (const Case &c : {Case{mainSource, "Nothing here", "Renamed group"}, Case{nullptr, "Renamed scene", "X"},
			      Case{mainSource, "", "X"}, Case{mainSource, "Renamed scene", ""}}) {
		manager()->renameScene(c.source, c.oldName, c.newName);
		EXPECT_EQ(manager()->itemMaps(), before) << c.oldName << " -> " << c.newName;
		EXPECT_EQ(privateString(twin, "referenceGroupName"), "Renamed group");
		EXPECT_EQ(privateString(inner, "sceneName"), "Renamed scene");
	}
}

TEST_F(SceneitemUpkeepTest, CopiedSceneHasNoReferenceSceneUntilTheNextPass)
{
	ASSERT_NO_FATAL_FAILURE(buildMainWithGroup());
	const std::string original = referenceName();
	// The copy refers to the same sources, and its items start with the settings of the originals,
	// including the name of main's reference scene.
	OBSSceneAutoRelease copy = vto_scene_duplicate(main, "copy", OBS_SCENE_DUP_REFS);
	ASSERT_TRUE(copy);
	obs_sceneitem_t *copiedGroup = nullptr;
	obs_sceneitem_t *copiedTwin = nullptr;
	Names horizontal;
	for (const OBSSceneItem &item : itemsOf(copy)) {
		if (vto_is_vertical_sceneitem(item)) {
			// This setting is what marks the twin of a group; vertical items of plain sources do
			// not have it.
			if (!privateString(item, "referenceGroupName").empty())
				copiedTwin = item;
			continue;
		}
		horizontal.push_back(nameOf(item));
		if (obs_sceneitem_is_group(item))
			copiedGroup = item;
	}
	ASSERT_TRUE(copiedGroup);
	// The copy's twins stay twins: nothing new shows on the horizontal canvas.
	std::sort(horizontal.begin(), horizontal.end());
	// The copied group's name is taken from the item itself, so the test does not depend on how
	// copying names it.
	EXPECT_EQ(horizontal, (Names{"A", "B", nameOf(copiedGroup)}));
	ASSERT_TRUE(copiedTwin);

	// Has to happen before the copy's first pass. While the copied twin still names main's
	// reference scene, the pass cannot treat it as a group without one.
	manager()->clearReferenceSceneNames(copy);
	EXPECT_EQ(privateString(copiedTwin, "referenceSceneName"), "");
	EXPECT_EQ(privateString(copiedTwin, "referenceGroupName"), "G");
	EXPECT_EQ(referenceName(), original) << "the original keeps its own";

	// The next call handles the current scene only, so the copy has to be the one shown.
	showScene(copy);
	manager()->refreshCurrentSceneMapping();
	OBSSceneItem rebuilt = manager()->getTwinSceneItem(copiedGroup);
	ASSERT_TRUE(rebuilt);
	const std::string fresh = manager()->getReferenceSceneName(rebuilt).toStdString();
	EXPECT_FALSE(fresh.empty());
	EXPECT_NE(fresh, original);
	EXPECT_EQ(manager()->referenceScenes().count(QString::fromStdString(fresh)), 1u);
	OBSSceneItem inner = manager()->getMappedSceneItem(copiedGroup);
	ASSERT_TRUE(inner);
	// The inner item must name the copy and not main, or the new reference scene would belong to
	// the wrong scene.
	EXPECT_EQ(privateString(inner, "sceneName"), "copy");
	expectConsistent();
}

TEST_F(SceneitemUpkeepTest, ReferenceScenesAreBoundToTheScenesTheirItemsName)
{
	OBSSourceAutoRelease color = colorSource(vto::test::kRed, 100, 100, "red");
	OBSSceneAutoRelease parent = obs_scene_create("parent");
	showScene(parent);
	struct Case {
		const char *sceneName;
		bool bound;
		OBSScene reference = nullptr;
		obs_sceneitem_t *inner = nullptr;
	};
	// One name leads to a scene and three do not: "red" is a source but no scene, "" names
	// nothing, and "missing" does not exist.
	std::vector<Case> cases{{"parent", true}, {"red", false}, {"", false}, {"missing", false}};
	// All alive at once: one scene's binding never meets another's address.
	for (Case &c : cases) {
		const std::string name = std::string("R-") + c.sceneName;
		OBSSceneAutoRelease reference = vto_create_vertical_scene(name.c_str());
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "sceneName", c.sceneName);
		// The settings go in with the item, so the scene's name is there before the binding step
		// reads it.
		c.inner = vto_vertical_scene_add(reference, color, nullptr, settings);
		ASSERT_TRUE(c.inner);
		c.reference = reference.Get();
		manager()->addReferenceScene(QString::fromStdString(name), reference);
	}
	// A single call handles the four reference scenes together, so a name that cannot be resolved
	// must not stop the others.
	manager()->updateMappedScenes();

	// libobs registers a source's hotkeys with its weak reference, and a source has one such
	// object. Comparing pointers therefore tells whose hotkey it is.
	OBSWeakSourceAutoRelease parentWeak = obs_source_get_weak_source(obs_scene_get_source(parent));
	for (const Case &c : cases) {
		OBSSceneAutoRelease bound = vto_get_bound_scene(c.reference);
		EXPECT_EQ(bound.Get(), c.bound ? parent.Get() : nullptr) << c.sceneName;
		// The item's keys now belong to the scene that shows it.
		const obs_hotkey_id show = vto_get_sceneitem_hotkey_ids(c.inner).first;
		struct Find {
			obs_hotkey_id id;
			void *registerer = nullptr;
		} find{show};
		obs_enum_hotkeys(
			[](void *param, obs_hotkey_id id, obs_hotkey_t *key) {
				auto *f = static_cast<Find *>(param);
				if (id == f->id)
					f->registerer = obs_hotkey_get_registerer(key);
				return true;
			},
			&find);
		// Compares two truth values: a bound item's hotkey must belong to parent, while for the
		// others it is enough that it does not.
		EXPECT_EQ(find.registerer == parentWeak.Get(), c.bound) << c.sceneName;
	}
}

// The binding of a reference scene made outside a pass is put off, because its item, which names
// the scene to bind to, is added only after createReferenceScene returns.
TEST_F(SceneitemUpkeepTest, NewReferenceSceneIsBoundOnTheNextTurn)
{
	ASSERT_NO_FATAL_FAILURE(buildMainWithGroup());
	OBSSourceAutoRelease other = obs_source_create("color_source", "H", nullptr, nullptr);
	obs_sceneitem_t *plain = obs_scene_add(main, other);
	// A reference scene made outside a pass: its item comes after the call.
	auto [name, referenceName, reference] = manager()->createReferenceScene(plain);
	ASSERT_TRUE(reference);
	EXPECT_EQ(manager()->referenceScenes().count(referenceName), 1u);
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "sceneName", "main");
	ASSERT_TRUE(vto_vertical_scene_add(reference, other, nullptr, settings));
	// Shows that nothing is bound yet at this point, so the binding seen below must come from the
	// later turn.
	OBSSceneAutoRelease before = vto_get_bound_scene(reference);
	EXPECT_FALSE(before);

	// The event loop has to run for the binding to happen. The condition is tried again until it
	// holds or ten seconds have passed, and each try releases the scene it was given.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			OBSSceneAutoRelease bound = vto_get_bound_scene(reference);
			return bound.Get() == main.Get();
		},
		std::chrono::seconds(10)));
}

TEST_F(SceneitemUpkeepTest, ClearingRemovesEveryReferenceSceneAndTheSavedStates)
{
	ASSERT_NO_FATAL_FAILURE(buildMainWithGroup());
	OBSSourceAutoRelease yellow = colorSource(0xFF00FFFF, 100, 100, "y");
	// This scene is never shown. Its group still gets a reference scene because the pass below
	// goes over all scenes, which makes two with main's.
	OBSSceneAutoRelease second = obs_scene_create("second");
	obs_sceneitem_t *other = obs_scene_add_group(second, "G2");
	obs_sceneitem_group_add_item(other, obs_scene_add(second, yellow));
	// Kept across the clearing, so that the flag can be read again from the same settings object
	// at the end.
	OBSDataAutoRelease flag = obs_sceneitem_get_private_settings(other);
	obs_data_set_bool(flag, "groupSelectedWithDualOutput", true);
	manager()->refreshAllScenesMapping();
	ASSERT_EQ(manager()->referenceScenes().size(), 2u);
	// Collected before the clearing empties the record, and weak, so that the test does not keep
	// the scenes alive.
	std::vector<OBSWeakSourceAutoRelease> references;
	for (const auto &[name, scene] : manager()->referenceScenes())
		references.emplace_back(obs_source_get_weak_source(obs_scene_get_source(scene)));
	// Saving also leaves the states in the manager, as the next line confirms; without that the
	// later check for their absence would prove nothing.
	OBSDataArrayAutoRelease saved = manager()->saveVerticalItemsInfo();
	ASSERT_TRUE(manager()->hasVerticalItemsInfo());

	manager()->clear();
	for (const OBSWeakSourceAutoRelease &weak : references)
		EXPECT_TRUE(sourceRemoved(weak));
	// Asks the engine and not the record, so a reference scene that was forgotten but not removed
	// would show up here.
	EXPECT_TRUE(livingVerticalScenes().empty());
	EXPECT_TRUE(manager()->referenceScenes().empty());
	EXPECT_TRUE(manager()->itemMaps().isEmpty());
	EXPECT_FALSE(manager()->hasVerticalItemsInfo());
	// The group item itself survives the clearing, so a flag in its settings has to be reset
	// explicitly.
	EXPECT_FALSE(obs_data_get_bool(flag, "groupSelectedWithDualOutput"));
}

} // namespace upkeep_test
