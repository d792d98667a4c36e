// Dragging the main frame by its caption with real X pointer events: the
// empty caption and the widgets it sees through move the window, the buttons
// it excludes and the area below it do not.

#include "fake-input.hpp"
#include "startup-fixture.hpp"

#include "main/VTOMainView.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include <memory>

using namespace std::chrono_literals;

namespace frame_test {
namespace {

// Counts the pointer events Qt handed to anything, so a step is known done.
class InputSeen : public QObject {
public:
	InputSeen() { QCoreApplication::instance()->installEventFilter(this); }

	int presses = 0;
	int releases = 0;
	QPoint lastMove;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (!watched->isWindowType())
			return false;
		switch (event->type()) {
		case QEvent::MouseButtonPress:
			++presses;
			break;
		case QEvent::MouseButtonRelease:
			++releases;
			break;
		case QEvent::MouseMove:
			lastMove = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
			break;
		default:
			break;
		}
		return false;
	}
};

class FrameCaptionTest : public startup_test::StartupTest {
protected:
	void SetUp() override
	{
		StartupTest::SetUp();
		initApp();
		seen = std::make_unique<InputSeen>();
		frame = std::make_unique<VTOMainView>();
		frame->move(start);
		frame->show();
		ASSERT_TRUE(vto::test::waitUntil(
			[this] { return frame->windowHandle() && frame->windowHandle()->isExposed(); }, 10s));
	}

	void TearDown() override
	{
		frame.reset();
		seen.reset();
		StartupTest::TearDown();
	}

	QWidget *child(const char *name) const { return frame->findChild<QWidget *>(QString::fromLatin1(name)); }

	// Moves the pointer and waits until Qt saw it there.
	bool pointerTo(const QPoint &global)
	{
		pointer.moveTo(global);
		return vto::test::waitUntil([&] { return seen->lastMove == global; }, 3s);
	}

	// Press at `from`, three steps to from + delta, release; false when the
	// pointer was not over the frame (another test's window on top).
	bool drag(const QPoint &from, const QPoint &delta)
	{
		frame->raise();
		if (!pointerTo(from))
			return false;
		if (!nativeWindowsOf(frame.get()).contains(pointer.windowUnderPointer()))
			return false;
		const int presses = seen->presses;
		pointer.button(true);
		EXPECT_TRUE(vto::test::waitUntil([&] { return seen->presses > presses; }, 3s));
		for (int step = 1; step <= 3; ++step)
			EXPECT_TRUE(pointerTo(from + delta * step / 3));
		const int releases = seen->releases;
		pointer.button(false);
		EXPECT_TRUE(vto::test::waitUntil([&] { return seen->releases > releases; }, 3s));
		return true;
	}

	const QPoint start{60, 40};
	FakePointer pointer;
	std::unique_ptr<InputSeen> seen;
	std::unique_ptr<VTOMainView> frame;
};

TEST_F(FrameCaptionTest, TheCaptionMovesTheWindowExceptOnTheChildrenItExcludes)
{
	if (!pointer.usable())
		GTEST_SKIP() << "no XTest on this X server";

	// The development label is a widget the caption sees through.
	auto *devLabel = qobject_cast<QLabel *>(child("devLabel"));
	ASSERT_NE(devLabel, nullptr);
	devLabel->setText(QStringLiteral(" (Dev)"));
	devLabel->show();
	QWidget *titleBar = child("titleBar");
	QWidget *min = child("min");
	ASSERT_NE(titleBar, nullptr);
	ASSERT_NE(min, nullptr);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return devLabel->width() > 0 && min->x() > devLabel->geometry().right(); }, 3s));

	struct Case {
		const char *name;
		std::function<QPoint()> where;
		bool moves;
	};
	const auto centreOf = [this](const char *name) {
		return [this, name] {
			QWidget *widget = child(name);
			return widget->mapToGlobal(widget->rect().center());
		};
	};
	const Case cases[] = {
		{"empty caption",
		 [&] {
			 const int x = (devLabel->geometry().right() + min->geometry().left()) / 2;
			 return titleBar->mapToGlobal(QPoint(x, titleBar->height() / 2));
		 },
		 true},
		{"development label", centreOf("devLabel"), true},
		{"menu button", centreOf("menu"), false},
		{"logo", centreOf("logo_update"), false},
		{"channels area below the caption", centreOf("channelsArea"), false},
	};
	const QPoint delta(90, 60);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		frame->move(start);
		ASSERT_TRUE(vto::test::waitUntil([&] { return frame->pos() == start; }, 3s));
		bool dragged = false;
		for (int attempt = 0; attempt < 3 && !dragged; ++attempt)
			dragged = drag(c.where(), delta);
		ASSERT_TRUE(dragged) << "the pointer never got over the frame";
		const QPoint expected = c.moves ? start + delta : start;
		EXPECT_TRUE(vto::test::waitUntil([&] { return frame->pos() == expected; }, c.moves ? 3s : 300ms));
		EXPECT_EQ(frame->pos(), expected);
	}
}

TEST_F(FrameCaptionTest, EdgesResizeTheWindowExceptOnTheChildrenItExcludes)
{
	if (!pointer.usable())
		GTEST_SKIP() << "no XTest on this X server";
	const QSize size = frame->size();
	const QPoint delta(50, 30);

	// The bottom right corner lies on the right column, which is transparent.
	const QPoint corner = frame->mapToGlobal(QPoint(size.width() - 2, size.height() - 2));
	bool dragged = false;
	for (int attempt = 0; attempt < 3 && !dragged; ++attempt)
		dragged = drag(corner, delta);
	ASSERT_TRUE(dragged) << "the pointer never got over the frame";
	EXPECT_TRUE(vto::test::waitUntil([&] { return frame->size() == size + QSize(delta.x(), delta.y()); }, 3s));
	EXPECT_EQ(frame->size(), size + QSize(delta.x(), delta.y()));
	EXPECT_EQ(frame->pos(), start);

	// Caption buttons as tall as the caption reach the top edge; the one
	// the caption excludes keeps its press there.
	frame->setProperty("captionButtonSize", frame->captionHeight());
	QWidget *close = child("close");
	// Measured on the screen, where the pointer will press: a loaded X
	// server places the window after the layout has moved the button.
	const auto top = [&] { return close->mapToGlobal(QPoint(close->width() / 2, 1)); };
	ASSERT_TRUE(vto::test::waitUntil([&] { return frame->mapFromGlobal(top()).y() < 4; }, 3s))
		<< "the button does not reach the edge";
	const QSize grown = frame->size();
	dragged = false;
	for (int attempt = 0; attempt < 3 && !dragged; ++attempt)
		dragged = drag(top(), QPoint(-delta.x(), delta.y()));
	ASSERT_TRUE(dragged);
	EXPECT_FALSE(vto::test::waitUntil([&] { return frame->size() != grown || frame->pos() != start; }, 300ms));
	EXPECT_TRUE(frame->isVisible()) << "the press was a click on close";
}

} // namespace
} // namespace frame_test
