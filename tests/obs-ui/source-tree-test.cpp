// The sources list over real libobs scenes: which items are listed and in
// which order, how the model follows libobs, and what the rows do.

#include "locale.hpp"
#include "source-label.hpp"
#include "source-tree-item.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "window-basic-main.hpp"

#include "frontend-api/frontend-callbacks.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>
#include <libobs-vto/vto-obs.h>
#include <obs-compat/obs-compat.h>
#include <obs-host-api/obs-host-api.h>

#include <gtest/gtest.h>

#include <obs-nix-platform.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The module is initialised only if opening it worked. The name fills both paths, so
// "image-source" opens image-source.so and uses the data folder of that name. The caller still has
// to run obs_post_load_modules afterwards.
bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// Video is needed for the vertical canvas; colour sources for real items.
class SourceTreeTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// A failed ASSERT leaves SetUp, but gtest still calls TearDown, which reads this flag to
		// know whether there is an engine to shut down.
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(640, 360));
		ASSERT_TRUE(load_module("image-source"));
		obs_post_load_modules();
		scene = obs_scene_create("main");
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		if (!started)
			return;
		// Dual output, the scene and the sources go in that order while the engine is still up.
		// Releasing them after the shutdown would touch freed libobs objects.
		vto_set_dual_output_on(false);
		scene = nullptr;
		sources.clear();
		vto::test::shutdownEngine();
		ReleaseRetiredFrontendCallbacks();
	}

	// The result is a borrowed pointer. The fixture's list holds a reference until TearDown, so a
	// test may go on using the pointer after the item or the source has been removed from the
	// scene.
	obs_source_t *source(const char *name)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "width", 32);
		obs_data_set_int(settings, "height", 32);
		OBSSourceAutoRelease made = obs_source_create("color_source", name, settings, nullptr);
		sources.emplace_back(made.Get());
		return made.Get();
	}
	// The new item goes on top of the scene, so adding A, B, C lists as C, B, A. The scene owns
	// the item; a null target means the fixture's scene.
	obs_sceneitem_t *add(const char *name, obs_scene_t *to = nullptr)
	{
		return obs_scene_add(to ? to : scene.Get(), source(name));
	}
	static std::string name(obs_sceneitem_t *item) { return obs_source_get_name(obs_sceneitem_get_source(item)); }
	static std::vector<std::string> names(const QList<OBSSceneItem> &items)
	{
		std::vector<std::string> result;
		for (const OBSSceneItem &item : items)
			result.push_back(name(item));
		return result;
	}
	using Names = std::vector<std::string>;

	// A, G(c1, c2), B from the bottom up.
	obs_sceneitem_t *buildGroupScene()
	{
		add("A");
		obs_sceneitem_t *group = obs_scene_add_group2(scene, "G", false);
		// Both children start as ordinary items of the scene and are then moved into the group.
		obs_sceneitem_t *c1 = add("c1");
		obs_sceneitem_t *c2 = add("c2");
		// A group takes a new item at its bottom.
		obs_sceneitem_group_add_item(group, c2);
		// Going in second, c1 lands below c2, which gives c1, c2 from the bottom.
		obs_sceneitem_group_add_item(group, c1);
		add("B");
		std::vector<std::string> inner;
		obs_scene_enum_items(
			obs_sceneitem_group_get_scene(group),
			[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
				static_cast<std::vector<std::string> *>(param)->push_back(name(item));
				return true;
			},
			&inner);
		// Tests that expect the rows G, c2, c1 rest on this order, so a different one is reported
		// here first.
		EXPECT_EQ(inner, (Names{"c1", "c2"})) << "the fixture's group, bottom first";
		return group;
	}

	bool started = false;
	OBSSceneAutoRelease scene;
	std::vector<OBSSource> sources;
};

TEST_F(SourceTreeTest, ListsTopFirstWithExpandedGroupChildrenUnderTheGroup)
{
	obs_sceneitem_t *group = buildGroupScene();
	// The scene from the bottom is A, G, B and the group c1, c2. The list turns both around, and
	// the children follow their group's row.
	EXPECT_EQ(names(SourceTreeModel::ListScene(scene)), (Names{"B", "G", "c2", "c1", "A"}));

	// These settings are the item's own object and not a copy, so the flag set here is what the
	// next ListScene call reads.
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(group);
	obs_data_set_bool(settings, "collapsed", true);
	EXPECT_EQ(names(SourceTreeModel::ListScene(scene)), (Names{"B", "G", "A"}));

	obs_source_t *gone = source("gone");
	obs_scene_add(scene, gone);
	// This marks the source as removed; the fixture's reference keeps it alive. The list therefore
	// has to look at the mark and cannot rely on the source being gone.
	obs_source_remove(gone);
	EXPECT_EQ(names(SourceTreeModel::ListScene(scene)), (Names{"B", "G", "A"})) << "a removed source is skipped";
}

