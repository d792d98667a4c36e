// Grouping in the sources list on the real engine and main window: naming a
// new group, grouping and ungrouping with their undo entries, the rename that
// names the group (also when it never ends), dual-output twins with their
// pairings and key bindings, and the collapsed state through save and load.

#include "frame-app.hpp"

#include "frontend-api/frontend-callbacks.hpp"
#include "locale.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"
#include "source-tree-item.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "window-basic-main.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libobs-vto/vertical-canvas.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Names = std::vector<std::string>;

// The && chain runs obs_init_module only once obs_open_module has filled in the pointer. The paths
// follow the Debian and Ubuntu layout for x86-64, so a system with another layout gets false here
// and stops in SetUp.
bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// A stand-in of the music source: only its id matters to the list.
void register_music_source()
{
	// The struct is static and filled once, while registration runs again in each SetUp because
	// each test starts its own engine. create returns a heap int, so the source has non-null data,
	// and destroy deletes it through the same type.
	static obs_source_info info = [] {
		obs_source_info made = {};
		made.id = "velto_bgm_source";
		made.type = OBS_SOURCE_TYPE_INPUT;
		made.output_flags = OBS_SOURCE_AUDIO;
		made.get_name = [](void *) { return "Music"; };
		made.create = [](obs_data_t *, obs_source_t *) -> void * { return new int(0); };
		made.destroy = [](void *data) { delete static_cast<int *>(data); };
		return made;
	}();
	obs_register_source(&info);
}

// Makes EndStartupDeferral callable from the fixture, which must end the deferral itself after
// InitOBSCallbacks.
class GroupingWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

std::string nameOf(obs_sceneitem_t *item)
{
	return obs_source_get_name(obs_sceneitem_get_source(item));
}

// Top first, one canvas.
Names itemNames(obs_scene_t *scene, bool vertical = false)
{
	// The callback is a plain function pointer and cannot capture, so the wanted canvas and the
	// result travel together through the void pointer.
	struct Walk {
		bool vertical;
		Names names;
	} walk{vertical, {}};
	// The walk goes from the bottom item up and each name is inserted at the front, which turns
	// the result top first: visiting A, B, C gives C, B, A. Returning true keeps the walk going
	// past items of the other canvas.
	vto_scene_enum_items_all(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			auto *w = static_cast<Walk *>(param);
			if (vto_is_vertical_sceneitem(item) == w->vertical)
				w->names.insert(w->names.begin(), nameOf(item));
			return true;
		},
		&walk);
	return walk.names;
}

Names itemNames(const char *sceneOrGroup, bool vertical = false)
{
	OBSSourceAutoRelease source = obs_get_source_by_name(sceneOrGroup);
	obs_scene_t *scene = obs_group_or_scene_from_source(source);
	return scene ? itemNames(scene, vertical) : Names{"<none>"};
}

// Reads the list's own items, not the scene's. The two can differ for a moment, because the list
// takes in scene changes in later turns; rowsAre waits for that. Members of an expanded group
// count as rows of their own.
Names rowNames(SourceTree *tree)
{
	Names out;
	for (const OBSSceneItem &item : tree->ItemList())
		out.push_back(nameOf(item));
	return out;
}

bool sourceExists(const char *name)
{
	// The lookup adds a reference, which is dropped on return, so polling this from waitUntil does
	// not itself keep the source alive.
	OBSSourceAutoRelease source = obs_get_source_by_name(name);
	return source != nullptr;
}

// The keys bound to a hotkey, as libobs saves them.
std::string keysOf(obs_hotkey_id id)
{
	// The marker keeps an item without a hotkey apart from a hotkey without keys, which gives an
	// empty string.
	if (id == OBS_INVALID_HOTKEY_ID)
		return "<no hotkey>";
	OBSDataArrayAutoRelease saved = obs_hotkey_save(id);
	std::string out;
	// Each key is followed by a semicolon, so one F5 binding reads "OBS_KEY_F5;" and a second,
	// unwanted binding would show up in the comparison. Modifiers are left out.
	for (size_t i = 0; i < obs_data_array_count(saved); ++i) {
		OBSDataAutoRelease combo = obs_data_array_item(saved, i);
		out += obs_data_get_string(combo, "key");
		out += ";";
	}
	return out;
}

