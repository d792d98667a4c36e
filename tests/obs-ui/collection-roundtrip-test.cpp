// Save, clear and load give the same collection; files of other writers load.

#include "collection-fixture.hpp"
#include "mainwin-test-plugin.hpp"

#include "scene-collection-texts.hpp"
#include "scene/VTOSceneListView.h"
#include "source-tree.hpp"

#include <harness/events.h>
#include <harness/test-env.h>

#include <libobs-vto/vertical-canvas.h>
#include <obs-compat/obs-compat.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// The returned item belongs to the scene: callers here don't release it and use it only while the
// scene lives.
obs_sceneitem_t *addItem(obs_scene_t *scene, obs_source_t *source)
{
	return obs_scene_add(scene, source);
}

// Everything a collection carries, made through libobs as a user would.
void buildCollection(OBSBasic &window)
{
	// As a first start leaves it: one scene, the default transitions.
	window.CreateDefaultScene(false);
	OBSSourceAutoRelease red = CollectionTest::colorSource("Red");
	OBSSourceAutoRelease blue = CollectionTest::colorSource("Blue", 0xFFFF0000);
	OBSDataAutoRelease filterSettings = obs_data_create();
	obs_data_set_double(filterSettings, "opacity", 0.5);
	// A private source is not in libobs's list of named sources, so the filter reaches the file
	// only as part of Red, the source it is attached to.
	OBSSourceAutoRelease filter = obs_source_create_private("color_filter_v2", "Dim", filterSettings);
	ASSERT_TRUE(filter);
	obs_source_filter_add(red, filter);

	// With the default scene these make the four scene_order entries the first test expects; the
	// group added below is no scene of its own there.
	OBSSceneAutoRelease main = obs_scene_create("Main");
	OBSSceneAutoRelease guest = obs_scene_create("Guest");
	OBSSceneAutoRelease nested = obs_scene_create("Nested");
	addItem(nested, blue);
	obs_sceneitem_t *redItem = addItem(main, red);
	// A scene goes into another one as its source. This gives Main an item called Nested, whose
	// show and hide hotkeys the later tests look up by name.
	addItem(main, obs_scene_get_source(nested));
	obs_sceneitem_t *grouped = addItem(main, blue);
	obs_sceneitem_t *group = obs_scene_add_group(main, "Group");
	ASSERT_TRUE(group);
	// The item has to be in the group's own scene already. It is moved, not copied, so Blue leaves
	// the top level of Main and the save has to keep it inside the group.
	obs_sceneitem_group_add_item(group, grouped);
	// Red is now shared by two scenes and is the one item in Guest, which is why the source list
	// must count 1 once Guest is current after the reload.
	addItem(guest, red);
	{
		// A twin carries the uuid it shares with its horizontal item.
		OBSDataAutoRelease twinSettings = obs_data_create();
		obs_data_set_string(twinSettings, "uuid", "5b1e4a0c-3f7d-4c2a-9e61-0d8f2b7a9c14");
		ASSERT_TRUE(vto_vertical_scene_add(main, red, redItem, twinSettings));
	}

	// A binding on the scene's switch hotkey.
	obs_hotkey_id hotkey = OBS_INVALID_HOTKEY_ID;
	// Hotkeys are found by walking all of them: the callback writes the matching id through param,
	// and the id stays OBS_INVALID_HOTKEY_ID if nothing matches.
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id id, obs_hotkey_t *key) {
			// Every scene registers a hotkey under this same name, so the name cannot tell them
			// apart; the source that registered it does.
			if (std::string(obs_hotkey_get_name(key)) == "OBSBasic.SelectScene" &&
			    obs_hotkey_get_registerer_type(key) == OBS_HOTKEY_REGISTERER_SOURCE) {
				// For a source hotkey the registerer is a weak reference that is only borrowed
				// here. The strong reference made from it is released at the end of this block.
				obs_weak_source_t *weak =
					static_cast<obs_weak_source_t *>(obs_hotkey_get_registerer(key));
				OBSSourceAutoRelease owner = obs_weak_source_get_source(weak);
				if (sceneNameOf(owner) == "Guest")
					*static_cast<obs_hotkey_id *>(param) = id;
			}
			// Returning true goes on with the walk; false would end it.
			return true;
		},
		&hotkey);
	ASSERT_NE(hotkey, OBS_INVALID_HOTKEY_ID) << "every scene gets its switch hotkey";
	obs_key_combination_t combo = {INTERACT_CONTROL_KEY, OBS_KEY_F5};
	// Loading bindings replaces whatever the hotkey had, so Ctrl+F5 is its single binding
	// afterwards.
	obs_hotkey_load_bindings(hotkey, &combo, 1);

	// The order is kept per scene, by the UUIDs of the scene and the source, so it survives a
	// reload only if both UUIDs do.
	window.MixerOrder().insertSource(obs_source_get_uuid(obs_scene_get_source(main)), obs_source_get_uuid(red),
					 "Red");
	window.MixerOrder().insertSource(obs_source_get_uuid(obs_scene_get_source(main)), obs_source_get_uuid(blue),
					 "Blue");
	// A transition the user set up, made current.
	OBSDataAutoRelease dipSettings = obs_data_create();
	obs_data_set_int(dipSettings, "color", 0xFF00FF00);
	OBSSourceAutoRelease dip = obs_source_create_private("fade_to_color_transition", "Dip", dipSettings);
	ASSERT_TRUE(obs_source_configurable(dip));
	// The transition joins the list before it is chosen. It is also the one entry the first test
	// expects under "transitions".
	window.SceneList()->AddTransition(dip);
	window.SceneList()->SetTransition(dip);
	// Differs from the default of 300, so a duration lost on the way through the file would show.
	window.SceneList()->setTransitionDuration(450);

	// Guest is neither the first scene made nor the last, so a load that fell back to either would
	// not pass for one that read current_scene.
	window.SetCurrentScene(obs_scene_get_source(guest), true);
}

