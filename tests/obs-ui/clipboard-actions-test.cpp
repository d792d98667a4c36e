// Copy and paste of scene items and of filter chains on the engine: the
// order references arrive in, one undo entry a paste, a duplicate's twin at
// the copied vertical place, groups never referenced twice, and the filter
// paste's entry, also when its source is gone, with the filters window.

#include "edit-actions-fixture.hpp"

#include "focus-list.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"
#include "source-tree-item.hpp"
#include "window-basic-filters.hpp"

#include <QLineEdit>
#include <QListWidget>

#include <set>
#include <string>
#include <vector>

namespace obsui_edit_test::clipboard {
namespace {

// Bottom first, as libobs keeps them.
std::vector<std::string> namesIn(obs_scene_t *scene)
{
	std::vector<std::string> names;
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			if (!vto_is_vertical_sceneitem(item))
				static_cast<std::vector<std::string> *>(param)->emplace_back(
					obs_source_get_name(obs_sceneitem_get_source(item)));
			return true;
		},
		&names);
	return names;
}

std::set<std::string> filterNames(obs_source_t *source)
{
	std::set<std::string> names;
	obs_source_enum_filters(
		source,
		[](obs_source_t *, obs_source_t *filter, void *param) {
			static_cast<std::set<std::string> *>(param)->emplace(obs_source_get_name(filter));
		},
		&names);
	return names;
}

void addFilter(obs_source_t *source, const char *name)
{
	OBSSourceAutoRelease filter = obs_source_create("crop_filter", name, nullptr, nullptr);
	ASSERT_TRUE(filter);
	obs_source_filter_add(source, filter);
}

class ClipboardActionsTest : public EditActionsTest {
protected:
	// Makes the scene current and waits for the list to show it.
	void show(obs_scene_t *target) { window().SetCurrentScene(obs_scene_get_source(target), true); }
};

TEST_F(ClipboardActionsTest, ReferencesArriveLastCopiedFirstAndOneUndoTakesThemAway)
{
	obs_sceneitem_t *a = add("A", 10, 10);
	obs_sceneitem_t *b = add("B", 20, 20);
	obs_sceneitem_t *c = add("C", 30, 30);
	selectRows({a, b, c});
	window().on_actionCopySource_triggered();
	ASSERT_EQ(window().SourceClipboard().size(), 3u);

	OBSSceneAutoRelease other = obs_scene_create("Other");
	add("Kept", 0, 0, 100, 100, other);
	show(other);
	window().UndoStack().clear();
	window().on_actionPasteRef_triggered();
	// C first (bottom), then B, then A on top; each the same source.
	EXPECT_EQ(namesIn(other), (std::vector<std::string>{"Kept", "C", "B", "A"}));
	OBSSceneItemAutoRelease pasted = obs_scene_sceneitem_from_source(other, obs_sceneitem_get_source(b));
	ASSERT_TRUE(pasted);
	EXPECT_FLOAT_EQ(posOf(pasted).x, 20.0f) << "at the copied place";

	ASSERT_TRUE(canUndo());
	window().UndoStack().undo();
	EXPECT_EQ(namesIn(other), std::vector<std::string>{"Kept"});
	EXPECT_FALSE(canUndo()) << "the paste is one entry";
	EXPECT_EQ(namesIn(scene), (std::vector<std::string>{"A", "B", "C"})) << "the copied scene is untouched";

	// Pasting again after the undo: the clipboard still holds its entries.
	window().on_actionPasteRef_triggered();
	EXPECT_EQ(namesIn(other).size(), 4u);
}

