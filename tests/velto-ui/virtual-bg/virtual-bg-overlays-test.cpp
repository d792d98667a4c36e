// The picker's error tip (its display time restarted by a second show, the
// close button) and the add tile's icon against the events it sees.

#include "virtual-template/VTOMotionAddButton.h"
#include "virtual-template/VTOMotionErrorLayer.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHoverEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// When the watched widget was last hidden, on the given clock.
class OverlayHideClock : public QObject {
public:
	OverlayHideClock(QWidget *widget, const QElapsedTimer &clock) : clock_(clock)
	{
		widget->installEventFilter(this);
	}
	qint64 hiddenAt = -1;

protected:
	bool eventFilter(QObject *, QEvent *event) override
	{
		if (event->type() == QEvent::Hide)
			hiddenAt = clock_.elapsed();
		return false;
	}

private:
	const QElapsedTimer &clock_;
};

TEST(MotionErrorLayerTest, ASecondShowWithinTheDisplayTimeCountsTheWholeTimeAgain)
{
	vto::test::app();
	// The display time scaled down from the picker's 5 s.
	constexpr int displayMs = 400;
	VTOMotionErrorLayer layer(nullptr, displayMs);
	EXPECT_TRUE(layer.isWindow());
	EXPECT_TRUE(layer.windowFlags() & Qt::FramelessWindowHint);
	EXPECT_TRUE(layer.isHidden()) << "hidden until shown";

	QElapsedTimer clock;
	clock.start();
	OverlayHideClock hides(&layer, clock);
	layer.showView();
	ASSERT_TRUE(layer.isVisible());
	// Well into the first display time, show it again.
	ASSERT_TRUE(vto::test::waitUntil([&] { return clock.elapsed() >= displayMs * 3 / 5; }, 2s));
	ASSERT_TRUE(layer.isVisible()) << "hidden before its time";
	const qint64 second = clock.elapsed();
	layer.showView();
	ASSERT_TRUE(vto::test::waitUntil([&] { return layer.isHidden(); }, 5s));
	// The first time would have ended 160 ms after the second show; a
	// coarse timer may fire a little early.
	EXPECT_GE(hides.hiddenAt - second, displayMs * 3 / 4);
	EXPECT_FALSE(layer.isTimerActive());
}

TEST(MotionErrorLayerTest, TheCloseButtonHidesTheLayerAndStopsItsTimer)
{
	vto::test::app();
	VTOMotionErrorLayer layer(nullptr, 5000);
	layer.setText(QStringLiteral("The background could not be shown."));
	layer.showView();
	ASSERT_TRUE(layer.isVisible());
	ASSERT_TRUE(layer.isTimerActive());
	auto *close = layer.findChild<QPushButton *>(QStringLiteral("closeButton"));
	ASSERT_NE(close, nullptr);
	close->click();
	EXPECT_TRUE(layer.isHidden());
	EXPECT_FALSE(layer.isTimerActive());
	// Shown again, it counts from the start.
	layer.showView();
	EXPECT_TRUE(layer.isVisible());
	EXPECT_TRUE(layer.isTimerActive());
	EXPECT_EQ(layer.text(), QStringLiteral("The background could not be shown."));
}

QString addTileIcon(const char *state)
{
	return QStringLiteral("image:url(:/resource/images/virtual/icon-addsource-%1.svg);").arg(QLatin1String(state));
}

TEST(MotionAddButtonTest, TheIconFollowsHoverAndPressOfTheTileOnly)
{
	vto::test::app();
	VTOMotionAddButton tile;
	tile.setObjectName(QStringLiteral("addButtonView"));
	tile.resize(128, 72);
	auto *label = tile.findChild<QLabel *>(QStringLiteral("addLabel"));
	ASSERT_NE(label, nullptr);
	// Another widget that lends the tile's filter its events.
	QWidget other;
	other.installEventFilter(&tile);

	enum Target { Tile, Other };
	const struct Step {
		const char *what;
		Target target;
		QEvent::Type type;
		QString icon;
	} steps[] = {
		{"a release before anything", Tile, QEvent::MouseButtonRelease, QString()},
		{"enter", Tile, QEvent::HoverEnter, addTileIcon("over")},
		{"press", Tile, QEvent::MouseButtonPress, addTileIcon("click")},
		{"release keeps the pressed icon", Tile, QEvent::MouseButtonRelease, addTileIcon("click")},
		{"a move is no enter", Tile, QEvent::HoverMove, addTileIcon("click")},
		{"leave", Tile, QEvent::HoverLeave, addTileIcon("default")},
		{"another object's enter", Other, QEvent::HoverEnter, addTileIcon("default")},
		{"another object's press", Other, QEvent::MouseButtonPress, addTileIcon("default")},
		{"enter again", Tile, QEvent::HoverEnter, addTileIcon("over")},
	};
	const QPointF at(5, 5);
	for (const Step &step : steps) {
		SCOPED_TRACE(step.what);
		QWidget *target = step.target == Tile ? static_cast<QWidget *>(&tile) : &other;
		if (step.type == QEvent::MouseButtonPress || step.type == QEvent::MouseButtonRelease) {
			QMouseEvent event(step.type, at, target->mapToGlobal(at), Qt::LeftButton,
					  step.type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
					  Qt::NoModifier);
			QCoreApplication::sendEvent(target, &event);
		} else {
			QHoverEvent event(step.type, at, target->mapToGlobal(at), at);
			QCoreApplication::sendEvent(target, &event);
		}
		EXPECT_EQ(label->styleSheet(), step.icon);
	}
}

TEST(MotionAddButtonTest, APressStillReachesTheButton)
{
	vto::test::app();
	VTOMotionAddButton tile;
	tile.resize(128, 72);
	tile.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
	QSignalSpy pressed(&tile, &QPushButton::pressed);
	QSignalSpy clicked(&tile, &QPushButton::clicked);
	// The filter sees the press and lets it go on to the button.
	QTest::mousePress(&tile, Qt::LeftButton, Qt::NoModifier, tile.rect().center());
	EXPECT_EQ(pressed.count(), 1);
	EXPECT_EQ(tile.findChild<QLabel *>(QStringLiteral("addLabel"))->styleSheet(), addTileIcon("click"));
	QTest::mouseRelease(&tile, Qt::LeftButton, Qt::NoModifier, tile.rect().center());
	EXPECT_EQ(clicked.count(), 1);
}

} // namespace
