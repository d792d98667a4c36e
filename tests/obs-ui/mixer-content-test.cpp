// The mixer containers with strips of real sources: synthesized drags
// reorder them, mark the target, scroll near the edges, and a strip that
// goes during a drag leaves the drop safe.

#include "mixer-fixture.hpp"

#include "mixer-content.hpp"
#include "volume-control.hpp"

#include <harness/test-env.h>

#include <QApplication>
#include <QBoxLayout>
#include <QDataStream>
#include <QDrag>
#include <QDragMoveEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace mixer_test {
namespace {

using Names = std::vector<std::string>;

// Feeds the container hand-made Qt events and reads the resulting order back from its layout. Type
// 1 stacks the strips from top to bottom, type 2 sets them side by side. The scroll area owns the
// container, so resetting area deletes the container and leaves content dangling until the next
// build().
class MixerContentTest : public MixerFixture {
protected:
	void TearDown() override
	{
		// The strips were built on sources, so they go before the base class tears down its part.
		area.reset();
		MixerFixture::TearDown();
	}
	void build(int type, int stripCount = 4)
	{
		area = std::make_unique<QScrollArea>();
		area->setWidgetResizable(true);
		content = new VTOMixerContent(type);
		area->setWidget(content);
		// Small on purpose: the auto-scroll test needs six strips to overflow the area along
		// either axis.
		area->resize(type == 1 ? 400 : 300, type == 1 ? 200 : 300);
		const char *names[] = {"A", "B", "C", "D", "E", "F"};
		for (int i = 0; i < stripCount; ++i) {
			auto *strip = new VolControl(makeSilent(names[i]), true, type == 2);
			content->addWidget(strip);
		}
		area->show();
		// half() works from strip geometry, which means nothing until the layout has run; the last
		// strip having a place shows that it has.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return strip(stripCount - 1)->geometry().bottom() > 0 && content->isVisible(); }, 5s));
		QApplication::processEvents();
	}
	// The index is the strip's present place in the layout, so the same number can name another
	// strip after a drop or a deletion. It must be in range, because itemAt() returns null past
	// the end.
	VolControl *strip(int index) const
	{
		return qobject_cast<VolControl *>(content->boxLayout()->itemAt(index)->widget());
	}
	Names order() const
	{
		Names out;
		for (int i = 0; i < content->boxLayout()->count(); ++i)
			out.emplace_back(obs_source_get_name(strip(i)->GetSource()));
		return out;
	}
	static std::unique_ptr<QMimeData> dragOf(int index)
	{
		auto data = std::make_unique<QMimeData>();
		QByteArray bytes;
		QDataStream stream(&bytes, QIODevice::WriteOnly);
		// The payload is a bare index, with nothing to identify the strip itself; a drag the
		// container starts carries more than that, as a later test relies on.
		stream << qint32(index);
		data->setData(VTOMixerContent::DragFormat, bytes);
		return data;
	}
	// Qt hands moves and drops to the widget that accepted the enter.
	void moveTo(const QMimeData *data, QPoint pos)
	{
		QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(content, &enter);
		ASSERT_TRUE(enter.isAccepted());
		QDragMoveEvent move(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(content, &move);
	}
	void dropAt(const QMimeData *data, QPoint pos)
	{
		QDropEvent drop(QPointF(pos), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(content, &drop);
	}
	// A point of the strip itself (no label or button of it) in its upper
	// (left) or lower (right) half.
	QPoint half(int index, bool second) const
	{
		// Searches from the outer edge of the chosen half towards the middle and takes the first
		// point where childAt() finds the strip and not one of its children. For a stacked strip
		// with top 100 and height 60, the first half is tried from 101 to 128, the second from 158
		// back to 131.
		VolControl *s = strip(index);
		const QRect r = s->geometry();
		const bool stacked = content->type() == 1;
		const int from = stacked ? r.top() : r.left(), length = stacked ? r.height() : r.width();
		for (int along = 1; along < length / 2 - 1; ++along)
			for (int across = 1; across < (stacked ? r.width() : r.height()) - 1; ++across) {
				const int at = second ? from + length - 1 - along : from + along;
				const QPoint p = stacked ? QPoint(r.left() + across, at) : QPoint(at, r.top() + across);
				if (content->childAt(p) == s)
					return p;
			}
		ADD_FAILURE() << "no bare point on strip " << index;
		return r.center();
	}
	QPoint stripEdge(int index) const { return half(index, false); }

	std::unique_ptr<QScrollArea> area;
	VTOMixerContent *content = nullptr;
};

TEST_F(MixerContentTest, DropsMoveTheDraggedStripBeforeOrAfterTheOneUnderTheCursor)
{
	build(1);
	// A fatal assertion inside build() leaves only build(), so each test asks for it before
	// touching the strips.
	ASSERT_FALSE(HasFatalFailure());
	const struct {
		const char *what;
		int dragged;
		int onto;
		bool lowerHalf;
		Names expected;
		int emitted;
	} table[] = {
		{"A onto the lower half of C", 0, 2, true, {"B", "C", "A", "D"}, 1},
		{"D onto the upper half of B", 3, 1, false, {"A", "D", "B", "C"}, 1},
		{"onto itself, lower half", 1, 1, true, {"A", "B", "C", "D"}, 0},
		{"onto itself, upper half", 2, 2, false, {"A", "B", "C", "D"}, 0},
	};
	for (const auto &row : table) {
		SCOPED_TRACE(row.what);
		// Adding a strip again moves it to the end, so adding all four in name order restores A,
		// B, C, D whatever the previous row left, such as B, C, A, D after the first.
		for (const char *name : {"A", "B", "C", "D"})
			for (int i = 0; i < content->boxLayout()->count(); ++i)
				if (std::string(obs_source_get_name(strip(i)->GetSource())) == name)
					content->addWidget(strip(i));
		// Lays the strips out at once; otherwise half() would read the places they had before the
		// reset.
		content->boxLayout()->activate();
		ASSERT_EQ(order(), (Names{"A", "B", "C", "D"}));
		QSignalSpy reordered(content, &VTOMixerContent::mixerReorderd);
		auto data = dragOf(row.dragged);
		const QPoint target = half(row.onto, row.lowerHalf);
		moveTo(data.get(), target);
		EXPECT_EQ(strip(row.onto)->property("borderType").toString(), row.lowerHalf ? "bottom" : "top");
		dropAt(data.get(), target);
		EXPECT_EQ(order(), row.expected);
		EXPECT_EQ(reordered.count(), row.emitted);
		EXPECT_FALSE(content->isDragActive());
		for (int i = 0; i < content->boxLayout()->count(); ++i)
			EXPECT_NE(strip(i)->property("borderType").toString(), "top");
	}
}

// The drop lands where it is dropped, not where the last move was: the list
// can scroll under a still pointer.
TEST_F(MixerContentTest, ADropMovesTheStripToWhereItIsDropped)
{
	build(1);
	ASSERT_FALSE(HasFatalFailure());
	QSignalSpy reordered(content, &VTOMixerContent::mixerReorderd);
	auto data = dragOf(0);
	// The lower half of B gives position 1, which would end as B, A, C, D. The drop below is on D
	// instead, so only a target worked out anew gives B, C, D, A.
	moveTo(data.get(), half(1, true));
	ASSERT_EQ(content->targetPosition(), 1);
	dropAt(data.get(), half(3, true));
	EXPECT_EQ(order(), (Names{"B", "C", "D", "A"}));
	EXPECT_EQ(reordered.count(), 1);
}

TEST_F(MixerContentTest, VerticalContainerDrawsItsLineOnlyWhileAStripIsDraggedOverIt)
{
	build(2, 3);
	ASSERT_FALSE(HasFatalFailure());
	auto colourAtLine = [&] {
		// Renders the container off screen and samples the middle of the line, away from its ends.
		const QImage image = content->grab().toImage();
		const QLine line = content->indicator();
		return image.pixelColor(line.x1(), (line.y1() + line.y2()) / 2).name();
	};
	auto data = dragOf(0);
	moveTo(data.get(), half(1, true));
	EXPECT_TRUE(content->isDragActive());
	// QRect::right() is the last column inside the strip, so the line starts one pixel beyond it.
	EXPECT_EQ(content->indicator().x1(), strip(1)->geometry().right() + 1);
	EXPECT_EQ(colourAtLine(), "#effc35");

	QDragLeaveEvent leave;
	QApplication::sendEvent(content, &leave);
	EXPECT_FALSE(content->isDragActive());
	EXPECT_NE(colourAtLine(), "#effc35");
}

TEST_F(MixerContentTest, StripDeletedDuringTheDragLeavesTheDropSafe)
{
	build(1);
	ASSERT_FALSE(HasFatalFailure());
	QSignalSpy reordered(content, &VTOMixerContent::mixerReorderd);
	auto data = dragOf(0);
	moveTo(data.get(), half(3, true));
	ASSERT_EQ(content->targetPosition(), 3);
	// Takes B out while the drag still remembers position 3. With A, C and D left the last
	// position is 2, so the drop must not use the remembered one.
	delete strip(1);
	content->boxLayout()->activate();
	dropAt(data.get(), half(2, true));
	EXPECT_EQ(order(), (Names{"C", "D", "A"}));
	EXPECT_EQ(reordered.count(), 1);

	// A drag from a strip index that no longer exists moves nothing.
	auto stale = dragOf(7);
	moveTo(stale.get(), half(0, false));
	dropAt(stale.get(), half(0, false));
	EXPECT_EQ(order(), (Names{"C", "D", "A"}));
	EXPECT_EQ(reordered.count(), 1);
}

// A drag the container starts itself names the strip it drags: a strip
// before it that goes during the drag moves nothing else.
TEST_F(MixerContentTest, TheDraggedStripMovesWhenAStripBeforeItGoesDuringTheDrag)
{
	build(1);
	ASSERT_FALSE(HasFatalFailure());
	const QPoint from = half(2, false);
	QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), content->mapToGlobal(QPointF(from)), Qt::LeftButton,
			  Qt::LeftButton, Qt::NoModifier);
	QApplication::sendEvent(content, &press);
	// What the drag carries, taken while it runs; then it is called off.
	std::unique_ptr<QMimeData> payload;
	// Has to be armed before the move event is sent: starting the drag runs an event loop of its
	// own inside that call, and this timer fires there. The data is copied format by format
	// because the drag owns its mime data and takes it along when it ends.
	QTimer::singleShot(0, content, [&] {
		if (auto *drag = content->findChild<QDrag *>()) {
			payload = std::make_unique<QMimeData>();
			for (const QString &format : drag->mimeData()->formats())
				payload->setData(format, drag->mimeData()->data(format));
		}
		QDrag::cancel();
	});
	// Three times the start distance, so the move surely counts as a drag and not as a shaky
	// click.
	const QPoint away = from + QPoint(0, 3 * QApplication::startDragDistance());
	QMouseEvent move(QEvent::MouseMove, QPointF(away), content->mapToGlobal(QPointF(away)), Qt::NoButton,
			 Qt::LeftButton, Qt::NoModifier);
	QApplication::sendEvent(content, &move);
	ASSERT_TRUE(vto::test::waitUntil([&] { return payload != nullptr; }, 5s));