void bindKey(obs_hotkey_id id, const char *key)
{
	OBSDataArrayAutoRelease keys = obs_data_array_create();
	OBSDataAutoRelease combo = obs_data_create();
	obs_data_set_string(combo, "key", key);
	obs_data_array_push_back(keys, combo);
	// Loading replaces whatever was bound before, so the hotkey ends up with exactly this one key.
	obs_hotkey_load(id, keys);
}

class GroupingTest : public testing::Test {
protected:
	// A failed ASSERT leaves only SetUp; gtest then skips the test body but still runs TearDown.
	// That is why started and window record how far the setup came. Video, audio and source types
	// must be ready before the window is made and scenes are filled.
	void SetUp() override
	{
		frame_test::frameApp();
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		frame_test::frameApp().setLocaleTag("en-US");
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// Set only after the engine is up, so TearDown does not shut down an engine that never
		// started.
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(320, 180));
		obs_audio_info oai = {48000, SPEAKERS_STEREO};
		ASSERT_TRUE(obs_reset_audio(&oai));
		ASSERT_TRUE(load_module("image-source"));
		obs_post_load_modules();
		register_music_source();
		window = new GroupingWindow;
		window->InitOBSCallbacks();
		window->endStartup();
		frame_test::frameApp().setMainWindow(window);
		main = makeScene("Main");
		makeCurrent(main);
	}
	void TearDown() override
	{
		// Comes first because a test's handler captures a local list by reference. When an ASSERT
		// leaves the test early, its own clearHandler call is skipped and that list is already
		// gone.
		vto::alerts::clearHandler();
		if (window) {
			if (started)
				vto_set_dual_output_on(false);
			// An output channel holds a reference to its source, which would keep a scene alive
			// after ClearSceneData, so channels 0 to 63 are emptied first.
			for (int channel = 0; channel < 64; ++channel)
				obs_set_output_source(channel, nullptr);
			window->ClearSceneData();
			frame_test::frameApp().setMainWindow(nullptr);
			// The window is deleted while the engine still runs, as it works with libobs objects.
			// The app's pointer to it is reset beforehand so that nothing reaches a deleted window
			// through it.
			delete window;
			window = nullptr;
		}
		if (started) {
			vto::test::shutdownEngine();
			ReleaseRetiredFrontendCallbacks();
		}
	}

	// Kept alive by the scene list.
	obs_scene_t *makeScene(const char *name)
	{
		OBSSceneAutoRelease scene = obs_scene_create(name);
		// The creating reference is dropped on return, so callers get a borrowed pointer. After
		// ClearSceneData and Load, scenes have to be looked up by name again.
		return scene.Get();
	}
	static obs_sceneitem_t *addColor(obs_scene_t *scene, const char *name)
	{
		// A source of this name is reused if there is one, so a second call with the same name
		// adds another item of the same source. The returned item is borrowed from the scene, and
		// new items go on top.
		OBSSourceAutoRelease source = obs_get_source_by_name(name);
		if (!source) {
			OBSDataAutoRelease settings = obs_data_create();
			obs_data_set_int(settings, "width", 32);
			obs_data_set_int(settings, "height", 32);
			source = obs_source_create("color_source", name, settings, nullptr);
		}
		return obs_scene_add(scene, source);
	}
	void makeCurrent(obs_scene_t *scene) { window->SetCurrentScene(obs_scene_get_source(scene), true); }
	SourceTree *tree() { return window->SourceList(); }
	QAction *action(const char *name) { return window->findChild<QAction *>(name); }
	// As the user reaches them: a disabled action does nothing.
	void undo() { action("actionMainUndo")->trigger(); }
	void redo() { action("actionMainRedo")->trigger(); }
	// Undo is greyed out both when the history is empty and while a new group is being named, so
	// this one check serves for both states.
	bool canUndo() { return action("actionMainUndo")->isEnabled(); }
	QString undoText() { return action("actionMainUndo")->text(); }
	QString groupEntry(const QString &name) { return QString("Undo Group Items into '%1'").arg(name); }

	bool rowsAre(SourceTree *list, const Names &names)
	{
		// Polls for up to five seconds. On a timeout it prints the rows as they are and returns
		// false, so the caller chooses between ASSERT and EXPECT.
		if (vto::test::waitUntil([&] { return rowNames(list) == names; }, 5s))
			return true;
		ADD_FAILURE() << "rows: " << testing::PrintToString(rowNames(list));
		return false;
	}
	void selectRows(SourceTree *list, std::initializer_list<int> rows)
	{
		// Clearing first makes the selection exactly the given rows. The indexes refer to the list
		// as it is now, so callers wait with rowsAre before selecting.
		list->selectionModel()->clearSelection();
		for (int row : rows)
			list->selectionModel()->select(list->GetStm()->index(row, 0), QItemSelectionModel::Select);
	}
	// The row whose rename is open, after the queued turns that open it.
	int renamingRow(SourceTree *list)
	{
		// Stays -1 when no rename opens in time; callers check for that before they pass the
		// result to RowWidget.
		int found = -1;
		vto::test::waitUntil(
			[&] {
				// A row may have no widget yet, so the pointer is tested before IsRenaming is
				// asked.
				for (int i = 0; i < list->Count(); ++i)
					if (SourceTreeItem *row = list->RowWidget(i); row && row->IsRenaming())
						found = i;
				return found >= 0;
			},
			5s);
		return found;
	}
	// Six items, rows 0 to 5 top first: F E D C B A.
	void buildSix()
	{
		// Each new item lands on top of the ones before it, so adding A to F puts F at row 0 and A
		// at row 5.
		for (const char *name : {"A", "B", "C", "D", "E", "F"})
			addColor(main, name);
		ASSERT_TRUE(rowsAre(tree(), (Names{"F", "E", "D", "C", "B", "A"})));
	}
	// A new group of rows 1 and 2 (E, D), its rename open.
	int groupTwoAndWaitForRename(SourceTree *list)
	{
		selectRows(list, {1, 2});
		list->GroupSelectedItems();
		return renamingRow(list);
	}

	GroupingWindow *window = nullptr;
	// Borrowed from the window's scene list, and valid only until ClearSceneData.
	obs_scene_t *main = nullptr;
	bool started = false;
};

