// The chat panel on the real channel store and platform core, without the
// page engine: its tabs for the selected channels, the broadcast freezing
// them, the toasts, and the font-scale popup.

#include "chat-fixture.hpp"

#include "channels/Chat/ChatSourceButton.h"
#include "channels/Chat/VTOChatDialog.h"
#include "channels/Chat/VTOChatFontZoomFrame.h"
#include "channels/Chat/VTOChatHelper.h"
#include "journal-records.hpp"

#include "VTOPlatformApi/VTOSyncServerManager.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <util/config-file.h>

#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;

namespace chat_test {
namespace {

class ChatDialogTest : public ChatTest {
protected:
	// The dialog is destroyed before the base clears the store and the platform core, so it does
	// not live through their teardown. The stored scale goes too: the global config outlasts a
	// case, and a left-over value would be the next one's starting scale.
	void TearDown() override
	{
		dialog.reset();
		if (config_t *config = VTOPlatformApi::globalConfig())
			config_remove_value(config, "VTOChatFontZoom", "scale");
		ChatTest::TearDown();
	}

	// A panel whose first refresh has run.
	VTOChatDialog *open()
	{
		// On a second call the new dialog is built before the assignment destroys the old one, so
		// pointers from an earlier open() dangle afterwards. Channels and live state the first
		// refresh should see must be set before the call.
		dialog = std::make_unique<VTOChatDialog>();
		dialog->resize(400, 600);
		QCoreApplication::processEvents();
		return dialog.get();
	}

	// Answers the indexes in ascending order, so expected lists must be written in tab order.
	// isHidden() is asked rather than isVisible(), because no child is visible while the dialog
	// itself has not been shown.
	std::vector<int> visibleTabs() const
	{
		std::vector<int> shown;
		for (int i = 0; i < ChatTabCount; ++i)
			if (!dialog->tabButton(i)->isHidden())
				shown.push_back(i);
		return shown;
	}

