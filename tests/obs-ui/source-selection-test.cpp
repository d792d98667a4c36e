// The sources list's selection against libobs' over real scenes: when a
// selection made elsewhere reaches the list, how group rows stand for their
// children with dual output, when a vertical twin follows its item, and that
// the list's own changes are swallowed once.

#include "source-tree-item.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"

#include "frontend-api/frontend-callbacks.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libobs-vto/vertical-canvas.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace source_selection_test {
namespace {

// Opens a plugin from the fixed x86-64 Linux install paths and initialises it. When opening fails
// the && stops there, so obs_init_module() is not called with a module pointer that was never
// filled in.
bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// The manager is one instance for the whole process, so pairs made by one test would still be
// there for the next if TearDown() did not clear them.
VTOSceneitemMapManager *pairs()
{
	return VTOSceneitemMapManager::instance();
}

// Reads the mark kept in the group item's private settings. A key that was never written reads as
// false, so an untouched group and a released one look alike.
bool group_flag(obs_sceneitem_t *group)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(group);
	return obs_data_get_bool(settings, "groupSelectedWithDualOutput");
}

// One turn of the event loop: what was posted before it, not what it posts.
void turn()
{
	QCoreApplication::sendPostedEvents();
}

// Until nothing more is posted (bounded).
void settle()
{
	// Queued calls may queue further calls, so one pass is not enough. Unlike turn(), this also
	// takes window system events, and the fixed count keeps a call that posts itself again from
	// hanging the test.
	for (int i = 0; i < 50; ++i)
		QCoreApplication::processEvents();
}

class SelectionTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// Set as soon as the engine runs: a later ASSERT only leaves SetUp(), and TearDown() must
		// still shut the engine down then.
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(640, 360));
		// This module provides color_source, the type that add() creates.
		ASSERT_TRUE(load_module("image-source"));
		obs_post_load_modules();
		scene = obs_scene_create("main");
		// The pairs of a scene's own items are found under the program's scene.
		obs_set_output_source(0, obs_scene_get_source(scene));
	}
	void TearDown() override
	{
		if (!started)
			return;
		// The list goes first, while the scene and the engine it works on still exist, and
		// settle() runs what it left queued. The references on the output channel, in scene and in
		// sources follow, because libobs objects have to be released before the engine shuts down.
		tree.reset();
		settle();
		obs_set_output_source(0, nullptr);
		pairs()->clear();
		vto_set_dual_output_on(false);
		scene = nullptr;
		sources.clear();
		vto::test::shutdownEngine();
		ReleaseRetiredFrontendCallbacks();
	}

	// Returns a borrowed item: the scene owns it, and the pointer is good while the item exists.
	// The vector keeps a reference to the source, since made gives up its own on return.
	obs_sceneitem_t *add(const char *name)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "width", 32);
		obs_data_set_int(settings, "height", 32);
		OBSSourceAutoRelease made = obs_source_create("color_source", name, settings, nullptr);
		sources.emplace_back(made.Get());
		return obs_scene_add(scene, made);
	}
	// A, G(c1, c2), B from the bottom up: rows B, G, c2, c1, A.
	obs_sceneitem_t *addGroup()
	{
		add("A");
		obs_sceneitem_t *group = obs_scene_add_group2(scene, "G", false);
		c1 = add("c1");
		c2 = add("c2");
		// An item added to a group is put at its bottom, so c2 goes in before c1 to end up above
		// it.
		obs_sceneitem_group_add_item(group, c2);
		obs_sceneitem_group_add_item(group, c1);
		add("B");
		return group;
	}
	// The mode has to be on before the refresh that pairs the items, and the items have to exist
	// by then. A failed ASSERT here leaves only this helper, not the test that called it.
	void dualOutput()
	{
		ASSERT_TRUE(vto_set_dual_output_on(true, 360, 640));
		pairs()->refreshAllScenesMapping();
		ASSERT_EQ(pairs()->checkConsistency().toStdString(), "");
	}
	// A shown list: presses land on rows where they are drawn.
	SourceTree &show()
	{
		// A second call replaces the list of the first one. Size, scene and exposure all come
		// before any press, because the row rectangles that pointOf() uses depend on the finished
		// layout. The check is an EXPECT since ASSERT cannot be used in a function that returns a
		// value.
		tree = std::make_unique<SourceTree>();
		tree->resize(300, 400);
		tree->SetScene(scene);
		tree->show();
		EXPECT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
		settle();
		return *tree;
	}
	// Looked up anew on each call, because a row number is wrong once the list is rebuilt or
	// reordered. An item without a row gives -1.
	int rowOf(obs_sceneitem_t *item) const
	{
		const QList<OBSSceneItem> items = tree->ItemList();
		for (int i = 0; i < items.size(); ++i)
			if (items[i].Get() == item)
				return i;
		return -1;
	}
	QModelIndex indexOf(obs_sceneitem_t *item) const { return tree->GetStm()->index(rowOf(item), 0); }
	QPoint pointOf(obs_sceneitem_t *item) const { return tree->visualRect(indexOf(item)).center(); }
	// Hits no row only as long as the rows end above it. The tests that press here show at most
	// five rows in a list 400 pixels high.
	QPoint emptyPoint() const { return QPoint(20, tree->viewport()->height() - 5); }
	// Changes the selection model directly, as opposed to SetRowSelected(), so the list treats it
	// as a user's change. The flags touch this one row and leave the others as they are.
	void listSelect(obs_sceneitem_t *item, bool select)
	{
		tree->selectionModel()->select(indexOf(item),
					       select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
	}
	static OBSSceneItem twin(obs_sceneitem_t *item) { return pairs()->getMappedSceneItem(item); }
	static bool selected(obs_sceneitem_t *item) { return obs_sceneitem_selected(item); }

	bool started = false;
	OBSSceneAutoRelease scene;
	std::vector<OBSSource> sources;
	std::unique_ptr<SourceTree> tree;
	// Borrowed from the scene and null until addGroup() has run.
	obs_sceneitem_t *c1 = nullptr;
	obs_sceneitem_t *c2 = nullptr;
};

