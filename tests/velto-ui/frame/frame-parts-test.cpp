// What the frame's style-sheet properties change, the maximise button, and
// toast messages in the popup, the alert list and the badge.

#include "startup-fixture.hpp"

#include "journal-records.hpp"

#include "main/VTOLivingMsgView.h"
#include "main/VTOMainView.h"
#include "main/VTOToastButton.h"
#include "main/VTOToastMsgPopup.h"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>
#include <platform/logind-signals.h>

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace frame_test {
namespace {

// The frame is made after initApp() and destroyed before the base class tears down. It is not
// shown here, so tests that need it on screen call show() themselves.
class FramePartsTest : public startup_test::StartupTest {
protected:
	void SetUp() override
	{
		StartupTest::SetUp();
		initApp();
		frame = std::make_unique<VTOMainView>();
	}
	void TearDown() override
	{
		frame.reset();
		StartupTest::TearDown();
	}

	template<class T = QWidget> T *child(const char *name) const
	{
		return frame->findChild<T *>(QString::fromLatin1(name));
	}
	QBoxLayout *titleBarLayout() const { return frame->findChild<QBoxLayout *>(QStringLiteral("titleBarLayout")); }
	VTOToastButton *alertButton() const
	{
		// Null when there is no widget of that name in the fixed area or when it is of another
		// type.
		return qobject_cast<VTOToastButton *>(frame->findFixedAreaWidget("alert"));
	}

	std::unique_ptr<VTOMainView> frame;
};

TEST_F(FramePartsTest, StyleSheetPropertiesResizeTheirPartsOnly)
{
	ASSERT_NE(titleBarLayout(), nullptr);
	const QMargins before = titleBarLayout()->contentsMargins();
	EXPECT_EQ(before.left(), 16);
	EXPECT_EQ(before.right(), 8);

	ASSERT_TRUE(frame->setProperty("captionButtonSize", 28));
	for (const char *name : {"min", "maxres", "close"})
		EXPECT_EQ(child(name)->size(), QSize(28, 28)) << name;

	ASSERT_TRUE(frame->setProperty("menuButtonMarginLeft", 5));
	QMargins margins = titleBarLayout()->contentsMargins();
	// Setting one margin must carry the other three over: the left goes from 16 to 5 while the
	// right stays at 8. The next step changes the right to 3 and must keep the 5.
	EXPECT_EQ(margins, QMargins(5, before.top(), before.right(), before.bottom()));
	ASSERT_TRUE(frame->setProperty("closeButtonMarginRight", 3));
	margins = titleBarLayout()->contentsMargins();
	EXPECT_EQ(margins, QMargins(5, before.top(), 3, before.bottom()));

	ASSERT_TRUE(frame->setProperty("captionHeight", 48));
	EXPECT_EQ(child("titleBar")->height(), 48);
	EXPECT_EQ(frame->titleBarHeight(), 48);
	ASSERT_TRUE(frame->setProperty("rightAreaWidth", 64));
	EXPECT_EQ(child("rightArea")->width(), 64);
	ASSERT_TRUE(frame->setProperty("channelsAreaHeight", 90));
	EXPECT_EQ(frame->getChannelsArea()->height(), 90);

	// The window's states are read, not set.
	EXPECT_FALSE(frame->setProperty("maxState", true));
	// A QIcon made from a missing or unreadable file is still an object but has no sizes, so this
	// shows that the resource is built in and can be decoded.
	EXPECT_FALSE(QIcon(QStringLiteral(":/resource/images/logo/VeltoCast.ico")).availableSizes().isEmpty());
}

TEST_F(FramePartsTest, TheMaximiseButtonReturnsAFullScreenFrameToNormal)
{
	frame->show();
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return frame->windowHandle() && frame->windowHandle()->isExposed(); }, 10s));
	auto *maxres = child<QToolButton>("maxres");
	ASSERT_NE(maxres, nullptr);

	maxres->click();
	// The window manager may apply the new state later than the click, so each change is waited
	// for before the next click, which acts on the current state.
	ASSERT_TRUE(vto::test::waitUntil([&] { return frame->isMaximized(); }, 5s));
	EXPECT_TRUE(frame->property("maxState").toBool());
	maxres->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !frame->isMaximized(); }, 5s));

	frame->showFullScreen();
	ASSERT_TRUE(vto::test::waitUntil([&] { return frame->isFullScreen(); }, 5s));
	EXPECT_TRUE(frame->property("fullScreenState").toBool());
	maxres->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !frame->isFullScreen(); }, 5s));
	// One click must lead out of full screen to the normal state, not to the maximised one.
	EXPECT_FALSE(frame->isMaximized());
}

