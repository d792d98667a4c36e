// Rows of the sources list dragged and dropped inside the list, with drag
// events made by the test over a main window on the engine: where the rows
// land in libobs, which drops are refused, the undo entry of each drop, the
// vertical twins' order and the group action record.

#include "edit-actions-fixture.hpp"

#include "locale.hpp"
#include "source-tree-item.hpp"

#include "log/action-log.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace obsui_edit_test::dnd {
namespace {

using namespace std::chrono_literals;

std::string nameOf(obs_sceneitem_t *item)
{
	return obs_source_get_name(obs_sceneitem_get_source(item));
}

// Collects the items bottom first, twins included, without going into groups: the children need a
// second call with the group's own scene. The pointers are borrowed and must not be used after an
// item is removed.
std::vector<obs_sceneitem_t *> itemsOf(obs_scene_t *scene)
{
	std::vector<obs_sceneitem_t *> items;
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<std::vector<obs_sceneitem_t *> *>(param)->push_back(item);
			// Returning true keeps the enumeration going; false would end it after the first item.
			return true;
		},
		&items);
	return items;
}

// libobs' own order of the horizontal items, top first, a group's children
// in brackets: "C G[c2 c1] A".
std::string layout(obs_scene_t *scene)
{
	std::string text;
	std::vector<obs_sceneitem_t *> items = itemsOf(scene);
	for (auto it = items.rbegin(); it != items.rend(); ++it) {
		// Twins are left out, so the same expected text works with and without dual output.
		if (vto_is_vertical_sceneitem(*it))
			continue;
		if (!text.empty())
			text += ' ';
		text += nameOf(*it);
		if (!obs_sceneitem_is_group(*it))
			continue;
		std::string inner;
		std::vector<obs_sceneitem_t *> children = itemsOf(obs_sceneitem_group_get_scene(*it));
		for (auto child = children.rbegin(); child != children.rend(); ++child) {
			if (vto_is_vertical_sceneitem(*child))
				continue;
			inner += (inner.empty() ? "" : " ") + nameOf(*child);
		}
		// The brackets are written even for a group without children, which reads G[].
		text += "[" + inner + "]";
	}
	return text;
}

// The records of one module, while the object lives.
class ModuleLog {
public:
	// The handler is set in the constructor's body, when the mutex and the list are already
	// constructed, and is taken off in the destructor because it holds a pointer to this object.
	explicit ModuleLog(std::string module) : module(std::move(module)) { vto_set_log_handler(&handle, this); }
	~ModuleLog() { vto_reset_log_handler(); }
	// Counts whole messages equal to the text, not those that merely contain it.
	int count(const std::string &text) const
	{
		std::lock_guard lock(mutex);
		return static_cast<int>(std::count(messages.begin(), messages.end(), text));
	}

private:
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		auto *self = static_cast<ModuleLog *>(param);
		if (module && self->module == module) {
			// Records can come from other threads than the one that counts them.
			std::lock_guard lock(self->mutex);
			self->messages.emplace_back(message ? message : "");
		}
		return true;
	}
	std::string module;
	mutable std::mutex mutex;
	std::vector<std::string> messages;
};