// Compares two saves with each other, one from before the clear and one from after the reload.
// What the load drops or alters shows as a difference without a full expected document being
// written down; the checks on the first save make sure the data was there to lose.
TEST_F(CollectionTest, SaveClearLoadGivesTheSameDocument)
{
	buildCollection(window());
	// A failed ASSERT inside the helper returns from the helper alone, so the test has to stop
	// itself here.
	ASSERT_FALSE(HasFatalFailure());
	// Lets work queued by the building steps run before the save reads the state.
	ASSERT_TRUE(vto::test::drainEvents());

	const std::string first = path("show.json");
	ASSERT_TRUE(window().Save(first.c_str()));
	const nlohmann::json saved = normalisedCollection(first);
	ASSERT_TRUE(saved.is_object());
	EXPECT_EQ(saved["current_scene"], "Guest");
	// The default scene, Main, Guest and Nested.
	EXPECT_EQ(saved["scene_order"].size(), 4u);
	EXPECT_EQ(saved["current_transition"], "Dip");
	EXPECT_EQ(saved["transition_duration"], 450);
	ASSERT_EQ(saved["transitions"].size(), 1u);
	EXPECT_EQ(saved["transitions"][0]["id"], "fade_to_color_transition");
	EXPECT_EQ(saved["verticalSceneitemsInfo"].size(), 1u);

	// Without the clear, objects left from building could make the second save match even if the
	// load restored nothing.
	window().ClearSceneData();
	EXPECT_FALSE(window().IsClearingFailed());
	{
		// The lookup hands back a new reference if it finds something; the block releases it
		// before the load.
		OBSSourceAutoRelease gone = obs_get_source_by_name("Red");
		EXPECT_FALSE(gone) << "clearing removes every source";
	}

	window().Load(first.c_str(), false);
	EXPECT_FALSE(window().IsSaveDeferred());
	// A second file keeps the first one intact, so a failure leaves both for comparison.
	const std::string second = path("again.json");
	ASSERT_TRUE(window().Save(second.c_str()));
	const nlohmann::json reloaded = normalisedCollection(second);
	EXPECT_EQ(saved, reloaded) << saved.dump(1) << "\n----\n" << reloaded.dump(1);

	// What the window shows follows the file.
	const std::vector<std::string> order = window().SceneList()->getSceneOrder();
	// The expected order is taken from the saved file, which ties the list on screen to the
	// document and not to the order of creation.
	std::vector<std::string> expected;
	for (const auto &entry : saved["scene_order"])
		expected.push_back(entry["name"]);
	EXPECT_EQ(order, expected);
	OBSSceneAutoRelease current = window().GetCurrentScene();
	EXPECT_EQ(sceneNameOf(obs_scene_get_source(current)), "Guest");
	EXPECT_EQ(window().SourceList()->Count(), 1);
}

// The ids of the hotkeys of that name the sources of the collection have.
std::vector<obs_hotkey_id> source_hotkeys_named(const std::string &name)
{
	// The callback is a plain function pointer and cannot capture, so the wanted name and the
	// result list travel together behind its one void pointer.
	std::pair<const std::string *, std::vector<obs_hotkey_id>> query{&name, {}};
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id id, obs_hotkey_t *key) {
			auto *q = static_cast<decltype(query) *>(param);
			// An empty name matches every hotkey a source registered; the test below uses that to
			// check that none is left after a clear.
			if (obs_hotkey_get_registerer_type(key) == OBS_HOTKEY_REGISTERER_SOURCE &&
			    (q->first->empty() || *q->first == obs_hotkey_get_name(key)))
				q->second.push_back(id);
			return true;
		},
		&query);
	return query.second;
}