TEST_F(FramePartsTest, ToastsReachThePopupTheAlertListAndTheBadge)
{
	ASSERT_NE(alertButton(), nullptr);
	VTOLivingMsgView *list = frame->alertListView();
	ASSERT_NE(list, nullptr);
	frame->show();

	frame->toastMessage(vto_toast_info_type(1), QStringLiteral("Upload 50% done"), 0);
	EXPECT_EQ(frame->toastPopupView()->text(), QStringLiteral("Upload 50% done"));
	EXPECT_TRUE(frame->toastPopupView()->isVisible());
	// The popup shows the text with a single percent sign, while the journal record is sought with
	// the sign doubled.
	EXPECT_NE(vto::test::findMessage(vto::test::journalRecords(), "a new toast message:Upload 50%% done"), nullptr);

	const QString url = QStringLiteral("https://help.example.test/a");
	frame->toastMessage(vto_toast_info_type(2), QStringLiteral("Read ") + url + QStringLiteral(" first"), url,
			    QStringLiteral("the guide"), 0);
	// The popup gets plain text with the address replaced by the given words. The list entry below
	// keeps the address as the link's target and shows the words.
	EXPECT_EQ(frame->toastPopupView()->text(), QStringLiteral("Read the guide first"));
	ASSERT_EQ(list->count(), 2);
	const QString entry = list->allMessages().last().text;
	EXPECT_TRUE(entry.contains(QStringLiteral("<a href=\"") + url + QStringLiteral("\">"))) << entry.toStdString();
	EXPECT_TRUE(entry.contains(QStringLiteral("the guide")));

	// Messages of one millisecond share a slot, so the badge may count fewer.
	EXPECT_GE(frame->getToastCount(), 1);
	EXPECT_LE(frame->getToastCount(), 2);
	// Compared with the frame's own count, not with 2, because either count is allowed above and
	// the button has to agree with it.
	EXPECT_EQ(alertButton()->num(), frame->getToastCount());
	EXPECT_TRUE(alertButton()->isBadgeVisible());

	frame->toastClear();
	EXPECT_FALSE(frame->toastPopupView()->isVisible());
	EXPECT_EQ(list->count(), 0);
	EXPECT_EQ(frame->getToastCount(), 0);
	EXPECT_EQ(alertButton()->num(), 0);
	EXPECT_FALSE(alertButton()->isBadgeVisible());

	// Clearing nothing still sets the badge.
	alertButton()->setNum(3);
	frame->toastClear();
	EXPECT_EQ(alertButton()->num(), 0);
}

TEST_F(FramePartsTest, TheSideBarsSeparatorShowsWhileItsEntriesDoNotFit)
{
	QWidget *entries = child("side_bar_menus");
	QWidget *separator = child("label_separator_bottom");
	ASSERT_NE(entries, nullptr);
	ASSERT_NE(separator, nullptr);
	ASSERT_NE(entries->layout(), nullptr);
	frame->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return frame->isVisible(); }, 5s));
	EXPECT_FALSE(separator->isVisible());

	// More entries than the column has room for, then the frame resized.
	auto *area = frame->findChild<QScrollArea *>(QStringLiteral("sidebarMenuScrollarea"));
	ASSERT_NE(area, nullptr);
	auto *tall = new QWidget(entries);
	// Twice the frame's height cannot fit in a column inside the frame, whatever size the frame
	// has.
	tall->setFixedHeight(frame->height() * 2);
	entries->layout()->addWidget(tall);
	// A scroll range above zero shows that the layout has taken in the new entry. Without this
	// wait the check before the resize could pass merely because nothing had been laid out yet.
	ASSERT_TRUE(vto::test::waitUntil([&] { return area->verticalScrollBar()->maximum() > 0; }, 3s));
	EXPECT_FALSE(separator->isVisible()) << "before any resize";
	// One pixel is enough to cause a resize event, which is what updates the separator; the taller
	// content alone does not.
	frame->resize(frame->size() + QSize(0, 1));
	EXPECT_TRUE(vto::test::waitUntil([&] { return separator->isVisible(); }, 3s));

	// Deleting the widget also takes it out of the layout. The scroll range falls back to zero
	// first, and the resize after it hides the separator.
	delete tall;
	ASSERT_TRUE(vto::test::waitUntil([&] { return area->verticalScrollBar()->maximum() == 0; }, 3s));
	frame->resize(frame->size() - QSize(0, 1));
	EXPECT_TRUE(vto::test::waitUntil([&] { return !separator->isVisible(); }, 3s));
}