// Holds libobs' list of sources from another thread, as the graphics
// thread does while it ticks the sources (and so locks each scene), until
// released. Whoever waits for the list with a scene locked while it is held
// would deadlock with the graphics thread once it is let go, so when the
// bound passes the case ends the process with the reason.
class SourceListHold {
public:
	// Returns once the callback has been reached, or after 10 seconds without it, so the caller
	// has to ask isHeld(). With no source at all the callback is never called. The predicate
	// covers a notification sent before the wait began.
	explicit SourceListHold(std::chrono::milliseconds bound) : bound(bound)
	{
		thread = std::thread([this] { obs_enum_all_sources(&SourceListHold::hold, this); });
		std::unique_lock lock(mutex);
		changed.wait_for(lock, 10s, [&] { return held; });
	}
	// The thread uses the mutex and the condition of this object, so it has to be joined before
	// they go.
	~SourceListHold() { release(); }
	bool isHeld()
	{
		std::lock_guard lock(mutex);
		return held;
	}
	// May be called again, as the destructor does after an explicit release: the second call finds
	// nothing to join. The inner block gives the mutex back before the join, because the callback
	// needs it to wake up and would otherwise never finish.
	void release()
	{
		{
			std::lock_guard lock(mutex);
			released = true;
		}
		changed.notify_all();
		if (thread.joinable())
			thread.join();
	}

private:
	static bool hold(void *param, obs_source_t *)
	{
		auto *self = static_cast<SourceListHold *>(param);
		std::unique_lock lock(self->mutex);
		self->held = true;
		self->changed.notify_all();
		// The wait lets go of this object's mutex but not of libobs' source list. It gives false
		// only when the bound has passed without a release.
		if (!self->changed.wait_for(lock, self->bound, [&] { return self->released; })) {
			std::fprintf(stderr,
				     "the source list was still awaited after %lld ms: something waits for it "
				     "with a scene locked\n",
				     static_cast<long long>(self->bound.count()));
			std::fflush(stderr);
			// Ends at once without destructors or exit handlers, which could themselves wait for
			// the blocked threads.
			std::_Exit(1);
		}
		// One source is enough to hold the list, so the enumeration stops here.
		return false;
	}
	std::chrono::milliseconds bound;
	std::mutex mutex;
	std::condition_variable changed;
	bool held = false;
	bool released = false;
	std::thread thread;
};

// Where a drop points to within the target row; PastEnd is the free space under the last row.
enum class Spot { Above, On, Below, PastEnd };

class SourceTreeDropTest : public EditActionsTest {
protected:
	void SetUp() override
	{
		EditActionsTest::SetUp();
		// A fatal failure in the base SetUp() only returns from that function, so it has to be
		// checked here before the list is used.
		ASSERT_FALSE(HasFatalFailure());
		// Tall enough to show all rows of the test scene with free space below them, which the
		// PastEnd drops need.
		tree()->resize(320, 800);
	}

	// Bottom first: A, G(c1, c2), B, H(h1), C; rows C H h1 B G c2 c1 A.
	void buildScene()
	{
		items["A"] = add("A", 0, 0);
		items["G"] = obs_scene_add_group2(scene, "G", false);
		items["c1"] = add("c1", 0, 0);
		items["c2"] = add("c2", 0, 0);
		obs_sceneitem_group_add_item(items["G"], items["c2"]);
		obs_sceneitem_group_add_item(items["G"], items["c1"]);
		items["B"] = add("B", 0, 0);
		items["H"] = obs_scene_add_group2(scene, "H", false);
		items["h1"] = add("h1", 0, 0);
		obs_sceneitem_group_add_item(items["H"], items["h1"]);
		items["C"] = add("C", 0, 0);
		ASSERT_TRUE(listed({items["C"]}));
		tree()->RefreshItems();
		ASSERT_EQ(layout(scene), "C H[h1] B G[c2 c1] A");
		ASSERT_EQ(rows(), "C H h1 B G c2 c1 A");
		// Building the scene must leave no entry behind, since the tests read canUndo() as the
		// result of the drop alone.
		window().UndoStack().clear();
	}

	// What the list shows, as opposed to layout(), which reads libobs. Children follow their group
	// without brackets, and those of a collapsed group are missing.
	std::string rows()
	{
		std::string text;
		for (const OBSSceneItem &item : tree()->GetStm()->Items())
			text += (text.empty() ? "" : " ") + nameOf(item);
		return text;
	}
	int row(const std::string &name) { return rowOf(items.at(name)); }