// The clear takes the collection's hotkeys down ahead of its sources: the
// next load must still give an item's show and hide hotkeys their keys.
TEST_F(CollectionTest, AfterAClearTheReloadedItemsHotkeysHaveTheirKeys)
{
	buildCollection(window());
	ASSERT_FALSE(HasFatalFailure());
	const std::vector<obs_hotkey_id> shows = source_hotkeys_named("libobs.show_scene_item.Nested");
	const std::vector<obs_hotkey_id> hides = source_hotkeys_named("libobs.hide_scene_item.Nested");
	// Nested is an item of Main alone, so one hotkey of each kind is expected. With more, the
	// bindings loaded below could land on the wrong item.
	ASSERT_EQ(shows.size(), 1u);
	ASSERT_EQ(hides.size(), 1u);
	// The two combinations differ in key and in modifiers, so a load that swapped show and hide,
	// or dropped Shift, is caught.
	obs_key_combination_t show = {INTERACT_SHIFT_KEY, OBS_KEY_F6};
	obs_key_combination_t hide = {0, OBS_KEY_F7};
	obs_hotkey_load_bindings(shows[0], &show, 1);
	obs_hotkey_load_bindings(hides[0], &hide, 1);
	const std::string file = path("keys.json");
	ASSERT_TRUE(window().Save(file.c_str()));

	window().ClearSceneData();
	EXPECT_FALSE(window().IsClearingFailed());
	EXPECT_TRUE(source_hotkeys_named("").empty()) << "no hotkey outlives its source";

	window().Load(file.c_str(), false);
	struct Case {
		const char *name;
		obs_key_combination_t keys;
	} cases[] = {{"libobs.show_scene_item.Nested", show}, {"libobs.hide_scene_item.Nested", hide}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The ids are looked up again because the clear unregistered the old hotkeys; the reloaded
		// items have registered new ones.
		const std::vector<obs_hotkey_id> ids = source_hotkeys_named(c.name);
		ASSERT_EQ(ids.size(), 1u);
		struct Bound {
			obs_hotkey_id id;
			std::vector<std::pair<uint32_t, obs_key_t>> keys;
		} bound{ids[0], {}};
		// libobs walks the bindings of all hotkeys together, so the callback keeps those whose id
		// is the wanted one.
		obs_enum_hotkey_bindings(
			[](void *param, size_t, obs_hotkey_binding_t *binding) {
				auto *b = static_cast<Bound *>(param);
				if (obs_hotkey_binding_get_hotkey_id(binding) == b->id) {
					const obs_key_combination_t keys =
						obs_hotkey_binding_get_key_combination(binding);
					b->keys.emplace_back(keys.modifiers, keys.key);
				}
				return true;
			},
			&bound);
		// Comparing the whole list also catches a binding that was loaded twice, not just one that
		// is absent or wrong.
		EXPECT_EQ(bound.keys, (std::vector<std::pair<uint32_t, obs_key_t>>{{c.keys.modifiers, c.keys.key}}));
	}
}

// What the clear's speed rests on: libobs unregisters what is left of an
// item's hotkeys when its scene goes, searching them all for each item. That
// holds for the scenes only the lists hold too, which go as soon as the
// lists let go of them.
TEST_F(CollectionTest, NoSceneOfAClearedCollectionGoesWhileItemHotkeysAreLeft)
{
	buildCollection(window());
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(vto::test::drainEvents());
	// The handler runs on whichever thread libobs destroys a source on, so both lists are guarded
	// by the mutex.
	struct Seen {
		std::mutex mutex;
		std::vector<std::string> scenes;
		std::vector<std::string> leftWith; // a scene that went with item hotkeys left
	} seen;
	auto destroyed = [](void *param, calldata_t *cd) {
		auto *s = static_cast<Seen *>(param);
		auto *source = static_cast<obs_source_t *>(calldata_ptr(cd, "source"));
		// A group is a scene inside but is not returned by obs_scene_from_source, so it needs its
		// own check. Other sources are of no interest here.
		if (!obs_scene_from_source(source) && !obs_group_from_source(source))
			return;
		int items = 0;
		// Counts item hotkeys of all scenes, not just of the one that is going. The clear
		// therefore has to take every one down before the first scene is destroyed.
		obs_enum_hotkeys(
			[](void *param, obs_hotkey_id, obs_hotkey_t *key) {
				const std::string name = obs_hotkey_get_name(key);
				// rfind with position 0 can match only at the start, so this is a prefix test.
				// "libobs.show_scene_item.Red" adds 1 for the first prefix and 0 for the other
				// three; "OBSBasic.SelectScene" adds nothing.
				for (const char *prefix : {"libobs.show_scene_item.", "libobs.hide_scene_item.",
							   "vto.show_vertical_item.", "vto.hide_vertical_item."})
					*static_cast<int *>(param) += name.rfind(prefix, 0) == 0;
				return true;
			},
			&items);
		// The name is copied into a string because the pointer is good only as long as the source
		// that is being destroyed.
		const char *name = obs_source_get_name(source);
		std::lock_guard lock(s->mutex);
		s->scenes.emplace_back(name ? name : "");
		// Gives entries such as "Main (2)", so a failure names the scene and how many hotkeys were
		// left.
		if (items)
			s->leftWith.push_back(s->scenes.back() + " (" + std::to_string(items) + ")");
	};
	// Connected just for the clear, since the handler writes to a local of this test.
	// Disconnecting takes the same function and the same data pointer.
	signal_handler_connect(obs_get_signal_handler(), "source_destroy", destroyed, &seen);
	window().ClearSceneData();
	EXPECT_FALSE(window().IsClearingFailed());
	signal_handler_disconnect(obs_get_signal_handler(), "source_destroy", destroyed, &seen);

	std::lock_guard lock(seen.mutex);
	// Guards against passing for nothing: had no destruction been seen, leftWith would be empty
	// too. Naming all four also means they were gone by the time the clear returned.
	for (const char *scene : {"Main", "Guest", "Nested", "Group"})
		EXPECT_NE(std::find(seen.scenes.begin(), seen.scenes.end(), scene), seen.scenes.end()) << scene;
	EXPECT_EQ(seen.leftWith, std::vector<std::string>{});
}

