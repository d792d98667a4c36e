// The on/off switch reports Qt check states; the menu button runs its menu.

#include <libwidgetkit/VTOMenuPushButton.h>
#include <libwidgetkit/VTOSwitchButton.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The numbers are Qt::Checked (2) and Qt::Unchecked (0). A click and a setChecked that changes the
// state both report: off to on gives 2, back gives 0, on again gives 2.
TEST(SwitchButton, ReportsTwoForOnAndZeroForOffButNothingWhileBlocked)
{
	vto::test::app();
	VTOSwitchButton button;
	QSignalSpy spy(&button, &VTOSwitchButton::stateChanged);

	button.click();
	button.click();
	button.setChecked(true);
	ASSERT_EQ(spy.count(), 3);
	EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
	EXPECT_EQ(spy.at(1).at(0).toInt(), 0);
	EXPECT_EQ(spy.at(2).at(0).toInt(), 2);

	{
		// The inner scope ends the blocking. The state still changes under it, only the signal is
		// lost.
		const QSignalBlocker blocker(&button);
		button.setChecked(false);
	}
	EXPECT_FALSE(button.isChecked());
	EXPECT_EQ(spy.count(), 3);
	// Setting the state it already has reports nothing either.
	button.setChecked(false);
	EXPECT_EQ(spy.count(), 3);
}

TEST(SwitchButton, LookPropertiesSizeIt)
{
	vto::test::app();
	VTOSwitchButton button;
	button.setProperty("marginLeft", 3);
	button.setProperty("marginRight", 1);
	button.setProperty("iconWidth", 28);
	button.setProperty("iconHeight", 17);
	// Width is both margins plus the icon, 3 + 28 + 1 = 32; height is the icon's alone.
	EXPECT_EQ(button.sizeHint(), QSize(32, 17));
}

TEST(MenuPushButton, AClickAsksForTheMenuSizeThenShowsItUnderTheButton)
{
	vto::test::app();
	VTOMenuPushButton button;
	button.resize(100, 30);
	button.show();
	QMenu *menu = button.popupMenu();
	ASSERT_NE(menu, nullptr);
	menu->addAction(QStringLiteral("one"));
	QSignalSpy clicked(&button, &VTOMenuPushButton::PopupClicked);
	int resizeAsked = 0;
	QObject::connect(&button, &VTOMenuPushButton::ResizeMenu, &button, [&] { ++resizeAsked; });
	QPoint shownAt;
	QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
		// The owner places the menu while it is asked to; it must not be shown yet.
		EXPECT_EQ(resizeAsked, 1);
		// The zero timer fires once an event loop runs again, when the menu has its place. Closing
		// it there also ends a loop run by the menu itself.
		QTimer::singleShot(0, menu, [&] {
			shownAt = menu->pos();
			menu->close();
		});
	});

	button.click();
	EXPECT_EQ(clicked.count(), 1);
	// A null point means that no position has been recorded yet.
	ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible() && !shownAt.isNull(); }, 5000));
	// The menu's top must meet the button's bottom edge, 30 pixels below its top in screen
	// coordinates.
	EXPECT_EQ(shownAt.y(), button.mapToGlobal(QPoint(0, button.height())).y());
}

TEST(MenuPushButton, WithoutTheButtonFlagAClickLeavesTheMenuToItsOwner)
{
	vto::test::app();
	// With the second argument false a click emits PopupClicked only: no size request and no menu.
	VTOMenuPushButton button(nullptr, false);
	button.show();
	button.popupMenu()->addAction(QStringLiteral("one"));
	QSignalSpy clicked(&button, &VTOMenuPushButton::PopupClicked);
	QSignalSpy resize(&button, &VTOMenuPushButton::ResizeMenu);
	button.click();
	EXPECT_EQ(clicked.count(), 1);
	EXPECT_EQ(resize.count(), 0);
	EXPECT_FALSE(button.popupMenu()->isVisible());
}

} // namespace
