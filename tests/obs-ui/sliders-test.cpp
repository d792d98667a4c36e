// Sliders and spin boxes in scrolled pages: the wheel, the click that jumps,
// the absolute slider's hover and drag, and the floating-point slider.

#include "absolute-slider.hpp"
#include "double-slider.hpp"
#include "slider-ignore-scroll.hpp"

#include <harness/test-env.h>

#include <util/base.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <qpa/qwindowsysteminterface.h>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Sends made-up mouse, wheel and key events to the sliders and the spin box and checks the values
// and signals that follow. sendMouse() delivers straight to the widget and returns once the event
// was handled, so just the wheel test shows its widgets: it puts each input in a ScrolledPage and
// goes through the window, where an ignored wheel can reach the parents. The last tests turn to
// DoubleSlider, which maps a floating-point range onto whole steps, with BlogCapture collecting
// libobs' log. vto::test::app() comes first in each test, as widgets need the application.
void sendMouse(QWidget *widget, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
	QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
	QApplication::sendEvent(widget, &event);
}

void press(QWidget *widget, QPointF pos, Qt::MouseButton button = Qt::LeftButton)
{
	sendMouse(widget, QEvent::MouseButtonPress, pos, button, button);
}

void moveTo(QWidget *widget, QPointF pos, Qt::MouseButtons buttons = Qt::NoButton)
{
	sendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

void release(QWidget *widget, QPointF pos, Qt::MouseButton button = Qt::LeftButton)
{
	sendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

// A page taller than its view, with the input at its top, shown and active.
struct ScrolledPage {
	// The page takes ownership of the input: the layout and setWidget() make it a descendant of
	// area, which deletes it, so the caller must not.
	explicit ScrolledPage(QWidget *input)
	{
		auto *content = new QWidget;
		auto *layout = new QVBoxLayout(content);
		input->setFixedSize(160, 30);
		layout->addWidget(input);
		// The activated window gives its first input focus otherwise.
		elsewhere = new QLineEdit;
		layout->addWidget(elsewhere);
		layout->addStretch();
		content->setFixedSize(180, 3000);
		area.setWidget(content);
		area.resize(200, 200);
		area.show();
		area.activateWindow();
		// hasFocus() is true only in an active window, so the focus checks depend on this wait.
		EXPECT_TRUE(QTest::qWaitForWindowActive(&area));
		elsewhere->setFocus();
	}

	// Through the window, as the desktop delivers it, so that an ignored
	// wheel travels to the parents.
	void wheelOver(QWidget *input)
	{
		const QPoint local = input->mapTo(&area, input->rect().center());
		// -120 is one notch towards the user, which raises the scroll bar's value. The flush below
		// handles the queued event, so callers can read the result at once.
		QWindowSystemInterface::handleWheelEvent(area.windowHandle(), local, area.mapToGlobal(local), QPoint(),
							 QPoint(0, -120));
		QWindowSystemInterface::flushWindowSystemEvents();
	}

	int scrolled() const { return area.verticalScrollBar()->value(); }

	QScrollArea area;
	QLineEdit *elsewhere = nullptr;
};

struct WheelCase {
	const char *what;
	std::function<QWidget *()> make;
	std::function<int(QWidget *)> value;
	bool focusedWheelChangesValue;
};

TEST(SliderWheel, UnfocusedInputsLeaveTheWheelToTheirPage)
{
	vto::test::app();
	auto sliderValue = [](QWidget *w) { return static_cast<QAbstractSlider *>(w)->value(); };
	const WheelCase cases[] = {
		{"slider",
		 [] {
			 auto *slider = new SliderIgnoreScroll(Qt::Horizontal);
			 slider->setRange(0, 100);
			 return slider;
		 },
		 sliderValue, true},
		{"double slider",
		 [] {
			 auto *slider = new DoubleSlider;
			 slider->setOrientation(Qt::Horizontal);
			 slider->SetDoubleRange(0.0, 10.0, 0.5, 5.0);
			 return slider;
		 },
		 sliderValue, true},
		{"absolute slider",
		 [] {
			 auto *slider = new AbsoluteSlider(Qt::Horizontal);
			 slider->setRange(0, 100);
			 return slider;
		 },
		 sliderValue, false},
		{"spin box",
		 [] {
			 auto *spin = new SpinBoxIgnoreScroll;
			 spin->setRange(0, 100);
			 // In the middle of the range, so that a notch down has room to change it.
			 spin->setValue(50);
			 return spin;
		 },
		 [](QWidget *w) { return static_cast<QSpinBox *>(w)->value(); }, true},
	};
	for (const WheelCase &c : cases) {
		SCOPED_TRACE(c.what);
		QWidget *input = c.make();
		ScrolledPage page(input);
		// StrongFocus takes in Tab and click but not the wheel, so a wheel over the input cannot
		// give it the focus that would let it keep the next one.
		EXPECT_EQ(input->focusPolicy(), Qt::StrongFocus);

		const int before = c.value(input);
		page.wheelOver(input);
		EXPECT_GT(page.scrolled(), 0) << "the page should have scrolled";
		EXPECT_EQ(c.value(input), before);

		// A click gives it focus (and may move a slider).
		page.area.verticalScrollBar()->setValue(0);
		// A slider that started at 0 jumps to about its middle here, which leaves the notch down
		// something to lower; hence the value is read again after the click.
		QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, input->rect().center());
		ASSERT_TRUE(input->hasFocus());
		const int clicked = c.value(input);
		page.wheelOver(input);
		if (c.focusedWheelChangesValue) {
			EXPECT_NE(c.value(input), clicked);
			EXPECT_EQ(page.scrolled(), 0) << "the focused input should have taken the wheel";
		} else {
			EXPECT_EQ(c.value(input), clicked) << "the wheel never moves it";
			EXPECT_GT(page.scrolled(), 0);
		}
	}
}

struct Slider {
	explicit Slider(Qt::Orientation orientation, int min, int max, QSize size) : widget(orientation)
	{
		widget.setRange(min, max);
		widget.resize(size);
	}
	SliderIgnoreScroll widget;
};

TEST(SliderIgnoreScroll, AClickJumpsToThePointer)
{
	vto::test::app();
	const struct {
		const char *what;
		Qt::Orientation orientation;
		int min, max;
		QSize size;
		QPointF at;
		int expected;
	} cases[] = {
		// round(100 * 100 / 201) = round(49.75)
		{"middle of a horizontal slider rounds", Qt::Horizontal, 0, 100, {201, 20}, {100, 10}, 50},
		{"left of it clamps", Qt::Horizontal, 0, 100, {201, 20}, {-5, 10}, 0},
		{"right of it clamps", Qt::Horizontal, 0, 100, {201, 20}, {300, 10}, 100},
		{"a range not starting at 0", Qt::Horizontal, -50, 50, {200, 20}, {150, 10}, 25},
		// 10 * 0.75 = 7.5, cut to 7
		{"a vertical slider truncates", Qt::Vertical, 0, 10, {20, 100}, {10, 25}, 7},
		{"above it clamps to the top", Qt::Vertical, 0, 10, {20, 100}, {10, -10}, 10},
		{"below it clamps to the bottom", Qt::Vertical, 0, 10, {20, 100}, {10, 150}, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Slider slider(c.orientation, c.min, c.max, c.size);
		// Starts at an end that is not the expected value, so that a press that did nothing would
		// fail: over 0 to 100, it starts at 100 when 0 is expected and at 0 when 50 is.
		slider.widget.setValue(c.expected == c.min ? c.max : c.min);
		// The right button jumps without the slider's own click handling.
		press(&slider.widget, c.at, Qt::RightButton);
		EXPECT_EQ(slider.widget.value(), c.expected);
		release(&slider.widget, c.at, Qt::RightButton);
	}
}

TEST(SliderIgnoreScroll, OnlyALeftPressDrags)
{
	vto::test::app();
	Slider slider(Qt::Horizontal, 0, 100, {201, 20});
	QSignalSpy released(&slider.widget, &SliderIgnoreScroll::mouseReleaseSignal);

	press(&slider.widget, {10, 10}, Qt::LeftButton);
	moveTo(&slider.widget, {150, 10}, Qt::LeftButton);
	// The slider's own drag handling runs after the jump and maps pixels a
	// little differently, so only nearness is certain.
	EXPECT_NEAR(slider.widget.value(), 75, 5);
	release(&slider.widget, {150, 10}, Qt::LeftButton);
	EXPECT_EQ(released.count(), 1);
	const int dropped = slider.widget.value();
	moveTo(&slider.widget, {40, 10});
	EXPECT_EQ(slider.widget.value(), dropped) << "a move without a press must not jump";

	press(&slider.widget, {20, 10}, Qt::RightButton);
	// round(20 * 100 / 201) = round(9.95) = 10.
	EXPECT_EQ(slider.widget.value(), 10);
	moveTo(&slider.widget, {150, 10}, Qt::RightButton);
	EXPECT_EQ(slider.widget.value(), 10) << "a right press jumps but does not drag";
	release(&slider.widget, {150, 10}, Qt::RightButton);
	EXPECT_EQ(released.count(), 2);
}

TEST(SliderIgnoreScroll, HoverSetsTheEnterPropertyWhileEnabled)
{
	vto::test::app();
	for (bool enabled : {true, false}) {
		SCOPED_TRACE(enabled ? "enabled" : "disabled");
		AbsoluteSlider slider(Qt::Horizontal);
		slider.setEnabled(enabled);
		// A property that was never set reads as an invalid QVariant, whose toBool() is false, so
		// this holds with or without an initial value.
		EXPECT_EQ(slider.property("enter").toBool(), false);
		QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), slider.mapToGlobal(QPointF(5, 5)));
		QApplication::sendEvent(&slider, &enter);
		EXPECT_EQ(slider.property("enter").toBool(), enabled);
		QEvent leave(QEvent::Leave);
		QApplication::sendEvent(&slider, &leave);
		EXPECT_EQ(slider.property("enter").toBool(), false);
	}
}