TEST_F(CollectionTest, PluginDataRoundTripsThroughSaveClearAndLoad)
{
	MainwinPlugin plugin;
	ASSERT_TRUE(plugin.loaded()) << dlerror();
	// The last argument names the source whose presence the plug-in reports in each call, which is
	// how the order of loading is seen below.
	plugin.keepCollectionData(true, "kept by the plug-in", "Red");
	{
		OBSSceneAutoRelease scene = obs_scene_create("Stage");
		OBSSourceAutoRelease red = colorSource("Red");
		obs_scene_add(scene, red);
	}
	const std::string file = path("plugin.json");
	ASSERT_TRUE(window().Save(file.c_str()));
	nlohmann::json doc = readJson(file);
	EXPECT_EQ(doc["modules"]["mwtest"]["value"], "kept by the plug-in");
	// A plug-in that is not loaded now keeps its member too.
	doc["modules"]["absent-plugin"] = {{"n", 3}};
	// The temporary stream is closed at the end of this statement, so the file is complete before
	// the load reads it.
	std::ofstream(file) << doc.dump();

	window().ClearSceneData();
	// The plug-in now holds another value than the file, so the calls below can report "kept by
	// the plug-in" only if the data came from the file.
	plugin.keepCollectionData(true, "changed after the save", "Red");
	window().Load(file.c_str(), false);
	// The exact list fixes the number of calls as well as their order: one preload while Red does
	// not exist yet, then one load when it does.
	EXPECT_EQ(plugin.collectionCalls(), (std::vector<std::string>{"preload kept by the plug-in without Red",
								      "load kept by the plug-in with Red"}))
		<< "preload before the sources, load after them, both with the saved data";

	ASSERT_TRUE(window().Save(path("plugin-again.json").c_str()));
	const nlohmann::json again = readJson(path("plugin-again.json"));
	// The loaded plug-in is asked for its data anew at the save, hence the later value. The entry
	// of the absent one has nobody to write it and must be carried over from the load.
	EXPECT_EQ(again["modules"]["mwtest"]["value"], "changed after the save");
	EXPECT_EQ(again["modules"]["absent-plugin"]["n"], 3);
	plugin.keepCollectionData(false);
}

TEST_F(CollectionTest, AfterTwoCollectionSwitchesThePreviewIsDrawnOncePerFrame)
{
	// The clear at the end of each round keeps the first scene out of the second file, so each
	// file holds one collection.
	for (const char *name : {"First", "Second"}) {
		OBSSceneAutoRelease scene = obs_scene_create(name);
		OBSSourceAutoRelease red = colorSource("Red");
		obs_scene_add(scene, red);
		ASSERT_TRUE(window().Save(path(name).c_str()));
		window().ClearSceneData();
	}
	obs_display_t *display = showPreview();
	ASSERT_NE(display, nullptr) << "the preview never drew";
	// Called once per frame of the display, next to the preview's own.
	std::atomic<uint64_t> frames = 0;
	// The counter is atomic because the display draws on libobs's graphics thread while the test
	// reads it here.
	auto count = [](void *param, uint32_t, uint32_t) { ++*static_cast<std::atomic<uint64_t> *>(param); };
	obs_display_add_draw_callback(display, count, &frames);

	for (const char *name : {"First", "Second"}) {
		window().Load(path(name).c_str(), false);
		// Each loaded collection is drawn before the next step, so whatever a switch adds to the
		// drawing is in place when the counting starts.
		drawPreviewAgain();
	}

	// The preview counter is read first here and last below, so its span encloses that of the
	// frames. Over 30 frames a preview drawn twice would count about 60 and miss by far more than
	// the allowed 2.
	const uint64_t previewBefore = window().PreviewFramesDrawn();
	const uint64_t framesBefore = frames;
	ASSERT_TRUE(vto::test::waitUntil([&] { return frames >= framesBefore + 30; }, 10s));
	const uint64_t framesAfter = frames;
	const uint64_t previewAfter = window().PreviewFramesDrawn();
	obs_display_remove_draw_callback(display, count, &frames);
	// Reads of the two counters may fall into different frames.
	EXPECT_NEAR(double(previewAfter - previewBefore), double(framesAfter - framesBefore), 2.0);
}

TEST_F(CollectionTest, ACollectionOfLibobsOwnSaveLoads)
{
	{
		OBSSourceAutoRelease red = colorSource("Plain");
		OBSSceneAutoRelease scene = obs_scene_create("Only");
		obs_scene_add(scene, red);
		// This is libobs's own list of sources, scenes included. The document gets no scene_order,
		// transitions or mixer order, so the load has to do without them.
		OBSDataArrayAutoRelease sources = obs_save_sources();
		OBSDataAutoRelease doc = obs_data_create();
		obs_data_set_array(doc, "sources", sources);
		obs_data_set_string(doc, "current_scene", "Only");
		ASSERT_TRUE(obs_data_save_json(doc, path("plain.json").c_str()));
	}
	window().ClearSceneData();
	window().Load(path("plain.json").c_str(), false);

	OBSSourceAutoRelease red = obs_get_source_by_name("Plain");
	EXPECT_TRUE(red);
	OBSSceneAutoRelease current = window().GetCurrentScene();
	EXPECT_EQ(sceneNameOf(obs_scene_get_source(current)), "Only");
	// With no scene_order in the file, the list is made from the scenes that were loaded.
	EXPECT_EQ(window().SceneList()->getSceneOrder(), std::vector<std::string>{"Only"});
}