// Without dual output the list follows a turn after the row; with it, in
// the row's own turn.
TEST_F(SelectionTest, APreviewSelectionReachesItsRowInItsTurnsNeverInsideTheLibobsCall)
{
	obs_sceneitem_t *a = add("A");
	obs_sceneitem_t *b = add("B");
	struct Case {
		bool dual;
		// How many calls of turn() it takes until the list shows the change.
		int listTurn;
	};
	// The case without dual output has to come first, since nothing in the loop switches the mode
	// off again.
	for (const Case c : {Case{false, 2}, Case{true, 1}}) {
		SCOPED_TRACE(c.dual);
		if (c.dual)
			dualOutput();
		show();
		SourceTreeItem *rowA = tree->RowWidget(rowOf(a));
		ASSERT_NE(rowA, nullptr);

		for (const bool select : {true, false}) {
			SCOPED_TRACE(select);
			obs_sceneitem_select(a, select);
			// Still the old state right after the libobs call: the signal has only queued work,
			// and nothing in the list changed inside the call.
			EXPECT_NE(rowA->IsSelected(), select);
			EXPECT_NE(tree->IsItemSelected(a), select);
			turn(); // the row's slot: its mark at once
			EXPECT_EQ(rowA->IsSelected(), select);
			// With listTurn 1 the list already agrees here. With listTurn 2 the comparison turns
			// the expectation round: for select true, true == false gives false, so the row must
			// not be selected yet.
			EXPECT_EQ(tree->IsItemSelected(a), select == (c.listTurn == 1));
			turn();
			EXPECT_EQ(tree->IsItemSelected(a), select);
			settle();
			EXPECT_EQ(selected(a), select);
			EXPECT_FALSE(selected(b)) << "the list's change leaves libobs' selection as it was";
			EXPECT_FALSE(tree->IsItemSelected(b));
			if (c.dual) {
				EXPECT_FALSE(selected(twin(a))) << "no press, no held key: the twin stays";
			}
		}
	}
}

