// A collection's load makes the same scenes, items and sources as libobs' own
// load of the same file, whatever the order of the file, and a source that is
// not a scene still loads once every source of the file is there.

#include <libobs-vto/collection-io.h>
#include <libobs-vto/vto-obs.h>

#include <harness/engine.h>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace collection_load {

constexpr const char *k_input = "vto_collection_load_input";

// The number of sources libobs held when each input's load ran, by name.
std::map<std::string, size_t> g_seenAtLoad;

// Counts scenes, groups and inputs alike; returning true keeps the enumeration going.
size_t all_source_count()
{
	size_t count = 0;
	obs_enum_all_sources(
		[](void *param, obs_source_t *) {
			++*static_cast<size_t *>(param);
			return true;
		},
		&count);
	return count;
}

void register_input_type()
{
	obs_source_info info = {};
	info.id = k_input;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.get_name = [](void *) { return "Input"; };
	// The source itself serves as the type's private data, so load can ask for its name. Nothing
	// is allocated, which is why destroy is empty.
	info.create = [](obs_data_t *, obs_source_t *source) -> void * { return source; };
	info.destroy = [](void *) {};
	info.load = [](void *data, obs_data_t *) {
		// Records how many sources existed when this input was loaded. An input loaded before the
		// whole file had been created would show a smaller number.
		g_seenAtLoad[obs_source_get_name(static_cast<obs_source_t *>(data))] = all_source_count();
	};
	obs_register_source(&info);
}

struct Entry {
	std::string name;
	std::vector<std::string> items; // a scene's; none for an input
	bool group = false;
};

// Builds the array of sources a collection file would hold, in the order of the entries, because
// that order is what the cases vary.
OBSDataArrayAutoRelease collection(const std::vector<Entry> &entries)
{
	OBSDataArrayAutoRelease array = obs_data_array_create();
	for (const Entry &entry : entries) {
		OBSDataAutoRelease data = obs_data_create();
		obs_data_set_string(data, "name", entry.name.c_str());
		// An entry with no items that is not a group becomes an input, so an empty scene cannot be
		// described this way.
		const bool scene = entry.group || !entry.items.empty();
		obs_data_set_string(data, "id", entry.group ? "group" : scene ? "scene" : k_input);
		if (scene) {
			OBSDataArrayAutoRelease items = obs_data_array_create();
			for (const std::string &name : entry.items) {
				OBSDataAutoRelease item = obs_data_create();
				obs_data_set_string(item, "name", name.c_str());
				// The array keeps its own reference to the item, so the automatic release at the
				// end of the loop body does not destroy it.
				obs_data_array_push_back(items, item);
			}
			OBSDataAutoRelease settings = obs_data_create();
			obs_data_set_array(settings, "items", items);
			obs_data_set_obj(data, "settings", settings);
		}
		obs_data_array_push_back(array, data);
	}
	return array;
}

// Everything the two loads are compared on; the defaulted comparison covers all four members.
struct Loaded {
	std::map<std::string, std::vector<std::string>> items; // scene: its items' sources
	std::vector<std::string> inputs;
	std::map<std::string, std::string> calls; // source: its callbacks, in order
	std::map<std::string, size_t> seenAtLoad;
	bool operator==(const Loaded &) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Loaded.
void PrintTo(const Loaded &loaded, std::ostream *out)
{
	for (const auto &[scene, items] : loaded.items) {
		*out << "\n" << scene << ":";
		for (const std::string &item : items)
			*out << " " << item;
	}
	for (const auto &[name, calls] : loaded.calls)
		*out << "\n" << name << " " << calls;
}

Loaded what_is_loaded(std::map<std::string, std::string> calls)
{
	Loaded loaded;
	loaded.calls = std::move(calls);
	// Takes the global's contents and leaves it empty, so the next load starts without the numbers
	// of this one.
	loaded.seenAtLoad = std::exchange(g_seenAtLoad, {});
	obs_enum_scenes(
		[](void *param, obs_source_t *source) {
			auto &items = static_cast<Loaded *>(param)->items[obs_source_get_name(source)];
			// Handles groups as well as scenes. The items are kept in the order of the
			// enumeration, so a different stacking order counts as a difference.
			obs_scene_enum_items(
				obs_group_or_scene_from_source(source),
				[](obs_scene_t *, obs_sceneitem_t *item, void *names) {
					static_cast<std::vector<std::string> *>(names)->emplace_back(
						obs_source_get_name(obs_sceneitem_get_source(item)));
					return true;
				},
				&items);
			return true;
		},
		&loaded);
	obs_enum_sources(
		[](void *param, obs_source_t *source) {
			static_cast<Loaded *>(param)->inputs.emplace_back(obs_source_get_name(source));
			return true;
		},
		&loaded);
	// Sorted because the two loads need not list their inputs in the same order, and that order is
	// not what is compared.
	std::sort(loaded.inputs.begin(), loaded.inputs.end());
	return loaded;
}

// What each load's callbacks saw; the sources are held as a front end holds
// them, or libobs' release at the end of its load would destroy them.
struct Watch {
	std::map<std::string, std::string> calls;
	std::vector<OBSSource> held;
};

// Adds one letter for each callback to the source's string: "lf" means loaded and then finished,
// and a callback that is repeated or out of order changes the string.
void note(void *param, obs_source_t *source, char call)
{
	auto *watch = static_cast<Watch *>(param);
	watch->calls[obs_source_get_name(source)] += call;
	// Holds the source on the first kind of call only, so a load adds one reference to it and not
	// two.
	if (call == 'l')
		watch->held.emplace_back(source);
}

void remove_all()
{
	auto remove = [](void *, obs_source_t *source) {
		obs_source_remove(source);
		return true;
	};
	obs_enum_scenes(remove, nullptr);
	obs_enum_sources(remove, nullptr);
	// Removed sources are destroyed through a queue, so it must be drained before the count can
	// reach zero. A source still referenced elsewhere would keep the count above zero.
	ASSERT_TRUE(vto_drain_destroy_queue());
	ASSERT_EQ(all_source_count(), 0u);
}

class CollectionLoad : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// The type is registered with the running engine, so this follows the start and is
		// repeated for each test.
		register_input_type();
	}
	void TearDown() override { vto::test::shutdownEngine(); }
};

