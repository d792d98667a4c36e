/*
 * Checks how the C functions of the host API behave with a callback table registered, without one,
 * and after one is taken away. FakeTable stands in for the host: each test registers it, calls the
 * C functions as a plugin would, and compares the answers with the table's own fields. The
 * registered table is process-wide state, so every test that sets one has to unregister it before
 * its FakeTable goes out of scope. The last groups pin down ownership: bnum_allocs is read before
 * and after calls to prove how many blocks the caller receives and must bfree.
 */
#include <obs-host-api/host-callbacks.h>
#include <obs-host-api/obs-host-api.h>

#include <util/bmem.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Registers a table for one test and always leaves none behind.
class TableScope {
public:
	// Stores only the pointer, so declare the scope after the table. Locals are destroyed in
	// reverse order, which unregisters the table while it is still alive.
	explicit TableScope(obs_host_callbacks *table) { obs_host_set_callbacks(table); }
	// Runs on an early return too, so a failed ASSERT does not leave a dangling table for the next
	// test.
	~TableScope() { obs_host_set_callbacks(nullptr); }
};

// Overrides only the methods the tests look at; the rest keep the base defaults, which one test
// relies on.
struct FakeTable : obs_host_callbacks {
	// Only the addresses of window and tray matter. They give two distinct non-null pointers that
	// nothing dereferences.
	int window = 0;
	int tray = 0;
	// Shared answer of all seven string getters, so one assignment sets up every row of
	// kStringGetters. It starts as a null QString.
	QString text;
	QStringList texts;
	// Commands return nothing to compare, so they are logged here as text, in call order.
	std::vector<std::string> calls;

	void *obs_frontend_get_main_window() override { return &window; }
	void *obs_frontend_get_system_tray() override { return &tray; }
	bool obs_frontend_streaming_active() override { return true; }
	int obs_frontend_get_transition_duration() override { return 300; }

	void obs_frontend_set_current_profile(const char *profile) override
	{
		// The left operand has to be a std::string, because two char pointers cannot be added. The
		// profile must not be null.
		calls.push_back(std::string("profile ") + profile);
	}
	void obs_frontend_open_projector(const char *type, int monitor, const char *geometry, const char *name) override
	{
		// Type "Preview", monitor 2 and name "Main" become "projector Preview 2 Main".
		calls.push_back(std::string("projector ") + type + " " + std::to_string(monitor) + " " + name);
	}
	void obs_frontend_recording_pause(bool pause) override { calls.push_back(pause ? "pause" : "unpause"); }

	QString obs_frontend_get_current_scene_collection() override { return text; }
	QString obs_frontend_get_current_profile() override { return text; }
	QString obs_frontend_get_current_profile_path() override { return text; }
	QString obs_frontend_get_current_record_output_path() override { return text; }
	QString obs_frontend_get_last_recording() override { return text; }
	QString obs_frontend_get_last_screenshot() override { return text; }
	QString obs_frontend_get_last_replay() override { return text; }

	QStringList obs_frontend_get_scene_collections() override { return texts; }
	QStringList obs_frontend_get_profiles() override { return texts; }
};

TEST(CallbackTable, RegisteredTableAnswersThroughTheCFunctions)
{
	FakeTable table;
	TableScope scope(&table);

	// The getter must hand back the same object, not a copy, so that later changes to the table's
	// fields show up in the answers.
	EXPECT_EQ(obs_host_get_callbacks(), &table);
	EXPECT_EQ(obs_frontend_get_main_window(), &table.window);
	EXPECT_EQ(obs_frontend_get_system_tray(), &table.tray);
	EXPECT_TRUE(obs_frontend_streaming_active());
	EXPECT_EQ(obs_frontend_get_transition_duration(), 300);
	// Not overridden: the table's default, not some other method's answer.
	EXPECT_EQ(obs_frontend_get_main_window_handle(), nullptr);
	EXPECT_FALSE(obs_frontend_recording_active());
}

TEST(CallbackTable, ArgumentsReachTheTableUnchanged)
{
	FakeTable table;
	TableScope scope(&table);

	obs_frontend_set_current_profile("Night");
	obs_frontend_open_projector("Preview", 2, "", "Main");
	obs_frontend_recording_pause(true);
	obs_frontend_recording_pause(false);

	// Comparing the whole vector checks order and count as well as content; a command forwarded
	// twice would fail here.
	EXPECT_EQ(table.calls,
		  (std::vector<std::string>{"profile Night", "projector Preview 2 Main", "pause", "unpause"}));
}