	std::unique_ptr<VTOChatDialog> dialog;
	// The platform core's active list holds plain pointers to these two. The base TearDown()
	// empties that list before the members are destroyed.
	TypedPlatform rtmp{0};
	TypedPlatform youtube{2};
};

// Every case starts from an emptied store and a new dialog, so the tabs come from its own channels
// alone. A null placeholder or status leaves that check out.
TEST_F(ChatDialogTest, TabsFollowTheSelectedChannels)
{
	struct Case {
		const char *name;
		std::vector<std::pair<const char *, int>> channels; // service, data type
		VTOPlatformList active;
		std::vector<int> tabs;
		int selected;
		const char *placeholder;
		bool title;
		bool titleSource;
		bool fontShown;
		const char *status; // of the selected tab's button
	};
	// One channel gets its own tab and no All tab. Two Twitch channels share the Twitch tab but
	// bring All, which is then the selected one. Custom RTMP does not count towards this: beside
	// YouTube it leaves YouTube the only tab, with status "onlyOne".
	const Case cases[] = {
		{"none", {}, {}, {}, ChatRtmp, "chat.rtmp.placehoder.nochannel", false, false, true, nullptr},
		{"only RTMP",
		 {{"Custom RTMP", 3}},
		 {&rtmp},
		 {},
		 ChatRtmp,
		 "chat.rtmp.placehoder.onlyrtmp",
		 false,
		 false,
		 true,
		 nullptr},
		{"one YouTube",
		 {{"YouTube", 1}},
		 {},
		 {ChatYouTube},
		 ChatYouTube,
		 nullptr,
		 true,
		 true,
		 false,
		 "onlyOne"},
		{"one K MOVA", {{"K MOVA", 1}}, {}, {ChatKMova}, ChatKMova, nullptr, true, false, true, "onlyOne"},
		{"two Twitch",
		 {{"Twitch", 1}, {"Twitch", 1}},
		 {},
		 {ChatAll, ChatTwitch},
		 ChatAll,
		 nullptr,
		 true,
		 false,
		 true,
		 "select"},
		{"RTMP beside YouTube",
		 {{"Custom RTMP", 3}, {"YouTube", 1}},
		 {&rtmp, &youtube},
		 {ChatYouTube},
		 ChatYouTube,
		 nullptr,
		 true,
		 true,
		 false,
		 "onlyOne"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The previous round's dialog is still alive here and is replaced only in open(). The
		// store and the active list are both filled before that, since the new dialog's first
		// refresh reads them.
		store->clearAll();
		api->setActivePlatformsForTesting(c.active, {});
		for (const auto &[service, type] : c.channels)
			addChannel(service, type);
		open();
		EXPECT_EQ(visibleTabs(), c.tabs);
		EXPECT_EQ(dialog->currentIndex(), c.selected);
		EXPECT_EQ(!dialog->titleArea()->isHidden(), c.title);
		EXPECT_EQ(!dialog->titleSourceButton()->isHidden(), c.titleSource);
		EXPECT_EQ(!dialog->fontButton()->isHidden(), c.fontShown);
		if (c.placeholder) {
			EXPECT_EQ(dialog->placeholderLabel()->text(), texts.texts.value(c.placeholder));
			// The placeholder sits on the RTMP page, which is shown even though no tab button is
			// visible, with no channel at all as well as with RTMP alone.
			EXPECT_EQ(dialog->contentArea()->currentWidget(), dialog->tabPage(ChatRtmp));
		}
		if (c.status) {
			EXPECT_EQ(dialog->tabButton(c.selected)->property("status").toString(), c.status);
		}
		// Without the page engine no page is made, yet the tab counts as tried.
		if (VTOChatHelper::hasChatPage(c.selected)) {
			EXPECT_TRUE(dialog->isTabLoaded(c.selected));
		}
	}
}

// The file name in the style sheet tells the state: "-on-" for the selected tab, "-off-" for the
// others. With YouTube alone only its button has a style sheet; adding Twitch brings two more tabs
// and moves the selection to All.
TEST_F(ChatDialogTest, ATabGetsItsImagesOnceItIsShown)
{
	addChannel("YouTube");
	open();
	EXPECT_TRUE(dialog->tabButton(ChatYouTube)->styleSheet().contains("btn-tab-youtube-on-normal.svg"));
	EXPECT_TRUE(dialog->tabButton(ChatTwitch)->styleSheet().isEmpty()) << "a hidden tab reads no images";
	EXPECT_TRUE(dialog->tabButton(ChatAll)->styleSheet().isEmpty());

	addChannel("Twitch");
	dialog->refreshUI();
	// The tabs must be there before their images are looked at, as a hidden button has an empty
	// style sheet.
	ASSERT_EQ(visibleTabs(), (std::vector<int>{ChatAll, ChatTwitch, ChatYouTube}));
	EXPECT_TRUE(dialog->tabButton(ChatTwitch)->styleSheet().contains("btn-tab-twitch-off-normal.svg"));
	EXPECT_TRUE(dialog->tabButton(ChatAll)->styleSheet().contains("btn-tab-all-on-normal.svg"));
}

// Walks one dialog through a broadcast: a channel added while live stays without a tab, the end of
// the broadcast brings it in, and deselecting it later takes both its tab and All away.
TEST_F(ChatDialogTest, ABroadcastKeepsTheTabsUntilItEnds)
{
	addChannel("YouTube");
	open();
	ASSERT_EQ(visibleTabs(), std::vector<int>{ChatYouTube});
	// Set before the second channel is added, so that no refresh sees Twitch while the status is
	// still Normal.
	api->setLiveStatusForTesting(VTOPlatformApi::Living);
	const QString twitch = addChannel("Twitch");
	dialog->refreshUI();
	EXPECT_EQ(visibleTabs(), std::vector<int>{ChatYouTube}) << "frozen while live";
	// The status is put back before the signal, so a refresh that the signal starts no longer
	// finds a broadcast running.
	api->setLiveStatusForTesting(VTOPlatformApi::Normal);
	emit api->liveEnded(true, true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return visibleTabs().size() == 3; }, 5s));
	EXPECT_EQ(visibleTabs(), (std::vector<int>{ChatAll, ChatTwitch, ChatYouTube}));
	EXPECT_EQ(dialog->currentIndex(), ChatAll);
	// A click on the tab already shown changes nothing; another tab is shown.
	QTest::mouseClick(dialog->tabButton(ChatAll), Qt::LeftButton);
	EXPECT_EQ(dialog->currentIndex(), ChatAll);
	dialog->tabButton(ChatTwitch)->click();
	EXPECT_EQ(dialog->currentIndex(), ChatTwitch);
	EXPECT_EQ(dialog->tabButton(ChatTwitch)->property("status").toString(), "select");
	EXPECT_EQ(dialog->tabButton(ChatAll)->property("status").toString(), "normal");