// The list's queued update must not bring back a selection libobs has
// dropped since.
TEST_F(SelectionTest, ASelectionUndoneBeforeTheListFollowsLeavesBothDeselected)
{
	obs_sceneitem_t *a = add("A");
	show();
	// Without the turn both changes are queued before the row handles either. With it, the row has
	// handled the selection and its request to the list is still waiting when the deselection
	// comes.
	for (const bool turnBetween : {false, true}) {
		SCOPED_TRACE(turnBetween);
		obs_sceneitem_select(a, true);
		if (turnBetween)
			turn(); // the row has asked for its list selection
		obs_sceneitem_select(a, false);
		settle();
		EXPECT_FALSE(selected(a));
		EXPECT_FALSE(tree->IsItemSelected(a));
	}
}

TEST_F(SelectionTest, AListSelectionReachesLibobsAtOnceAndADeselectionTakesTheTwin)
{
	obs_sceneitem_t *a = add("A");
	add("B");
	dualOutput();
	show();
	// A missing twin would be null, which libobs reports as not selected, and the last check below
	// would then pass without testing anything.
	ASSERT_TRUE(twin(a));

	listSelect(a, true);
	EXPECT_TRUE(selected(a));
	// The twin is selected by hand because selecting the row with nothing held does not bring it
	// along. Only then can the deselection show that it takes the twin.
	obs_sceneitem_select(twin(a), true);
	settle();
	listSelect(a, false);
	EXPECT_FALSE(selected(a));
	EXPECT_FALSE(selected(twin(a)));
}

// What holds while libobs selects the item decides whether its twin follows.
TEST_F(SelectionTest, ATwinFollowsWithTheLeftButtonShiftCtrlAOrThePressedRow)
{
	obs_sceneitem_t *a = add("A");
	add("B");
	dualOutput();
	show();
	ASSERT_TRUE(twin(a));

	struct Case {
		const char *name;
		std::function<void()> hold;
		std::function<void()> release;
		// Whether the twin ends up selected when the item is selected between hold and release.
		bool follows;
	};
	const std::vector<Case> cases = {
		{"nothing held", [] {}, [] {}, false},
		{"left button held after a press on the empty area",
		 [this] { QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, emptyPoint()); },
		 [this] { QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, emptyPoint()); }, true},
		{"right button held",
		 [this] { QTest::mousePress(tree->viewport(), Qt::RightButton, Qt::NoModifier, emptyPoint()); },
		 [this] { QTest::mouseRelease(tree->viewport(), Qt::RightButton, Qt::NoModifier, emptyPoint()); },
		 false},
		{"shift held", [this] { QTest::keyPress(tree.get(), Qt::Key_Shift); },
		 [this] { QTest::keyRelease(tree.get(), Qt::Key_Shift); }, true},
		{"ctrl+a held", [this] { QTest::keyPress(tree.get(), Qt::Key_A, Qt::ControlModifier); },
		 [this] { QTest::keyRelease(tree.get(), Qt::Key_A, Qt::ControlModifier); }, true},
		{"the row pressed", [this, a] { tree->RowWidget(rowOf(a))->SetPressed(true); }, [] {}, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		tree->clearSelection();
		obs_sceneitem_select(a, false);
		obs_sceneitem_select(twin(a), false);
		settle();
		// A new list counts as pressed, which alone would let the twin follow. The reset takes
		// that away, so the outcome depends on what the case itself holds.
		tree->ResetItemWidgets();

		c.hold();
		obs_sceneitem_select(a, true); // Ctrl+A has selected it already
		// The hold must last until the list has followed, because the twin is decided while the
		// queued selection is handled and not in the libobs call above.
		ASSERT_TRUE(vto::test::waitUntil([&] { return tree->IsItemSelected(a); }, 5s));
		settle();
		EXPECT_EQ(selected(twin(a)), c.follows);
		EXPECT_TRUE(selected(a));
		c.release();
	}
}