TEST(CallbackTable, UnregisteringRestoresEmptyAnswers)
{
	FakeTable table;
	// Registered by hand instead of through TableScope, since unregistering is the step being
	// tested.
	obs_host_set_callbacks(&table);
	// Shows that the table was really in use, so the null answer further down comes from
	// unregistering it.
	ASSERT_NE(obs_frontend_get_main_window(), nullptr);
	obs_host_set_callbacks(nullptr);

	EXPECT_EQ(obs_host_get_callbacks(), nullptr);
	EXPECT_EQ(obs_frontend_get_main_window(), nullptr);
	EXPECT_FALSE(obs_frontend_streaming_active());
	// The table object still exists, so a call that wrongly reached it would leave an entry in
	// this log.
	table.calls.clear();
	obs_frontend_set_current_profile("Night");
	EXPECT_TRUE(table.calls.empty());
}

// --- no table ---------------------------------------------------------------

using PointerGetter = void *(*)();

TEST(NoTable, PointerGettersReturnNull)
{
	// The functions return different pointer types, so each is wrapped in a lambda that converts
	// to void pointer. The unary plus turns a captureless lambda into a plain function pointer.
	// The locale string is const and needs a cast.
	const PointerGetter getters[] = {
		+[]() -> void * { return obs_frontend_get_main_window(); },
		+[]() -> void * { return obs_frontend_get_main_window_handle(); },
		+[]() -> void * { return obs_frontend_get_system_tray(); },
		+[]() -> void * { return obs_frontend_get_current_scene(); },
		+[]() -> void * { return obs_frontend_get_current_transition(); },
		+[]() -> void * { return obs_frontend_get_current_preview_scene(); },
		+[]() -> void * { return obs_frontend_add_tools_menu_qaction("x"); },
		+[]() -> void * { return obs_frontend_add_dock(nullptr); },
		+[]() -> void * { return obs_frontend_get_streaming_output(); },
		+[]() -> void * { return obs_frontend_get_recording_output(); },
		+[]() -> void * { return obs_frontend_get_replay_buffer_output(); },
		+[]() -> void * { return obs_frontend_get_virtualcam_output(); },
		+[]() -> void * { return obs_frontend_get_profile_config(); },
		+[]() -> void * { return obs_frontend_get_global_config(); },
		+[]() -> void * { return obs_frontend_get_streaming_service(); },
		+[]() -> void * { return const_cast<char *>(obs_frontend_get_locale_string("Basic.Scene")); },
		+[]() -> void * { return obs_frontend_get_current_scene_collection(); },
		+[]() -> void * { return obs_frontend_get_current_profile(); },
		+[]() -> void * { return obs_frontend_get_current_profile_path(); },
		+[]() -> void * { return obs_frontend_get_current_record_output_path(); },
		+[]() -> void * { return obs_frontend_get_last_recording(); },
		+[]() -> void * { return obs_frontend_get_last_screenshot(); },
		+[]() -> void * { return obs_frontend_get_last_replay(); },
	};
	// The index in a failure message counts from zero in array order: getter #3 is
	// obs_frontend_get_current_scene.
	for (size_t i = 0; i < std::size(getters); ++i)
		EXPECT_EQ(getters[i](), nullptr) << "getter #" << i;
}

TEST(NoTable, QueriesAnswerFalseOrZero)
{
	// All the calls run while the array is initialised, before the first check. Query #0 is
	// obs_frontend_add_scene_collection.
	const bool flags[] = {
		obs_frontend_add_scene_collection("x"),
		obs_frontend_streaming_active(),
		obs_frontend_recording_active(),
		obs_frontend_recording_paused(),
		obs_frontend_recording_split_file(),
		obs_frontend_recording_add_chapter("x"),
		obs_frontend_add_dock_by_id("x", "X", nullptr),
		obs_frontend_add_custom_qdock("x", nullptr),
		obs_frontend_replay_buffer_active(),
		obs_frontend_preview_program_mode_active(),
		obs_frontend_preview_enabled(),
		obs_frontend_virtualcam_active(),
		obs_frontend_is_theme_dark(),
	};
	for (size_t i = 0; i < std::size(flags); ++i)
		EXPECT_FALSE(flags[i]) << "query #" << i;
	EXPECT_EQ(obs_frontend_get_transition_duration(), 0);
	EXPECT_EQ(obs_frontend_get_tbar_position(), 0);
}