struct Case {
	const char *what;
	std::vector<Entry> entries;
	// The expected items by scene. Left empty, the case only requires both loads to agree.
	std::map<std::string, std::vector<std::string>> items;
};

TEST_F(CollectionLoad, MakesWhatLibobsMakesOfTheSameFile)
{
	// In the case with "Earlier", that source is found though it is not in the file, while
	// "Nowhere" has no source and "Scene" cannot contain itself, so only "Earlier" and "A" remain.
	const std::vector<Case> cases = {
		{"sources before their scene", {{"B"}, {"A"}, {"Scene", {"A", "B"}}}, {{"Scene", {"A", "B"}}}},
		{"sources after their scene", {{"Scene", {"A", "B"}}, {"A"}, {"B"}}, {{"Scene", {"A", "B"}}}},
		{"a source in two scenes, a scene in a scene listed after it",
		 {{"Outer", {"Inner", "A"}}, {"A"}, {"Inner", {"A", "B"}}, {"B"}},
		 {{"Outer", {"Inner", "A"}}, {"Inner", {"A", "B"}}}},
		{"a group listed last, as the studio's files list them",
		 {{"A"}, {"Scene", {"A", "Group"}}, {"B"}, {"Group", {"B"}, true}},
		 {{"Scene", {"A", "Group"}}, {"Group", {"B"}}}},
		{"an item of a source made before the load, one of none, one of itself",
		 {{"Scene", {"Earlier", "Nowhere", "Scene", "A"}}, {"A"}},
		 {{"Scene", {"Earlier", "A"}}}},
		{"a name twice", {{"A"}, {"Scene", {"A"}}, {"A"}}, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		OBSDataArrayAutoRelease array = collection(c.entries);
		std::vector<Loaded> results;
		// libobs' own load runs first, so results[0] is the reference and results[1] the load
		// under test.
		for (const bool ours : {false, true}) {
			// Made anew for each pass, because remove_all clears every source at the end of the
			// previous one.
			OBSSourceAutoRelease earlier = obs_source_create(k_input, "Earlier", nullptr, nullptr);
			g_seenAtLoad.clear();
			Watch watch;
			if (ours) {
				vto_load_sources(
					array, [](void *param, obs_source_t *source) { note(param, source, 'l'); },
					[](void *param, obs_source_t *source) { note(param, source, 'f'); }, &watch);
			} else {
				// This load offers a single callback, so it is noted under both letters and gives
				// strings that can be compared with those of the two-callback load.
				obs_load_sources(
					array,
					[](void *param, obs_source_t *source) {
						note(param, source, 'l');
						note(param, source, 'f');
					},
					&watch);
			}
			// The snapshot is taken while watch still holds the sources; after the release below
			// there would be nothing left to list.
			results.push_back(what_is_loaded(std::move(watch.calls)));
			// Both the held sources and "Earlier" are let go before remove_all, which asserts that
			// no source is left.
			watch.held.clear();
			earlier = nullptr;
			remove_all();
		}
		// The same also in what each input's load saw: libobs loads them
		// once every source of the file is there.
		EXPECT_EQ(results[1], results[0]);
		// Agreement with libobs alone would also hold if both loads made nothing, so the items are
		// checked against the written expectation too.
		if (!c.items.empty()) {
			EXPECT_EQ(results[1].items, c.items);
		}
	}
}

} // namespace collection_load