TEST_F(GroupingTest, ANewGroupTakesTheFirstFreeName)
{
	struct Case {
		Names existing;
		const char *expected;
	};
	// The first gap is taken, not the highest number plus one: with "Group" and "Group 3" in use
	// the answer is "Group 2", and with only "Group 2" in use it is the plain "Group".
	const Case cases[] = {
		{{}, "Group"},
		{{"Group"}, "Group 2"},
		{{"Group", "Group 2"}, "Group 3"},
		{{"Group", "Group 3"}, "Group 2"},
		{{"Group 2"}, "Group"},
	};
	for (const Case &c : cases) {
		// Holding the references keeps the names in use while NewGroupName looks for a free one.
		std::vector<OBSSourceAutoRelease> held;
		for (const std::string &name : c.existing)
			held.emplace_back(obs_source_create("color_source", name.c_str(), nullptr, nullptr));
		EXPECT_EQ(SourceTreeModel::NewGroupName().toStdString(), c.expected)
			<< testing::PrintToString(c.existing);
		// Frees the names for the next case. The last one expects "Group" to be free although the
		// case before it had used that name.
		for (OBSSourceAutoRelease &source : held)
			obs_source_remove(source);
	}
}

TEST_F(GroupingTest, RowsTwoAndFiveGoIntoAGroupAtRowTwoThatIsRenamedAndUndone)
{
	buildSix();
	ASSERT_FALSE(canUndo());
	// The rows are selected bottom first on purpose: the result has to follow the order in the
	// list, not the order of selection.
	selectRows(tree(), {5, 2});
	tree()->GroupSelectedItems();

	// libobs stacks the list it is given bottom up: row 5 (A) at the
	// bottom, row 2 (D) above it.
	EXPECT_EQ(itemNames("Group"), (Names{"D", "A"}));
	// The group takes the place of the upper selected row, between E and C, and row 5 closes up.
	EXPECT_EQ(itemNames(main), (Names{"F", "E", "Group", "C", "B"}));
	EXPECT_FALSE(canUndo()) << "greyed while the group is being named";

	const int row = renamingRow(tree());
	ASSERT_EQ(row, 2);
	SourceTreeItem *groupRow = tree()->RowWidget(row);
	EXPECT_EQ(nameOf(groupRow->GetSceneItem()), "Group");
	groupRow->Editor()->setText("  Two   of six ");
	QTest::keyClick(groupRow->Editor(), Qt::Key_Return);
	ASSERT_TRUE(vto::test::waitUntil([&] { return canUndo(); }, 5s));
	// Spaces at the ends are dropped and inner runs shrink to one, so "  Two   of six " becomes
	// "Two of six" in both the entry and the source's name.
	EXPECT_EQ(undoText(), groupEntry("Two of six"));
	EXPECT_EQ(itemNames("Two of six"), (Names{"D", "A"}));

	undo();
	EXPECT_EQ(itemNames(main), (Names{"F", "E", "D", "C", "B", "A"}));
	EXPECT_TRUE(rowsAre(tree(), (Names{"F", "E", "D", "C", "B", "A"})));
	redo();
	// Redo brings the group back under its final name, not as "Group", because naming and grouping
	// form a single entry.
	EXPECT_EQ(itemNames(main), (Names{"F", "E", "Two of six", "C", "B"}));
	EXPECT_EQ(itemNames("Two of six"), (Names{"D", "A"}));
	// The scene holds five items but the list shows seven rows, since D and A are listed under
	// their group.
	EXPECT_TRUE(rowsAre(tree(), (Names{"F", "E", "Two of six", "D", "A", "C", "B"})));
}

