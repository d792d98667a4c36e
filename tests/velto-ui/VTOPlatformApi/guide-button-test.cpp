// The guide button of the live-information dialogs: its action runs only on
// a release inside it, and its "hovered" and "pressed" properties change
// only when their value does.

#include "VTOPlatformApi/common/GuideButton.h"

#include <harness/test-env.h>

#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the writes of each dynamic property of the watched object.
class GuidePropertyWrites : public QObject {
public:
	// Keyed by property name. A property that never changed has no entry and reads as 0.
	QMap<QByteArray, int> writes;

protected:
	bool eventFilter(QObject *, QEvent *event) override
	{
		if (event->type() == QEvent::DynamicPropertyChange)
			++writes[static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName()];
		// False passes the event on, so the button still handles everything it would without the
		// filter.
		return false;
	}
};

class GuideButtonTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		button = std::make_unique<GuideButton>("Manage", false, nullptr, [this] { ++clicks; });
		button->resize(100, 20);
		// Installed after the button is made, so properties set while constructing it are not
		// counted.
		button->installEventFilter(&writes);
	}

	void mouse(QEvent::Type type, QPoint at)
	{
		// As in Qt's own events, a release reports its button as no longer held.
		const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
		QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
		QCoreApplication::sendEvent(button.get(), &event);
	}
	void send(QEvent::Type type)
	{
		QEvent event(type);
		QCoreApplication::sendEvent(button.get(), &event);
	}
	// A property not set yet reads as false.
	bool flag(const char *name) const { return button->property(name).toBool(); }

	int clicks = 0;
	GuidePropertyWrites writes;
	std::unique_ptr<GuideButton> button;
};

// The button is 100 wide, so x = 150 lies outside it. The press must be forgotten without running
// the action.
TEST_F(GuideButtonTest, ADragOutOfTheButtonRunsNothing)
{
	send(QEvent::Enter);
	mouse(QEvent::MouseButtonPress, {10, 10});
	EXPECT_TRUE(flag("pressed"));
	mouse(QEvent::MouseMove, {150, 10});
	send(QEvent::Leave);
	mouse(QEvent::MouseButtonRelease, {150, 10});
	EXPECT_EQ(clicks, 0);
	EXPECT_FALSE(flag("pressed"));
	EXPECT_FALSE(flag("hovered"));
}

TEST_F(GuideButtonTest, APressAndReleaseInsideRunsTheActionOnce)
{
	send(QEvent::Enter);
	mouse(QEvent::MouseButtonPress, {10, 10});
	mouse(QEvent::MouseButtonRelease, {12, 11});
	EXPECT_EQ(clicks, 1);
	EXPECT_FALSE(flag("pressed"));
	EXPECT_TRUE(flag("hovered"));
}

// Eleven moves inside, x from 5 to 55, give one write. Two moves outside add one more, which makes
// 2.
TEST_F(GuideButtonTest, MovesInsideWriteHoveredOnce)
{
	for (int x = 5; x < 60; x += 5)
		mouse(QEvent::MouseMove, {x, 10});
	EXPECT_TRUE(flag("hovered"));
	EXPECT_EQ(writes.writes.value("hovered"), 1);
	mouse(QEvent::MouseMove, {500, 10});
	mouse(QEvent::MouseMove, {600, 10});
	EXPECT_FALSE(flag("hovered"));
	EXPECT_EQ(writes.writes.value("hovered"), 2);
	EXPECT_EQ(writes.writes.value("pressed"), 0);
}

} // namespace