TEST(AbsoluteSlider, HoverReportsWithoutMovingAndAPressSetsTheSameValue)
{
	vto::test::app();
	AbsoluteSlider slider(Qt::Horizontal);
	slider.setRange(0, 100);
	slider.resize(200, 20);
	slider.setValue(30);
	QSignalSpy hovered(&slider, &AbsoluteSlider::absoluteSliderHovered);
	QSignalSpy moved(&slider, &QAbstractSlider::sliderMoved);

	std::vector<int> seen;
	// The slider is 200 wide, so -20 and 260 lie outside it and must clamp to 0 and 100. Later
	// checks use seen by index: seen[2] is x 50 and seen[3] is x 100.
	for (int x : {-20, 0, 50, 100, 150, 199, 260}) {
		moveTo(&slider, {double(x), 10});
		ASSERT_EQ(hovered.count(), static_cast<int>(seen.size()) + 1);
		seen.push_back(hovered.last().at(0).toInt());
	}
	EXPECT_EQ(slider.value(), 30);
	EXPECT_TRUE(moved.isEmpty());
	EXPECT_EQ(seen.front(), 0);
	EXPECT_EQ(seen.back(), 100);
	// Equal neighbours are allowed, as positions at or past an end share its value.
	for (size_t i = 1; i < seen.size(); ++i)
		EXPECT_LE(seen[i - 1], seen[i]);
	EXPECT_NEAR(seen[3], 50, 3) << "the middle of the groove";

	// A press puts the value under the pointer where the hover said it was.
	moveTo(&slider, {150, 10});
	const int under = hovered.last().at(0).toInt();
	press(&slider, {150, 10}, Qt::MiddleButton);
	EXPECT_EQ(slider.value(), under);
	EXPECT_TRUE(slider.isSliderDown());
	ASSERT_FALSE(moved.isEmpty());
	EXPECT_EQ(moved.last().at(0).toInt(), under);
	moveTo(&slider, {50, 10}, Qt::MiddleButton);
	EXPECT_EQ(slider.value(), seen[2]);
	release(&slider, {50, 10}, Qt::MiddleButton);
	EXPECT_FALSE(slider.isSliderDown());
	moveTo(&slider, {180, 10});
	EXPECT_EQ(slider.value(), seen[2]) << "released: hovering again does not drag";
}