TEST_F(GroupingTest, ARenameThatDoesNotRenameStillRecordsWithTheEditorsText)
{
	struct Case {
		const char *what;
		QString typed;
		Qt::Key key;
		QStringList alerts;
		QString entryName;
	};
	// The entry takes the tidied editor text even when the group is not renamed: Escape on " Draft
	// name" gives "Draft name", three spaces give an empty name plus an alert, and "F" is refused
	// because a color source already has it.
	const Case cases[] = {
		{"cancelled", " Draft  name", Qt::Key_Escape, {}, "Draft name"},
		{"empty", "   ", Qt::Key_Return, {lookup_text("NoNameEntered.Text")}, ""},
		{"taken", "F", Qt::Key_Return, {lookup_text("NameExists.Text")}, "F"},
	};
	buildSix();
	for (const Case &c : cases) {
		QStringList alerts;
		// Answers each alert with Ok, so no dialog waits for a user. It captures this round's
		// list, which is why it is cleared before the round ends.
		vto::alerts::setHandler([&alerts](const vto::alerts::AlertRequest &request) {
			alerts << request.message;
			return int(QDialogButtonBox::Ok);
		});
		const int row = groupTwoAndWaitForRename(tree());
		ASSERT_GE(row, 0) << c.what;
		SourceTreeItem *groupRow = tree()->RowWidget(row);
		groupRow->Editor()->setText(c.typed);
		QTest::keyClick(groupRow->Editor(), c.key);
		ASSERT_TRUE(vto::test::waitUntil([&] { return canUndo(); }, 5s)) << c.what;
		EXPECT_EQ(undoText(), groupEntry(c.entryName)) << c.what;
		EXPECT_EQ(alerts, c.alerts) << c.what;
		EXPECT_EQ(itemNames("Group"), (Names{"E", "D"})) << c.what << ": the group keeps its name";
		// Puts the six rows back for the next case, which again expects its new group to be called
		// "Group".
		undo();
		ASSERT_TRUE(rowsAre(tree(), (Names{"F", "E", "D", "C", "B", "A"}))) << c.what;
		vto::alerts::clearHandler();
	}
}