TEST(NoTable, StringListsAreEmptyButFreeable)
{
	using ListGetter = char **(*)();
	// These functions share one signature and can be listed directly, without wrapping lambdas.
	const ListGetter getters[] = {obs_frontend_get_scene_names, obs_frontend_get_scene_collections,
				      obs_frontend_get_profiles};
	for (ListGetter getter : getters) {
		char **list = getter();
		// Must stop the test on failure, as the next line reads through the pointer.
		ASSERT_NE(list, nullptr);
		EXPECT_EQ(list[0], nullptr);
		// Even a list without entries is a block the caller owns, so plugin code can read and free
		// it without a special case.
		bfree(list);
	}
}

TEST(NoTable, SourceListsStayEmpty)
{
	// Zero initialisation makes a valid empty list. Both getters get the same one, so an entry
	// added by either would show in the count.
	obs_frontend_source_list scenes = {};
	obs_frontend_get_scenes(&scenes);
	obs_frontend_get_transitions(&scenes);
	EXPECT_EQ(scenes.sources.num, 0u);
	// Freeing has to work on a list that was never filled.
	obs_frontend_source_list_free(&scenes);
	// The header does not promise a list; a null one must not crash.
	obs_frontend_get_scenes(nullptr);
	obs_frontend_get_transitions(nullptr);
}

TEST(NoTable, CommandsDoNothingAndReturn)
{
	// Number of bmem blocks alive before the commands. The comparison at the end finds any block
	// still held after them.
	const long before = bnum_allocs();
	obs_frontend_set_current_scene(nullptr);
	obs_frontend_set_current_transition(nullptr);
	obs_frontend_set_transition_duration(100);
	obs_frontend_release_tbar();
	obs_frontend_set_tbar_position(5);
	obs_frontend_set_current_scene_collection("x");
	obs_frontend_set_current_profile("x");
	obs_frontend_create_profile("x");
	obs_frontend_duplicate_profile("x");
	obs_frontend_delete_profile("x");
	obs_frontend_add_tools_menu_item("x", nullptr, nullptr);
	obs_frontend_push_ui_translation(nullptr);
	obs_frontend_pop_ui_translation();
	obs_frontend_streaming_start();
	obs_frontend_streaming_stop();
	obs_frontend_recording_start();
	obs_frontend_recording_stop();
	obs_frontend_recording_pause(true);
	obs_frontend_replay_buffer_start();
	obs_frontend_replay_buffer_save();
	obs_frontend_replay_buffer_stop();
	obs_frontend_open_projector("Preview", 0, "", "");
	obs_frontend_save();
	obs_frontend_defer_save_begin();
	obs_frontend_defer_save_end();
	obs_frontend_set_streaming_service(nullptr);
	obs_frontend_save_streaming_service();
	obs_frontend_set_preview_program_mode(true);
	obs_frontend_preview_program_trigger_transition();
	obs_frontend_set_preview_enabled(true);
	obs_frontend_set_current_preview_scene(nullptr);
	obs_frontend_take_screenshot();
	obs_frontend_take_source_screenshot(nullptr);
	obs_frontend_start_virtualcam();
	obs_frontend_stop_virtualcam();
	obs_frontend_reset_video();
	obs_frontend_open_source_properties(nullptr);
	obs_frontend_open_source_filters(nullptr);
	obs_frontend_open_source_interaction(nullptr);
	obs_frontend_remove_dock("x");
	obs_frontend_open_sceneitem_edit_transform(nullptr);
	obs_frontend_add_undo_redo_action("x", nullptr, nullptr, "", "", false);
	// Nothing may have been allocated on the caller's behalf either.
	EXPECT_EQ(bnum_allocs(), before);
}

// --- ownership of returned strings -----------------------------------------

using StringGetter = char *(*)();

// Pairs a getter with a label, so a failure inside the shared loop tells which function it belongs
// to.
struct NamedStringGetter {
	const char *name;
	StringGetter getter;
};