TEST(AbsoluteSlider, RightPressDoesNothingAndDoubleClickIsReported)
{
	vto::test::app();
	AbsoluteSlider slider(Qt::Horizontal);
	slider.setRange(0, 100);
	slider.resize(200, 20);
	slider.setValue(30);
	QSignalSpy doubled(&slider, &AbsoluteSlider::doubleClicked);

	press(&slider, {180, 10}, Qt::RightButton);
	moveTo(&slider, {190, 10}, Qt::RightButton);
	EXPECT_EQ(slider.value(), 30);
	release(&slider, {190, 10}, Qt::RightButton);

	sendMouse(&slider, QEvent::MouseButtonDblClick, {100, 10}, Qt::LeftButton, Qt::LeftButton);
	EXPECT_EQ(doubled.count(), 1);
}

TEST(AbsoluteSlider, UpAndDownKeysDoNotMoveItLeftAndRightDo)
{
	vto::test::app();
	AbsoluteSlider slider(Qt::Horizontal);
	slider.setRange(0, 100);
	slider.setValue(50);
	for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down})
		QTest::keyClick(&slider, key);
	EXPECT_EQ(slider.value(), 50);
	QTest::keyClick(&slider, Qt::Key_Right);
	EXPECT_EQ(slider.value(), 51);
	QTest::keyClick(&slider, Qt::Key_Left);
	QTest::keyClick(&slider, Qt::Key_Left);
	EXPECT_EQ(slider.value(), 49);
}

// libobs' log records while it lives.
class BlogCapture {
public:
	BlogCapture() { base_set_log_handler(&BlogCapture::handle, this); }
	// A null handler puts libobs' default one back; otherwise the next log call would reach a
	// destroyed object.
	~BlogCapture() { base_set_log_handler(nullptr, nullptr); }