TEST_F(SourceTreeTest, WithDualOutputVerticalItemsAreSkippedButGroupsListed)
{
	// Dual output comes first, because the vertical items below need the vertical canvas.
	ASSERT_TRUE(vto_set_dual_output_on(true, 360, 640));
	obs_sceneitem_t *a = add("A");
	obs_sceneitem_t *twin = vto_vertical_scene_add(scene, obs_sceneitem_get_source(a), a);
	ASSERT_NE(twin, nullptr);
	ASSERT_TRUE(vto_is_vertical_sceneitem(twin));
	obs_sceneitem_t *group = obs_scene_add_group2(scene, "VG", false);
	obs_sceneitem_t *verticalGroup = vto_vertical_scene_add(scene, obs_sceneitem_get_source(group), group);
	ASSERT_NE(verticalGroup, nullptr);

	const QList<OBSSceneItem> rows = SourceTreeModel::ListScene(scene);
	int groups = 0;
	for (const OBSSceneItem &item : rows) {
		EXPECT_NE(item.Get(), twin) << "the vertical twin of A";
		groups += obs_sceneitem_is_group(item) ? 1 : 0;
	}
	EXPECT_EQ(groups, 2) << "both canvases' group items are listed";
	// A was added first, so it is the bottom row. Its twin, added later, would have stood higher
	// up in the list.
	EXPECT_EQ(rows.back().Get(), a);
}

TEST_F(SourceTreeTest, SwappingNeighboursIsOneMoveThatKeepsTheRowWidgets)
{
	obs_sceneitem_t *a = add("A");
	add("B");
	add("C");
	SourceTree tree;
	tree.SetScene(scene);
	ASSERT_EQ(names(tree.ItemList()), (Names{"C", "B", "A"}));
	// Kept in row order: index 0 is C, 1 is B and 2 is A. The checks after the move compare
	// against these positions.
	std::vector<SourceTreeItem *> widgets;
	for (int i = 0; i < tree.Count(); ++i)
		widgets.push_back(tree.RowWidget(i));

	// The spies start after SetScene, so the reset made by filling the list is not counted.
	QSignalSpy moves(tree.GetStm(), &QAbstractItemModel::rowsMoved);
	QSignalSpy resets(tree.GetStm(), &QAbstractItemModel::modelReset);
	QSignalSpy reorders(tree.GetStm(), &SourceTreeModel::itemReorder);
	// From the bottom, A, B, C becomes B, A, C, so the rows change from C, B, A to C, A, B. Two
	// neighbours trading places is a single row move.
	obs_sceneitem_set_order(a, OBS_ORDER_MOVE_UP);
	tree.ReorderItems();

	EXPECT_EQ(names(tree.ItemList()), (Names{"C", "A", "B"}));
	EXPECT_EQ(moves.count(), 1);
	EXPECT_EQ(reorders.count(), 1);
	EXPECT_EQ(resets.count(), 0);
	EXPECT_EQ(tree.RowWidget(0), widgets[0]);
	EXPECT_EQ(tree.RowWidget(1), widgets[2]) << "A's widget moved with its row";
	EXPECT_EQ(tree.RowWidget(2), widgets[1]);
	// A widget could be in the right place and still hold the wrong item, so each row's own item
	// is compared with the model's.
	for (int i = 0; i < tree.Count(); ++i)
		EXPECT_EQ(tree.RowWidget(i)->GetSceneItem().Get(), tree.ItemList()[i].Get());

	obs_sceneitem_set_order(a, OBS_ORDER_MOVE_BOTTOM);
	tree.ReorderItems();
	EXPECT_EQ(names(tree.ItemList()), (Names{"C", "B", "A"}));
	EXPECT_EQ(resets.count(), 0) << "a run of one moved to the end is still a move";

	add("D"); // not through Add: the lengths now differ
	// Three rows against four items cannot be matched by moving rows, so the model resets.
	tree.ReorderItems();
	EXPECT_EQ(resets.count(), 1);
	EXPECT_EQ(names(tree.ItemList()), (Names{"D", "C", "B", "A"}));
}

TEST_F(SourceTreeTest, AddInsertsOnTopOnceAndAGroupRebuilds)
{
	add("A");
	SourceTree tree;
	tree.SetScene(scene);
	// Created once A is already listed, so the one reset counted below comes from adding the
	// group.
	QSignalSpy resets(tree.GetStm(), &QAbstractItemModel::modelReset);
	QSignalSpy inserts(tree.GetStm(), &QAbstractItemModel::rowsInserted);

	obs_sceneitem_t *b = add("B");
	tree.Add(b);
	// The second call finds B already listed and inserts nothing, hence the single insert counted
	// below.
	tree.Add(b);
	EXPECT_EQ(inserts.count(), 1);
	EXPECT_EQ(names(tree.ItemList()), (Names{"B", "A"}));
	ASSERT_NE(tree.RowWidget(0), nullptr);
	EXPECT_EQ(tree.RowWidget(0)->GetSceneItem().Get(), b);

	obs_sceneitem_t *group = obs_scene_add_group2(scene, "G", false);
	tree.Add(group);
	// A group is not inserted as one row, as B was; the whole list is built again.
	EXPECT_EQ(resets.count(), 1);
	EXPECT_TRUE(tree.GetStm()->HasGroups());
}