const NamedStringGetter kStringGetters[] = {
	{"current_scene_collection", obs_frontend_get_current_scene_collection},
	{"current_profile", obs_frontend_get_current_profile},
	{"current_profile_path", obs_frontend_get_current_profile_path},
	{"current_record_output_path", obs_frontend_get_current_record_output_path},
	{"last_recording", obs_frontend_get_last_recording},
	{"last_screenshot", obs_frontend_get_last_screenshot},
	{"last_replay", obs_frontend_get_last_replay},
};

TEST(ReturnedStrings, EachCallGivesTheCallerItsOwnBmallocCopy)
{
	FakeTable table;
	// Non-ASCII text shows that the result is UTF-8. A hex escape swallows every hex digit after
	// it, so the letter following one here must not be a to f.
	table.text = QString::fromUtf8("Profil \xc3\xa9t\xc3\xa9");
	TableScope scope(&table);

	for (const auto &[name, getter] : kStringGetters) {
		SCOPED_TRACE(name);
		const long before = bnum_allocs();
		char *first = getter();
		char *second = getter();
		ASSERT_NE(first, nullptr);
		EXPECT_STREQ(first, "Profil \xc3\xa9t\xc3\xa9");
		// Both results are still alive, so equal pointers would mean a shared buffer and a double
		// free below.
		EXPECT_NE(first, second);
		// Two calls add exactly two blocks, one for each string.
		EXPECT_EQ(bnum_allocs(), before + 2);
		bfree(first);
		bfree(second);
		// Back at the starting count, so bfree on the returned pointer is all the cleanup a caller
		// needs.
		EXPECT_EQ(bnum_allocs(), before);
	}
}

TEST(ReturnedStrings, NullStringIsNullButEmptyStringIsAllocated)
{
	FakeTable table;
	TableScope scope(&table);

	for (const auto &[name, getter] : kStringGetters) {
		SCOPED_TRACE(name);
		// Reset for every getter, because the previous round left the non-null text behind.
		table.text = QString();
		const long before = bnum_allocs();
		EXPECT_EQ(getter(), nullptr);
		// A null answer must not cost a block, since the caller has nothing to free.
		EXPECT_EQ(bnum_allocs(), before);

		// Empty but not null in Qt's terms, so the caller gets a real string and has to free it.
		table.text = QString("");
		char *empty = getter();
		ASSERT_NE(empty, nullptr);
		EXPECT_STREQ(empty, "");
		bfree(empty);
	}
}

using ListGetter = char **(*)();

struct NamedListGetter {
	const char *name;
	ListGetter getter;
};

const NamedListGetter kListGetters[] = {
	{"scene_collections", obs_frontend_get_scene_collections},
	{"profiles", obs_frontend_get_profiles},
};

// Copies the entries up to the terminating null pointer, so the result outlives the list. An empty
// text does not end the walk, because the pointer is tested and not its first character. The list
// must not be null and stays the caller's to free.
std::vector<std::string> readList(char **list)
{
	std::vector<std::string> out;
	for (char **it = list; *it; ++it)
		out.emplace_back(*it);
	return out;
}

// Runs every case through both getters. The pointers come first in the block and the texts behind
// them: for three entries, each text must lie at a higher address than the slot pointing to it.
TEST(ReturnedStringLists, ListIsOneAllocationFreedWithOneBfree)
{
	struct Case {
		const char *label;
		QStringList texts;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{"several", {"Scene", "Sc\xc3\xa8ne 2", "Live"}, {"Scene", "Sc\xc3\xa8ne 2", "Live"}},
		{"empty entries kept", {"", "B", ""}, {"", "B", ""}},
		{"none", {}, {}},
	};

	FakeTable table;
	TableScope scope(&table);
	for (const Case &c : cases) {
		table.texts = c.texts;
		for (const auto &[name, getter] : kListGetters) {
			SCOPED_TRACE(std::string(c.label) + " / " + name);
			const long before = bnum_allocs();
			char **list = getter();
			ASSERT_NE(list, nullptr);
			// The count rises by one for three entries and for none alike, so entries must not be
			// freed one by one.
			EXPECT_EQ(bnum_allocs(), before + 1);
			EXPECT_EQ(readList(list), c.expected);
			// Every text must sit inside the one block bfree releases.
			for (char **it = list; *it; ++it)
				EXPECT_GT(static_cast<void *>(*it), static_cast<void *>(it));
			bfree(list);
			EXPECT_EQ(bnum_allocs(), before);
		}
	}
}

} // namespace