TEST_F(CollectionTest, TopLevelUuidsOfSourcesAndFiltersAreKept)
{
	// Gives the UUIDs as direct members of each source and filter, not inside private_settings,
	// where libobs 29 keeps them.
	const char *text = R"({
	  "current_scene": "Stage",
	  "sources": [
	    {"id": "color_source", "versioned_id": "color_source_v3", "name": "Lamp",
	     "uuid": "11111111-2222-4333-8444-555555555555",
	     "settings": {"color": 4278190335, "width": 10, "height": 10},
	     "filters": [{"id": "color_filter_v2", "name": "Tint", "uuid": "99999999-2222-4333-8444-555555555555",
	                  "settings": {}}]},
	    {"id": "scene", "name": "Stage", "uuid": "aaaaaaaa-2222-4333-8444-555555555555",
	     "settings": {"items": [{"name": "Lamp", "id": 1, "visible": true}], "id_counter": 1}}
	  ]
	})";
	ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(path("uuids.json")), text));
	window().Load(path("uuids.json").c_str(), false);

	OBSSourceAutoRelease lamp = obs_get_source_by_name("Lamp");
	ASSERT_TRUE(lamp);
	EXPECT_STREQ(obs_source_get_uuid(lamp), "11111111-2222-4333-8444-555555555555");
	// A filter is reached through its parent, as a lookup by name among the public sources would
	// not find it.
	OBSSourceAutoRelease tint = obs_source_get_filter_by_name(lamp, "Tint");
	ASSERT_TRUE(tint);
	EXPECT_STREQ(obs_source_get_uuid(tint), "99999999-2222-4333-8444-555555555555");
	// Looking the scene up by UUID shows that libobs itself knows it by that UUID, not merely that
	// the text was stored.
	OBSSourceAutoRelease byUuid = obs_get_source_by_uuid("aaaaaaaa-2222-4333-8444-555555555555");
	EXPECT_EQ(sceneNameOf(byUuid), "Stage");

	// Written back at the top, as newer readers expect.
	ASSERT_TRUE(window().Save(path("uuids-out.json").c_str()));
	const nlohmann::json doc = normalisedCollection(path("uuids-out.json"));
	EXPECT_EQ(doc["sources"][0]["name"], "Lamp");
	EXPECT_EQ(doc["sources"][0]["uuid"], "11111111-2222-4333-8444-555555555555");
}

TEST_F(CollectionTest, SourcesOfAMissingPluginSurviveLoadAndSave)
{
	// Both sources have a type that is not registered. They differ in flags: Widget has none and
	// has to stay, Scratch has 4 and has to go.
	const char *text = R"({
	  "current_scene": "Stage",
	  "sources": [
	    {"id": "velto_unloaded_plugin_source", "name": "Widget", "settings": {"url": "https://example.invalid/x", "n": 7}},
	    {"id": "velto_unloaded_plugin_source", "name": "Scratch", "flags": 4, "settings": {}},
	    {"id": "scene", "name": "Stage",
	     "settings": {"items": [{"name": "Widget", "id": 1, "visible": true}], "id_counter": 1}}
	  ]
	})";
	ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(path("missing.json")), text));
	window().Load(path("missing.json").c_str(), false);

	OBSSourceAutoRelease widget = obs_get_source_by_name("Widget");
	EXPECT_TRUE(widget) << "the user's source stays";
	OBSSourceAutoRelease scratch = obs_get_source_by_name("Scratch");
	// Something may still hold a reference to the source, so being marked as removed counts as
	// gone.
	EXPECT_TRUE(!scratch || obs_source_removed(scratch)) << "a disposable source of a missing type goes";

	ASSERT_TRUE(window().Save(path("missing-out.json").c_str()));
	const nlohmann::json doc = normalisedCollection(path("missing-out.json"));
	// Without this flag the loop would also pass on a file that lists no sources at all.
	bool found = false;
	for (const auto &source : doc["sources"]) {
		EXPECT_NE(source["name"], "Scratch");
		if (source["name"] == "Widget") {
			found = true;
			EXPECT_EQ(source["id"], "velto_unloaded_plugin_source");
			EXPECT_EQ(source["settings"]["url"], "https://example.invalid/x");
			EXPECT_EQ(source["settings"]["n"], 7);
		}
	}
	EXPECT_TRUE(found);
}