// The rename of a new group may never end; the grouping is recorded all the
// same, under the group's name, and Undo works again.
TEST_F(GroupingTest, UndoIsUsableAfterTheNewGroupsRenameNeverEnds)
{
	obs_scene_t *other = makeScene("Other");
	struct Case {
		const char *what;
		std::function<void(SourceTree *)> interrupt;
	};
	const Case cases[] = {
		{"row rebuilt", [](SourceTree *list) { list->RefreshItems(); }},
		{"scene switched", [&](SourceTree *) { makeCurrent(other); }},
		{"list cleared", [](SourceTree *list) { list->Clear(); }},
		{"view destroyed", [](SourceTree *list) { delete list; }},
	};
	buildSix();
	for (const Case &c : cases) {
		// The previous case may have left the other scene current or the list empty, so each round
		// starts by returning to the main scene.
		makeCurrent(main);
		// The destroyed view is one of its own, showing the same scene.
		SourceTree *list = tree();
		// Wrapped in std::string so that the text is compared and not the pointer. This case needs
		// a view of its own, because the window still uses its list afterwards.
		if (std::string(c.what) == "view destroyed") {
			list = new SourceTree;
			list->RefreshItems();
			ASSERT_TRUE(rowsAre(list, (Names{"F", "E", "D", "C", "B", "A"})));
		}
		ASSERT_TRUE(rowsAre(list, (Names{"F", "E", "D", "C", "B", "A"}))) << c.what;
		ASSERT_GE(groupTwoAndWaitForRename(list), 0) << c.what;
		ASSERT_FALSE(canUndo()) << c.what;

		// One of the cases deletes the list here, so everything below reads only the scene and the
		// window.
		c.interrupt(list);
		EXPECT_TRUE(vto::test::waitUntil([&] { return canUndo(); }, 5s)) << c.what;
		EXPECT_EQ(undoText(), groupEntry("Group")) << c.what;
		EXPECT_EQ(itemNames(main), (Names{"F", "Group", "C", "B", "A"})) << c.what;

		undo();
		EXPECT_EQ(itemNames(main), (Names{"F", "E", "D", "C", "B", "A"})) << c.what;
		// The group's source can outlive the undo for a moment. Until it is gone its name stays
		// taken, and the next group would become "Group 2".
		EXPECT_TRUE(vto::test::waitUntil([] { return !sourceExists("Group"); }, 5s)) << c.what;
		redo();
		EXPECT_EQ(itemNames("Group"), (Names{"E", "D"})) << c.what;
		undo();
		ASSERT_TRUE(vto::test::waitUntil([] { return !sourceExists("Group"); }, 5s)) << c.what;
	}
}

TEST_F(GroupingTest, WhenTheRenameCannotStartTheGroupingIsRecordedAsUnknownAtOnce)
{
	buildSix();
	selectRows(tree(), {1, 2});
	tree()->GroupSelectedItems();
	ASSERT_FALSE(canUndo());
	// Before the list has taken the group in: no row of it to rename.
	tree()->NewGroupEdit(tree()->Count());
	// Checked without waiting: asking for a row one past the last must end the naming within the
	// call, not in a later turn.
	EXPECT_TRUE(canUndo());
	EXPECT_EQ(undoText(), groupEntry("Unknown"));
	// Lets the list take in the group and lets the rename queued by GroupSelectedItems run. It
	// must then find its work already done and open no editor.
	frame_test::drainQueuedCalls();
	ASSERT_TRUE(rowsAre(tree(), (Names{"F", "Group", "E", "D", "C", "B", "A"})));
	for (int i = 0; i < tree()->Count(); ++i)
		EXPECT_FALSE(tree()->RowWidget(i)->IsRenaming()) << "the queued rename finds nothing to name";
	undo();
	EXPECT_EQ(itemNames(main), (Names{"F", "E", "D", "C", "B", "A"}));
}

