// The on/off switch reports Qt check states; the menu button runs its menu.

#include <libwidgetkit/VTOMenuPushButton.h>
#include <libwidgetkit/VTOSwitchButton.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTimer>

namespace {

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
	EXPECT_EQ(button.sizeHint(), QSize(32, 17));
}

TEST(MenuPushButton, ClickRunsTheMenuUnderTheButton)
{
	vto::test::app();
	VTOMenuPushButton button(QStringLiteral("Scenes"));
	button.resize(100, 30);
	button.show();
	QMenu menu;
	menu.addAction(QStringLiteral("one"));
	button.setPopupMenu(&menu);
	bool shownDuringRun = false;
	QPoint shownAt;
	QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&] {
		shownDuringRun = button.isMenuShown();
		QTimer::singleShot(0, &menu, [&] {
			shownAt = menu.pos();
			menu.close();
		});
	});
	QSignalSpy hidden(&button, &VTOMenuPushButton::menuHidden);

	button.click();
	EXPECT_TRUE(shownDuringRun);
	EXPECT_EQ(hidden.count(), 1);
	EXPECT_FALSE(button.isMenuShown());
	EXPECT_EQ(shownAt.y(), button.mapToGlobal(QPoint(0, button.height())).y());

	button.setPopupMenu(nullptr);
	QSignalSpy shown(&button, &VTOMenuPushButton::menuAboutToShow);
	button.click();
	EXPECT_EQ(shown.count(), 0) << "without a menu the button is plain";
}

} // namespace
