// The alert button's badge and presses, the popup's time-out and look, and
// the alert list's entries, ages, pages and closing.

#include "main/VTOLivingMsgView.h"
#include "main/VTOToastButton.h"
#include "main/VTOToastMsgPopup.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// The expected ages go through the same lookup as the interface texts, so the table further down
// holds in whichever language is loaded.
QString alert_text(const char *key)
{
	return QString::fromUtf8(vto_translate(key));
}

TEST(AlertButton, TheBadgeShowsTheCountUpToNinePlus)
{
	vto::test::app();
	VTOToastButton button;
	const struct {
		int n;
		bool shown;
		const char *text;
		// The badge changes over at 9, not at 10: 8 shows "8" with maxNum false, while 9 already
		// shows "9+" with maxNum true. For 0 and -1 the badge is hidden.
		bool max;
	} table[] = {
		{8, true, "8", false}, {9, true, "9+", true}, {0, false, nullptr, false}, {-1, false, nullptr, false}};
	for (const auto &c : table) {
		SCOPED_TRACE(c.n);
		button.setNum(c.n);
		EXPECT_EQ(button.num(), c.n) << "stored even when hidden";
		EXPECT_EQ(button.isBadgeVisible(), c.shown);
		// Hidden rows carry a null text, so the label and its maxNum property are compared for the
		// visible rows alone.
		if (c.shown) {
			EXPECT_EQ(button.badgeText(), c.text);
			EXPECT_EQ(button.badgeLabel()->property("maxNum").toBool(), c.max);
		}
	}
}

TEST(AlertButton, APressOnTheMarginsClicksOnce)
{
	vto::test::app();
	VTOToastButton button;
	button.resize(158, 141);
	button.show();
	QSignalSpy clicked(&button, &VTOToastButton::clickButton);
	// Left of the inner button: the 13 px margin.
	const QPoint margin(5, 70);
	// No child widget lies at (5, 70), so a press there belongs to the outer widget and the inner
	// button cannot be the one that reports it.
	ASSERT_EQ(button.childAt(margin), nullptr);
	QMouseEvent right(QEvent::MouseButtonPress, margin, button.mapToGlobal(margin), Qt::RightButton,
			  Qt::RightButton, Qt::NoModifier);
	// sendEvent delivers before it returns, so the signal count can be read on the next line
	// without running the event loop.
	QCoreApplication::sendEvent(&button, &right);
	EXPECT_EQ(clicked.count(), 0);
	QMouseEvent left(QEvent::MouseButtonPress, margin, button.mapToGlobal(margin), Qt::LeftButton, Qt::LeftButton,
			 Qt::NoModifier);
	QCoreApplication::sendEvent(&button, &left);
	EXPECT_EQ(clicked.count(), 1);
	// The inner button's own click arrives through the same signal and adds exactly one: 1 from
	// the margin press, 2 now.
	button.button()->click();
	EXPECT_EQ(clicked.count(), 2);
}

class PopupTest : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
	// The hide delay is a static setting shared by all popups, so the 400 ms of a case has to be
	// taken back even when that case fails.
	void TearDown() override { VTOToastMsgPopup::setHideDelay(VTOToastMsgPopup::hide_delay); }
};

TEST_F(PopupTest, ASecondMessageKeepsThePopupUpTheWholeDelayAgain)
{
	VTOToastMsgPopup::setHideDelay(400ms);
	VTOToastMsgPopup popup;
	popup.showMsg("first", 1);
	popup.show();
	QElapsedTimer clock;
	clock.start();
	// Half of the 400 ms must have run out first. Without a restart at most 200 ms would then be
	// left, and the check for more than 300 would fail.
	ASSERT_TRUE(vto::test::waitUntil([&] { return popup.hideTimeLeftMs() <= 200; }, 2s));
	popup.showMsg("second", 1);
	const qint64 second = clock.elapsed();
	EXPECT_GT(popup.hideTimeLeftMs(), 300) << "restarted";
	EXPECT_EQ(popup.text(), "second");
	ASSERT_TRUE(vto::test::waitUntil([&] { return !popup.isVisible(); }, 3s));
	// Coarse timers may fire 5 % early; the first deadline was 200 ms away.
	EXPECT_GE(clock.elapsed() - second, 360) << "a full delay after the second message";
}

