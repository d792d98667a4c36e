// The scene tiles as the scenes panel lays them out, and reordering them by
// drag and drop, with synthesized drag events on the real content widget.

#include "collection-fixture.hpp"
#include "scene/VTOFloatScrollBarScrollArea.h"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneDisplay.h"
#include "scene/VTOScrollAreaContent.h"

#include <harness/test-env.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// The drag's origin comes from the test: a synthesized event has none. A
// real drag keeps its own.
class TestContent : public VTOScrollAreaContent {
public:
	// Null stands for a drag that no object in this program started. Tests that synthesize events
	// must set this before sending the enter event, or the list refuses the drag.
	QObject *origin = nullptr;
	bool realDrag = false;

protected:
	QObject *dragOrigin(const QDropEvent *event) const override
	{
		return realDrag ? VTOScrollAreaContent::dragOrigin(event) : origin;
	}
};

// The area owns content, and the tiles are created with content as their parent. The manager holds
// the scene list that the tests read back, so its entries must never outlast the widgets they
// refer to.
class SceneLayoutTest : public CollectionTest {
protected:
	void SetUp() override
	{
		CollectionTest::SetUp();
		// A fatal assertion in the base SetUp only returns from that function, so without this
		// check the widgets would be built on a fixture that failed to start.
		if (HasFatalFailure())
			return;
		manager()->clear();
		area = std::make_unique<VTOFloatScrollBarScrollArea>();
		// A frame would take its width out of the viewport, and showArea() waits until content is
		// exactly as wide as the area.
		area->setFrameShape(QFrame::NoFrame);
		content = new TestContent;
		// The scroll area takes ownership here, so content is never deleted by hand.
		area->setWidget(content);
		area->setWidgetResizable(true);
	}

	void TearDown() override
	{
		// The entries refer to tiles under content, so the list is emptied while those widgets
		// still exist; resetting the area then deletes content.
		manager()->clear();
		area.reset();
		CollectionTest::TearDown();
	}

	static VTOSceneDataManager *manager() { return VTOSceneDataManager::instance(); }

	// Scenes are named A, B, C and so on, one letter each, so that order() can join them into a
	// string such as "BCAD". More than 26 would run past the letters. The tiles get no scene
	// source, only a name.
	void addTiles(int count, DisplayMethod method = DisplayMethodText)
	{
		for (int i = 0; i < count; ++i) {
			const QString name = QString(QChar('A' + i));
			manager()->addScene(name, new VTOSceneItemView(name, nullptr, method, content));
		}
	}

	// Reads the manager's list rather than the tiles' positions, so it shows a reordering even
	// before the next layout.
	static QString order()
	{
		QString names;
		for (const SceneEntry &entry : manager()->getSceneItems())
			names += entry.name;
		return names;
	}

	// The index follows the manager's present order: after a drop the same index can give another
	// tile.
	static VTOSceneItemView *tile(int index) { return manager()->getSceneItems().at(index).view; }
	static bool renders(int index) { return tile(index)->findChild<VTOSceneDisplay *>()->GetRenderFlag(); }

	// The list rows take their width from content, which gets its own from the viewport only once
	// the resize has gone through. Laying out before that would use a stale width.
	void showArea(int width, int height)
	{
		area->resize(width, height);
		area->show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return content->width() == width; }, 2s));
	}

	std::unique_ptr<VTOFloatScrollBarScrollArea> area;
	TestContent *content = nullptr;
};