// Each change to a shown scene makes rows only for the items it brings;
// every other row is the widget it was.
TEST_F(SourceTreeTest, AChangeOfOneItemMakesTheRowsOfWhatItBringsOnly)
{
	obs_sceneitem_t *a = add("A");
	obs_sceneitem_t *b = add("B");
	obs_sceneitem_t *c = add("C");
	SourceTree tree;
	tree.resize(300, 600);
	tree.show();
	tree.SetScene(scene);
	// RowsMade is a running total. Later steps compare it with its value just before the change,
	// so these three rows do not count against them.
	ASSERT_EQ(tree.RowsMade(), 3);
	// MadeRowWidget returns a row that exists already and does not make one. Row 2 is A, and the
	// QPointer turns null if that widget is ever deleted.
	const QPointer<SourceTreeItem> rowOfA = tree.MadeRowWidget(2);
	ASSERT_FALSE(rowOfA.isNull());
	obs_sceneitem_t *group = nullptr;

	struct Step {
		const char *what;
		std::function<void()> change;
		int rowsMade;
	};
	// The steps share one scene and run in order. The second one sets the group that a later one
	// moves C into, and the lambdas capture by reference so that they see it.
	const std::vector<Step> steps = {
		{"an item added", [&] { tree.Add(add("D")); }, 1},
		{"a group added",
		 [&] {
			 group = obs_scene_add_group2(scene, "G", false);
			 tree.Add(group);
		 },
		 1},
		{"the scene refreshed", [&] { tree.RefreshItems(); }, 0},
		{"an item hidden", [&] { obs_sceneitem_set_visible(a, false); }, 0},
		{"an item moved up",
		 [&] {
			 obs_sceneitem_set_order(a, OBS_ORDER_MOVE_UP);
			 tree.ReorderItems();
		 },
		 0},
		// libobs moves the item itself: its row stays and is indented.
		{"an item moved into the group",
		 [&] {
			 obs_sceneitem_group_add_item(group, c);
			 tree.RefreshItems();
		 },
		 0},
		{"an item removed", [&] { obs_sceneitem_remove(b); }, 0},
	};
	for (const Step &step : steps) {
		const int before = tree.RowsMade();
		step.change();
		// Hiding and removing an item are done through libobs alone, so the tree gets to hear of
		// them while events are processed.
		QCoreApplication::processEvents();
		// Deferred deletes are forced through at once. A row that was wrongly replaced would
		// otherwise still be alive when rowOfA is checked.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		EXPECT_EQ(tree.RowsMade() - before, step.rowsMade) << step.what;
		const QList<OBSSceneItem> listed = SourceTreeModel::ListScene(scene);
		ASSERT_EQ(names(tree.ItemList()), names(listed)) << step.what;
		for (int i = 0; i < tree.Count(); ++i) {
			ASSERT_NE(tree.MadeRowWidget(i), nullptr) << step.what << ": every row in view is made";
			EXPECT_EQ(tree.MadeRowWidget(i)->GetSceneItem().Get(), listed[i].Get()) << step.what;
		}
		EXPECT_FALSE(rowOfA.isNull()) << step.what << ": A's row is kept";
	}
	// The rows go from C, B, A to D, C, B, A and then G, D, C, B, A. A moves above B, C goes in
	// under G, and B is removed, which leaves G, C, D, A.
	EXPECT_EQ(names(tree.ItemList()), (Names{"G", "C", "D", "A"}));
	EXPECT_EQ(tree.RowWidget(1)->Kind(), SourceTreeItem::KindSubItem) << "C's kept row is indented";
	EXPECT_FALSE(tree.RowWidget(3)->VisibleBox()->isChecked()) << "a kept row follows its item";

	// Rows are built with or without an icon, so this switch replaces them all, unlike the steps
	// above.
	tree.SetSourceIconsVisible(false);
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_TRUE(rowOfA.isNull()) << "rows without icons are all new";
	EXPECT_EQ(tree.RowWidget(3)->IconLabel(), nullptr);
}

