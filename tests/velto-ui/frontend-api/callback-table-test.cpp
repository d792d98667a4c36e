// The front-end callback table as a loaded libobs module sees it: the order
// of its event, save and preload callbacks, changes made while they run,
// and the events that pass while the main window defers saving.

#include "collection-fixture.hpp"

#include <harness/test-env.h>

#include <obs-module.h>

#include <dlfcn.h>

#include <array>
#include <string>
#include <vector>

namespace callback_table_test {
namespace {

// The values must equal those of the module's own Action: setAction sends them through dlsym as a
// plain int, and the module casts that int back without a check.
enum Action { None = 0, RemoveSelf = 1, RemoveOther = 2 };

class CallbackTableTest : public obsui_test::CollectionTest {
protected:
	void SetUp() override
	{
		CollectionTest::SetUp();
		// A fatal failure inside the base SetUp only returns from that function, so without this
		// check the module would be loaded over a half-built fixture.
		if (HasFatalFailure())
			return;
		const std::string path = vto::test::buildPath(CALLBACK_TABLE_TEST_MODULE).toStdString();
		const std::string data = vto::test::makeTempDir("module-data").toStdString();
		ASSERT_EQ(obs_open_module(&module, path.c_str(), data.c_str()), MODULE_SUCCESS) << path;
		ASSERT_TRUE(obs_init_module(module));
		lib = obs_get_module_lib(module);
		ASSERT_NE(lib, nullptr);
		// The module stays loaded from case to case: nothing it heard before counts.
		clear();
		call<void (*)()>("ftm_register")();
	}
	void TearDown() override
	{
		// lib is still null when SetUp stopped early. Otherwise this takes both receivers out of
		// the front end and resets their actions, which live in the module's globals and would
		// carry over to the next case.
		if (lib)
			call<void (*)()>("ftm_unregister")();
		CollectionTest::TearDown();
	}

	// Fn must spell the export's exact signature, as the cast checks nothing. The plain name is
	// enough for dlsym because the exports are extern "C".
	template<typename Fn> Fn call(const char *name)
	{
		auto fn = reinterpret_cast<Fn>(dlsym(lib, name));
		EXPECT_NE(fn, nullptr) << name;
		return fn;
	}
	void addEventCallback(const char *name) { call<void (*)(const char *)>("ftm_add_event_callback")(name); }
	void removeEventCallback(const char *name) { call<void (*)(const char *)>("ftm_remove_event_callback")(name); }
	void setAction(const char *name, Action action)
	{
		call<void (*)(const char *, int)>("ftm_set_action")(name, action);
	}
	void clear() { call<void (*)()>("ftm_clear")(); }
	std::vector<std::string> record(const char *which)
	{
		// The export answers the length of the whole record, not of the entry: with two entries
		// the calls give 2, 2 and then -1, which ends the loop. A line longer than 255 characters
		// would be cut to fit the buffer.
		auto entry = call<int (*)(int, char *, int)>(which);
		std::vector<std::string> lines;
		std::array<char, 256> line{};
		for (int i = 0; entry(i, line.data(), int(line.size())) >= 0; ++i)
			lines.emplace_back(line.data());
		return lines;
	}
	std::vector<std::string> events() { return record("ftm_event"); }
	std::vector<std::string> collectionCalls() { return record("ftm_collection_call"); }

	// Raised as the main window raises its own.
	void raise(obs_frontend_event event) { window().OnEvent(event); }