TEST_F(PopupTest, TheTypeSetsTheWarningLookAndOtherTypesKeepIt)
{
	VTOToastMsgPopup popup;
	const struct {
		int type;
		// The order of the rows matters, because one popup takes them all. Type 4 comes once after
		// 2 and keeps true, and once after 1 and keeps false.
		bool warning;
	} table[] = {{2, true}, {4, true}, {1, false}, {4, false}, {3, true}, {0, true}};
	for (const auto &c : table) {
		popup.showMsg("m", c.type);
		// An unknown property name reads as an invalid variant, which toBool turns into false, so
		// this string must match the one the popup sets letter for letter.
		EXPECT_EQ(popup.property("toastWaning").toBool(), c.warning) << c.type;
	}
	popup.show();
	QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), popup.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
			  Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(&popup, &press);
	EXPECT_FALSE(popup.isVisible()) << "a click hides it";
}

TEST(AlertList, TheAgeOfAnEntryInWholeMinutesAndHours)
{
	vto::test::app();
	// One fixed time serves both the constructor and updateTime, so no real clock is involved. A
	// negative age is an entry from the future: up to 59,999 ms ahead reads as just now, and from
	// 60,000 ms the text is empty.
	const qint64 now = 1'700'000'000'000;
	const struct {
		qint64 ageMs;
		QString text;
	} table[] = {
		{0, alert_text("chat.note.time.justnow")},
		{59'000, alert_text("chat.note.time.justnow")},
		{60'000, alert_text("chat.note.time.1minute")},
		{5 * 60'000, "5 " + alert_text("chat.note.time.minutesago")},
		{60 * 60'000, alert_text("chat.note.time.1hour")},
		{(119 * 60 + 59) * 1000, alert_text("chat.note.time.1hour")},
		{120 * 60'000, "2 " + alert_text("chat.note.time.hoursago")},
		{-30'000, alert_text("chat.note.time.justnow")},
		{-59'999, alert_text("chat.note.time.justnow")},
		{-60'000, ""},
		{-61'000, ""},
	};
	for (const auto &c : table) {
		SCOPED_TRACE(c.ageMs);
		VTOLivingMsgItem item("m", now - c.ageMs, 1);
		item.updateTime(now);
		EXPECT_EQ(item.timeText(), c.text);
	}
}

TEST(AlertList, NewestOnTopClearingShowsTheEmptyPageAndClosingOnlyHides)
{
	vto::test::app();
	VTOLivingMsgView::setRefreshIntervalMs(10);
	VTOLivingMsgView view(DialogInfo{300, 400, 5, 4});
	// Put up to 1000 right after the constructor, so that views made later do not tick every 10
	// ms.
	VTOLivingMsgView::setRefreshIntervalMs(1000);
	EXPECT_EQ(view.currentPage(), 0);
	const qint64 now = QDateTime::currentMSecsSinceEpoch();
	view.addMsg("old", now - 3 * 3600'000, 2);
	view.addMsg("new", now, 1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return view.currentPage() == 1; }, 2s)) << "the refresh tick";
	// The first entry is 3 * 3,600,000 ms old, so its text starts with "3 ", whatever the language
	// puts after the number.
	EXPECT_TRUE(vto::test::waitUntil([&] { return view.entries()[0]->timeText().startsWith("3 "); }, 2s));
	auto *layout = view.findChild<QLayout *>("livingMsgMainLayout");
	ASSERT_NE(layout, nullptr);
	// entries() runs in the order of adding while the layout runs the other way: entry 1, added
	// last, sits at layout position 0.
	EXPECT_EQ(layout->itemAt(0)->widget(), view.entries()[1]) << "newest on top";
	EXPECT_EQ(view.entries()[0]->iconLabel()->property("type").toInt(), 2);

	view.clearMsgs();
	EXPECT_EQ(view.count(), 0);
	EXPECT_EQ(view.currentPage(), 0);
	EXPECT_EQ(layout->count(), 1) << "the closing spacer stays";

	view.show();
	QSignalSpy hidden(&view, &VTOLivingMsgView::hideSignal);
	view.close();
	EXPECT_FALSE(view.isVisible());
	EXPECT_EQ(hidden.count(), 1);
	view.addMsg("after", now, 1);
	EXPECT_EQ(view.count(), 1) << "still there";
}

} // namespace