// A long list makes the rows Qt shows; the others follow their items
// unmade, through the model, and show their item's state when scrolled to.
TEST_F(SourceTreeTest, ALongListMakesTheRowsInViewAndTheRestWhenReached)
{
	constexpr int kItems = 120;
	std::vector<obs_sceneitem_t *> added; // bottom first: the last rows
	for (int i = 0; i < kItems; ++i)
		added.push_back(add(("s" + std::to_string(i)).c_str()));
	obs_sceneitem_set_visible(added[0], false);
	SourceTree tree;
	tree.resize(300, 400);
	tree.show();
	tree.SetScene(scene);
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
	QCoreApplication::processEvents();

	// A row counts as shown if any part of it lies within the viewport, so one cut off at the edge
	// is included.
	auto shownRows = [&] {
		std::vector<int> rows;
		for (int i = 0; i < tree.Count(); ++i)
			if (tree.visualRect(tree.GetStm()->index(i, 0)).intersects(tree.viewport()->rect()))
				rows.push_back(i);
		return rows;
	};
	// ASSERT needs a function that returns void and leaves only this lambda, so the test goes on
	// after a failure in here.
	auto expectShownRowsMade = [&](const char *when) {
		const std::vector<int> rows = shownRows();
		ASSERT_FALSE(rows.empty()) << when;
		for (int i : rows) {
			ASSERT_NE(tree.MadeRowWidget(i), nullptr) << when << ": row " << i;
			EXPECT_EQ(tree.MadeRowWidget(i)->GetSceneItem().Get(), tree.ItemList()[i].Get()) << when;
		}
	};
	expectShownRowsMade("shown");
	// The limit is 30 rows out of 120, in a list 400 pixels high.
	EXPECT_LT(tree.RowsMade(), kItems / 4) << "rows out of view are not made";
	EXPECT_EQ(tree.MadeRowWidget(kItems - 1), nullptr);

	// Changes to items whose rows are not made yet.
	obs_sceneitem_set_visible(added[1], false);
	obs_sceneitem_set_locked(added[2], true);
	obs_sceneitem_select(added[3], true);
	// Changes to s1, s2 and s3 keep the list's length, while this one shortens it to 119 and
	// shifts s3 up by one row.
	obs_sceneitem_remove(added[4]);
	ASSERT_TRUE(vto::test::waitUntil([&] { return tree.Count() == kItems - 1; }, 2s)) << "the removal is heard";
	const Names listed = names(tree.ItemList());
	// Without s4 the rows run s119 down to s5, then s3, so s3 is at row 115. A name that is not
	// found would give the row count, which the next check catches.
	const int selectedRow = int(std::find(listed.begin(), listed.end(), "s3") - listed.begin());
	ASSERT_LT(selectedRow, tree.Count());
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return tree.selectionModel()->isSelected(tree.GetStm()->index(selectedRow, 0)); }, 2s))
		<< "the selection follows libobs without a row";

	tree.scrollToBottom();
	QCoreApplication::processEvents();
	expectShownRowsMade("scrolled to the bottom");
	// Jumping to the end makes the rows at the bottom and not those passed over, so the total
	// stays under 60 of 120.
	EXPECT_LT(tree.RowsMade(), kItems / 2);
	// Row 118 is s0. Counting upwards, s1, s2 and s3 follow, which are the items hidden, locked
	// and selected above.
	const int last = tree.Count() - 1;
	ASSERT_EQ(name(tree.ItemList()[last]), "s0");
	EXPECT_FALSE(tree.MadeRowWidget(last)->VisibleBox()->isChecked()) << "hidden before the row was made";
	EXPECT_FALSE(tree.MadeRowWidget(last - 1)->VisibleBox()->isChecked()) << "hidden while unmade";
	EXPECT_TRUE(tree.MadeRowWidget(last - 2)->LockBox()->isChecked()) << "locked while unmade";
	EXPECT_TRUE(tree.MadeRowWidget(last - 3)->IsSelected()) << "selected while unmade";

	// Unlike MadeRowWidget, RowWidget makes the row if there is none yet. Row 60 lies in the
	// middle, away from both ends shown so far.
	SourceTreeItem *asked = tree.RowWidget(kItems / 2);
	ASSERT_NE(asked, nullptr) << "a row asked for is made";
	EXPECT_EQ(asked->GetSceneItem().Get(), tree.ItemList()[kItems / 2].Get());
}

TEST_F(SourceTreeTest, RemovingAnExpandedGroupTakesItsChildRows)
{
	obs_sceneitem_t *group = buildGroupScene();
	SourceTree tree;
	tree.SetScene(scene);
	ASSERT_TRUE(tree.GetStm()->HasGroups());

	QSignalSpy removes(&tree, &SourceTree::itemsRemove);
	tree.GetStm()->Remove(group);
	ASSERT_EQ(removes.count(), 1);
	// One signal carries the group and its children together, in row order, and not one signal for
	// each row.
	EXPECT_EQ(names(removes.at(0).at(0).value<QList<OBSSceneItem>>()), (Names{"G", "c2", "c1"}));
	EXPECT_EQ(names(tree.ItemList()), (Names{"B", "A"}));
	EXPECT_FALSE(tree.GetStm()->HasGroups());

	// The group has no row any more, so this call must send no second signal.
	tree.GetStm()->Remove(group);
	EXPECT_EQ(removes.count(), 1) << "an item without a row changes nothing";
}

TEST_F(SourceTreeTest, ExpandBoxStoresCollapsedAndInsertsOrRemovesChildRows)
{
	obs_sceneitem_t *group = buildGroupScene();
	SourceTree tree;
	tree.SetScene(scene);
	// The rows are B, G, c2, c1, A, so row 1 is the group.
	SourceTreeItem *groupRow = tree.RowWidget(1);
	ASSERT_NE(groupRow, nullptr);
	ASSERT_NE(groupRow->ExpandBox(), nullptr);

	// Checked means collapsed. The box stores the flag in the item's private settings, and the
	// list drops from five rows to three.
	groupRow->ExpandBox()->setChecked(true);
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(group);
	EXPECT_TRUE(obs_data_get_bool(settings, "collapsed"));
	EXPECT_EQ(names(tree.ItemList()), (Names{"B", "G", "A"}));

	groupRow->ExpandBox()->setChecked(false);
	// The settings object fetched before is the live one, so it shows the new value without being
	// fetched again.
	EXPECT_FALSE(obs_data_get_bool(settings, "collapsed"));
	EXPECT_EQ(names(tree.ItemList()), (Names{"B", "G", "c2", "c1", "A"}));
	EXPECT_NE(tree.RowWidget(2), nullptr) << "inserted child rows get widgets";
	// Opening and closing the group touches the child rows only; the group's own widget is still
	// the one from the start.
	EXPECT_EQ(tree.RowWidget(1), groupRow);
}