	obs_module_t *module = nullptr;
	void *lib = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(CallbackTableTest, TheLaterRegistrationHearsFirstAndADuplicatePairOnce)
{
	// SetUp has already registered A, so this offers the same callback and data a second time; a
	// table that kept both would record "A:8" twice.
	addEventCallback("A");
	raise(OBS_FRONTEND_EVENT_SCENE_CHANGED);
	EXPECT_EQ(events(), (Lines{"B:8", "A:8"}));

	removeEventCallback("A");
	clear();
	raise(OBS_FRONTEND_EVENT_SCENE_CHANGED);
	EXPECT_EQ(events(), (Lines{"B:8"})) << "one removal ends the one registration";
}

TEST_F(CallbackTableTest, ChangesMadeWhileAnEventIsDeliveredCallNoneTwice)
{
	// first is what one event records while acting carries out its action; second is what the next
	// event records with the action off.
	struct Case {
		const char *name;
		const char *acting;
		Action action;
		Lines first;
		Lines second;
	};
	const Case cases[] = {
		{"B removes itself", "B", RemoveSelf, {"B:8", "A:8"}, {"A:8"}},
		// A walk by position would call B again where A was.
		{"B removes the earlier A", "B", RemoveOther, {"B:8"}, {"B:8"}},
		{"A removes itself last", "A", RemoveSelf, {"B:8", "A:8"}, {"B:8"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A row starts from a table that the row before has changed. After "B removes the earlier
		// A" only B is left, and registering on top of that would put A after B and turn the
		// delivery order round.
		call<void (*)()>("ftm_unregister")();
		call<void (*)()>("ftm_register")();
		setAction(c.acting, c.action);
		clear();
		raise(OBS_FRONTEND_EVENT_SCENE_CHANGED);
		EXPECT_EQ(events(), c.first);
		// With the action off, the second event shows just what the first one left in the table.
		setAction(c.acting, None);
		clear();
		raise(OBS_FRONTEND_EVENT_SCENE_CHANGED);
		EXPECT_EQ(events(), c.second);
	}
}

TEST_F(CallbackTableTest, WhileSavingIsDeferredOnlyExitAndCleanupGetThrough)
{
	window().DeferSaveBegin();
	for (obs_frontend_event event : {OBS_FRONTEND_EVENT_SCENE_CHANGED, OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED,
					 OBS_FRONTEND_EVENT_FINISHED_LOADING, OBS_FRONTEND_EVENT_EXIT,
					 OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP})
		raise(event);
	// Five events were raised, and the two that pass are 17 (exit) and 25 (cleanup), in the order
	// they were raised.
	EXPECT_EQ(events(), (Lines{"B:17", "A:17", "B:25", "A:25"}));
	window().DeferSaveEnd();

	// Cleared after DeferSaveEnd, so whatever ending the deferral may deliver is not counted with
	// the event below.
	clear();
	raise(OBS_FRONTEND_EVENT_SCENE_CHANGED);
	EXPECT_EQ(events(), (Lines{"B:8", "A:8"}));
}

TEST_F(CallbackTableTest, SaveAndReloadReachTheModulesDataLaterRegistrationFirst)
{
	{
		// The inner block drops the test's own references, so they do not keep the scene or the
		// source alive when ClearSceneData runs.
		OBSSceneAutoRelease scene = obs_scene_create("Stage");
		OBSSourceAutoRelease red = colorSource("Red");
		obs_scene_add(scene, red);
	}
	const std::string file = path("modules.json");
	ASSERT_TRUE(window().Save(file.c_str()));
	// B writes first, so A finds B's member already there.
	EXPECT_EQ(collectionCalls(), (Lines{"B save - -", "A save - saved by B"}));
	const nlohmann::json doc = obsui_test::readJson(file);
	EXPECT_EQ(doc["modules"]["ftm-A"]["value"], "saved by A");
	EXPECT_EQ(doc["modules"]["ftm-B"]["value"], "saved by B");

	window().ClearSceneData();
	clear();
	window().Load(file.c_str(), false);
	// Both preload calls come before the first load call, and the saved members are already
	// readable at preload.
	EXPECT_EQ(collectionCalls(), (Lines{"B preload saved by A saved by B", "A preload saved by A saved by B",
					    "B load saved by A saved by B", "A load saved by A saved by B"}));
}

} // namespace
} // namespace callback_table_test
