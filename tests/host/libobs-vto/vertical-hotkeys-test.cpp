// The hotkeys of both canvases: the enumerations hold a vertical item's own
// hotkeys, bindings load through the layer, and the ids of scene items' and
// vertical items' hotkeys are told apart from the rest.

#include "vertical-fixture.h"

#include <libobs-vto/vertical-canvas.h>

#include <gmock/gmock.h>

#include <map>
#include <set>
#include <string>

using namespace vto::test;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

// The ids of the hotkeys of those names, as libobs itself lists them.
std::map<std::string, obs_hotkey_id> vhk_ids_by_name()
{
	// The map travels through the void pointer because the C-style callback is a lambda that can
	// capture nothing. If two hotkeys share a name, the later one in the walk overwrites the
	// earlier id.
	std::map<std::string, obs_hotkey_id> ids;
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id id, obs_hotkey_t *key) {
			(*static_cast<std::map<std::string, obs_hotkey_id> *>(param))[obs_hotkey_get_name(key)] = id;
			return true;
		},
		&ids);
	return ids;
}

// Each test starts with three kinds of hotkey registered: those of a horizontal item, those of its
// vertical twin, and one front-end hotkey that belongs to no item. Both items show the source
// "blue", whose name ends their hotkeys' names.
class VerticalHotkeysTest : public VerticalEngineTest {
protected:
	void SetUp() override
	{
		VerticalEngineTest::SetUp();
		// A fatal assertion in the base SetUp only leaves that function, so without this check the
		// lines below would run on an engine that failed to start.
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
		scene = obs_scene_create("vhk scene");
		blue = colorSource(kBlue, 100, 100, "blue");
		horizontal = obs_scene_add(scene, blue);
		twin = vto_vertical_scene_add(scene, blue, horizontal);
		ASSERT_NE(twin, nullptr);
		frontend = obs_hotkey_register_frontend("vhk.frontend", "A front-end hotkey", nullptr, nullptr);
	}

	void TearDown() override
	{
		// TearDown also runs when SetUp stopped early, and then the id still holds its initial
		// invalid value.
		if (frontend != OBS_INVALID_HOTKEY_ID)
			obs_hotkey_unregister(frontend);
		// The references go before the base TearDown. Left to the members' destructors, they would
		// be released only after it had run.
		blue = nullptr;
		scene = nullptr;
		VerticalEngineTest::TearDown();
	}

	OBSSceneAutoRelease scene;
	OBSSourceAutoRelease blue;
	// Borrowed pointers: the scene owns its items, so nothing here releases them.
	obs_sceneitem_t *horizontal = nullptr;
	obs_sceneitem_t *twin = nullptr;
	obs_hotkey_id frontend = OBS_INVALID_HOTKEY_ID;
};

TEST_F(VerticalHotkeysTest, TheEnumerationHoldsBothCanvasesHotkeys)
{
	std::set<std::string> names;
	vto_enum_hotkeys_all(
		[](void *param, obs_hotkey_id, obs_hotkey_t *key) {
			static_cast<std::set<std::string> *>(param)->insert(obs_hotkey_get_name(key));
			return true;
		},
		&names);
	for (const char *name : {"vto.show_vertical_item.blue", "vto.hide_vertical_item.blue",
				 "libobs.show_scene_item.blue", "libobs.hide_scene_item.blue", "vhk.frontend"})
		EXPECT_EQ(names.count(name), 1u) << name;

	// A callback answering false ends the walk.
	int seen = 0;
	// At least the five hotkeys checked above exist, so a walk that ignored the answer would count
	// more than one.
	vto_enum_hotkeys_all(
		[](void *param, obs_hotkey_id, obs_hotkey_t *) {
			++*static_cast<int *>(param);
			return false;
		},
		&seen);
	EXPECT_EQ(seen, 1);
}

TEST_F(VerticalHotkeysTest, BindingsOfAVerticalItemLoadAndEnumerateThroughTheLayer)
{
	const auto [show, hide] = vto_get_sceneitem_hotkey_ids(twin);
	ASSERT_NE(show, OBS_INVALID_HOTKEY_ID);
	// One combination with a modifier and one without, so a lost modifier shows in the comparison
	// below.
	obs_key_combination_t keys[] = {{INTERACT_CONTROL_KEY, OBS_KEY_F5}, {0, OBS_KEY_F6}};
	vto_obs_hotkey_load_bindings(show, keys, 2);

	// The walk passes the bindings of every hotkey, so the callback needs the wanted id next to
	// the list it fills.
	struct Query {
		obs_hotkey_id id;
		std::vector<std::pair<uint32_t, obs_key_t>> keys;
	} query{show, {}};
	vto_enum_hotkey_bindings_all(
		[](void *param, size_t, obs_hotkey_binding_t *binding) {
			auto *q = static_cast<Query *>(param);
			if (obs_hotkey_binding_get_hotkey_id(binding) == q->id) {
				const obs_key_combination_t c = obs_hotkey_binding_get_key_combination(binding);
				q->keys.emplace_back(c.modifiers, c.key);
			}
			return true;
		},
		&query);
	EXPECT_THAT(query.keys, UnorderedElementsAre(std::pair<uint32_t, obs_key_t>{INTERACT_CONTROL_KEY, OBS_KEY_F5},
						     std::pair<uint32_t, obs_key_t>{0, OBS_KEY_F6}));
	EXPECT_THAT(keysOf(show), UnorderedElementsAre(OBS_KEY_F5, OBS_KEY_F6)) << "libobs holds the same";

	// Loading replaces; none clears.
	vto_obs_hotkey_load_bindings(show, keys + 1, 1);
	// The array's second entry was loaded alone: F5 must be gone and F6 must be there once, not
	// twice.
	EXPECT_THAT(keysOf(show), ElementsAre(OBS_KEY_F6));
	vto_obs_hotkey_load_bindings(show, nullptr, 0);
	EXPECT_TRUE(keysOf(show).empty());
	// The hide hotkey was given no keys, so loading bindings for its sibling must not have touched
	// it.
	EXPECT_TRUE(keysOf(hide).empty());
}