TEST_F(GroupingTest, WithDualOutputTheItemsAndTheirTwinsAreGroupedAndPairedUnderTheGroup)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	VTOSceneitemMapManager *pairs = VTOSceneitemMapManager::instance();
	obs_sceneitem_t *a = addColor(main, "A");
	obs_sceneitem_t *b = addColor(main, "B");
	addColor(main, "C");
	// The twins are looked up through this mapping, so it has to be refreshed before
	// getMappedSceneItem is asked for them.
	pairs->refreshAllScenesMapping();
	ASSERT_TRUE(rowsAre(tree(), (Names{"C", "B", "A"})));
	OBSSceneItem twinA = pairs->getMappedSceneItem(a);
	OBSSceneItem twinB = pairs->getMappedSceneItem(b);
	ASSERT_TRUE(twinA && twinB);
	// The key is built from the item's id and the uuid in its private settings. It is taken before
	// grouping and looked up again afterwards, so the later checks also prove that both values
	// survive the move.
	const QString keyA = VTOSceneitemMapManager::makeItemKey(obs_sceneitem_get_id(a), [&] {
		OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(a);
		return QString::fromUtf8(obs_data_get_string(settings, "uuid"));
	}());
	ASSERT_TRUE(pairs->itemMaps().value("Main").contains(keyA));

	selectRows(tree(), {1, 2});
	tree()->GroupSelectedItems();

	OBSSourceAutoRelease groupSource = obs_get_source_by_name("Group");
	ASSERT_TRUE(groupSource);
	OBSSceneItemAutoRelease group = obs_scene_sceneitem_from_source(main, groupSource);
	ASSERT_TRUE(group);
	EXPECT_EQ(itemNames("Group"), (Names{"B", "A"}));
	EXPECT_EQ(itemNames("Group", true), (Names{"B", "A"})) << "each twin went with its item";
	// Items and twins stay selected and now belong to the group's inner scene, while the group's
	// own item is not selected.
	for (obs_sceneitem_t *item : {a, b, twinA.Get(), twinB.Get()}) {
		EXPECT_TRUE(obs_sceneitem_selected(item)) << nameOf(item);
		EXPECT_EQ(obs_sceneitem_get_scene(item), obs_group_from_source(groupSource)) << nameOf(item);
	}
	EXPECT_FALSE(obs_sceneitem_selected(group));
	OBSDataAutoRelease groupSettings = obs_sceneitem_get_private_settings(group);
	EXPECT_TRUE(obs_data_get_bool(groupSettings, "groupSelectedWithDualOutput"));
	EXPECT_TRUE(pairs->itemMaps().value("Group").contains(keyA));
	// The pairing has to move, not be copied: the same key is now found under "Group" and no
	// longer under "Main".
	EXPECT_FALSE(pairs->itemMaps().value("Main").contains(keyA));
	EXPECT_EQ(pairs->checkConsistency().toStdString(), "");

	const int row = renamingRow(tree());
	ASSERT_GE(row, 0);
	SourceTreeItem *groupRow = tree()->RowWidget(row);
	EXPECT_EQ(groupRow->GetSceneItem().Get(), group.Get()) << "the rename is the group's";
	groupRow->Editor()->setText("Duo");
	QTest::keyClick(groupRow->Editor(), Qt::Key_Return);
	ASSERT_TRUE(vto::test::waitUntil([&] { return canUndo(); }, 5s));
	EXPECT_EQ(undoText(), groupEntry("Duo"));

	OBSSceneItem groupTwin = pairs->getMappedSceneItem(group);
	// Read before the undo, because the group's twin is needed to find the name and the undo takes
	// the twin away.
	const QString reference = groupTwin ? pairs->getReferenceSceneName(groupTwin) : QString();
	// This test's own references to the group's item and its twin are dropped first, so they
	// cannot keep either alive through the undo.
	groupTwin = nullptr;
	group = nullptr;
	undo();
	EXPECT_EQ(itemNames(main), (Names{"C", "B", "A"}));
	EXPECT_TRUE(rowsAre(tree(), (Names{"C", "B", "A"})));
	// An empty name would let the count below pass without proving anything.
	ASSERT_FALSE(reference.isEmpty()) << "the group's twin shows a reference scene";
	EXPECT_EQ(pairs->referenceScenes().count(reference), 0u) << "the group's reference scene went";
	redo();
	EXPECT_EQ(itemNames("Duo"), (Names{"B", "A"}));
	EXPECT_EQ(itemNames("Duo", true), (Names{"B", "A"}));
}

TEST_F(GroupingTest, AnEmptyGroupIsRowZeroItsRenameStartsAndNothingIsRecorded)
{
	addColor(main, "A");
	// A plain source that already uses the name "Group" forces the new group to be "Group 2".
	addColor(main, "Group");
	ASSERT_TRUE(rowsAre(tree(), (Names{"Group", "A"})));
	tree()->AddGroup();
	// Read without waiting: AddGroup has to put the row into the list before it returns.
	EXPECT_EQ(rowNames(tree()), (Names{"Group 2", "Group", "A"}));
	EXPECT_TRUE(obs_sceneitem_is_group(tree()->ItemList().front()));
	ASSERT_EQ(renamingRow(tree()), 0);
	EXPECT_FALSE(canUndo());

	// Not suspended: the rename records itself, and nothing before it.
	SourceTreeItem *row = tree()->RowWidget(0);
	row->Editor()->setText("Empty");
	QTest::keyClick(row->Editor(), Qt::Key_Return);
	ASSERT_TRUE(vto::test::waitUntil([&] { return canUndo(); }, 5s));
	EXPECT_EQ(undoText(), "Undo Rename 'Empty'");
	undo();
	// One undo empties the history, so only the rename was recorded. The group itself stays and
	// gets back the name "Group 2".
	EXPECT_FALSE(canUndo());
	EXPECT_EQ(itemNames(main), (Names{"Group 2", "Group", "A"}));
}