// Every source object of a collection: devices, sources, groups, filters.
template<typename Visit> void forEachSource(nlohmann::json &doc, Visit visit)
{
	// A std::function because the lambda has to call itself by name for nested filters. The source
	// is visited before its filters, so the visitor must leave "filters" iterable.
	std::function<void(nlohmann::json &)> walk = [&](nlohmann::json &source) {
		visit(source);
		if (source.contains("filters"))
			for (auto &filter : source["filters"])
				walk(filter);
	};
	// Each device is a single object under its own key, while sources and groups are arrays.
	for (const char *key : k_audio_device_keys)
		if (doc.contains(key))
			walk(doc[key]);
	for (const char *key : {"sources", "groups"})
		if (doc.contains(key))
			for (auto &source : doc[key])
				walk(source);
}

// Where a save may differ from the file it loaded, and why.
void dropExpectedChanges(nlohmann::json &doc, bool saved)
{
	// The projectors open at the save, none here (the file's are opened only
	// with "SaveProjectors" on).
	doc.erase("saved_projectors");
	if (!saved) {
		doc.erase("name"); // kept in the global configuration, which this test has not
	} else {
		// Written by every save.
		for (const char *key : {"mixer_order", "sceneitemMaps", "chatTemplate", "fromSceneTemplate",
					"verticalSceneitemsInfo", "source_recent_color_config", "name"})
			doc.erase(key);
		// The save marks devices with this flag and the loaded file does not have it. Just that
		// bit is cleared, so a change in the other flags is still reported.
		for (const char *key : k_audio_device_keys)
			if (doc.contains(key))
				doc[key]["flags"] = doc[key]["flags"].get<int>() & ~int(k_audio_device_flag);
	}
	forEachSource(doc, [saved](nlohmann::json &source) {
		source.erase("prev_ver"); // the version of the libobs that wrote it
		// Relies on the save writing a private_settings object for every source and filter, since
		// erasing a key from a null value throws.
		if (saved)
			source["private_settings"].erase("vto_uuid"); // where libobs 29 keeps the UUID
		// Hotkeys without a binding are dropped on both sides, as an empty list and an absent
		// hotkey mean the same. {"a": [], "b": [{"key": "OBS_KEY_F5"}]} becomes an object with "b"
		// alone.
		if (source.contains("hotkeys")) {
			nlohmann::json bound = nlohmann::json::object();
			for (auto &[name, bindings] : source["hotkeys"].items())
				if (!bindings.empty())
					bound[name] = bindings;
			source["hotkeys"] = bound;
		}
		// libobs 29 also keeps a copy of each group's items in the scene.
		auto &settings = source["settings"];
		if (saved && settings.contains("items"))
			settings["items"].erase(std::remove_if(settings["items"].begin(), settings["items"].end(),
							       [](const nlohmann::json &item) {
								       // Items without the mark count as ordinary ones and stay.
								       return item.value("group_item_backup", false);
							       }),
						settings["items"].end());
	});
	// The order in these two lists may change with a save, so both are sorted by name. Filters and
	// scene items are left as they are, because there the order decides what is drawn on top or
	// applied first.
	for (const char *key : {"sources", "groups"})
		std::sort(doc[key].begin(), doc[key].end(),
			  [](const auto &a, const auto &b) { return a.value("name", "") < b.value("name", ""); });
}

// One line per field that differs; numbers as the floats libobs keeps.
void differences(const nlohmann::json &was, const nlohmann::json &now, const std::string &at,
		 std::vector<std::string> &out)
{
	// Numbers come before the type check because the JSON library has separate types for signed,
	// unsigned and floating values; 1 and 1.0 would otherwise count as a change.
	if (was.is_number() && now.is_number()) {
		// The tolerance grows with the value but never falls below one millionth: 1920 may be off
		// by 0.00192, 0.5 by 0.000001. That covers the rounding of a double kept as a float.
		if (std::abs(was.get<double>() - now.get<double>()) > 1e-6 * std::max(1.0, std::abs(was.get<double>())))
			out.push_back(at + ": " + was.dump() + " became " + now.dump());
	} else if (was.type() != now.type()) {
		out.push_back(at + ": " + was.dump() + " became " + now.dump());
	} else if (was.is_object()) {
		for (auto &[key, value] : was.items()) {
			if (now.contains(key))
				differences(value, now[key], at + "/" + key, out);
			else
				out.push_back(at + "/" + key + ": lost");
		}
		// The first pass sees the old keys only, so keys that are new need this second one.
		for (auto &[key, value] : now.items())
			if (!was.contains(key))
				out.push_back(at + "/" + key + ": added " + value.dump());
	} else if (was.is_array()) {
		if (was.size() != now.size())
			out.push_back(at + ": " + std::to_string(was.size()) + " entries became " +
				      std::to_string(now.size()));
		// Compares as far as both lists reach, so a changed length still gives the details of the
		// entries they share. Entries pair up by position, so one inserted early shows as many
		// differences.
		for (size_t i = 0; i < std::min(was.size(), now.size()); ++i) {
			// A name makes a readable path, such as /sources/"Webcam"/settings, where an index
			// would say little.
			const bool named = was[i].is_object() && was[i].contains("name");
			differences(was[i], now[i], at + "/" + (named ? was[i]["name"].dump() : std::to_string(i)),
				    out);
		}
	} else if (was != now) {
		out.push_back(at + ": " + was.dump() + " became " + now.dump());
	}
}

