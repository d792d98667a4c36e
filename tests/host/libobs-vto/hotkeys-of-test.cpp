// Unregistering the hotkeys of sources on their way out: theirs and their
// items' go, everyone else's stay, and the release that follows is whole.

#include <libobs-vto/vto-obs.h>

#include <harness/engine.h>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <map>
#include <set>
#include <string>

namespace {

void nothing_pressed(void *, obs_hotkey_id, obs_hotkey_t *, bool) {}

void register_input_type()
{
	obs_source_info info = {};
	info.id = "vto_hotkeys_of_input";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.get_name = [](void *) { return "Input"; };
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return reinterpret_cast<void *>(1); };
	info.destroy = [](void *) {};
	obs_register_source(&info);
}

// Name → partner's name (empty when it has none), of every hotkey libobs has.
std::map<std::string, std::string> hotkeys_by_name()
{
	std::map<obs_hotkey_id, std::string> names;
	std::map<obs_hotkey_id, obs_hotkey_id> partners;
	struct Lists {
		std::map<obs_hotkey_id, std::string> *names;
		std::map<obs_hotkey_id, obs_hotkey_id> *partners;
	} lists{&names, &partners};
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id id, obs_hotkey_t *key) {
			auto *l = static_cast<Lists *>(param);
			(*l->names)[id] = obs_hotkey_get_name(key);
			(*l->partners)[id] = obs_hotkey_get_pair_partner_id(key);
			return true;
		},
		&lists);
	std::map<std::string, std::string> byName;
	for (const auto &[id, name] : names) {
		auto partner = names.find(partners[id]);
		byName[name] = partner == names.end() ? std::string() : partner->second;
	}
	return byName;
}

std::multiset<std::string> hotkey_names()
{
	std::multiset<std::string> names;
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id, obs_hotkey_t *key) {
			static_cast<std::multiset<std::string> *>(param)->insert(obs_hotkey_get_name(key));
			return true;
		},
		&names);
	return names;
}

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

class SourceHotkeys : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		register_input_type();
	}
	void TearDown() override { vto::test::shutdownEngine(); }
};

TEST_F(SourceHotkeys, TheNamedSourcesLoseTheirsAndTheirItemsAndEveryoneElseKeepsTheirs)
{
	OBSSceneAutoRelease leaving = obs_scene_create("Leaving");
	OBSSceneAutoRelease staying = obs_scene_create("Staying");
	OBSSourceAutoRelease gone = obs_source_create("vto_hotkeys_of_input", "Gone", nullptr, nullptr);
	OBSSourceAutoRelease kept = obs_source_create("vto_hotkeys_of_input", "Kept", nullptr, nullptr);
	// The kept source also has an item in the leaving scene: that item's
	// hotkeys are the leaving scene's.
	obs_scene_add(leaving, gone);
	obs_scene_add(leaving, kept);
	obs_scene_add(staying, kept);
	obs_source_t *leavingSource = obs_scene_get_source(leaving);
	const obs_hotkey_id own[] = {
		obs_hotkey_register_source(leavingSource, "test.scene.leaving", "", nothing_pressed, nullptr),
		obs_hotkey_register_source(gone, "test.source.gone", "", nothing_pressed, nullptr),
		obs_hotkey_register_source(kept, "test.source.kept", "", nothing_pressed, nullptr),
		obs_hotkey_register_source(obs_scene_get_source(staying), "test.scene.staying", "", nothing_pressed,
					   nullptr),
	};
	const obs_hotkey_id frontend = obs_hotkey_register_frontend("test.frontend", "", nothing_pressed, nullptr);
	for (obs_hotkey_id id : own)
		ASSERT_NE(id, OBS_INVALID_HOTKEY_ID);

	const std::multiset<std::string> before = hotkey_names();
	ASSERT_EQ(before.count("libobs.show_scene_item.Kept"), 2u) << "libobs gives every item a pair";

	obs_source_t *leavingOnes[] = {leavingSource, gone};
	vto_unregister_hotkeys_of(leavingOnes, 2);

	// The kept source's item in the leaving scene goes with the scene.
	std::multiset<std::string> expected = before;
	for (const char *name :
	     {"libobs.show_scene_item.Gone", "libobs.hide_scene_item.Gone", "libobs.show_scene_item.Kept",
	      "libobs.hide_scene_item.Kept", "test.scene.leaving", "test.source.gone"})
		expected.erase(expected.find(name));
	EXPECT_EQ(hotkey_names(), expected);
	EXPECT_EQ(hotkeys_by_name()["libobs.show_scene_item.Kept"], "libobs.hide_scene_item.Kept")
		<< "the staying scene's item keeps its pair whole";

	// The scene and its items still go whole afterwards, their pairs with
	// them, and nothing else of libobs' hotkeys changes.
	const size_t sourcesBefore = all_source_count();
	obs_source_remove(leavingSource);
	leaving = nullptr;
	gone = nullptr;
	ASSERT_TRUE(vto_drain_destroy_queue());
	EXPECT_EQ(all_source_count(), sourcesBefore - 2);
	EXPECT_EQ(hotkey_names(), expected);
	EXPECT_EQ(hotkeys_by_name()["libobs.hide_scene_item.Kept"], "libobs.show_scene_item.Kept");
	obs_hotkey_unregister(frontend);
}

TEST_F(SourceHotkeys, NoSourcesOrNoneLeavesEveryHotkey)
{
	OBSSceneAutoRelease scene = obs_scene_create("Scene");
	OBSSourceAutoRelease input = obs_source_create("vto_hotkeys_of_input", "Input", nullptr, nullptr);
	obs_scene_add(scene, input);
	const std::multiset<std::string> before = hotkey_names();
	obs_source_t *none[] = {nullptr};
	vto_unregister_hotkeys_of(none, 1);
	vto_unregister_hotkeys_of(nullptr, 3);
	obs_source_t *some[] = {obs_scene_get_source(scene)};
	vto_unregister_hotkeys_of(some, 0);
	EXPECT_EQ(hotkey_names(), before);
}

} // namespace