	QSignalSpy reordered(content, &VTOMixerContent::mixerReorderd);
	// C was picked up at index 2, and with A gone that index belongs to D. Going by the index
	// alone would drop D onto itself and change nothing; B, D, C shows that C was recognised.
	delete strip(0);
	content->boxLayout()->activate();
	ASSERT_EQ(order(), (Names{"B", "C", "D"}));
	moveTo(payload.get(), half(2, true));
	dropAt(payload.get(), half(2, true));
	EXPECT_EQ(order(), (Names{"B", "D", "C"}));
	EXPECT_EQ(reordered.count(), 1);

	// A strip that goes itself during its drag: the drop moves no other.
	delete strip(2);
	content->boxLayout()->activate();
	// The strip deleted above was C, the dragged one, so the payload now names a strip that is
	// gone.
	moveTo(payload.get(), half(0, false));
	dropAt(payload.get(), half(0, false));
	EXPECT_EQ(order(), (Names{"B", "D"}));
	EXPECT_EQ(reordered.count(), 1);
}

TEST_F(MixerContentTest, AutoScrollRunsNearAnEdgeAndStopsOutsideOnLeaveAndOnDrop)
{
	for (int type : {1, 2}) {
		SCOPED_TRACE(type);
		build(type, 6);
		ASSERT_FALSE(HasFatalFailure());
		QScrollBar *bar = type == 1 ? area->verticalScrollBar() : area->horizontalScrollBar();
		ASSERT_GT(bar->maximum(), 60) << "the strips overflow the area";
		const int step = type == 1 ? 10 : 15;
		auto data = dragOf(0);
		// Points in the content for a place in the viewport along the axis.
		auto at = [&](int viewport) {
			// The container's parent is the viewport, so mapping from the parent takes in the
			// current scroll offset. The result goes stale once the bar moves, which is why each
			// use asks again.
			const QPoint inViewport = type == 1 ? QPoint(20, viewport) : QPoint(viewport, 20);
			return content->mapFromParent(inViewport);
		};
		auto tick = [&] {
			// Sends the container its own timer's event by hand. No event loop runs between the
			// ticks, so exactly three steps are counted.
			QTimerEvent event(content->scrollTimerId());
			QApplication::sendEvent(content, &event);
		};
		const int viewportLength = type == 1 ? area->viewport()->height() : area->viewport()->width();

		// Leaves room for three ticks either way without hitting an end. The first zone takes 50
		// down to 20 with step 10, or to 5 with step 15; the last brings it back to 50, below the
		// maximum asserted above.
		bar->setValue(50);
		const struct {
			int viewport;
			bool scrolling;
			int perTick;
		} zones[] = {{5, true, -step}, {viewportLength / 2, false, 0}, {viewportLength - 5, true, step}};
		for (const auto &zone : zones) {
			SCOPED_TRACE(zone.viewport);
			moveTo(data.get(), at(zone.viewport));
			EXPECT_EQ(content->isScrolling(), zone.scrolling);
			EXPECT_EQ(content->scrollStepValue(), zone.perTick);
			if (!zone.scrolling)
				continue;
			const int before = bar->value();
			for (int i = 0; i < 3; ++i)
				tick();
			EXPECT_EQ(bar->value(), before + 3 * zone.perTick);
		}

		QDragLeaveEvent leave;
		QApplication::sendEvent(content, &leave);
		EXPECT_FALSE(content->isScrolling());
		// The leave ended the drag, so this enters afresh; scrolling has to be on again for the
		// drop to prove that it stops it.
		moveTo(data.get(), at(5));
		ASSERT_TRUE(content->isScrolling());
		dropAt(data.get(), at(5));
		EXPECT_FALSE(content->isScrolling());
		area.reset();
	}
}

TEST_F(MixerContentTest, PressingAStripMarksItAndUnmarksThePreviousOne)
{
	build(1, 2);
	ASSERT_FALSE(HasFatalFailure());
	auto press = [&](QPoint pos) {
		QMouseEvent event(QEvent::MouseButtonPress, QPointF(pos), content->mapToGlobal(QPointF(pos)),
				  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(content, &event);
	};
	press(stripEdge(0));
	EXPECT_EQ(content->pressed(), strip(0));
	EXPECT_TRUE(strip(0)->property("pressed").toBool());
	press(stripEdge(1));
	EXPECT_EQ(content->pressed(), strip(1));
	EXPECT_FALSE(strip(0)->property("pressed").toBool());
	EXPECT_TRUE(strip(1)->property("pressed").toBool());
	// A control inside a strip is no strip.
	QWidget *inner = strip(0)->MuteBox();
	// Makes sure the point really hits the mute box. On a bare spot of strip 0 the press would
	// mark that strip, and the check below would fail for another reason.
	ASSERT_EQ(content->childAt(inner->mapTo(content, inner->rect().center())), inner);
	press(inner->mapTo(content, inner->rect().center()));
	EXPECT_EQ(content->pressed(), strip(1));
}

} // namespace
} // namespace mixer_test