	// Only YouTube stays selected, and a single channel has no All tab. The count falls from three
	// tabs to one, and the selection moves to the one left.
	setSelected(twitch, false);
	dialog->refreshUI();
	EXPECT_EQ(visibleTabs(), std::vector<int>{ChatYouTube});
	EXPECT_EQ(dialog->currentIndex(), ChatYouTube) << "the shown tab went";
	// A tab that goes also loses its loaded mark, so a later return is not mistaken for a page
	// that is already there.
	EXPECT_FALSE(dialog->isTabLoaded(ChatTwitch));
	EXPECT_FALSE(dialog->isTabLoaded(ChatAll));
}

// The toast needs both an RTMP destination and one that has a chat. The first broadcast has only
// RTMP active, the second has YouTube beside it.
TEST_F(ChatDialogTest, GoingLiveBesideRtmpShowsTheToastOnlyWithAChatDestination)
{
	addChannel("Custom RTMP", 3);
	open();
	dialog->show();
	// The relay flag and the active list come before the signal, because a slot run by emit finds
	// them as they are at that moment.
	api->setRelayLiveForTesting(true);
	api->setActivePlatformsForTesting({&rtmp}, {});
	emit api->liveStarted(true);
	// Runs what the signal may have queued, so that the missing toast is a result and not just a
	// check made too early.
	QCoreApplication::processEvents();
	EXPECT_FALSE(dialog->toastLabel()) << "custom RTMP alone: nothing to say";

	addChannel("YouTube");
	api->setActivePlatformsForTesting({&rtmp, &youtube}, {});
	emit api->liveStarted(true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->toastLabel() != nullptr; }, 5s));
	EXPECT_EQ(dialog->toastLabel()->text(), texts.texts.value("Chat.Toast.RTMP.Not.Supported"));
}

// Called with (false, true) the dialog puts up the private-chat text; with (true, false) it takes
// the toast down at once. The two ways of closing are tested apart: first by the timer, then by
// the second call.
TEST_F(ChatDialogTest, APrivateFacebookChatIsToldForFiveSecondsAndAPublicOneClosesTheToast)
{
	open();
	dialog->show();
	dialog->facebookPrivateChatChanged(false, true);
	ASSERT_TRUE(dialog->toastLabel());
	EXPECT_EQ(dialog->toastLabel()->text(), texts.texts.value("facebook.living.chat.Private"));
	// 5000 ms at fifty times the speed.
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->toastLabel() == nullptr; }, 3s));
	// An index of 0 or more means the line was found in the journal. It ties the closing to the
	// timer rather than to some other event.
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(),
					    "VTOChat Dialog delete deleteFrame maybe by singleShot"),
		  0);

	dialog->facebookPrivateChatChanged(false, true);
	ASSERT_TRUE(dialog->toastLabel());
	dialog->facebookPrivateChatChanged(true, false);
	// Checked without a wait, so the timer of this second toast cannot be what closed it.
	EXPECT_FALSE(dialog->toastLabel());
}

// Each round stores a scale, opens the popup, presses one button and compares the label and the
// config with the expected step. The popup has to be gone before the next round looks for one.
TEST_F(ChatDialogTest, TheFontPopupStepsTheScaleAndStopsAtItsEnds)
{
	// Facebook's chat is a local page of ours, for which the font button is shown. With YouTube
	// selected the button would be hidden.
	addChannel("Facebook");
	open();
	dialog->show();
	ASSERT_TRUE(dialog->fontButton()->isEnabled()) << "our own page is shown";
	config_t *config = VTOPlatformApi::globalConfig();
	struct Case {
		int stored;
		bool plus; // the button pressed
		bool minusEnabled;
		bool plusEnabled;
		int after;
	};
	// At 500 plus is disabled and minus leads to 400; at 75 minus is disabled and plus leads to
	// 85. A stored 2 is read as a factor, so it counts as 200 and plus gives 250.
	const Case cases[] = {{500, false, true, false, 400}, {75, true, false, true, 85}, {2, true, true, true, 250}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stored);
		// Written before the popup opens, so the button states checked below come from this value.
		config_set_int(config, "VTOChatFontZoom", "scale", c.stored);
		dialog->fontZoomButtonClicked();
		VTOChatFontZoomFrame *popup = nullptr;
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return (popup = dialog->fontButton()->findChild<VTOChatFontZoomFrame *>()) != nullptr; },
			5s));
		// The states are compared before the click, since the click moves the scale off its end.
		EXPECT_EQ(popup->minusButton()->isEnabled(), c.minusEnabled);
		EXPECT_EQ(popup->plusButton()->isEnabled(), c.plusEnabled);
		(c.plus ? popup->plusButton() : popup->minusButton())->click();
		EXPECT_EQ(popup->scaleLabel()->text(), QString::number(c.after) + "%");
		EXPECT_EQ(config_get_int(config, "VTOChatFontZoom", "scale"), c.after);
		// The font button turning unusable closes the popup.
		QPointer<VTOChatFontZoomFrame> guard(popup);
		emit dialog->fontBtnDisabled();
		// A QPointer turns null only when its object is destroyed, so hiding the popup would not
		// be enough. Otherwise findChild() could return the old popup in the next round.
		ASSERT_TRUE(vto::test::waitUntil([&] { return guard.isNull(); }, 5s));
	}
}