	int countContaining(const std::string &text) const
	{
		std::lock_guard lock(mutex);
		int n = 0;
		for (const std::string &line : lines)
			n += line.find(text) != std::string::npos;
		return n;
	}

private:
	// Static because libobs takes a plain C callback; the object comes back through param. A
	// message longer than 1023 characters is cut, so text beyond that is never counted.
	static void handle(int, const char *format, va_list args, void *param)
	{
		auto *self = static_cast<BlogCapture *>(param);
		char text[1024];
		vsnprintf(text, sizeof(text), format, args);
		std::lock_guard lock(self->mutex);
		self->lines.emplace_back(text);
	}

	mutable std::mutex mutex;
	std::vector<std::string> lines;
};

TEST(DoubleSlider, WholeStepsOverTheRange)
{
	vto::test::app();
	// steps is the range divided by the step, (2.0 - 0.5) / 0.25 = 6, and reported is min + index
	// * step, 0.5 + 3 * 0.25 = 1.25. With no usable step, -1 to 1 gets 2 / 100 = 0.02, so 0.5
	// lands on index 75. NaN has its own case because ordered comparisons with it are false, so a
	// plain test for step <= 0 would let it through. An empty range gives 0 steps and reports its
	// minimum.
	const struct {
		const char *what;
		double min, max, step, value;
		int steps, index;
		double reported;
	} cases[] = {
		// lround((1.3 - 0.5) / 0.25) = lround(3.2) = 3, shown as 1.25
		{"quarter steps", 0.5, 2.0, 0.25, 1.3, 6, 3, 1.25},
		{"a value below the range", 0.5, 2.0, 0.25, -4.0, 6, 0, 0.5},
		{"a negative range", -1.0, 1.0, 0.5, 0.4, 4, 3, 0.5},
		// A plug-in's float property may have no step: a hundredth of the range.
		{"no step", 0.0, 10.0, 0.0, 2.5, 100, 25, 2.5},
		{"a negative step", 0.0, 10.0, -1.0, 7.3, 100, 73, 7.3},
		{"no step, range around 0", -1.0, 1.0, 0.0, 0.5, 100, 75, 0.5},
		{"not a number", 0.0, 1.0, std::nan(""), 0.5, 100, 50, 0.5},
		{"no step, no range", 3.0, 3.0, 0.0, 3.0, 0, 0, 3.0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		DoubleSlider slider;
		// A slider starts at 0 and signals a value only when it changes, so the cases that end at
		// index 0 need another value to come from; no case ends at 1.
		slider.setValue(1);
		QSignalSpy reported(&slider, &DoubleSlider::doubleValChanged);
		slider.SetDoubleRange(c.min, c.max, c.step, c.value);
		EXPECT_EQ(slider.minimum(), 0);
		EXPECT_EQ(slider.maximum(), c.steps);
		EXPECT_EQ(slider.singleStep(), 1);
		EXPECT_EQ(slider.value(), c.index);
		ASSERT_FALSE(reported.isEmpty());
		// Only the last report counts, as setting the range may cause others before it. The
		// tolerance covers rounding in products such as 75 * 0.02.
		EXPECT_NEAR(reported.last().at(0).toDouble(), c.reported, 1e-9);
	}
}

TEST(DoubleSlider, EveryIntegerChangeIsReportedInTheRange)
{
	vto::test::app();
	DoubleSlider slider;
	slider.SetDoubleRange(0.5, 2.0, 0.25, 0.5);
	QSignalSpy reported(&slider, &DoubleSlider::doubleValChanged);
	// Index 4 is 0.5 + 4 * 0.25 = 1.5; the 2.0 below is index 6, the top of the range.
	slider.setValue(4);
	slider.setDoubleVal(2.0);
	ASSERT_EQ(reported.count(), 2);
	EXPECT_DOUBLE_EQ(reported.at(0).at(0).toDouble(), 1.5);
	EXPECT_DOUBLE_EQ(reported.at(1).at(0).toDouble(), 2.0);
}

TEST(DoubleSlider, AMissingStepIsLoggedOnce)
{
	vto::test::app();
	BlogCapture log;
	// Each pass has a new slider, so one record in total means that the limit is not kept per
	// slider; the valid step afterwards must add none.
	for (double step : {0.0, -2.0, 0.0}) {
		DoubleSlider slider;
		slider.SetDoubleRange(0.0, 4.0, step, 1.0);
	}
	DoubleSlider good;
	good.SetDoubleRange(0.0, 4.0, 0.5, 1.0);
	EXPECT_EQ(log.countContaining("step"), 1);
}

} // namespace