TEST_F(SourceTreeTest, FlagsAndAccessibleText)
{
	SourceTree tree;
	tree.SetScene(scene);
	SourceTreeModel *model = tree.GetStm();
	// The qualified call goes past the override and gives Qt's own flags, as a base to compare
	// with.
	const Qt::ItemFlags base = model->QAbstractListModel::flags(QModelIndex());
	// An invalid index stands for the empty area of the list, which has to accept drops as well.
	EXPECT_EQ(model->flags(QModelIndex()), base | Qt::ItemIsDropEnabled);
	EXPECT_FALSE(model->data(model->index(0, 0), Qt::AccessibleTextRole).isValid()) << "empty list";

	buildGroupScene();
	// The scene was empty when it was set, so the list has to read it again.
	tree.RefreshItems();
	struct Case {
		int row;
		bool drop;
	};
	// Rows 0, 1 and 2 are B, G and c2. Something can be dropped onto the group alone; the other
	// two do not accept a drop on themselves.
	for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
		const Qt::ItemFlags flags = model->flags(model->index(c.row, 0));
		EXPECT_TRUE(flags & Qt::ItemIsEditable) << c.row;
		EXPECT_TRUE(flags & Qt::ItemIsDragEnabled) << c.row;
		EXPECT_EQ(bool(flags & Qt::ItemIsDropEnabled), c.drop) << c.row;
	}
	EXPECT_EQ(model->data(model->index(1, 0), Qt::AccessibleTextRole).toString(), "G");
	EXPECT_FALSE(model->data(model->index(1, 0), Qt::DisplayRole).isValid());
	// There are five rows, 0 to 4, so 5 is the first index past the end. Both bad indexes give a
	// null item.
	EXPECT_EQ(model->ItemAt(5).Get(), nullptr);
	EXPECT_EQ(model->ItemAt(-1).Get(), nullptr);
}

TEST_F(SourceTreeTest, FrontendEventsRebuildClearAndStopAtExit)
{
	add("A");
	SourceTree tree;
	tree.SetScene(scene);
	add("B");
	// B was added to the scene without telling the list, so it appears only because this event
	// makes the list read the scene again.
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED);
	EXPECT_EQ(names(tree.ItemList()), (Names{"B", "A"}));
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP);
	EXPECT_EQ(tree.Count(), 0);

	// Filled again first, since an empty list would say nothing about what the exit does.
	tree.SetScene(scene);
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_EXIT);
	EXPECT_EQ(tree.Count(), 0);
	// The scene still has its two items, so a tree that was still listening would fill up again.
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED);
	EXPECT_EQ(tree.Count(), 0) << "no events after the exit";
}

TEST_F(SourceTreeTest, APreviewSceneEventKeepsTheRowsAlreadyBuiltForTheScene)
{
	// A rebuilt row is taken down, at the latest with the deferred deletes.
	auto rebuilt = [](const QPointer<SourceTreeItem> &row) {
		// Widgets dropped through deleteLater are deleted here, so a null pointer means the old
		// row has really been replaced.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		return row.isNull();
	};
	add("A");
	SourceTree tree;
	tree.SetScene(scene);
	const QPointer<SourceTreeItem> row = tree.RowWidget(0);
	ASSERT_FALSE(row.isNull());
	// The scene has not changed since SetScene, so its row must survive the event.
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED);
	EXPECT_FALSE(rebuilt(row)) << "nothing to rebuild";
	EXPECT_EQ(tree.RowWidget(0), row.data());

	obs_sceneitem_t *unseen = add("B");
	// Moved under A, B leaves A at row 0. The check that A's old widget is gone therefore shows a
	// rebuild and not a shift of rows.
	obs_sceneitem_set_order(unseen, OBS_ORDER_MOVE_BOTTOM);
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED);
	EXPECT_EQ(names(tree.ItemList()), (Names{"A", "B"})) << "an item the list had not seen";
	EXPECT_TRUE(rebuilt(row));

	const QPointer<SourceTreeItem> again = tree.RowWidget(0);
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP);
	ASSERT_EQ(tree.Count(), 0);
	// It is the same scene with the same items as before the cleanup, yet the event must not take
	// it for already built, as the list is empty.
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED);
	EXPECT_EQ(names(tree.ItemList()), (Names{"A", "B"})) << "a cleared list is built again";
	EXPECT_TRUE(rebuilt(again));
	ASSERT_NE(tree.RowWidget(0), nullptr);
}

// A log handler that counts one particular warning. Module and message are tested for null before
// they become strings. The counter is atomic because libobs and its helpers may log from other
// threads.
struct WarningCount {
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		if (module && std::string(module) == "main/source" && message &&
		    std::string(message) == "There was invalid sceneitem existed.")
			++*static_cast<std::atomic<int> *>(param);
		return true;
	}
};

TEST_F(SourceTreeTest, ADeadRowIsReportedOnceHoweverOftenQtAsks)
{
	obs_sceneitem_t *a = add("A");
	add("B");
	SourceTree tree;
	tree.SetScene(scene);
	std::atomic<int> warnings{0};
	vto_set_log_handler(&WarningCount::handle, &warnings);

	// No events are processed between this and the calls below, so the list has no chance to drop
	// the row first.
	obs_sceneitem_remove(a); // the row still holds it
	const QModelIndex row = tree.GetStm()->index(1, 0);
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(tree.GetStm()->flags(row), Qt::ItemFlags()) << "a dead item has no flags";
	// The handler holds a pointer to the local counter, so it is taken out before that goes out of
	// scope.
	vto_reset_log_handler();
	// Five calls for flags give one warning: the dead row is remembered after its first report.
	EXPECT_EQ(warnings.load(), 1);
}

// A source type whose destruction, run last on libobs' destroy thread,
// is counted.
std::atomic<int> probes_destroyed{0};