// Five services give five tabs and the All tab, more than fit into a width of 160. The wheel event
// goes to the dialog itself, which has to move the bar.
TEST_F(ChatDialogTest, TheWheelScrollsTheTabBarByFiftyPixels)
{
	for (const char *service : {"Twitch", "Facebook", "TORVU TV", "afreecaTV", "K MOVA"})
		addChannel(service);
	open();
	dialog->resize(160, 400);
	dialog->show();
	QScrollBar *bar = dialog->titleArea()->findChild<QScrollArea *>("scrollArea")->horizontalScrollBar();
	// A range of at least 100 leaves room for the step of 50. With a shorter one the value could
	// be clamped at the left end and the difference would not be 50.
	ASSERT_TRUE(vto::test::waitUntil([&] { return bar->maximum() >= 100; }, 5s)) << "the tabs overflow";
	// Starting at the right end makes both directions exact: one step left gives end - 50, and one
	// step right leads back to end.
	bar->setValue(bar->maximum());
	const int end = bar->value();
	const auto wheel = [&](int angle) {
		// Qt counts the angle in eighths of a degree, so 120 is 15 degrees, one notch of a common
		// mouse wheel. The pixel delta is left null, as such a mouse sends none.
		QWheelEvent event(QPointF(20, 10), dialog->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, angle),
				  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
		QCoreApplication::sendEvent(dialog.get(), &event);
		return event.isAccepted();
	};
	EXPECT_TRUE(wheel(120));
	EXPECT_EQ(bar->value(), end - 50) << "up: to the left";
	wheel(-120);
	EXPECT_EQ(bar->value(), end) << "down: to the right";
}

TEST_F(ChatDialogTest, TheChatSourceButtonClicksOnlyWhenReleasedOverItself)
{
	int clicks = 0;
	ChatSourceButton button(
		"Add", [&clicks] { ++clicks; }, nullptr);
	// The size decides the two cases: (10, 10) lies inside 120 by 28, while (300, 10) lies to the
	// right of it.
	button.resize(120, 28);
	button.show();
	// The meta object answers the class's own name only if the class declares Q_OBJECT. Without it
	// the base class's name would come back and a selector by this name would not match.
	EXPECT_EQ(button.metaObject()->className(), QByteArray("ChatSourceButton")) << "its style sheet selects it";
	QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
	EXPECT_TRUE(button.property("pressed").toBool());
	// The label carries the property as well, so a style rule for the text can follow the press.
	EXPECT_TRUE(button.textLabel()->property("pressed").toBool());
	QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
	EXPECT_EQ(clicks, 1);
	EXPECT_FALSE(button.property("pressed").toBool());
	QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
	QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(300, 10));
	EXPECT_EQ(clicks, 1) << "released elsewhere";
}

// Two channels are needed so that the All tab, whose page is a local one, is there beside a tab
// with a web address. The page and its marker exist before either signal, so the signal's argument
// alone makes the difference.
TEST_F(ChatDialogTest, ANewlyDownloadedVerifiedPageReplacesTheTabsAddressOnlyWhenTheDownloadSucceeded)
{
	addChannel("Facebook");
	addChannel("Twitch", 1, {{g_userName, "ann"}});
	open();
	const QString folder = vto_get_user_path("VeltoCast/resources/library/Library_Policy_PC/chat");
	const QString marker = vto_get_user_path("VeltoCast/resources/library/.library_Policy_PC.verified");
	// Compares local file paths and not addresses, because the tab's address also carries a query.
	const auto onDownloadedPage = [&] {
		return QUrl(QString::fromStdString(dialog->tabUrl(ChatAll))).toLocalFile() ==
		       QDir::cleanPath(folder + "/all.html");
	};
	ASSERT_FALSE(onDownloadedPage());
	ASSERT_TRUE(QDir().mkpath(folder));
	ASSERT_TRUE(vto::test::writeFile(folder + "/all.html", "<html>new</html>"));
	ASSERT_TRUE(vto::test::writeFile(marker, "sha256"));
	emit VTOSyncServerManager::instance()->libraryNeedUpdate(false);
	EXPECT_FALSE(onDownloadedPage()) << "a failed download changes nothing";
	emit VTOSyncServerManager::instance()->libraryNeedUpdate(true);
	// Checked straight after the emit with no event loop in between, so the dialog has to change
	// the address within the signal.
	EXPECT_TRUE(onDownloadedPage());
	EXPECT_EQ(dialog->tabUrl(ChatTwitch), "https://chat.twitch.example/popout/ann/chat") << "from its channel";
	// Page and marker lie in the user folder, which other cases read too. Left behind, they would
	// make those take the downloaded page for the installed one.
	QFile::remove(marker);
	QDir(folder).removeRecursively();
}

} // namespace
} // namespace chat_test