TEST_F(GroupingTest, UngroupingReportsTheMusicItemsFirstAndIsUndone)
{
	addColor(main, "Z");
	obs_sceneitem_t *group = obs_scene_add_group(main, "G");
	OBSSourceAutoRelease music = obs_source_create("velto_bgm_source", "Song", nullptr, nullptr);
	ASSERT_TRUE(music);
	// obs_scene_add first puts the item into the main scene, and the group call then moves it.
	// Members added this way read top down in the order they were added: Song, then X.
	obs_sceneitem_group_add_item(group, obs_scene_add(main, music));
	obs_sceneitem_group_add_item(group, addColor(main, "X"));
	ASSERT_EQ(itemNames("G"), (Names{"Song", "X"}));
	ASSERT_TRUE(rowsAre(tree(), (Names{"G", "Song", "X", "Z"})));

	Names reported;
	bool groupStillThere = false;
	QObject::connect(tree()->GetStm(), &SourceTreeModel::itemRemoves, window, [&](QList<OBSSceneItem> items) {
		for (const OBSSceneItem &item : items)
			reported.push_back(nameOf(item));
		// Looked up during the signal, because afterwards the group is gone whichever came first.
		groupStillThere = obs_scene_get_group(main, "G") != nullptr;
	});
	selectRows(tree(), {0});
	tree()->UngroupSelectedGroups();

	// X was in the group too but is not reported, as its source is not of the music type.
	EXPECT_EQ(reported, Names{"Song"});
	EXPECT_TRUE(groupStillThere) << "reported before the group is taken apart";
	// The members take the group's place above Z and keep their order.
	EXPECT_EQ(itemNames(main), (Names{"Song", "X", "Z"}));
	EXPECT_EQ(rowNames(tree()), (Names{"Song", "X", "Z"}));
	EXPECT_EQ(undoText(), "Undo Ungroup");

	undo();
	EXPECT_EQ(itemNames(main), (Names{"G", "Z"}));
	EXPECT_EQ(itemNames("G"), (Names{"Song", "X"}));
	EXPECT_TRUE(rowsAre(tree(), (Names{"G", "Song", "X", "Z"})));
	redo();
	EXPECT_EQ(itemNames(main), (Names{"Song", "X", "Z"}));
}

TEST_F(GroupingTest, ACollapsedGroupStaysCollapsedThroughSaveAndLoad)
{
	addColor(main, "Z");
	obs_sceneitem_t *group = obs_scene_add_group(main, "G");
	obs_sceneitem_group_add_item(group, addColor(main, "X"));
	obs_sceneitem_group_add_item(group, addColor(main, "Y"));
	ASSERT_TRUE(rowsAre(tree(), (Names{"G", "X", "Y", "Z"})));

	// A checked box means collapsed. Only the rows of X and Y go; both items stay in the group.
	tree()->RowWidget(0)->ExpandBox()->click();
	EXPECT_EQ(rowNames(tree()), (Names{"G", "Z"}));

	QTemporaryDir dir;
	const std::string file = QDir(dir.path()).filePath("grouped.json").toStdString();
	ASSERT_TRUE(window->Save(file.c_str()));
	// Empties the window first, so that what the list shows next can only come from the file.
	window->ClearSceneData();
	window->Load(file.c_str(), false);
	ASSERT_TRUE(rowsAre(tree(), (Names{"G", "Z"})));
	ASSERT_TRUE(tree()->RowWidget(0)->ExpandBox());
	EXPECT_TRUE(tree()->RowWidget(0)->ExpandBox()->isChecked());

	tree()->RowWidget(0)->ExpandBox()->click();
	EXPECT_EQ(rowNames(tree()), (Names{"G", "X", "Y", "Z"}));
	// Rebuilding the rows shows that the expanded state is stored outside the row widgets.
	tree()->RefreshItems();
	EXPECT_EQ(rowNames(tree()), (Names{"G", "X", "Y", "Z"})) << "expanded is kept too";
}