TEST_F(ClipboardActionsTest, ADuplicatesTwinTakesTheCopiedVerticalPlace)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	obs_sceneitem_t *a = add("A", 10, 10, 64, 48);
	ASSERT_TRUE(listed({a}));
	VTOSceneitemMapManager *pairs = VTOSceneitemMapManager::instance();
	pairs->refreshCurrentSceneMapping();
	OBSSceneItem twin = pairs->getMappedSceneItem(a);
	ASSERT_TRUE(twin);
	vec2 pos, scale;
	vec2_set(&pos, 333.0f, 1444.0f);
	vec2_set(&scale, 2.5f, 1.5f);
	obs_sceneitem_set_pos(twin, &pos);
	obs_sceneitem_set_scale(twin, &scale);
	obs_sceneitem_set_bounds_type(twin, OBS_BOUNDS_NONE);
	selectRows({a});
	window().on_actionCopySource_triggered();

	window().on_actionPasteDup_triggered();
	OBSSourceAutoRelease copy = obs_get_source_by_name("A 2");
	ASSERT_TRUE(copy) << "a duplicate under a new name";
	OBSSceneItemAutoRelease item = obs_scene_sceneitem_from_source(scene, copy);
	ASSERT_TRUE(item);
	EXPECT_FLOAT_EQ(posOf(item).x, 10.0f);
	OBSSceneItem newTwin = pairs->getMappedSceneItem(item);
	ASSERT_TRUE(newTwin);
	EXPECT_NE(newTwin.Get(), twin.Get());
	EXPECT_FLOAT_EQ(posOf(newTwin).x, 333.0f);
	EXPECT_FLOAT_EQ(posOf(newTwin).y, 1444.0f);
	vec2 got;
	obs_sceneitem_get_scale(newTwin, &got);
	EXPECT_FLOAT_EQ(got.x, 2.5f);
	EXPECT_FLOAT_EQ(got.y, 1.5f);
	EXPECT_EQ(pairs->checkConsistency().toStdString(), "");
}

// Undo finds its source by UUID: a pasted duplicate answers a UUID of its
// own, so undoing a rename of the original renames the original, and the
// saved collection holds each UUID once.
TEST_F(ClipboardActionsTest, APastedDuplicateHasItsOwnUuidAndARenameUndoFindsTheOriginal)
{
	obs_sceneitem_t *a = add("A", 10, 10);
	obs_source_t *original = obs_sceneitem_get_source(a);
	const std::string uuid = obs_source_get_uuid(original);
	selectRows({a});
	window().on_actionCopySource_triggered();
	window().on_actionPasteDup_triggered();
	OBSSourceAutoRelease copy = obs_get_source_by_name("A 2");
	ASSERT_TRUE(copy);
	EXPECT_NE(obs_source_get_uuid(copy), uuid);
	EXPECT_EQ(obs_source_get_uuid(original), uuid);

	OBSSceneItemAutoRelease copyItem = obs_scene_sceneitem_from_source(scene, copy);
	ASSERT_TRUE(listed({a, copyItem.Get()}));
	SourceTreeItem *row = tree()->RowWidget(rowOf(a));
	ASSERT_NE(row, nullptr);
	row->EnterEditMode();
	ASSERT_NE(row->Editor(), nullptr);
	row->Editor()->setText("Renamed");
	row->ExitEditMode(true);
	ASSERT_STREQ(obs_source_get_name(original), "Renamed");
	window().UndoStack().undo();
	EXPECT_STREQ(obs_source_get_name(original), "A");
	EXPECT_STREQ(obs_source_get_name(copy), "A 2");

	ASSERT_TRUE(window().Save(path("pasted.json").c_str()));
	const nlohmann::json saved = obsui_test::readJson(path("pasted.json"));
	std::multiset<std::string> uuids;
	for (const auto &source : saved["sources"])
		uuids.insert(source.value("uuid", ""));
	EXPECT_EQ(uuids.count(uuid), 1u);
	EXPECT_EQ(uuids.count(obs_source_get_uuid(copy)), 1u);
}

TEST_F(ClipboardActionsTest, AGroupAlreadyInTheSceneIsSkippedButThePasteIsRecorded)
{
	obs_sceneitem_t *group = obs_scene_add_group(scene, "Group");
	obs_sceneitem_t *plain = add("Plain", 0, 0);
	// libobs tells no one of a new group; the list's own group command refreshes it.
	tree()->RefreshItems();
	selectRows({group, plain});
	window().on_actionCopySource_triggered();
	ASSERT_EQ(window().SourceClipboard().size(), 2u);

	window().UndoStack().clear();
	window().on_actionPasteRef_triggered();
	EXPECT_EQ(namesIn(scene), (std::vector<std::string>{"Group", "Plain", "Plain"}));
	EXPECT_TRUE(canUndo());
}

TEST_F(ClipboardActionsTest, ACopiedSourceRemovedSinceIsSkipped)
{
	obs_sceneitem_t *gone = add("Gone", 0, 0);
	obs_sceneitem_t *stays = add("Stays", 0, 0);
	selectRows({gone, stays});
	window().on_actionCopySource_triggered();
	// Removed, though the list may still hold it for a moment.
	obs_source_remove(obs_sceneitem_get_source(gone));

	OBSSceneAutoRelease other = obs_scene_create("Other");
	show(other);
	window().on_actionPasteRef_triggered();
	EXPECT_EQ(namesIn(other), std::vector<std::string>{"Stays"});
}