void register_probe_source()
{
	obs_source_info info = {};
	info.id = "source_tree_probe";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.get_name = [](void *) { return "probe"; };
	// A probe has no state of its own. Its source pointer serves as a non-null result, since
	// libobs calls destroy only if create returned something.
	info.create = [](obs_data_t *, obs_source_t *source) -> void * { return source; };
	info.destroy = [](void *) { probes_destroyed.fetch_add(1); };
	obs_register_source(&info);
}

// As the benchmark's scene, one level deeper: a listed scene of private
// scenes, each holding a probe. Once the list is gone and the scene released,
// draining the destroy queue must leave no destruction under way, or the
// engine's shutdown frees the same sources again.
TEST_F(SourceTreeTest, AListedSceneOfPrivateScenesIsWhollyDestroyedBeforeShutdown)
{
	constexpr int kScenes = 50;
	register_probe_source();
	// The counter is global, so it starts from zero again if the test is repeated in one process.
	probes_destroyed = 0;
	OBSSceneAutoRelease outer = obs_scene_create("outer");
	for (int i = 0; i < kScenes; ++i) {
		const std::string name = "inner " + std::to_string(i);
		OBSSceneAutoRelease inner = obs_scene_create_private(name.c_str());
		OBSSourceAutoRelease probe = obs_source_create_private("source_tree_probe", name.c_str(), nullptr);
		ASSERT_NE(probe.Get(), nullptr);
		// The local references end with this pass. From then on the outer scene holds the inner
		// ones and each inner scene holds its probe, so releasing the outer one frees them level
		// by level.
		obs_scene_add(inner, probe);
		obs_scene_add(outer, obs_scene_get_source(inner));
	}
	{
		// The tree is destroyed before the outer scene is released, so that no row still holds an
		// item and delays the destruction.
		SourceTree tree;
		tree.resize(300, 600);
		tree.show();
		tree.SetScene(outer);
		ASSERT_EQ(tree.Count(), kScenes);
		tree.RefreshItems();
		QCoreApplication::processEvents();
	}
	outer = nullptr;

	// Destroying an inner scene queues its probe in turn. The drain has to wait for that later
	// work too, or the count below falls short of 50.
	EXPECT_TRUE(vto_drain_destroy_queue());
	EXPECT_EQ(probes_destroyed.load(), kScenes) << "every probe's destruction has run";
}

TEST_F(SourceTreeTest, RowKindLeadingGapAndButtonsOnHover)
{
	buildGroupScene();
	SourceTree tree;
	tree.resize(400, 400);
	tree.SetScene(scene);
	struct Case {
		int row;
		int kind;
		int lead;
		int margin;
	};
	// A plain item has a gap of 3 in front and a child 16, which indents it. For the group, -1
	// means that no gap is measured and its expand box is looked for in its place.
	const Case cases[] = {{0, SourceTreeItem::KindItem, 3, 18},
			      {1, SourceTreeItem::KindGroup, -1, 7},
			      {2, SourceTreeItem::KindSubItem, 16, 18}};
	for (const Case &c : cases) {
		SourceTreeItem *row = tree.RowWidget(c.row);
		ASSERT_NE(row, nullptr);
		EXPECT_EQ(row->Kind(), c.kind) << c.row;
		EXPECT_EQ(row->LeftMargin(), c.margin) << c.row;
		if (c.lead > 0) {
			EXPECT_EQ(row->LeadGapSize().width(), c.lead) << c.row;
		} else {
			EXPECT_NE(row->ExpandBox(), nullptr);
		}
	}

	SourceTreeItem *row = tree.RowWidget(0);
	// The tree is not shown in this test, so isVisible would be false for every widget.
	// isVisibleTo tells whether the button would show along with its row.
	EXPECT_FALSE(row->VisibleBox()->isVisibleTo(row));
	QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
	QApplication::sendEvent(row, &enter);
	EXPECT_EQ(row->property("status").toString(), "hover");
	EXPECT_TRUE(row->VisibleBox()->isVisibleTo(row));
	EXPECT_TRUE(row->LockBox()->isVisibleTo(row));
	EXPECT_FALSE(row->findChild<QCheckBox *>("horVisBtnViewCheckbox")->isVisibleTo(row))
		<< "no canvas boxes without dual output";
	QEvent leave(QEvent::Leave);
	QApplication::sendEvent(row, &leave);
	EXPECT_EQ(row->property("status").toString(), "normal");
	EXPECT_FALSE(row->VisibleBox()->isVisibleTo(row));
}

// Tab goes through a shown row's buttons in the order they stand, left to
// right: visibility, lock, delete.
TEST_F(SourceTreeTest, TabWalksARowsButtonsInTheOrderTheyStand)
{
	add("A");
	SourceTree tree;
	tree.resize(400, 200);
	tree.SetScene(scene);
	tree.show();
	SourceTreeItem *row = tree.RowWidget(0);
	ASSERT_NE(row, nullptr);
	QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
	QApplication::sendEvent(row, &enter);
	auto *remove = row->findChild<QPushButton *>("sourceIconDeleteBtn");
	ASSERT_NE(remove, nullptr);
	const std::vector<QWidget *> expected{row->VisibleBox(), row->LockBox(), remove};
	for (QWidget *button : expected)
		ASSERT_TRUE(button->isVisibleTo(row));
	// The hover has just made the buttons visible. The layout is run at once so that the x
	// positions compared below are current.
	row->layout()->activate();
	EXPECT_LT(row->VisibleBox()->x(), row->LockBox()->x());
	EXPECT_LT(row->LockBox()->x(), remove->x());

	std::vector<QWidget *> tabbed;
	// Bounded: the chain is a ring through the whole window.
	QWidget *w = row->VisibleBox();
	for (int step = 0; step < 64 && tabbed.size() < expected.size(); ++step, w = w->nextInFocusChain()) {
		// The ring also holds the tree's other widgets, so only visible widgets of this row that
		// accept Tab are collected. After 64 steps a missing button shows up as a shorter list.
		if (row->isAncestorOf(w) && w->isVisibleTo(row) && (w->focusPolicy() & Qt::TabFocus))
			tabbed.push_back(w);
	}
	EXPECT_EQ(tabbed, expected);
}