TEST_F(VerticalHotkeysTest, ItemAndVerticalHotkeyIdsAreToldApart)
{
	// The ids come from libobs' own list, not from the layer, so the answers below are checked
	// against an independent source.
	const std::map<std::string, obs_hotkey_id> ids = vhk_ids_by_name();
	struct Case {
		const char *name;
		bool item;
		bool vertical;
	};
	// A vertical item's hotkey counts as an item's hotkey too, so it expects true from both
	// questions; a horizontal item's expects true only from the first.
	const Case cases[] = {
		{"vto.show_vertical_item.blue", true, true},
		{"vto.hide_vertical_item.blue", true, true},
		{"libobs.show_scene_item.blue", true, false},
		{"libobs.hide_scene_item.blue", true, false},
		{"vhk.frontend", false, false},
	};
	for (const Case &c : cases) {
		// Fatal, because the at() calls below throw when the name is absent.
		ASSERT_EQ(ids.count(c.name), 1u) << c.name;
		EXPECT_EQ(vto_is_sceneitem_hotkey_id(ids.at(c.name)), c.item) << c.name;
		EXPECT_EQ(vto_is_vertical_hotkey_id(ids.at(c.name)), c.vertical) << c.name;
	}
	EXPECT_FALSE(vto_is_sceneitem_hotkey_id(OBS_INVALID_HOTKEY_ID));
	EXPECT_FALSE(vto_is_vertical_hotkey_id(OBS_INVALID_HOTKEY_ID));
	// The ids agree with the item's own.
	EXPECT_EQ(vto_get_sceneitem_hotkey_ids(twin).first, ids.at("vto.show_vertical_item.blue"));
	EXPECT_EQ(vto_get_sceneitem_hotkey_ids(horizontal).first, ids.at("libobs.show_scene_item.blue"));
}

TEST_F(VerticalHotkeysTest, AVerticalItemAddedAfterAnAnswerIsKnownAtOnce)
{
	// An answer was given, then a second source gets its twin.
	ASSERT_FALSE(vto_is_vertical_hotkey_id(frontend));
	// The question about the front-end hotkey came first, so an answer built from the hotkeys
	// known at that moment and kept unchanged would miss this source's twin.
	OBSSourceAutoRelease green = colorSource(kGreen, 50, 50, "green");
	obs_sceneitem_t *greenItem = obs_scene_add(scene, green);
	obs_sceneitem_t *greenTwin = vto_vertical_scene_add(scene, green, greenItem);
	ASSERT_NE(greenTwin, nullptr);
	const auto [show, hide] = vto_get_sceneitem_hotkey_ids(greenTwin);
	EXPECT_TRUE(vto_is_vertical_hotkey_id(show));
	EXPECT_TRUE(vto_is_vertical_hotkey_id(hide));
	EXPECT_FALSE(vto_is_vertical_hotkey_id(vto_get_sceneitem_hotkey_ids(greenItem).first));
	EXPECT_TRUE(vto_is_sceneitem_hotkey_id(vto_get_sceneitem_hotkey_ids(greenItem).first));

	// A source hotkey of a plain source is no item's.
	const obs_hotkey_id own = obs_hotkey_register_source(green, "vhk.source", "A source hotkey", nullptr, nullptr);
	// The hotkey is registered on the source itself and not on a scene item, though that source
	// has items on both canvases.
	EXPECT_FALSE(vto_is_sceneitem_hotkey_id(own));
	obs_hotkey_unregister(own);
}

// A plain TEST without the fixture, so no engine is started for it.
TEST(VerticalHotkeysWithoutEngine, AnswerNothingAndTouchNothing)
{
	int seen = 0;
	vto_enum_hotkeys_all(
		[](void *param, obs_hotkey_id, obs_hotkey_t *) {
			++*static_cast<int *>(param);
			return true;
		},
		&seen);
	vto_enum_hotkey_bindings_all(
		[](void *param, size_t, obs_hotkey_binding_t *) {
			++*static_cast<int *>(param);
			return true;
		},
		&seen);
	// Zero is an ordinary hotkey id, unlike OBS_INVALID_HOTKEY_ID, so the false answers below do
	// not come from a check for the invalid value.
	vto_obs_hotkey_load_bindings(0, nullptr, 0);
	EXPECT_EQ(seen, 0);
	EXPECT_FALSE(vto_is_sceneitem_hotkey_id(0));
	EXPECT_FALSE(vto_is_vertical_hotkey_id(0));
}

} // namespace