	QPoint point(int at, Spot spot)
	{
		SourceTreeModel *model = tree()->GetStm();
		// The row number is ignored here. The point lies 20 pixels below the last row and 10 from
		// its left edge.
		if (spot == Spot::PastEnd)
			return tree()->visualRect(model->index(model->rowCount() - 1, 0)).bottomLeft() + QPoint(10, 20);
		const QRect rect = tree()->visualRect(model->index(at, 0));
		// Above and Below stay one pixel inside the row's edge lines, so the point still belongs
		// to this row. In a row from 0 to 29 they are at 1 and 28, and On is at 14.
		switch (spot) {
		case Spot::Above:
			return {rect.center().x(), rect.top() + 1};
		case Spot::Below:
			return {rect.center().x(), rect.bottom() - 1};
		default:
			return rect.center();
		}
	}

	// Describes the rows selected at the time of the call, so the selection has to be made first.
	// The caller owns the data, and the drag events only point to it.
	std::unique_ptr<QMimeData> dragData()
	{
		return std::unique_ptr<QMimeData>(
			tree()->model()->mimeData(tree()->selectionModel()->selectedIndexes()));
	}

	// Sends what a drag of the selected rows to the point sends; true when
	// the last move was accepted (no forbidden cursor).
	bool dragTo(const QPoint &pos, const QMimeData *data)
	{
		// Drag events of a scroll area go to its viewport. The enter comes first as in a real
		// drag, because Qt passes the moves on to the widget that took it.
		QWidget *viewport = tree()->viewport();
		QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
		QCoreApplication::sendEvent(viewport, &enter);
		bool accepted = false;
		// The second move repeats the first at the same point, and its answer counts, so a refusal
		// has to last while the pointer rests.
		for (int i = 0; i < 2; ++i) {
			QDragMoveEvent move(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
			// Starts out accepted, so a false result means that a handler ignored the move.
			move.accept();
			QCoreApplication::sendEvent(viewport, &move);
			accepted = move.isAccepted();
		}
		return accepted;
	}
	// Selects the named rows, drags them to the spot and drops them. The result tells whether the
	// last move was accepted, not whether anything moved: a drop can be accepted and still change
	// nothing.
	bool drop(const std::vector<const char *> &names, int at, Spot spot)
	{
		std::vector<obs_sceneitem_t *> selected;
		for (const char *name : names)
			selected.push_back(items.at(name));
		QItemSelectionModel *selection = tree()->selectionModel();
		selection->clearSelection();
		for (obs_sceneitem_t *item : selected)
			selection->select(tree()->GetStm()->index(rowOf(item), 0), QItemSelectionModel::Select);
		std::unique_ptr<QMimeData> data = dragData();
		const QPoint pos = point(at, spot);
		const bool accepted = dragTo(pos, data.get());
		QDropEvent event(pos, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
		// Sent even after a refused move, so that the list's own check at the drop is tested too.
		QCoreApplication::sendEvent(tree()->viewport(), &event);
		return accepted;
	}

	// The rows as libobs lists the scene, after the queued reorder ran.
	bool rowsSettle(const std::string &expected)
	{
		// Events are processed before each comparison, so the queued reorder gets its turn before
		// the first look at the rows.
		return vto::test::waitUntil(
			[&] {
				QCoreApplication::processEvents();
				return rows() == expected;
			},
			5s);
	}

	// Borrowed items by name, filled by buildScene(). A name that is not in it throws in at(), so
	// a misspelt table entry fails its test.
	std::map<std::string, obs_sceneitem_t *> items;
};

// Top first, after the drop: libobs' layout and the rows.
struct DropCase {
	const char *what;
	std::vector<const char *> selected;
	const char *target;
	Spot spot;
	const char *layout;
	const char *rows;
};

// Lets GoogleTest print the case by its description instead of the bytes of the struct.
std::ostream &operator<<(std::ostream &out, const DropCase &c)
{
	return out << c.what;
}

class SourceTreeDropTableTest : public SourceTreeDropTest, public testing::WithParamInterface<DropCase> {};

TEST_P(SourceTreeDropTableTest, LandsWhereTheTableSaysAndOneUndoPutsItBack)
{
	const DropCase &c = GetParam();
	buildScene();
	const std::string before = layout(scene);
	EXPECT_TRUE(drop(c.selected, row(c.target), c.spot));
	// Compared before any event runs: the drop itself has to change libobs and the rows, and the
	// queued reorder must then find nothing different.
	EXPECT_EQ(layout(scene), c.layout);
	EXPECT_EQ(rows(), c.rows);
	EXPECT_TRUE(rowsSettle(c.rows)) << "the queued reorder agrees: " << rows();
	EXPECT_EQ(undoText(), lookup_text("Undo.Item.Undo").arg(lookup_text("Undo.ReorderSources").arg("Main")));

	window().UndoStack().undo();
	EXPECT_EQ(layout(scene), before) << "order and membership come back";
	// One undo has to empty the stack. A drop that moves several rows or changes a group would
	// otherwise leave a scene half put back.
	EXPECT_FALSE(canUndo()) << "the drop was one entry";
	EXPECT_TRUE(rowsSettle("C H h1 B G c2 c1 A")) << rows();
	window().UndoStack().redo();
	EXPECT_EQ(layout(scene), c.layout);
}

// Each case starts from the rows C H h1 B G c2 c1 A. With two rows, C and A come from opposite
// ends and land above c2, still with C first: G[C A c2 c1]. In the last case H is dropped after
// c1, and as a group does not go into another one it lands below the whole of G, before A.
INSTANTIATE_TEST_SUITE_P(
	Drops, SourceTreeDropTableTest,
	testing::Values(
		DropCase{"below the last row: top level at the end",
			 {"C"},
			 "A",
			 Spot::PastEnd,
			 "H[h1] B G[c2 c1] A C",
			 "H h1 B G c2 c1 A C"},
		DropCase{"above a group: before it",
			 {"A"},
			 "G",
			 Spot::Above,
			 "C H[h1] B A G[c2 c1]",
			 "C H h1 B A G c2 c1"},
		DropCase{"on a group: into it", {"A"}, "G", Spot::On, "C H[h1] B G[A c2 c1]", "C H h1 B G A c2 c1"},
		DropCase{"below a group row: into it",
			 {"B"},
			 "G",
			 Spot::Below,
			 "C H[h1] G[B c2 c1] A",
			 "C H h1 G B c2 c1 A"},
		DropCase{"inside an expanded group: into it",
			 {"C"},
			 "c1",
			 Spot::Below,
			 "H[h1] B G[c2 c1 C] A",
			 "H h1 B G c2 c1 C A"},
		DropCase{"above a top-level row: out of its group",
			 {"c1"},
			 "B",
			 Spot::Above,
			 "C H[h1] c1 B G[c2] A",
			 "C H h1 c1 B G c2 A"},
		DropCase{"two rows keep their order",
			 {"C", "A"},
			 "c2",
			 Spot::Above,
			 "H[h1] B G[C A c2 c1]",
			 "H h1 B G C A c2 c1"},
		DropCase{"a group after another group's last child: top level",
			 {"H"},
			 "c1",
			 Spot::Below,
			 "C B G[c2 c1] H[h1] A",
			 "C B G c2 c1 H h1 A"}));

TEST_F(SourceTreeDropTest, IntoACollapsedGroupTheRowsGoAndComeBackWithUndo)
{
	buildScene();
	// The list takes the collapsed state from the item's private settings when it is rebuilt, so
	// h1 loses its row only after RefreshItems().
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(items["H"]);
	obs_data_set_bool(settings, "collapsed", true);
	tree()->RefreshItems();
	ASSERT_EQ(rows(), "C H B G c2 c1 A");

	// The names are given as A, c1, yet c1 lands above A because the order of the rows counts.
	// Both go above h1, to the top of the group, and have no rows while it is collapsed.
	EXPECT_TRUE(drop({"A", "c1"}, row("H"), Spot::On));
	EXPECT_EQ(layout(scene), "C H[c1 A h1] B G[c2]");
	EXPECT_EQ(rows(), "C H B G c2");
	EXPECT_TRUE(rowsSettle("C H B G c2"));

	window().UndoStack().undo();
	EXPECT_EQ(layout(scene), "C H[h1] B G[c2 c1] A");
	EXPECT_TRUE(rowsSettle("C H B G c2 c1 A"));
}

// Drops that change nothing: the forbidden cursor while dragging where the
// drop is refused (logged), no change, no entry.
struct IgnoredCase {
	const char *what;
	std::vector<const char *> selected;
	const char *target;
	Spot spot;
	// Hides group G before the drop; a hidden group lets no row in or out.
	bool hideG;
	// True when the drag shows the forbidden cursor and the drop is logged. When false the
	// position is accepted and the drop just has no effect.
	bool refused;
};

std::ostream &operator<<(std::ostream &out, const IgnoredCase &c)
{
	return out << c.what;
}

class SourceTreeIgnoredDropTest : public SourceTreeDropTest, public testing::WithParamInterface<IgnoredCase> {};

TEST_P(SourceTreeIgnoredDropTest, ChangesNothingAndRecordsNothing)
{
	const IgnoredCase &c = GetParam();
	buildScene();
	if (c.hideG)
		obs_sceneitem_set_visible(items["G"], false);
	ModuleLog log("main/source");
	const bool accepted = drop(c.selected, row(c.target), c.spot);
	// Exactly one record for a refused drop, so the two moves before it must not log this message
	// themselves.
	EXPECT_EQ(log.count("There is an invalid drag in dropEvent"), c.refused ? 1 : 0);
	EXPECT_EQ(accepted, !c.refused) << "the forbidden cursor shows for a refused position";
	EXPECT_EQ(layout(scene), "C H[h1] B G[c2 c1] A");
	EXPECT_EQ(rows(), "C H h1 B G c2 c1 A");
	EXPECT_FALSE(canUndo());
}

// The first two cases offer a group to another group, which is accepted while dragging and then
// does nothing. The last two cross the border of the hidden group, once in each direction.
INSTANTIATE_TEST_SUITE_P(
	Drops, SourceTreeIgnoredDropTest,
	testing::Values(IgnoredCase{"a group onto another group's child", {"H"}, "c2", Spot::Above, false, false},
			IgnoredCase{"a group on another group", {"H"}, "G", Spot::On, false, false},
			IgnoredCase{"out of a hidden group", {"c1"}, "A", Spot::Below, true, true},
			IgnoredCase{"into a hidden group", {"A"}, "G", Spot::On, true, true}));

TEST_F(SourceTreeDropTest, RowsInsideAHiddenGroupStillReorder)
{
	buildScene();
	// Hiding a group blocks only moves across its border: c1 stays inside G and may still change
	// places with c2.
	obs_sceneitem_set_visible(items["G"], false);
	EXPECT_TRUE(drop({"c1"}, row("c2"), Spot::Above));
	EXPECT_EQ(layout(scene), "C H[h1] B G[c1 c2] A");
	EXPECT_TRUE(canUndo());
}

TEST_F(SourceTreeDropTest, AForeignDragIsLeftToTheBaseView)
{
	buildScene();
	// The steps of drop() are done by hand here, because drop() makes its own data and leaves no
	// chance to change it.
	tree()->selectionModel()->select(tree()->GetStm()->index(row("A"), 0), QItemSelectionModel::Select);
	std::unique_ptr<QMimeData> data = dragData();
	// Another list's rows (another view or another process).
	data->setData("application/x-veltocast-source-rows", "1:2");
	const QPoint pos = point(row("C"), Spot::Above);
	dragTo(pos, data.get());
	QDropEvent event(pos, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(tree()->viewport(), &event);
	EXPECT_EQ(layout(scene), "C H[h1] B G[c2 c1] A");
	EXPECT_EQ(rows(), "C H h1 B G c2 c1 A");
	EXPECT_FALSE(canUndo());
}

// A scene's item may not enter a group whose source the scene holds, at any
// depth; another scene may.
TEST_F(SourceTreeDropTest, ASceneNeverEntersAGroupItContains)
{
	buildScene();
	OBSSceneAutoRelease outer = obs_scene_create("Outer");
	OBSSceneAutoRelease inner = obs_scene_create("Inner");
	OBSSceneAutoRelease plain = obs_scene_create("Plain");
	// Outer holds Inner, and Inner holds the source of G. Outer inside G would close the ring
	// Outer, Inner, G, Outer, which a look at the direct items of Outer alone would not find.
	ASSERT_NE(obs_scene_add(inner, obs_sceneitem_get_source(items["G"])), nullptr);
	ASSERT_NE(obs_scene_add(outer, obs_scene_get_source(inner)), nullptr);
	items["Outer"] = obs_scene_add(scene, obs_scene_get_source(outer));
	items["Plain"] = obs_scene_add(scene, obs_scene_get_source(plain));
	ASSERT_TRUE(listed({items["Outer"], items["Plain"]}));
	window().UndoStack().clear();

	EXPECT_FALSE(SourceTree::CanEnterGroup(items["Outer"], items["G"]));
	EXPECT_TRUE(SourceTree::CanEnterGroup(items["Plain"], items["G"]));
	// A plain colour source holds no items, so it can enter.
	EXPECT_TRUE(SourceTree::CanEnterGroup(items["A"], items["G"]));

	EXPECT_FALSE(drop({"Outer"}, row("G"), Spot::On));
	EXPECT_FALSE(canUndo());
	EXPECT_TRUE(drop({"Plain"}, row("G"), Spot::On));
	// Plain went in at the top of the group, while Outer stayed at the top level where the refused
	// drop left it.
	EXPECT_EQ(layout(scene), "Outer C H[h1] B G[Plain c2 c1] A");
}

TEST_F(SourceTreeDropTest, TheDropLineFollowsThePointerAndGoesOnLeaveAndRefusal)
{
	buildScene();
	// Tells which of a row's two drop lines are lit, the upper one first. The lines are the row's
	// direct child labels limited to a height of 1, and a lit one is known by its colour.
	auto lines = [&](int at) {
		std::vector<bool> lit;
		for (QLabel *label : tree()->RowWidget(at)->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
			if (label->maximumHeight() == 1)
				lit.push_back(label->styleSheet().contains("#effc35"));
		return lit;
	};
	// Hidden so that the list has a position to refuse further down.
	obs_sceneitem_set_visible(items["G"], false);
	tree()->selectionModel()->select(tree()->GetStm()->index(row("A"), 0), QItemSelectionModel::Select);
	std::unique_ptr<QMimeData> data = dragData();

	EXPECT_TRUE(dragTo(point(row("B"), Spot::Above), data.get()));
	EXPECT_EQ(lines(row("B")), (std::vector<bool>{true, false}));
	EXPECT_TRUE(dragTo(point(row("C"), Spot::Below), data.get()));
	EXPECT_EQ(lines(row("B")), (std::vector<bool>{false, false})) << "a new row takes the line";
	EXPECT_EQ(lines(row("C")), (std::vector<bool>{false, true}));

	EXPECT_FALSE(dragTo(point(row("G"), Spot::On), data.get())) << "the hidden group refuses";
	// A refusal takes the line away from the row that had it, so no landing place is shown while
	// the cursor is forbidden.
	EXPECT_EQ(lines(row("C")), (std::vector<bool>{false, false}));

	EXPECT_TRUE(dragTo(point(row("B"), Spot::Below), data.get()));
	QDragLeaveEvent leave;
	QCoreApplication::sendEvent(tree()->viewport(), &leave);
	EXPECT_EQ(lines(row("B")), (std::vector<bool>{false, false}));
}

TEST_F(SourceTreeDropTest, AddingToAGroupSendsOneGroupAddedRecord)
{
	buildScene();
	// The pending records are shared by the whole process, so those from building the scene are
	// dropped first, and the test clears its own at the end.
	reset_action_logs_for_tests();
	EXPECT_TRUE(drop({"c1"}, row("c2"), Spot::Above));
	EXPECT_TRUE(pending_action_logs_for_tests().empty()) << "a reorder inside the group adds nothing";
	EXPECT_TRUE(drop({"C"}, row("A"), Spot::PastEnd));
	EXPECT_TRUE(pending_action_logs_for_tests().empty()) << "top level";

	EXPECT_TRUE(drop({"A", "B"}, row("G"), Spot::On));
	const std::vector<QString> logs = pending_action_logs_for_tests();
	// Two rows entered the group in one drop, and still there is a single record.
	ASSERT_EQ(logs.size(), 1u);
	EXPECT_TRUE(logs[0].contains("\"event2\": \"group\"")) << logs[0].toStdString();
	EXPECT_TRUE(logs[0].contains("\"event3\": \"Added\""));
	EXPECT_TRUE(logs[0].contains("\"targetId\": \"(colorPanel,colorPanel,colorPanel,colorPanel)\""));
	reset_action_logs_for_tests();
}

// With dual output every twin sits right under its item in libobs, and no
// item of either canvas is lost; moves across groups are refused.
TEST_F(SourceTreeDropTest, WithDualOutputTwinsFollowAndGroupMovesAreRefused)
{
	buildScene();
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	VTOSceneitemMapManager *pairs = VTOSceneitemMapManager::instance();
	pairs->refreshCurrentSceneMapping();
	// Rebuilt after the pairing; the check that follows shows that twins get no rows of their own.
	tree()->RefreshItems();
	ASSERT_EQ(rows(), "C H h1 B G c2 c1 A");
	window().UndoStack().clear();

	// Checked on libobs' own lists: a vertical item, then the horizontal
	// item with the same private "uuid".
	auto twinsBelowTheirItems = [](obs_scene_t *holder, int &pairsSeen) {
		const std::vector<obs_sceneitem_t *> list = itemsOf(holder);
		std::string problems;
		for (size_t i = 0; i < list.size(); ++i) {
			OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(list[i]);
			const std::string uuid = obs_data_get_string(settings, "uuid");
			if (!vto_is_vertical_sceneitem(list[i]))
				continue;
			// The list runs bottom first, so the item right above a twin is the next entry. A twin
			// at the very end has none, and the null settings report it as a problem.
			OBSDataAutoRelease next =
				i + 1 < list.size() ? obs_sceneitem_get_private_settings(list[i + 1]) : nullptr;
			if (!next || vto_is_vertical_sceneitem(list[i + 1]) ||
			    uuid != obs_data_get_string(next, "uuid"))
				problems += nameOf(list[i]) + " ";
			else
				++pairsSeen;
		}
		return problems;
	};
	// Counts the items of both canvases, in the scene and inside its two groups, so a twin lost in
	// a move shows up even though layout() leaves twins out.
	auto total = [&] {
		size_t n = itemsOf(scene).size();
		for (const char *group : {"G", "H"})
			n += itemsOf(obs_sceneitem_group_get_scene(items[group])).size();
		return n;
	};
	const size_t before = total();

	struct Move {
		const char *what;
		const char *selected;
		const char *target;
		Spot spot;
		const char *layout;
	};
	// The moves build on each other: each layout is the starting point of the next. A goes above
	// C, then c1 above c2 inside G, and then G with its new inner order above A.
	const Move moves[] = {
		{"top level", "A", "C", Spot::Above, "A C H[h1] B G[c2 c1]"},
		{"inside a group", "c1", "c2", Spot::Above, "A C H[h1] B G[c1 c2]"},
		{"a group at the top level", "G", "A", Spot::Above, "G[c1 c2] A C H[h1] B"},
	};
	for (const Move &m : moves) {
		SCOPED_TRACE(m.what);
		window().UndoStack().clear();
		EXPECT_TRUE(drop({m.selected}, row(m.target), m.spot));
		EXPECT_EQ(layout(scene), m.layout);
		EXPECT_EQ(total(), before) << "no item left its scene";
		int seen = 0;
		EXPECT_EQ(twinsBelowTheirItems(scene, seen), "");
		for (const char *group : {"G", "H"})
			EXPECT_EQ(twinsBelowTheirItems(obs_sceneitem_group_get_scene(items[group]), seen), "") << group;
		// Five items at the top level, A, G, B, H and C, and three children, c1, c2 and h1.
		// Without this count a scene with no twins at all would pass the two checks above.
		EXPECT_EQ(seen, 8) << "every item has its twin right under it";
		EXPECT_TRUE(canUndo());
	}
	EXPECT_EQ(pairs->checkConsistency().toStdString(), "");

	ModuleLog log("main/source");
	window().UndoStack().clear();
	EXPECT_FALSE(drop({"c1"}, row("A"), Spot::Above)) << "out of a group";
	EXPECT_FALSE(drop({"B"}, row("G"), Spot::On)) << "into a group";
	// One record for each of the two refused drops.
	EXPECT_EQ(log.count("There is an invalid drag in dropEvent"), 2);
	EXPECT_EQ(layout(scene), "G[c1 c2] A C H[h1] B");
	EXPECT_EQ(total(), before);
	EXPECT_FALSE(canUndo());
}

// The vertical twins are added and hidden under the scene's lock, and every
// row of the scene hears the change there. A row that then looked for its
// twin took libobs' source list, which the graphics thread holds while it
// waits for that scene: the studio hung, now and then, once dual output was
// switched on.
TEST_F(SourceTreeDropTest, WithDualOutputARowHearingAChangeUnderTheScenesLockNeverWaitsForTheSourceList)
{
	buildScene();
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	VTOSceneitemMapManager::instance()->refreshCurrentSceneMapping();
	tree()->RefreshItems();
	ASSERT_EQ(rows(), "C H h1 B G c2 c1 A");
	// The row's checkbox stands for what the list knows of B's visibility; it is checked now and
	// has to be cleared in the end.
	QCheckBox *box = tree()->RowWidget(row("B"))->findChild<QCheckBox *>(QStringLiteral("horVisBtnViewCheckbox"));
	ASSERT_NE(box, nullptr);
	ASSERT_TRUE(box->isChecked());
	OBSSceneItem twin = VTOSceneitemMapManager::instance()->getMappedSceneItem(items["A"]);
	ASSERT_TRUE(twin);
	ASSERT_TRUE(vto_is_vertical_sceneitem(twin));

	{
		// From here until the release, whoever asks for the source list blocks. After 5 seconds
		// the hold ends the process, so a hang becomes a failed run with a message.
		SourceListHold hold(5s);
		ASSERT_TRUE(hold.isHeld());
		// A horizontal item and a twin, as the twin's addition does.
		std::pair<obs_sceneitem_t *, obs_sceneitem_t *> changed{items["B"], twin};
		// The callback runs with the scene locked, and libobs sends the visibility signals from
		// inside the calls, so the rows' handlers run under that lock too.
		obs_scene_atomic_update(
			scene,
			[](void *param, obs_scene_t *) {
				auto *items = static_cast<std::pair<obs_sceneitem_t *, obs_sceneitem_t *> *>(param);
				obs_sceneitem_set_visible(items->first, false);
				// Switched on and then off because libobs signals only a real change: whatever
				// state the twin was in, at least one of the two calls is heard.
				obs_sceneitem_set_visible(items->second, true);
				obs_sceneitem_set_visible(items->second, false);
			},
			&changed);
		// Released before the events are processed, since the rows' queued work may ask for the
		// source list and is free to do so outside the lock.
		hold.release();
	}
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			QCoreApplication::processEvents();
			return !box->isChecked();
		},
		5s))
		<< "the row still follows the change";
}

} // namespace
} // namespace obsui_edit_test::dnd