// Written by libobs 30 on Windows: top-level UUIDs, Windows devices and
// captures, a filter of a plug-in missing here, crop to bounds, quick
// transitions and the data of plug-ins not loaded here.
TEST_F(CollectionTest, ACollectionOfANewerLibobsSavesBackWhatItLoaded)
{
	// The file refers to the built-in transitions by their English names, so the lookup gives
	// those; every other key stands for itself. The lookup is global, hence the reset further
	// down.
	set_collection_text_lookup([](const char *key) -> std::string {
		const std::string name = key;
		return name == "FadeTransition" ? "Fade" : name == "CutTransition" ? "Cut" : name;
	});
	// With the camera off its settings would merely be carried along; this way they pass through
	// the studio's own reading and writing.
	window().vcamEnabled = true;
	const std::string file = path("newer.json");
	// Works on a copy, so the sample in the source tree is never written to.
	ASSERT_TRUE(QFile::copy(vto::test::sourcePath(OBSUI_NEWER_COLLECTION), QString::fromStdString(file)));
	nlohmann::json was = readJson(file);
	ASSERT_TRUE(was.is_object());

	window().Load(file.c_str(), false);
	for (const char *name : {"Game Capture", "Webcam", "Display", "Chat Window", "Game Audio", "Title"}) {
		OBSSourceAutoRelease source = obs_get_source_by_name(name);
		EXPECT_TRUE(source) << name << " is kept though its type is not here";
	}
	// Output channel 3 is the one stored under "AuxAudioDevice1", as the test of the audio devices
	// shows.
	OBSSourceAutoRelease mic = obs_get_output_source(3);
	EXPECT_STREQ(obs_source_get_uuid(mic), "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e02");

	// The second save still finds what the load kept aside.
	const std::string again = path("newer-again.json");
	// If the first save handed over the kept data instead of copying it, the second would write a
	// file without it.
	ASSERT_TRUE(window().Save(again.c_str()));
	ASSERT_TRUE(window().Save(again.c_str()));
	set_collection_text_lookup(nullptr);
	nlohmann::json now = readJson(again);

	dropExpectedChanges(was, false);
	dropExpectedChanges(now, true);
	std::vector<std::string> changed;
	// All differences are collected before the check, so one failed run shows everything that
	// changed.
	differences(was, now, "", changed);
	std::string report;
	for (const std::string &line : changed)
		report += line + "\n";
	EXPECT_TRUE(changed.empty()) << report;
}

// Without a loopback camera the studio neither reads nor writes the camera's
// choice; it and every other top-level key it does not handle (a newer
// studio's quick transitions, version) stay as the file had them. Projectors
// are the studio's own: with "SaveProjectors" off none opens, and the save
// lists the open ones.
TEST_F(CollectionTest, TopLevelKeysTheStudioCannotUseOutliveASave)
{
	window().vcamEnabled = false;
	const std::string file = path("newer.json");
	ASSERT_TRUE(QFile::copy(vto::test::sourcePath(OBSUI_NEWER_COLLECTION), QString::fromStdString(file)));
	// Read before the load, because the save below overwrites this same file.
	const nlohmann::json was = readJson(file);
	window().Load(file.c_str(), false);
	ASSERT_TRUE(window().Save(file.c_str()));
	const nlohmann::json now = readJson(file);
	for (auto &[key, value] : was.items())
		EXPECT_TRUE(now.contains(key)) << key << " lost";
	// The null default turns an absent key into a mismatch that names the key, where indexing a
	// const document could not be relied on.
	for (const char *key : {"virtual-camera", "quick_transitions", "version"})
		EXPECT_EQ(now.value(key, nlohmann::json()), was[key]) << key;
	EXPECT_EQ(window().OpenProjectorCount(), 0);
	EXPECT_EQ(now["saved_projectors"], nlohmann::json::array());

	// A collection made afresh keeps nothing of the file loaded before.
	window().CreateDefaultScene(false);
	// The window still went through the load above, so this save shows whether the kept keys were
	// dropped with the old collection.
	ASSERT_TRUE(window().Save(path("fresh.json").c_str()));
	const nlohmann::json fresh = readJson(path("fresh.json"));
	for (const char *key : {"virtual-camera", "quick_transitions", "version"})
		EXPECT_FALSE(fresh.contains(key)) << key;
	EXPECT_EQ(fresh["saved_projectors"], nlohmann::json::array());
}

