// The update entry's two widgets: the logo with its update label and the
// menu entry with its badge, greyed and deaf while outputs run.

#include "main/VTOLogo.h"
#include "main/VTONewIconActionWidget.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>

using namespace std::chrono_literals;

namespace {

// Sends an enter and a left press straight to the widget's handlers, which have run when this
// returns. No release follows, so the caller reads the widget while it is still pressed.
void send_pointer(QWidget *widget)
{
	QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
	QCoreApplication::sendEvent(widget, &enter);
	QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
			  Qt::NoModifier);
	QCoreApplication::sendEvent(widget, &press);
}

TEST(UpdateEntryLogo, PointerFeedbackOnlyWhileEnabledAndTheLabelFollowsTheUpdate)
{
	vto::test::app();
	for (bool enabled : {false, true}) {
		SCOPED_TRACE(enabled ? "enabled" : "disabled");
		// A new logo each round, so no hover or press state carries over.
		VTOLogo logo;
		logo.setEnabled(enabled);
		auto *label = logo.findChild<QLabel *>("update_info");
		ASSERT_NE(label, nullptr);
		send_pointer(&logo);
		EXPECT_EQ(label->property("hover").toBool(), enabled);
		EXPECT_EQ(label->property("press").toBool(), enabled);
	}

	VTOLogo logo;
	auto *label = logo.findChild<QLabel *>("update_info");
	logo.setUpdateVisible(true);
	EXPECT_TRUE(logo.isUpdateVisible());
	EXPECT_TRUE(logo.property("updateSize").toBool());
	// The logo itself is never shown, so isVisible() would be false either way; isHidden() tells
	// only whether the label was hidden explicitly.
	EXPECT_FALSE(label->isHidden());
	logo.setUpdateVisible(false);
	EXPECT_FALSE(logo.property("updateSize").toBool());
	EXPECT_TRUE(label->isHidden());
}

TEST(UpdateEntryWidget, TheMarginStartsAtEightAndFollowsWhatIsSet)
{
	vto::test::app();
	VTONewIconActionWidget entry("Check for updates");
	auto *layout = entry.findChild<QHBoxLayout *>("horizontalLayout");
	ASSERT_NE(layout, nullptr);
	EXPECT_EQ(entry.textMarginLeft(), 8);
	// The layout starts at 12 while the property says 8; setting 20, which differs from both,
	// proves that the setter reaches the layout.
	EXPECT_EQ(layout->contentsMargins().left(), 12) << "the property is not read back from the layout";
	entry.setProperty("textMarginLeft", 20);
	EXPECT_EQ(entry.textMarginLeft(), 20);
	EXPECT_EQ(layout->contentsMargins(), QMargins(20, 0, 0, 0));
	EXPECT_TRUE(entry.findChild<QLabel *>("badgeNew")->isHidden());
	entry.setBadgeVisible(true);
	EXPECT_TRUE(entry.isBadgeVisible());
}

TEST(UpdateEntryWidget, AShownBadgeDrawsItsImageEachTimeItIsShown)
{
	vto::test::app();
	VTONewIconActionWidget entry("Check for updates");
	entry.resize(240, 40);
	auto *badge = entry.findChild<QLabel *>("badgeNew");
	ASSERT_NE(badge, nullptr);
	// The second round catches an image that is drawn only the first time the badge shows.
	for (int round = 0; round < 2; ++round) {
		SCOPED_TRACE(round);
		entry.setBadgeVisible(true);
		entry.show();
		QCoreApplication::processEvents();
		EXPECT_EQ(badge->size(), QSize(34, 16));
		// More than a quarter of the badge's 544 pixels, that is over 136, must be painted.
		EXPECT_GT(vto::test::paintedPixels(badge), 34 * 16 / 4) << "the badge's image is not drawn";
		entry.setBadgeVisible(false);
		EXPECT_TRUE(badge->isHidden());
	}
}

TEST(UpdateEntryWidget, TheGreyLookIgnoresClicksInTheMenuUntilItIsOff)
{
	vto::test::app();
	QMenu menu;
	auto *action = new QWidgetAction(&menu);
	auto *entry = new VTONewIconActionWidget("Check for updates");
	// The action takes ownership of the entry and the menu owns the action, so nothing here is
	// deleted by hand.
	action->setDefaultWidget(entry);
	menu.addAction(action);
	QSignalSpy triggered(action, &QAction::triggered);

	for (bool grey : {true, false}) {
		SCOPED_TRACE(grey ? "grey" : "normal");
		entry->setDisabledLook(grey);
		auto *title = entry->findChild<QLabel *>("titleLabel");
		// The first round reads the colour before the menu has ever shown, so the style must be
		// applied by hand.
		title->ensurePolished();
		EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(grey ? "#666666" : "#ffffff"));
		menu.popup(QPoint(100, 100));
		ASSERT_TRUE(vto::test::waitUntil([&] { return entry->isVisible(); }, 5s));
		// The spy counts over both rounds, so each round compares against its own start.
		const int before = int(triggered.count());
		QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
		// The grey round waits out its full 200 ms to see that nothing comes; the normal one ends
		// at the first trigger.
		vto::test::waitUntil([&] { return triggered.count() > before; }, grey ? 200ms : 5s);
		EXPECT_EQ(triggered.count() - before, grey ? 0 : 1);
		// Closes a menu the click left open, so the next popup starts from a hidden entry.
		menu.hide();
	}
}

} // namespace