// What the previous run's session-end watcher left is reported once and removed.
TEST_F(FramePartsTest, ThePreviousRunsSessionStateIsReportedAndRemoved)
{
	// Each case below builds its own view and checks what that one does with the file, so the
	// fixture's frame is not needed.
	frame.reset();
	const QString path =
		vto_get_app_data_dir(QStringLiteral("VeltoCast")) + QStringLiteral("/Cache/pc_state_log.txt");
	// Each view starts this run's watcher, which makes its own empty file as
	// it starts: wait for it, so that it never truncates a later case's file.
	const auto watcherFileMade = [&] { return vto::test::waitUntil([&] { return QFile::exists(path); }, 5s); };
	ASSERT_TRUE(watcherFileMade());
	struct Case {
		const char *name;
		const char *file; // null: no file
		const char *reported;
		// Whether a removal is logged as done; when false, one failure record is expected in its
		// place.
		bool removed;
	};
	const Case cases[] = {
		{"a first run without a file", nullptr, nullptr, false},
		{"a file with text", "QUERYENDSESSION 10:00:01\n",
		 "Readed previous pc state: \nQUERYENDSESSION 10:00:01\n", true},
		{"an empty file", "", nullptr, true},
	};
	const auto count = [](const std::string &prefix) {
		// The rfind from position 0 matches only at the start of a message, so records that go on
		// with a reason or the file's text are counted by their fixed beginning.
		int n = 0;
		for (const vto::test::Record &record : vto::test::journalRecords())
			n += record.value("message", "").rfind(prefix, 0) == 0 ? 1 : 0;
		return n;
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The file is put in the wanted state before the view exists, since the view deals with it
		// while being constructed. QFile::remove() fails on a missing file, so the first case
		// depends on the wait above.
		if (c.file)
			ASSERT_TRUE(vto::test::writeFile(path, c.file));
		else
			ASSERT_TRUE(QFile::remove(path));
		// Taken after the file is prepared and before the view is made, so the differences below
		// belong to this view alone.
		const int read = count("Readed previous pc state");
		const int removed = count("Successed to remove state file");
		const int failed = count("Failed to remove state file, reason: ");

		VTOMainView view;
		// What the earlier run left is gone; the file there is the new watcher's.
		ASSERT_TRUE(watcherFileMade());
		EXPECT_EQ(QFileInfo(path).size(), 0);
		EXPECT_EQ(count("Readed previous pc state"), read + (c.reported ? 1 : 0));
		// The full message is the fixed beginning followed by the file's text, so this also proves
		// that the text was read unchanged.
		if (c.reported) {
			EXPECT_NE(vto::test::findMessage(vto::test::journalRecords(), c.reported), nullptr);
		}
		EXPECT_EQ(count("Successed to remove state file"), removed + (c.removed ? 1 : 0));
		// Traced through the cases: no file gives one failure and nothing else, a file with text
		// gives one report and one removal, and an empty file gives a removal without a report.
		EXPECT_EQ(count("Failed to remove state file, reason: "), failed + (c.removed ? 0 : 1));
	}
}

TEST_F(FramePartsTest, LogindsShutdownAndSleepAnnouncementsAreLoggedAsSessionAndPowerStates)
{
	// The test emits this object's signals itself, so the frame reacts as it would to logind
	// without any real shutdown or sleep.
	auto *logind = frame->findChild<vto::platform::LogindSignals *>();
	ASSERT_NE(logind, nullptr) << "the frame listens to logind";
	const auto count = [](const std::string &message) {
		int n = 0;
		for (const vto::test::Record &record : vto::test::journalRecords())
			n += record.value("module", "") == "main/main-frame" && record.value("message", "") == message
				     ? 1
				     : 0;
		return n;
	};
	const std::string query = "[PC STATE] WM_QUERYENDSESSION arrived, pc will shutdown";
	const std::string endYes = "[PC STATE] WM_ENDSESSION arrived, really shutdown: yes";
	const std::string endNo = "[PC STATE] WM_ENDSESSION arrived, really shutdown: no";
	const std::string sleep = "[PC STATE] enter sleep";
	const std::string wake = "[PC STATE] wake up from event: 7";
	struct Case {
		const char *name;
		bool shutdown; // else sleep
		bool starting;
		// The messages that must each appear once more; the remaining ones of the five must not
		// appear again.
		std::vector<std::string> logged;
	};
	const Case cases[] = {
		{"shutdown announced", true, true, {query, endYes}},
		{"shutdown called off", true, false, {endNo}},
		{"going to sleep", false, true, {sleep}},
		{"woken up", false, false, {wake}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Counts all five messages, not just the expected ones, so a wrong extra record fails too:
		// calling a shutdown off may add the "no" record but not the query.
		std::map<std::string, int> before;
		for (const std::string &m : {query, endYes, endNo, sleep, wake})
			before[m] = count(m);
		// Nothing waits after the emit, so the records must be in the journal by the time it
		// returns.
		if (c.shutdown)
			emit logind->prepareForShutdown(c.starting);
		else
			emit logind->prepareForSleep(c.starting);
		for (const auto &[message, n] : before) {
			const bool expected = std::find(c.logged.begin(), c.logged.end(), message) != c.logged.end();
			EXPECT_EQ(count(message), n + (expected ? 1 : 0)) << message;
		}
	}
}

} // namespace
} // namespace frame_test