// The layer's own show and hide keys of a twin live with the scene that holds
// the twin: grouping moves them with it, and ungrouping's new items keep them.
TEST_F(GroupingTest, TheTwinsKeyBindingsSurviveGroupingSavingAndUngrouping)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	VTOSceneitemMapManager *pairs = VTOSceneitemMapManager::instance();
	obs_sceneitem_t *a = addColor(main, "A");
	addColor(main, "B");
	pairs->refreshAllScenesMapping();
	OBSSceneItem twin = pairs->getMappedSceneItem(a);
	ASSERT_TRUE(twin);
	// Two different keys, so that a swap of the pair would be noticed as well as a loss.
	bindKey(vto_get_sceneitem_hotkey_ids(twin).first, "OBS_KEY_F5");
	bindKey(vto_get_sceneitem_hotkey_ids(twin).second, "OBS_KEY_F6");
	ASSERT_TRUE(rowsAre(tree(), (Names{"B", "A"})));

	selectRows(tree(), {1});
	tree()->GroupSelectedItems();
	const int row = renamingRow(tree());
	ASSERT_GE(row, 0);
	// Return with the text unchanged keeps the name "Group" and still ends the naming, which makes
	// undo available.
	QTest::keyClick(tree()->RowWidget(row)->Editor(), Qt::Key_Return);
	ASSERT_TRUE(vto::test::waitUntil([&] { return canUndo(); }, 5s));
	ASSERT_EQ(itemNames("Group", true), Names{"A"});

	QTemporaryDir dir;
	const std::string file = QDir(dir.path()).filePath("keys.json").toStdString();
	ASSERT_TRUE(window->Save(file.c_str()));
	window->ClearSceneData();
	window->Load(file.c_str(), false);

	// Finds A's vertical item directly inside the named scene or group and returns null if there
	// is none. The pointer is borrowed from that scene, so it is fetched again after each step
	// that replaces items.
	auto twinOfA = [](const char *holder) -> obs_sceneitem_t * {
		OBSSourceAutoRelease source = obs_get_source_by_name(holder);
		obs_sceneitem_t *found = nullptr;
		vto_scene_enum_items_all(
			obs_group_or_scene_from_source(source),
			[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
				if (vto_is_vertical_sceneitem(item) && nameOf(item) == "A")
					*static_cast<obs_sceneitem_t **>(param) = item;
				return true;
			},
			&found);
		return found;
	};
	obs_sceneitem_t *loaded = twinOfA("Group");
	ASSERT_TRUE(loaded);
	EXPECT_EQ(keysOf(vto_get_sceneitem_hotkey_ids(loaded).first), "OBS_KEY_F5;");
	EXPECT_EQ(keysOf(vto_get_sceneitem_hotkey_ids(loaded).second), "OBS_KEY_F6;");

	// The group's row is searched by name and canvas instead of assuming an index, so a vertical
	// item with the same name cannot be picked by mistake.
	int groupRow = -1;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const QList<OBSSceneItem> rows = tree()->ItemList();
			for (int i = 0; i < rows.size(); ++i)
				if (nameOf(rows[i]) == "Group" && !vto_is_vertical_sceneitem(rows[i]))
					groupRow = i;
			return groupRow >= 0;
		},
		5s));
	selectRows(tree(), {groupRow});
	tree()->UngroupSelectedGroups();
	// The fixture's main pointer belongs to the scene cleared before loading, so the loaded scene
	// is looked up by name.
	OBSSourceAutoRelease loadedMain = obs_get_source_by_name("Main");
	EXPECT_FALSE(obs_scene_get_group(obs_scene_from_source(loadedMain), "Group"));
	// The twin is now found in the main scene itself, as a new item, and the keys must have been
	// carried over to it.
	obs_sceneitem_t *ungrouped = twinOfA("Main");
	ASSERT_TRUE(ungrouped);
	EXPECT_EQ(keysOf(vto_get_sceneitem_hotkey_ids(ungrouped).first), "OBS_KEY_F5;");
	EXPECT_EQ(keysOf(vto_get_sceneitem_hotkey_ids(ungrouped).second), "OBS_KEY_F6;");
}

} // namespace