TEST_F(SelectionTest, ADeselectionInLibobsTakesTheTwinOnlyAfterAPressSinceTheLastReset)
{
	obs_sceneitem_t *a = add("A");
	dualOutput();
	show();
	const OBSSceneItem t = twin(a);
	ASSERT_TRUE(t);
	// Selects both sides in libobs and lets the list catch up, so that each deselection below
	// starts from the same state.
	const auto bothSelected = [&] {
		obs_sceneitem_select(a, true);
		obs_sceneitem_select(t, true);
		settle();
	};

	bothSelected(); // a new list counts as pressed
	obs_sceneitem_select(a, false);
	settle();
	EXPECT_FALSE(selected(t));

	bothSelected();
	tree->ResetItemWidgets();
	obs_sceneitem_select(a, false);
	settle();
	EXPECT_TRUE(selected(t));
	EXPECT_TRUE(tree->IsItemSelected(a)) << "the row stays selected while its twin is";
}

TEST_F(SelectionTest, WithDualOutputAGroupRowSelectsItsChildrenOnBothCanvasesNotItself)
{
	obs_sceneitem_t *group = addGroup();
	dualOutput();
	show();
	ASSERT_TRUE(twin(c1) && twin(c2));

	listSelect(group, true);
	settle();
	EXPECT_FALSE(selected(group));
	for (obs_sceneitem_t *child : {c1, c2}) {
		EXPECT_TRUE(selected(child));
		EXPECT_TRUE(selected(twin(child)));
	}
	EXPECT_TRUE(group_flag(group));
	EXPECT_TRUE(tree->IsItemSelected(group));
	// The other rows, A and B, must stay out of it: the group row stands for its own children
	// only.
	for (const OBSSceneItem &item : tree->ItemList()) {
		if (item.Get() != group && item.Get() != c1 && item.Get() != c2) {
			EXPECT_FALSE(selected(item)) << obs_source_get_name(obs_sceneitem_get_source(item));
		}
	}

	// Without dual output the group row is the group.
	tree->clearSelection();
	settle();
	pairs()->clear();
	ASSERT_TRUE(vto_set_dual_output_on(false));
	// Clears libobs' side item by item, so that a child left selected from the dual output part
	// cannot be mistaken for an effect of the group row.
	for (const OBSSceneItem &item : tree->ItemList())
		obs_sceneitem_select(item, false);
	settle();
	listSelect(group, true);
	EXPECT_TRUE(selected(group));
	EXPECT_FALSE(selected(c1));
}

TEST_F(SelectionTest, AFullySelectedFlaggedGroupIsSkipped)
{
	obs_sceneitem_t *group = addGroup();
	dualOutput();
	show();
	SourceTreeItem *groupRow = tree->RowWidget(rowOf(group));
	ASSERT_NE(groupRow, nullptr);

	struct Case {
		const char *name;
		bool everyChildSelected;
		bool skipped;
	};
	// A group is passed over only when its flag is set and both children and both twins are
	// selected. In the second case three of the four are, so the group must be worked through
	// again.
	for (const Case c : {Case{"every child selected", true, true}, Case{"one twin left out", false, false}}) {
		SCOPED_TRACE(c.name);
		tree->clearSelection();
		settle();
		for (obs_sceneitem_t *child : {c1, c2}) {
			obs_sceneitem_select(child, true);
			obs_sceneitem_select(twin(child), true);
		}
		if (!c.everyChildSelected)
			obs_sceneitem_select(twin(c2), false);
		settle();
		OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(group);
		// Written straight into the item's own settings, and after settle(), so that the queued
		// updates from the selections above cannot change the flag afterwards.
		obs_data_set_bool(settings, "groupSelectedWithDualOutput", true);

		// The group row's signal tells the two outcomes apart: a skipped group sends none,
		// although its children look the same in the end.
		QSignalSpy marks(groupRow, &SourceTreeItem::SelectItemChanged);
		tree->ResetItemWidgets();
		tree->selectionModel()->select(indexOf(group), QItemSelectionModel::Select);
		EXPECT_EQ(marks.isEmpty(), c.skipped);
		// Holds in both cases for different reasons: the twin was selected all along, or working
		// through the group selected it.
		EXPECT_TRUE(selected(twin(c2)));
		EXPECT_FALSE(selected(group));
	}
}