// A row's labels take their state's style when first shown, though the
// state was set while the row was built, and again on each later change.
TEST_F(SourceTreeTest, RowLabelsAreStyledByTheirStateBeforeAndAfterTheyAreShown)
{
	obs_sceneitem_t *item = add("A");
	obs_sceneitem_set_visible(item, false);
	SourceTree tree;
	// The two states get different colours, so the palette tells which rule was applied last.
	tree.setStyleSheet("QLabel#sourceNameLabel[status=\"invisible.unselect\"] { color: rgb(10, 20, 30); }"
			   "QLabel#sourceNameLabel[status=\"invisible.select\"] { color: rgb(200, 100, 50); }");
	tree.resize(400, 200);
	tree.SetScene(scene);
	SourceTreeItem *row = tree.RowWidget(0);
	ASSERT_NE(row, nullptr);
	auto *label = row->findChild<QLabel *>("sourceNameLabel");
	ASSERT_NE(label, nullptr);
	// Qt applies a style sheet when a widget is first shown. The label's state was set before
	// that, while the row was being built.
	tree.show();
	QApplication::processEvents();
	ASSERT_TRUE(label->testAttribute(Qt::WA_WState_Polished));
	EXPECT_EQ(label->property("status").toString(), "invisible.unselect");
	EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(10, 20, 30));

	// Qt does not look at attribute selectors again when a property changes, so the row has to
	// restyle its label itself for the new colour to appear.
	row->MarkSelected(true, OBSSceneItem(item), false);
	EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(200, 100, 50)) << "restyled once shown";
}

TEST_F(SourceTreeTest, RightGapFollowsButtonsScrollBarAndDualOutput)
{
	add("A");
	SourceTree tree;
	tree.SetScene(scene);
	SourceTreeItem *row = tree.RowWidget(0);
	ASSERT_NE(row, nullptr);
	row->resize(400, 40);
	struct Case {
		bool dual;
		const char *status;
		bool scrollBar;
		int right;
		int name;
	};
	// A scroll bar halves the right gap, 20 to 10 and 30 to 15, whatever the dual output. The name
	// gap is 5 only on hover without dual output.
	const Case cases[] = {
		{false, "normal", false, 20, 0}, {false, "normal", true, 10, 0}, {false, "hover", false, 30, 5},
		{false, "hover", true, 15, 5},   {true, "hover", false, 30, 0},  {true, "hover", true, 15, 0},
		{true, "normal", false, 20, 0},
	};
	for (const Case &c : cases) {
		// Dual output is switched only where a case differs from the present state. With the cases
		// grouped that happens once, and it is still on after the loop.
		if (c.dual != vto_is_dual_output_on()) {
			ASSERT_TRUE(vto_set_dual_output_on(c.dual, 360, 640));
		}
		row->OnSourceScrollShow(c.scrollBar);
		row->SetStatus(c.status);
		EXPECT_EQ(row->RightGapSize().width(), c.right) << c.dual << c.status << c.scrollBar;
		EXPECT_EQ(row->NameGapSize().width(), c.name) << c.dual << c.status << c.scrollBar;
	}
	// At width 400 the same hover without a scroll bar gave 30; at 200 the gap is half of that.
	row->resize(200, 40);
	row->OnSourceScrollShow(false);
	row->SetStatus("hover");
	EXPECT_EQ(row->RightGapSize().width(), 15) << "a narrow row with dual output";
}

TEST_F(SourceTreeTest, LockBoxLocksTheItem)
{
	obs_sceneitem_t *a = add("A");
	SourceTree tree;
	tree.SetScene(scene);
	SourceTreeItem *row = tree.RowWidget(0);
	// The lock box belongs to the buttons that appear on hover, so the row is put in that state
	// before the click.
	row->SetStatus("hover");
	row->LockBox()->click();
	EXPECT_TRUE(obs_sceneitem_locked(a));
	// This goes past the row and straight to libobs. The box follows from the item's signal, which
	// may arrive a little later, hence the wait.
	obs_sceneitem_set_locked(a, false);
	EXPECT_TRUE(vto::test::waitUntil([&] { return !row->LockBox()->isChecked(); }, 2s))
		<< "a lock change from elsewhere reaches the box";
}