// The same twelve tiles go through the three methods in turn, so each layout must both set and
// clear what the one before left: thumbnail mode turns on tiles 10 and 11, which real time left
// off, and text turns all of them off.
TEST_F(SceneLayoutTest, RealTimeRendersTheFirstTenThumbnailsAllTextNone)
{
	addTiles(12);
	content->resize(400, 100);
	const int columns = (400 - 19) / 127;
	ASSERT_EQ(columns, 3);

	content->layoutItems(DisplayMethodRealTime, false);
	for (int i = 0; i < 12; ++i) {
		// Tile 10, for example, is in column 1 of row 3, at x = 19 + 127 = 146 and y = 3 * 155 =
		// 465.
		EXPECT_EQ(tile(i)->geometry(), QRect(19 + (i % columns) * 127, (i / columns) * 155, 112, 155)) << i;
		EXPECT_EQ(renders(i), i < 10) << i;
	}
	// Twelve tiles in three columns fill four rows, and the content is one pixel taller than its
	// rows: 621.
	EXPECT_EQ(content->minimumHeight(), 4 * 155 + 1);

	content->layoutItems(DisplayMethodThumbnail, false);
	for (int i = 0; i < 12; ++i)
		EXPECT_TRUE(renders(i)) << i;

	content->layoutItems(DisplayMethodText, false);
	for (int i = 0; i < 12; ++i) {
		EXPECT_FALSE(renders(i)) << i;
		EXPECT_EQ(tile(i)->geometry(), QRect(0, i * 40, 400, 40)) << i;
	}
	content->layoutItems(DisplayMethodText, true);
	EXPECT_EQ(tile(0)->width(), 390) << "narrower under the floating bar";
}

TEST_F(SceneLayoutTest, AnswersWhereTheCurrentItemsBottomEdgeIs)
{
	content->layoutItems(DisplayMethodText, false);
	EXPECT_EQ(content->minimumHeight(), 1) << "no scenes";

	addTiles(20);
	showArea(300, 200);
	// The return value has three meanings: 0 when no tile is current, 1 when the current one is
	// already in view, and otherwise the y of its bottom edge within content.
	EXPECT_EQ(content->layoutItems(DisplayMethodText, false), 0) << "nothing is current";
	tile(2)->SetCurrentFlag(true);
	EXPECT_EQ(content->layoutItems(DisplayMethodText, false), 1) << "rows 0-4 are in view";
	// The flag is set on each tile by hand, so the old one is cleared first to leave a single
	// current tile.
	tile(2)->SetCurrentFlag(false);
	tile(15)->SetCurrentFlag(true);
	// Row 15 spans 600 to 640, below the 200 pixels in view, so the answer is its bottom edge,
	// 640.
	EXPECT_EQ(content->layoutItems(DisplayMethodText, false), 16 * 40);
	EXPECT_EQ(content->minimumHeight(), 20 * 40 + 1);
}

// Both points are in content's coordinates. The tile under start is the one that expected shows
// moved; drop decides where it goes.
struct DropCase {
	const char *what;
	DisplayMethod method;
	int width;
	int tiles;
	QPoint start;
	QPoint drop;
	const char *expected;
};

class DropTest : public SceneLayoutTest, public testing::WithParamInterface<DropCase> {
protected:
	// The sceneItem payload is width:height:x:y of the dragged tile's size and the press point,
	// for example "300:40:10:90". The caller owns the returned object, as drag events do not take
	// it over.
	QMimeData *mime(const QPoint &start, int w, int h) const
	{
		auto *data = new QMimeData;
		data->setData("sceneItem",
			      QStringLiteral("%1:%2:%3:%4").arg(w).arg(h).arg(start.x()).arg(start.y()).toUtf8());
		data->setData("gridMode", QByteArray::number(int(GetParam().method)));
		return data;
	}
};