TEST_F(SelectionTest, GroupChildrenAreDeselectedOnlyForThePressedRowOrAnEmptyAreaPress)
{
	obs_sceneitem_t *group = addGroup();
	dualOutput();
	show();

	struct Case {
		const char *name;
		std::function<void()> deselect;
		// Whether the children and their twins lose the selection along with the row. The row
		// itself and the group's flag are cleared in all the cases.
		bool childrenDeselected;
	};
	const std::vector<Case> cases = {
		{"the list alone", [&] { listSelect(group, false); }, false},
		{"ctrl-press on the group row",
		 [&] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(group)); },
		 true},
		{"press on the empty area",
		 [&] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, emptyPoint()); }, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		tree->clearSelection();
		settle();
		// Forgets the press of the case before, which would otherwise let the list-only change
		// count as one for a pressed row.
		tree->ResetItemWidgets();
		listSelect(group, true);
		settle();
		ASSERT_TRUE(selected(c1) && selected(c2));
		ASSERT_TRUE(tree->IsItemSelected(group));

		c.deselect();
		settle();
		EXPECT_FALSE(tree->IsItemSelected(group));
		for (obs_sceneitem_t *child : {c1, c2}) {
			EXPECT_EQ(!selected(child), c.childrenDeselected);
			EXPECT_EQ(!selected(twin(child)), c.childrenDeselected);
		}
		EXPECT_FALSE(group_flag(group));
	}
}

TEST_F(SelectionTest, PressingARowReleasesEveryOtherGroupEvenWithCtrl)
{
	obs_sceneitem_t *group = addGroup();
	show();
	// The last row is the lowest item, A, since the rows run from the top of the scene down.
	obs_sceneitem_t *a = tree->ItemList().back();
	listSelect(group, true);
	settle();
	ASSERT_TRUE(selected(group));

	// With Ctrl a view normally adds the row to the selection, so the group would stay selected if
	// the press did not release it.
	QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(a));
	settle();
	EXPECT_FALSE(selected(group));
	EXPECT_FALSE(tree->IsItemSelected(group));
	EXPECT_TRUE(selected(a));
	EXPECT_TRUE(tree->IsItemSelected(a));
	for (int i = 0; i < tree->Count(); ++i)
		EXPECT_EQ(tree->RowWidget(i)->IsPressed(), i == rowOf(a)) << "row " << i;
}

TEST_F(SelectionTest, TheListsOwnChangeIsSwallowedOnceAndOnlyWithDualOutput)
{
	obs_sceneitem_t *a = add("A");
	obs_sceneitem_t *b = add("B");
	show();

	// Without dual output the list's own change reaches libobs, and leaves
	// nothing behind that would swallow the first change once it is on.
	tree->SetRowSelected(rowOf(b), true);
	EXPECT_TRUE(selected(b));
	tree->clearSelection();
	obs_sceneitem_select(b, false);
	settle();
	dualOutput();
	listSelect(a, true);
	EXPECT_TRUE(selected(a)) << "a user's change after dual output went on";

	// With dual output on, a change made through SetRowSelected() marks the row but is kept from
	// libobs. The deselections that follow show that just this one was held back.
	tree->SetRowSelected(rowOf(b), true);
	EXPECT_TRUE(tree->IsItemSelected(b));
	EXPECT_FALSE(selected(b)) << "swallowed";
	listSelect(b, false);
	listSelect(a, false);
	EXPECT_FALSE(selected(a)) << "only once";
}

TEST_F(SelectionTest, QueuedCallsForADestroyedListDoNothing)
{
	// Named X because addGroup() makes an A of its own.
	obs_sceneitem_t *a = add("X");
	obs_sceneitem_t *group = addGroup();
	dualOutput();
	show();
	const OBSSceneItem t = twin(a);
	ASSERT_TRUE(t);

	// The press follow-up, a row's slots and the group's edit-menu refresh
	// are all queued on the list.
	QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(a));
	tree->SelectGroupItem(group, true, false);
	tree->SelectItem(c1, true);
	// Destroyed before any event runs, so the queued calls are still pending. The twin would have
	// been selected by the press follow-up, and its staying deselected shows that the follow-up
	// did not run.
	tree.reset();
	settle();
	EXPECT_TRUE(selected(a)) << "the list's selection went to libobs at once";
	EXPECT_FALSE(selected(t));
}

} // namespace
} // namespace source_selection_test