TEST_F(SourceTreeTest, EmptyListTipRectangleAndElision)
{
	SourceTree tree;
	tree.SetScene(scene);
	tree.resize(300, 80);
	// The tip keeps 20 pixels free on either side, so a width of 300 leaves 260. A list 80 high
	// gives it 60, and one 300 high gives it 250.
	EXPECT_EQ(tree.NoSourcesTipRect(), QRect(20, 0, 260, 60));
	tree.resize(300, 300);
	EXPECT_EQ(tree.NoSourcesTipRect(), QRect(20, 0, 260, 250));
	tree.resize(60, 30);
	const QString full = tree.NoSourcesTipText();
	// In so small a list the text is either cut short, ending in the ellipsis character, or left
	// out altogether.
	EXPECT_TRUE(full.isEmpty() || full.endsWith(QChar(0x2026))) << full.toStdString();
	EXPECT_FALSE(tree.findChild<QLabel *>("noSourceTipsLabel")->isVisibleTo(&tree));
}

// The rows inside the main window: rename and visibility with undo.
class SourceTreeWindowTest : public SourceTreeTest {
protected:
	void SetUp() override
	{
		SourceTreeTest::SetUp();
		// A failed ASSERT in the base leaves only the base's SetUp, so it is checked here before a
		// window is built on an engine that may not be running.
		if (HasFatalFailure())
			return;
		// Alerts are recorded and answered with Ok at once, so no dialog waits for a user. The
		// lambda captures the fixture; the base TearDown clears the handler.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request.message);
			return int(QDialogButtonBox::Ok);
		});
		window = std::make_unique<OBSBasic>();
	}
	void TearDown() override
	{
		// The window goes first, while the engine it uses is still up.
		window.reset();
		SourceTreeTest::TearDown();
	}
	// The returned tree belongs to the window and must not be used after the window is reset.
	SourceTree *showScene(obs_scene_t *shown)
	{
		window->SetScene(shown);
		SourceTree *tree = window->SourceList();
		tree->RefreshItems();
		return tree;
	}
	// Return commits the text and Escape drops it. Either way the editor closes, possibly only
	// once events have run, so the wait keeps the next call from meeting the old editor.
	void type(SourceTreeItem *row, const QString &text, Qt::Key key)
	{
		row->EnterEditMode();
		ASSERT_NE(row->Editor(), nullptr);
		row->Editor()->setText(text);
		QTest::keyClick(row->Editor(), key);
		ASSERT_TRUE(vto::test::waitUntil([&] { return row->Editor() == nullptr; }, 2s));
	}

	std::unique_ptr<OBSBasic> window;
	std::vector<QString> alerts;
};

TEST_F(SourceTreeWindowTest, RenameKeysAlertsAndUndoBringsTheSceneBack)
{
	add("A");
	add("taken");
	SourceTree *tree = showScene(scene);
	// "taken" was added last and is row 0, so A is row 1.
	SourceTreeItem *row = tree->RowWidget(1);
	ASSERT_EQ(name(row->GetSceneItem()), "A");
	obs_source_t *a = obs_sceneitem_get_source(row->GetSceneItem());

	type(row, "Other", Qt::Key_Escape);
	EXPECT_STREQ(obs_source_get_name(a), "A");

	type(row, "   ", Qt::Key_Return);
	type(row, "taken", Qt::Key_Return);
	// Escape raises no alert. The blank name and the name in use raise one each, in that order.
	ASSERT_EQ(alerts.size(), 2u);
	EXPECT_EQ(alerts[0], lookup_text("NoNameEntered.Text"));
	EXPECT_EQ(alerts[1], lookup_text("NameExists.Text"));
	EXPECT_STREQ(obs_source_get_name(a), "A");

	type(row, "  New   name ", Qt::Key_Return);
	// Spaces at both ends are cut and a run of spaces inside becomes one.
	EXPECT_STREQ(obs_source_get_name(a), "New name");
	EXPECT_TRUE(vto::test::waitUntil([&] { return row->NameLabel()->Text() == "New name"; }, 2s));

	OBSSceneAutoRelease other = obs_scene_create("other");
	window->SetScene(other);
	window->UndoStack().undo();
	EXPECT_STREQ(obs_source_get_name(a), "A");
	EXPECT_EQ(window->GetCurrentScene().Get(), scene.Get()) << "undo shows the scene of the rename";
	// The cancelled and refused edits left nothing on the stack, so a second undo has nothing to
	// take back.
	window->UndoStack().undo();
	EXPECT_STREQ(obs_source_get_name(a), "A") << "one commit, one entry";
	// The extra undo must not have disturbed the stack: the rename can still be done again.
	window->UndoStack().redo();
	EXPECT_STREQ(obs_source_get_name(a), "New name");
	EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(SourceTreeWindowTest, VisibilityUndoFindsTheItemBySceneAndId)
{
	obs_sceneitem_t *a = add("A");
	// The id is kept because the checks after the list is cleared find the item through the scene
	// and not through a row.
	const int64_t id = obs_sceneitem_get_id(a);
	SourceTree *tree = showScene(scene);
	SourceTreeItem *row = tree->RowWidget(0);
	row->SetStatus("hover");
	// A real click goes through the box's handler, which hides the item and records the undo entry
	// used below.
	row->VisibleBox()->click();
	EXPECT_FALSE(obs_sceneitem_visible(a));

	tree->Clear(); // the rows are gone; undo works from the uuid and id
	window->UndoStack().undo();
	EXPECT_TRUE(obs_sceneitem_visible(obs_scene_find_sceneitem_by_id(scene, id)));
	window->UndoStack().redo();
	EXPECT_FALSE(obs_sceneitem_visible(obs_scene_find_sceneitem_by_id(scene, id)));
}

} // namespace