TEST_P(DropTest, MovesTheScene)
{
	const DropCase &c = GetParam();
	const bool grid = c.method != DisplayMethodText;
	addTiles(c.tiles, c.method);
	showArea(c.width, 600);
	content->layoutItems(c.method, false);
	// Tile 0 is the origin even when start lies on C or E: it only marks the drag as coming from
	// this list, while the start point picks the scene.
	content->origin = tile(0);
	QSignalSpy finished(content, &VTOScrollAreaContent::DragFinished);

	std::unique_ptr<QMimeData> data(mime(c.start, grid ? 112 : c.width, grid ? 155 : 40));
	QDragEnterEvent enter(c.start, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(content, &enter);
	ASSERT_TRUE(enter.isAccepted());
	QDragMoveEvent move(c.drop, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(content, &move);
	EXPECT_TRUE(move.isAccepted());
	EXPECT_TRUE(content->isDragging());
	// Checked between the move and the drop, since the line is there only to show the landing
	// place during a drag.
	EXPECT_FALSE(content->indicatorLine().isNull());
	QDropEvent drop(c.drop, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(content, &drop);

	EXPECT_TRUE(drop.isAccepted());
	EXPECT_EQ(order(), c.expected);
	// Holds also for the cases whose drop leaves the order at ABCD: the drag still ends, and says
	// so once.
	EXPECT_EQ(finished.count(), 1);
	EXPECT_FALSE(content->isDragging());
}

// In grid_A_onto_D the drop at (160, 170) is column (160 - 19) / 127 = 1 and row 170 / 155 = 1, so
// tile 3, D, and A takes its place: BCADE. In the list the half of the row decides: y = 45 is
// above B's middle at 60 and puts C before B, while y = 70 puts it after B, where it already was.
// A drop past the last tile moves the scene to the end in the grid but changes nothing in the
// list.
INSTANTIATE_TEST_SUITE_P(
	Drops, DropTest,
	testing::Values(
		// Two columns: 19 + 2 * 127 = 273.
		DropCase{"grid_A_onto_D", DisplayMethodRealTime, 273, 5, {40, 20}, {160, 170}, "BCADE"},
		DropCase{"grid_E_onto_B", DisplayMethodThumbnail, 273, 5, {40, 330}, {160, 20}, "AEBCD"},
		DropCase{"grid_after_the_last", DisplayMethodRealTime, 273, 5, {40, 20}, {200, 400}, "BCDEA"},
		DropCase{"grid_after_a_full_last_row", DisplayMethodRealTime, 273, 4, {40, 20}, {60, 400}, "BCDA"},
		DropCase{"list_C_on_upper_half_of_B", DisplayMethodText, 300, 4, {10, 90}, {10, 45}, "ACBD"},
		DropCase{"list_C_on_lower_half_of_B", DisplayMethodText, 300, 4, {10, 90}, {10, 70}, "ABCD"},
		DropCase{"list_A_on_lower_half_of_C", DisplayMethodText, 300, 4, {10, 10}, {10, 110}, "BCAD"},
		DropCase{"list_A_below_the_last", DisplayMethodText, 300, 4, {10, 10}, {10, 300}, "ABCD"}),
	[](const testing::TestParamInfo<DropCase> &info) { return std::string(info.param.what); });

// A drag the tile starts from the pointer's own events, through the
// platform's drag loop: the drop lands on the list as in the program.
TEST_F(SceneLayoutTest, ATileDraggedWithThePointerMovesItsScene)
{
	// Sends dragOrigin() to the base class; origin stays null here and would get the drag refused.
	content->realDrag = true;
	addTiles(4);
	// The drag finds its target on the X server, which other test programs
	// share: away from the corner where their windows open.
	area->move(1500, 560);
	showArea(300, 400);
	content->layoutItems(DisplayMethodText, false);
	// The platform can only find a window as drop target once it is on screen.
	ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
	QSignalSpy finished(content, &VTOScrollAreaContent::DragFinished);

	VTOSceneItemView *a = tile(0);
	const QPoint press(10, 20);
	// The lower half of C: rows are 40 high, so A goes below C.
	const QPoint target(10, 110);
	// The global position is worked out from the widget, so that a press on the tile and moves on
	// content describe one path on the screen.
	auto send = [](QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButton button,
		       Qt::MouseButtons buttons) {
		QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
		QApplication::sendEvent(widget, &event);
	};
	send(a, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
	// The drag's loop runs inside the move that starts it: the rest of the
	// gesture comes from its timers, first moving, then letting go.
	QTimer::singleShot(0, content, [&] {
		send(content, QEvent::MouseMove, QPoint(10, 60), Qt::NoButton, Qt::LeftButton);
		send(content, QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
		// The pause gives the drag loop time to handle the moves before the button is let go over
		// the target.
		QTimer::singleShot(50, content, [&] {
			send(content, QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
			send(content, QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
		});
	});
	// Five pixels beyond the start distance, so that this one move is enough to begin the drag.
	send(a, QEvent::MouseMove, press + QPoint(0, QApplication::startDragDistance() + 5), Qt::NoButton,
	     Qt::LeftButton);
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished.count() == 1; }, 5s)) << order().toStdString();
	EXPECT_EQ(order(), "BCAD");
	EXPECT_FALSE(content->isDragging());
}

enum class Origin { OtherProgram, OtherWidget, ThisList };

// Each case has one thing wrong: a foreign origin comes with a well-formed payload, and a bad
// payload with a tile of this list, so a refusal has a single cause.
struct RefusedCase {
	const char *what;
	Origin origin;
	const char *sceneItem;
};

class RefusedDragTest : public SceneLayoutTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedDragTest, IsRefusedAndDrawsNothing)
{
	addTiles(4);
	showArea(300, 400);
	content->layoutItems(DisplayMethodText, false);
	QWidget stranger;
	const Origin origin = GetParam().origin;
	content->origin = origin == Origin::ThisList      ? static_cast<QObject *>(tile(0))
			  : origin == Origin::OtherWidget ? &stranger
							  : nullptr;
	QSignalSpy finished(content, &VTOScrollAreaContent::DragFinished);

	QMimeData data;
	data.setData("sceneItem", GetParam().sceneItem);
	data.setData("gridMode", "2");
	const QPoint at(10, 70);
	QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(content, &enter);
	QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
	// The move and the drop are sent although the enter was refused, so each handler has to refuse
	// by itself.
	QCoreApplication::sendEvent(content, &move);
	EXPECT_FALSE(content->isDragging());
	EXPECT_TRUE(content->indicatorLine().isNull()) << "no line drawn";
	QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(content, &drop);

	EXPECT_FALSE(enter.isAccepted());
	EXPECT_FALSE(move.isAccepted());
	EXPECT_FALSE(drop.isAccepted());
	EXPECT_EQ(order(), "ABCD");
	EXPECT_EQ(finished.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drags, RefusedDragTest,
			 testing::Values(RefusedCase{"from_another_program", Origin::OtherProgram, "300:40:10:10"},
					 RefusedCase{"from_another_widget", Origin::OtherWidget, "300:40:10:10"},
					 RefusedCase{"height_zero", Origin::ThisList, "300:0:10:10"},
					 RefusedCase{"width_zero", Origin::ThisList, "0:40:10:10"},
					 RefusedCase{"three_fields", Origin::ThisList, "300:40:10"},
					 RefusedCase{"not_numbers", Origin::ThisList, "a:b:c:d"},
					 RefusedCase{"negative_height", Origin::ThisList, "300:-40:10:10"}),
			 [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.what); });

TEST_F(SceneLayoutTest, DraggingNearAnEdgeScrollsUntilThePointerLeavesIt)
{
	addTiles(20);
	showArea(300, 200);
	content->layoutItems(DisplayMethodText, false);
	content->origin = tile(0);
	QSignalSpy moving(content, &VTOScrollAreaContent::DragMoving);

	QMimeData data;
	data.setData("sceneItem", "300:40:10:10");
	data.setData("gridMode", "2");
	QDragEnterEvent enter(QPoint(10, 100), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(content, &enter);
	QDragMoveEvent nearBottom(QPoint(10, 195), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(content, &nearBottom);
	// Only one move was sent, so a second signal can only come from a timer that repeats while the
	// pointer stays near the edge.
	ASSERT_TRUE(vto::test::waitUntil([&] { return moving.count() >= 2; }, 2s));
	EXPECT_EQ(moving.at(0).at(0).toInt(), 0);
	// The vertical step is an eighth of the row height, 5, positive towards the bottom; near the
	// top it is -5.
	EXPECT_EQ(moving.at(0).at(1).toInt(), 40 / 8);

	QDragMoveEvent middle(QPoint(10, 100), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(content, &middle);
	// Cleared after the pointer has gone back to the middle, so that only steps made from then on
	// are counted.
	moving.clear();
	// The condition never holds, so this waits out the full time, long enough for a timer still
	// running to show itself.
	vto::test::waitUntil([] { return false; }, 200ms);
	EXPECT_EQ(moving.count(), 0) << "the timer stopped";

	QDragMoveEvent nearTop(QPoint(10, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(content, &nearTop);
	ASSERT_TRUE(vto::test::waitUntil([&] { return moving.count() >= 1; }, 2s));
	EXPECT_EQ(moving.at(0).at(1).toInt(), -(40 / 8));

	// Leaving ends the drag without a drop, so the dragging state must go here too.
	QDragLeaveEvent leave;
	QCoreApplication::sendEvent(content, &leave);
	EXPECT_FALSE(content->isDragging());
}

} // namespace
} // namespace obsui_test