// A file that holds one UUID twice (a duplicate saved by an older build):
// the later source gets one of its own, and the next save holds each once.
TEST_F(CollectionTest, ARepeatedUuidInAFileLoadsAsTwo)
{
	// Left comes before Right in the list of sources, so Left is the one that keeps the shared
	// UUID.
	const char *text = R"({"current_scene": "Stage", "scene_order": [{"name": "Stage"}],
	  "sources": [
	    {"id": "scene", "name": "Stage", "uuid": "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e20",
	     "settings": {"items": [{"name": "Left", "id": 1}, {"name": "Right", "id": 2}]}},
	    {"id": "color_source", "name": "Left", "uuid": "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e21", "settings": {}},
	    {"id": "color_source", "name": "Right", "uuid": "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e21", "settings": {}}]})";
	ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(path("repeated.json")), text));
	window().Load(path("repeated.json").c_str(), false);
	OBSSourceAutoRelease left = obs_get_source_by_name("Left");
	OBSSourceAutoRelease right = obs_get_source_by_name("Right");
	ASSERT_TRUE(left && right);
	EXPECT_STREQ(obs_source_get_uuid(left), "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e21");
	EXPECT_STRNE(obs_source_get_uuid(right), obs_source_get_uuid(left));
	// The new UUID has to lead back to Right itself. The temporary holds the reference until the
	// comparison is done.
	EXPECT_EQ(OBSSourceAutoRelease(obs_get_source_by_uuid(obs_source_get_uuid(right))).Get(), right.Get());

	ASSERT_TRUE(window().Save(path("repeated.json").c_str()));
	// Collected by name, so the check does not depend on the order in which the save lists the
	// sources.
	std::map<std::string, std::string> uuidOf;
	const nlohmann::json saved = readJson(path("repeated.json"));
	for (const auto &source : saved["sources"])
		uuidOf[source.value("name", "")] = source.value("uuid", "");
	EXPECT_EQ(uuidOf["Left"], "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e21");
	// The file must hold the UUID Right has now; another fresh one at each save would break
	// whatever refers to it.
	EXPECT_EQ(uuidOf["Right"], obs_source_get_uuid(right));
}

TEST_F(CollectionTest, GlobalAudioDevicesUseTheFixedKeyAndReadTheTranslatedOne)
{
	// Translates the key to a text unlike the key itself, so a save that used the translation
	// would be noticed below.
	set_collection_text_lookup([](const char *key) -> std::string {
		return std::string(key) == "AuxAudioDevice1" ? "Mic/Aux (translated)" : key;
	});
	{
		OBSSourceAutoRelease mic = colorSource("Mic");
		// Any source can be put on an output channel, so a colour source serves as the microphone
		// and no audio hardware is needed. The channel holds a reference of its own.
		obs_set_output_source(3, mic);
		OBSSceneAutoRelease scene = obs_scene_create("Stage");
		ASSERT_TRUE(window().Save(path("audio.json").c_str()));
		// Empties the channel, so the device found there later can only have come from the load.
		obs_set_output_source(3, nullptr);
	}
	nlohmann::json doc = readJson(path("audio.json"));
	ASSERT_TRUE(doc.contains("AuxAudioDevice1"));
	EXPECT_EQ(doc["AuxAudioDevice1"]["name"], "Mic");
	for (const auto &source : doc["sources"])
		EXPECT_NE(source["name"], "Mic") << "a device is not also a source";

	// An older file, written under the translated text.
	doc["Mic/Aux (translated)"] = doc["AuxAudioDevice1"];
	// Leaves the translated key as the only way to find the device.
	doc.erase("AuxAudioDevice1");
	std::ofstream(path("old.json")) << doc.dump();
	window().Load(path("old.json").c_str(), false);
	OBSSourceAutoRelease device = obs_get_output_source(3);
	EXPECT_EQ(sceneNameOf(device), "Mic");
	set_collection_text_lookup(nullptr);
}

} // namespace
} // namespace obsui_test

namespace obsui_test {
namespace {

// Two collections in one file, made to disagree. At the top the order names a scene that does not
// exist and the duration is 0; inside dualOutput the order is the reverse of the list of sources,
// so falling back to the order of creation would show.
const char *k_dual_file = R"({
  "current_scene": "Top", "transition_duration": 0,
  "scene_order": [{"name": "Top"}, {"name": "Nowhere"}],
  "virtual-camera": {"internal": 1},
  "sources": [{"id": "scene", "name": "Top", "settings": {"items": []}}],
  "dualOutput": {
    "current_scene": "Dual", "transition_duration": 700,
    "sources": [{"id": "scene", "name": "Dual", "settings": {"items": []}},
                {"id": "scene", "name": "Dual 2", "settings": {"items": []}}],
    "scene_order": [{"name": "Dual 2"}, {"name": "Dual"}]
  }
})";

TEST_F(CollectionTest, LoadRulesForDualOutputDurationOrderAndVirtualCamera)
{
	ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(path("dual.json")), k_dual_file));
	window().vcamEnabled = true;

	window().Load(path("dual.json").c_str(), false);
	// The dual-output copy wins, with its own order and duration.
	EXPECT_EQ(window().SceneList()->getSceneOrder(), (std::vector<std::string>{"Dual 2", "Dual"}));
	EXPECT_EQ(window().SceneList()->transitionDuration(), 700);
	OBSSceneAutoRelease current = window().GetCurrentScene();
	EXPECT_EQ(sceneNameOf(obs_scene_get_source(current)), "Dual");

	// The last argument picks the copy: false took the one in dualOutput, true takes the top
	// level. The scenes of the first load must be gone from the list without an explicit clear.
	window().Load(path("dual.json").c_str(), true);
	EXPECT_EQ(window().SceneList()->getSceneOrder(), std::vector<std::string>{"Top"})
		<< "an order naming a missing scene leaves the order of creation";
	EXPECT_EQ(window().SceneList()->transitionDuration(), 300) << "0 means the default";
	EXPECT_EQ(window().virtualCamConfig.type, VCamOutputKind::PreviewOutput) << "\"internal\": 1 is the preview";
}

} // namespace
} // namespace obsui_test