TEST_F(ClipboardActionsTest, PastedFiltersUndoAndRedoNamingBothSources)
{
	obs_sceneitem_t *from = add("From", 0, 0);
	obs_sceneitem_t *to = add("To", 0, 0);
	addFilter(obs_sceneitem_get_source(from), "Crop");
	addFilter(obs_sceneitem_get_source(to), "Own");
	selectRows({from});
	window().on_actionCopyFilters_triggered();
	EXPECT_TRUE(window().HasFilterCopySource());
	QAction *paste = window().findChild<QAction *>(QStringLiteral("actionPasteFilters"));
	ASSERT_TRUE(paste);
	EXPECT_TRUE(paste->isEnabled());

	// Onto itself: nothing, and no entry.
	window().on_actionPasteFilters_triggered();
	EXPECT_FALSE(canUndo());

	selectRows({to});
	window().on_actionPasteFilters_triggered();
	obs_source_t *target = obs_sceneitem_get_source(to);
	EXPECT_EQ(filterNames(target), (std::set<std::string>{"Own", "Crop"}));
	ASSERT_TRUE(canUndo());
	window().UndoStack().undo();
	EXPECT_EQ(filterNames(target), std::set<std::string>{"Own"});
	EXPECT_FALSE(canUndo());
	window().UndoStack().redo();
	EXPECT_EQ(filterNames(target), (std::set<std::string>{"Own", "Crop"}));

	// A scene's filters go onto a source the same way; onto a scene without an entry.
	addFilter(obs_scene_get_source(scene), "SceneCrop");
	window().SceneCopyFilters();
	window().UndoStack().clear();
	window().on_actionPasteFilters_triggered();
	EXPECT_EQ(filterNames(target).count("SceneCrop"), 1u);
	EXPECT_TRUE(canUndo());
	window().on_actionCopyFilters_triggered();
	window().UndoStack().clear();
	window().ScenePasteFilters();
	EXPECT_EQ(filterNames(obs_scene_get_source(scene)).size(), 4u);
	EXPECT_FALSE(canUndo());
}

TEST_F(ClipboardActionsTest, FiltersOfADeletedSourceRecordAnEntryThatChangesNothing)
{
	obs_sceneitem_t *from = add("From", 0, 0);
	obs_sceneitem_t *to = add("To", 0, 0);
	addFilter(obs_sceneitem_get_source(from), "Crop");
	selectRows({from});
	window().on_actionCopyFilters_triggered();
	// Removed, though the list may still hold it for a moment.
	obs_source_remove(obs_sceneitem_get_source(from));
	EXPECT_FALSE(window().HasFilterCopySource());

	selectRows({to});
	window().UndoStack().clear();
	window().on_actionPasteFilters_triggered();
	obs_source_t *target = obs_sceneitem_get_source(to);
	EXPECT_TRUE(filterNames(target).empty());
	ASSERT_TRUE(canUndo()) << "recorded all the same";
	window().UndoStack().undo();
	window().UndoStack().redo();
	EXPECT_TRUE(filterNames(target).empty());
}

TEST_F(ClipboardActionsTest, UndoingAFilterPasteRefreshesTheOpenFiltersWindow)
{
	obs_sceneitem_t *from = add("From", 0, 0);
	obs_sceneitem_t *to = add("To", 0, 0);
	addFilter(obs_sceneitem_get_source(from), "Crop");
	selectRows({from});
	window().on_actionCopyFilters_triggered();
	selectRows({to});
	window().on_actionPasteFilters_triggered();

	obs_source_t *target = obs_sceneitem_get_source(to);
	window().CreateFiltersWindow(target);
	auto *filters = qobject_cast<OBSBasicFilters *>(window().FiltersWindow());
	ASSERT_TRUE(filters);
	QListWidget *list = filters->form().effectFilters;
	ASSERT_TRUE(vto::test::waitUntil([&] { return list->count() == 1; }, std::chrono::seconds(5)));

	window().UndoStack().undo();
	EXPECT_TRUE(vto::test::waitUntil([&] { return list->count() == 0; }, std::chrono::seconds(5)));
	window().UndoStack().redo();
	EXPECT_TRUE(vto::test::waitUntil([&] { return list->count() == 1; }, std::chrono::seconds(5)));
	filters->close();
}

} // namespace
} // namespace obsui_edit_test::clipboard
