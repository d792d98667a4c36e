// The Facebook live-information dialog against the fake Graph API, driven
// as a user would: the title's byte limit, the destination and its second
// choice, the page list loaded into the open drop-down, what OK sends while
// editing, going live and living, the cancel rule after a destination that
// no longer exists, an expired token, and the game field's searches. No
// translations are loaded, so every translated text is its key.

#include "facebook-cache-guard.hpp"
#include "fake-facebook.h"
#include "journal-records.hpp"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoDualWidget.h"
#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "VTOPlatformApi/common/VTOLoadingCombox.h"
#include "VTOPlatformApi/facebook/VTOAPIFacebook.h"
#include "VTOPlatformApi/facebook/VTOFacebookGameLineEdit.h"
#include "VTOPlatformApi/facebook/VTOLiveInfoFacebook.h"
#include "VTOPlatformApi/facebook/VTOPlatformFacebook.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace facebook_dialog_test {
namespace {

using namespace std::chrono_literals;
using vto::services::FacebookFault;
using vto::services::FacebookPage;
using vto::services::FacebookUser;
using vto::services::FakeFacebook;
namespace route = vto::services::facebook_route;
using namespace channel_data;

// These are stored as firstObjectName and compared with what the platform reports, so they hold
// only for a platform built while no translator is installed. The case that installs one asks
// timelineTypeName() instead.
const QString k_timeline = "facebook.channel.type.timeline";
const QString k_group = "facebook.channel.type.group";
const QString k_page = "facebook.channel.type.page";
// Privacy choices travel as text in secondObjectId and are compared character by character, so the
// single quotes and the missing spaces belong to the value.
const QString k_everyone = "{value:'EVERYONE'}";
const QString k_self = "{value:'SELF'}";
const QString k_page_token = "EAApage-one-4m8w";

// Graph error bodies as Facebook sends them.
const QByteArray k_invalid_token_body =
	R"({"error":{"message":"Error validating access token","type":"OAuthException","code":190}})";
// Answered to a live_videos request, this body must come out as error 29004, while the
// invalid-token body above, answered to a permissions request, must come out as 29003.
const QByteArray k_object_missing_body =
	R"({"error":{"message":"Unsupported post request.","type":"GraphMethodException","code":100,"error_subcode":33}})";

// The config callback is a plain function with no fixture to read from, so the running case's
// folder lives in a static that SetUp replaces each time.
QString &config_folder()
{
	static QString folder;
	return folder;
}

int config_in_case_folder(char *buffer, size_t size, const char *name)
{
	// The array made by toUtf8() lives until the end of the full expression, so its pointer holds
	// during the call. snprintf writes at most size bytes and returns the length the whole path
	// needs, which is size or more when the path was cut.
	return std::snprintf(buffer, size, "%s/%s", config_folder().toUtf8().constData(), name);
}

// Gives each case its own fake server, settings file, config folder and freshly built platform.
// The API, the channel data and the alert handler are process-wide, so whatever a case changes
// there has to be put back in TearDown or it leaks into the next case.
class FacebookDialogTest : public testing::Test {
protected:
	// Declared before the other members, so it is constructed first and destroyed last, after
	// TearDown has run and the dialog and the fake are gone.
	TmpCacheGuard cacheGuard;
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		// The settings written below contain the fake's base URL, so the fake has to be started
		// before the file is made.
		ASSERT_TRUE(fake.start());
		FacebookUser user;
		user.groups = {{"55501", "Harbor Runners", true}};
		user.pages = {{"77701", "Mina Plays", k_page_token}};
		fake.setUser(user);
		fake.setGames({{"4401", "Stardew Valley"}, {"4402", "Starfield"}});
		const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		// The developer_host line sends links to the developer site to the fake as well, which is
		// why the groups warning is expected to carry fake.baseUrl() in its link.
		ASSERT_TRUE(vto::test::writeFile(
			settingsPath, fake.settingsText() + "developer_host=" + fake.baseUrl().toUtf8() + "\n"));
		vto::settings::useFile(settingsPath);
		config_folder() = vto::test::makeTempDir("config");
		ASSERT_TRUE(QDir().mkpath(config_folder() + "/VeltoCast"));
		vto_set_config_path(config_in_case_folder);
		// The request is recorded before onAlert runs, so a callback already finds its own alert
		// in the list. The lambda holds this, so the handler must be cleared before the fixture
		// goes away.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return onAlert ? onAlert(request) : int(QDialogButtonBox::Ok);
		});
		// qobject_cast gives null when the built object is of another class. A fatal failure here
		// skips the test body, but GoogleTest still runs TearDown.
		platform = qobject_cast<VTOPlatformFacebook *>(VTOPlatformApi::instance()->buildPlatform(3));
		ASSERT_NE(platform, nullptr);
		platform->initChannelInfo({{"access_token", fake.user().longToken}});
	}

	void TearDown() override
	{
		// The dialog goes first because it was built with the raw platform pointer, and
		// onClearChannel() below ends this case's use of that platform.
		dialog.reset();
		// Both values sit in singletons. Left at PrepareLive or living, they would change what OK
		// does and which fields are enabled in the next case.
		VTOPlatformApi::instance()->setLiveStatusForTesting(VTOPlatformApi::Normal);
		VTOChannelDataAPI::instance()->setLiving(false);
		vto::alerts::clearHandler();
		fake.release();
		VTOPlatformApi::instance()->onClearChannel();
		platform = nullptr;
		vto::settings::useFile({});
		vto_set_config_path(nullptr);
		fake.stop();
	}

	// Copies the current record and replaces only the destination, so a liveId, videoId or title
	// stored earlier survives, as the living case needs after makeRunningVideo(). Call it before
	// the dialog is built, so that the dialog starts from this choice.
	void choose(const QString &type, const QString &secondName, const QString &secondId)
	{
		FacebookLivingInfo info = platform->getLivingInfoRef();
		info.firstObjectName = type;
		info.secondObjectName = secondName;
		info.secondObjectId = secondId;
		platform->setLivingInfo(info);
	}

	// show() returns at once, unlike exec(), so a case can go on to click and wait. The new dialog
	// is built before the assignment destroys an old one, which is why cases that open several
	// reset the pointer between rounds.
	void open()
	{
		dialog = std::make_unique<VTOLiveInfoFacebook>(platform, nullptr);
		dialog->show();
	}

	// Looks a widget up by its object name and class. findChild returns null when either differs,
	// so renaming a widget in the form means changing the strings here too.
	template<class Widget> Widget *child(const char *name) const
	{
		return dialog->findChild<Widget *>(QLatin1String(name));
	}
	VTOLoadingCombox *first() const { return child<VTOLoadingCombox>("shareFirstObject"); }
	VTOLoadingCombox *second() const { return child<VTOLoadingCombox>("shareSecondObject"); }
	QPushButton *okButton() const { return child<QPushButton>("okButton"); }
	QLineEdit *titleField() const { return child<QLineEdit>("titleField"); }

	// Closing only hides the dialog, because the fixture still owns it. That is what lets a case
	// read result() afterwards.
	bool waitClosed() const
	{
		return vto::test::waitUntil([this] { return !dialog->isVisible(); }, 10s);
	}

	// Runs press, which opens a drop-down and returns when it closes; the
	// drop-down closes as soon as done holds (or after a bound).
	bool pressAndCloseWhen(VTOLoadingCombox *combo, const std::function<void()> &press,
			       const std::function<bool()> &done)
	{
		// Stays false when the time bound closed the menu or when the menu never opened, so the
		// caller can tell a real answer from a timeout.
		bool held = false;
		QTimer poll;
		const auto started = std::chrono::steady_clock::now();
		// press() sits in the drop-down's own event loop, so only something driven by that loop,
		// such as this timer, can close the menu. The captures by reference hold because the timer
		// is local and stops with this function.
		QObject::connect(&poll, &QTimer::timeout, [&] {
			const bool timedOut = std::chrono::steady_clock::now() - started > 10s;
			// done() counts only while the menu is visible, so the condition has to be met in the
			// open drop-down and not before it appears.
			if (combo->menu()->isVisible() && (done() || timedOut)) {
				held = !timedOut;
				combo->menu()->hide();
			}
		});
		// Must be started before press(), which does not return until the menu has been hidden.
		poll.start(10);
		press();
		return held;
	}

	// The rows of a combo's drop-down as (title, type).
	static std::vector<std::pair<QString, int>> rows(VTOLoadingCombox *combo)
	{
		// Reads the data stored with each item, not its widget, so it also works after the menu is
		// hidden. The type tells a real entry from a loading or message row.
		std::vector<std::pair<QString, int>> list;
		QListWidget *widget = combo->menu()->listWidget();
		for (int i = 0; i < widget->count(); ++i) {
			const auto data = widget->item(i)->data(Qt::UserRole).value<VTOLoadingComboxItemData>();
			list.emplace_back(data.title, data.type);
		}
		return list;
	}

	// Counts since the fake was started, not since the dialog opened. Cases that loop therefore
	// note the number beforehand and compare the difference.
	int seen(const QString &name) const { return int(fake.requests(name).size()); }

	// A live video on the fake as the platform keeps it after a start.
	void makeRunningVideo(const QString &title, const QString &description)
	{
		// Starts a real live video on the fake as "only me", then stores the given title and
		// description only in the platform. The two sides differ on purpose, so a case can see
		// which of them the dialog shows.
		bool done = false;
		QString liveId;
		QString videoId;
		// The callback writes into locals by reference, so the wait below has to come before
		// anything that uses the ids.
		VTOAPIFacebook::instance()->startLiving(
			platform, VTOAPIFacebook::VTOAPIStartTimelineLiving, "me", k_self, fake.user().longToken,
			[&](const VTOErrorHandler::RetData &ret, const QString &, const QString &live,
			    const QString &video, const QString &) {
				EXPECT_EQ(ret.veltoCode, 0);
				liveId = live;
				videoId = video;
				done = true;
			});
		// ASSERT_TRUE leaves only this helper and not the test that called it, so the caller
		// checks the fake's list of live videos itself.
		ASSERT_TRUE(vto::test::waitUntil([&] { return done; }, 10s));
		FacebookLivingInfo info = platform->getLivingInfoRef();
		info.liveId = liveId;
		info.videoId = videoId;
		info.title = title;
		info.description = description;
		platform->setLivingInfo(info);
	}

	FakeFacebook fake;
	VTOPlatformFacebook *platform = nullptr;
	std::unique_ptr<VTOLiveInfoFacebook> dialog;
	// Grows through the whole case in the order the alerts were raised. A loop that counts alerts
	// per round has to clear it first.
	std::vector<vto::alerts::AlertRequest> alerts;
	// Lets a case act while an alert is open and choose its answer. While it is empty, each alert
	// is answered with OK.
	std::function<int(const vto::alerts::AlertRequest &)> onAlert;
};

TEST_F(FacebookDialogTest, ATitleOverTwoHundredFiftyBytesIsCutAtACharacterBoundaryWithAnAlert)
{
	const QString e_acute = QString::fromUtf8("\xC3\xA9");
	struct Case {
		const char *name;
		QString typed;
		// Counted in UTF-8 bytes, not characters: 125 two-byte characters already fill the limit
		// of 250.
		int keptBytes;
		int alerts;
	};
	// In the third case the two-byte character starts after 249 letters, making 251 bytes. Cutting
	// at 250 would split it, so 249 remain. In the fourth, 125 × 2 + 1 = 251, and dropping the "b"
	// leaves exactly 250 whole bytes.
	const std::vector<Case> cases{
		{"250 ASCII bytes are kept", QString(250, 'a'), 250, 0},
		{"251 ASCII bytes lose the last", QString(251, 'a'), 250, 1},
		{"a two-byte character over bytes 249 and 250 goes whole", QString(249, 'a') + e_acute, 249, 1},
		{"two-byte characters ending at byte 250 stay", QString(125, QChar(0xE9)) + "b", 250, 1},
	};
	open();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		// Starts each round from an empty field, so the text kept from the round before has no
		// part in what the next setText() does.
		titleField()->clear();
		titleField()->setText(c.typed);
		// An expected alert may come later than setText(), so it is waited for. Where none is
		// expected, the pending events are run once so that a queued alert would still be counted.
		if (c.alerts)
			ASSERT_TRUE(vto::test::waitUntil([this] { return !alerts.empty(); }, 5s));
		else
			QCoreApplication::processEvents();
		const QByteArray kept = titleField()->text().toUtf8();
		EXPECT_EQ(kept.size(), c.keptBytes);
		// Compares with the start of the typed text, so a field of the right length but with other
		// content would fail.
		EXPECT_EQ(kept, c.typed.toUtf8().left(c.keptBytes));
		ASSERT_EQ(int(alerts.size()), c.alerts);
		if (c.alerts) {
			EXPECT_EQ(alerts.front().title, "Alert.Title");
			EXPECT_EQ(alerts.front().message, "facebook.liveinfo.title.max.length");
		}
	}
}

TEST_F(FacebookDialogTest, EveryTextOnTheFormIsAShippedEnglishText)
{
	vto::test::ShippedTexts texts;
	ASSERT_FALSE(texts.isEmpty());
	// QTranslator reports itself empty until it has texts, and installTranslator() returns false
	// for an empty one, so this also checks that the texts are usable.
	ASSERT_TRUE(QCoreApplication::installTranslator(&texts));
	// The platform names its lists in the language it starts in, as the studio's does.
	VTOPlatformApi::instance()->onClearChannel();
	platform = qobject_cast<VTOPlatformFacebook *>(VTOPlatformApi::instance()->buildPlatform(3));
	ASSERT_NE(platform, nullptr);
	platform->initChannelInfo({{"access_token", fake.user().longToken}});
	choose(VTOPlatformFacebook::timelineTypeName(), "Public", k_everyone);
	open();
	// Index 2 is the page kind. Emitting the signal makes the choice without opening a drop-down,
	// whose event loop would block the case.
	emit first()->clickItemIndex(2);
	// All texts are copied out while the translator is installed. Removing it sends a language
	// change to the widgets, which could alter the labels before they are compared.
	const std::vector<std::pair<QString, QString>> shown{
		{dialog->windowTitle(), "Live information"},
		{child<QLabel>("labelTitle")->text(), "Title"},
		{child<QLabel>("labelDescription")->text(), "Description"},
		{titleField()->placeholderText(), "Enter a title for your live stream"},
		{child<QTextEdit>("descriptionTitle")->placeholderText(), "Tell viewers about your live stream"},
		{child<QLabel>("gameLabel")->text(), "Game"},
		{child<QLineEdit>("gameLineEdit")->placeholderText(), "Search for a game"},
		{child<VTOLiveInfoDualWidget>("dualWidget")->text(), "Facebook"},
		{first()->getComboBoxTitle(), "Page"},
		{second()->getComboBoxTitle(), "Select a page"},
		{okButton()->text(), "OK"},
		{child<QPushButton>("cancelButton")->text(), "Cancel"},
	};
	QCoreApplication::removeTranslator(&texts);
	for (const auto &[text, english] : shown)
		EXPECT_EQ(text.toStdString(), english.toStdString());
	EXPECT_TRUE(child<QLabel>("labelOpen")->text().contains("Share to<span"))
		<< "the label ends in its red asterisk";
}

TEST_F(FacebookDialogTest, TheDestinationKindSetsTheSecondChoiceAndWhetherOkIsEnabled)
{
	struct Case {
		QString from;
		// Index 0 is the timeline, 1 the group and 2 the page, in the order of
		// getChannelTypeNames().
		int chosen; // index of the kind names
		QString secondTitle;
		QString secondId;
		bool okEnabled;
	};
	// Starting from the timeline with "only me": choosing it again keeps that privacy.
	const std::vector<Case> cases{
		{k_timeline, 0, "facebook.privacy.type.self", k_self, true},
		{k_page, 0, "facebook.privacy.type.all", k_everyone, true},
		{k_timeline, 1, "facebook.liveinfo.Select.Group", "", false},
		{k_timeline, 2, "facebook.liveinfo.Select.Page", "", false},
	};
	// Going from a page to the timeline resets the privacy to everyone, while choosing the
	// timeline again keeps "only me". A group or page starts with an empty id, and OK stays
	// disabled until one is picked.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.from.toStdString() + " -> " + std::to_string(c.chosen));
		choose(c.from, c.from == k_timeline ? "facebook.privacy.type.self" : "Mina Plays",
		       c.from == k_timeline ? k_self : "77701");
		open();
		emit first()->clickItemIndex(c.chosen);
		EXPECT_EQ(first()->getComboBoxTitle(), platform->getChannelTypeNames().at(c.chosen));
		EXPECT_EQ(second()->getComboBoxTitle(), c.secondTitle);
		EXPECT_EQ(second()->getComboBoxId(), c.secondId);
		EXPECT_EQ(okButton()->isEnabled(), c.okEnabled);
		dialog.reset();
	}
}

// The two texts of the disabled-groups warning, so that the link has its place.
class GroupTexts : public QTranslator {
public:
	// A QTranslator without a loaded file counts as empty and installTranslator() would return
	// false for it, so the answer is given here by hand.
	bool isEmpty() const override { return false; }
	QString translate(const char *, const char *source, const char *, int) const override
	{
		if (qstrcmp(source, "Facebook.Group.Disabled.Text") == 0)
			return QStringLiteral("Groups are off. %1");
		if (qstrcmp(source, "Facebook.Group.Disabled.Link") == 0)
			return QStringLiteral("Read why");
		// A null string means "not translated", so other keys still come out as themselves.
		return {};
	}
};

TEST_F(FacebookDialogTest, PressingTheGroupChoiceWarnsWithTheGraphV19AnnouncementAndSendsNothing)
{
	GroupTexts texts;
	ASSERT_TRUE(QCoreApplication::installTranslator(&texts));
	choose(k_group, "facebook.liveinfo.Select.Group", "");
	open();
	EXPECT_FALSE(okButton()->isEnabled());
	// The fixture's handler answers the alert at once, so click() returns with the message already
	// built and the translator can be removed on the next line.
	second()->click();
	QCoreApplication::removeTranslator(&texts);
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts.front().kind, "warning");
	EXPECT_EQ(alerts.front().title, "Alert.Title");
	EXPECT_EQ(alerts.front().message,
		  "Groups are off. <a href=\"" + fake.baseUrl() +
			  "/blog/post/2024/01/23/introducing-facebook-graph-and-marketing-api-v19/\">Read why</a>");
	// Called without a route name, requests() covers every request to the fake, so not even a
	// permission check may have gone out.
	EXPECT_TRUE(fake.requests().isEmpty());
	EXPECT_FALSE(okButton()->isEnabled());
	EXPECT_EQ(second()->getComboBoxTitle(), "facebook.liveinfo.Select.Group");
}

TEST_F(FacebookDialogTest, ThePageListFillsTheOpenDropDownAndAPageNoLongerListedFallsBackToThePrompt)
{
	struct Case {
		const char *name;
		QList<FacebookPage> pages;
		QString storedId;
		QString title;
		QString id;
		std::vector<std::pair<QString, int>> rows;
		bool okEnabled;
	};
	const std::vector<Case> cases{
		{"the stored page is still managed",
		 {{"77701", "Mina Plays", k_page_token}, {"77702", "Mina Cooks", "EAApage-two"}},
		 "77701",
		 "Mina Plays",
		 "77701",
		 {{"Mina Plays", NormalRow}, {"Mina Cooks", NormalRow}},
		 true},
		{"the stored page is gone",
		 {{"77702", "Mina Cooks", "EAApage-two"}},
		 "77701",
		 "facebook.liveinfo.Select.Page",
		 "",
		 {{"Mina Cooks", NormalRow}},
		 false},
		{"no page at all",
		 {},
		 "77701",
		 "facebook.liveinfo.Select.Page",
		 "",
		 {{"facebook.empty.pagelist.tip", MessageRow}},
		 false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Starts from the current user, so the token and permissions stay as they are and only the
		// page list changes.
		FacebookUser user = fake.user();
		user.pages = c.pages;
		fake.setUser(user);
		choose(k_page, "Mina Plays", c.storedId);
		open();
		const int before = seen(route::accounts);
		const bool answered = pressAndCloseWhen(
			second(), [this] { second()->click(); },
			[this, before] {
				// The request is counted when it reaches the fake, before the reply is shown. The
				// row checks are what prove that the loading row has been replaced.
				return seen(route::accounts) > before && !rows(second()).empty() &&
				       rows(second()).front().second != LoadingRow;
			});
		EXPECT_TRUE(answered) << "the reply reached the open drop-down";
		EXPECT_EQ(second()->getComboBoxTitle(), c.title);
		EXPECT_EQ(second()->getComboBoxId(), c.id);
		EXPECT_EQ(rows(second()), c.rows);
		EXPECT_EQ(okButton()->isEnabled(), c.okEnabled);
		// An empty page list is told through a message row inside the drop-down, never through an
		// alert.
		EXPECT_TRUE(alerts.empty());
		dialog.reset();
	}
}

TEST_F(FacebookDialogTest, WhileLivingOnlyATimelinesPrivacyCanChange)
{
	struct Case {
		QString type;
		QString secondName;
		QString secondId;
		bool secondEnabled;
	};
	const std::vector<Case> cases{
		{k_timeline, "facebook.privacy.type.all", k_everyone, true},
		{k_page, "Mina Plays", "77701", false},
		{k_group, "Harbor Runners", "55501", false},
	};
	VTOChannelDataAPI::instance()->setLiving(true);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.type.toStdString());
		choose(c.type, c.secondName, c.secondId);
		// Built but not shown: the enabled states must already be right after construction, and
		// setLiving(true) has to come before it.
		dialog = std::make_unique<VTOLiveInfoFacebook>(platform, nullptr);
		EXPECT_FALSE(first()->isEnabled());
		EXPECT_EQ(second()->isEnabled(), c.secondEnabled);
		dialog.reset();
	}
}

TEST_F(FacebookDialogTest, LivingOnTheTimelineLoadsTheRunningVideoAndOkUpdatesItAfterThePublishCheck)
{
	makeRunningVideo("stale title", "stale text");
	ASSERT_EQ(fake.liveVideos().size(), 1);
	const QString liveId = fake.liveVideos().front().id;
	// Stored as "everyone" although the video runs as "only me", so the switch to "only me" below
	// can only come from the loaded video.
	choose(k_timeline, "facebook.privacy.type.all", k_everyone);
	VTOChannelDataAPI::instance()->setLiving(true);
	open();
	// The running video was started with "only me" and an empty title.
	ASSERT_TRUE(vto::test::waitUntil([this] { return second()->getComboBoxId() == k_self; }, 10s));
	EXPECT_EQ(second()->getComboBoxTitle(), "facebook.privacy.type.self");
	EXPECT_EQ(titleField()->text(), fake.liveVideos().front().title);
	EXPECT_NE(titleField()->text(), "stale title") << "the running video's title replaced the stored one";
	EXPECT_FALSE(first()->isEnabled());

	titleField()->setText("Night run, part two");
	child<QTextEdit>("descriptionTitle")->setPlainText("From the harbour");
	okButton()->click();
	ASSERT_TRUE(waitClosed());
	EXPECT_EQ(dialog->result(), QDialog::Accepted);
	ASSERT_EQ(seen(route::permissions), 1);
	// Still one live video with the same id: OK changed the running one and did not start another.
	ASSERT_EQ(fake.liveVideos().size(), 1);
	EXPECT_EQ(fake.liveVideos().front().id, liveId);
	EXPECT_EQ(fake.liveVideos().front().title, "Night run, part two");
	EXPECT_EQ(fake.liveVideos().front().description, "From the harbour");
	EXPECT_EQ(fake.liveVideos().front().status, "LIVE");
	EXPECT_TRUE(alerts.empty());
}

TEST_F(FacebookDialogTest, TheButtonsReadCancelOkOnlyWhileGoingLive)
{
	struct Case {
		int status;
		bool cancelFirst;
	};
	for (const Case &c : {Case{VTOPlatformApi::PrepareLive, true}, Case{VTOPlatformApi::Normal, false},
			      Case{VTOPlatformApi::Living, false}}) {
		SCOPED_TRACE(c.status);
		VTOPlatformApi::instance()->setLiveStatusForTesting(c.status);
		open();
		// The button positions mean something only after the dialog has been shown and laid out.
		ASSERT_TRUE(vto::test::waitUntil([this] { return okButton()->isVisible(); }, 5s));
		EXPECT_EQ(child<QPushButton>("cancelButton")->x() < okButton()->x(), c.cancelFirst);
		dialog.reset();
	}
}

TEST_F(FacebookDialogTest, EditingTheTimelineFetchesTheUsersOwnNameWithoutAPermissionCheck)
{
	choose(k_timeline, "facebook.privacy.type.all", k_everyone);
	open();
	okButton()->click();
	ASSERT_TRUE(waitClosed());
	EXPECT_EQ(dialog->result(), QDialog::Accepted);
	// Outside going live, OK on the timeline needs no permission check and must not touch any live
	// video. Its one request to /me is for the user's name.
	EXPECT_EQ(seen(route::permissions), 0);
	EXPECT_EQ(seen(route::liveVideos), 0);
	ASSERT_EQ(seen(route::me), 1);
	EXPECT_EQ(fake.requests(route::me).front().path, "/v18.0/me");
	EXPECT_TRUE(alerts.empty());
}

TEST_F(FacebookDialogTest, EditingAPageOrGroupChecksItsPermissionThenFetchesItsName)
{
	struct Case {
		QString type;
		QString name;
		QString id;
	};
	for (const Case &c : {Case{k_page, "Mina Plays", "77701"}, Case{k_group, "Harbor Runners", "55501"}}) {
		SCOPED_TRACE(c.type.toStdString());
		// The fake keeps counting across both rounds, so each round compares with the numbers it
		// began with.
		const int checks = seen(route::permissions);
		const int items = seen(route::item);
		choose(c.type, c.name, c.id);
		open();
		okButton()->click();
		ASSERT_TRUE(waitClosed());
		EXPECT_EQ(dialog->result(), QDialog::Accepted);
		EXPECT_EQ(seen(route::permissions), checks + 1);
		ASSERT_EQ(seen(route::item), items + 1);
		EXPECT_EQ(fake.requests(route::item).back().path, "/v18.0/" + c.id);
		EXPECT_EQ(seen(route::liveVideos), 0);
		dialog.reset();
	}
	EXPECT_TRUE(alerts.empty());
}

TEST_F(FacebookDialogTest, AStartOnAVanishedPageThenCancelPutsTheRecordBackOnTheTimelineForEveryone)
{
	FacebookUser user = fake.user();
	// The permission check has to pass here, so that the failure under test comes from the
	// live_videos request behind it.
	user.permissions.append({"pages_read_user_content"});
	fake.setUser(user);
	choose(k_page, "Mina Plays", "77701");
	VTOPlatformApi::instance()->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	open();
	// One 400 reply only. The third value is how many requests fail this way.
	fake.fail(route::liveVideos, FacebookFault{400, k_object_missing_body, 1});
	okButton()->click();
	ASSERT_TRUE(vto::test::waitUntil([this] { return !alerts.empty(); }, 10s));
	EXPECT_EQ(alerts.front().properties.value("errorCode").toInt(), 29004);
	EXPECT_TRUE(dialog->isVisible()) << "a failed start keeps the dialog open";
	ASSERT_EQ(seen(route::permissions), 1);
	ASSERT_EQ(seen(route::liveVideos), 1);
	EXPECT_EQ(fake.requests(route::liveVideos).front().path, "/v18.0/77701/live_videos");
	// The choice is stored before the start is answered, so a failed start leaves the vanished
	// page in the record. The cancel below has to undo that.
	EXPECT_EQ(platform->getLivingInfoRef().firstObjectName, k_page) << "OK stored the choice";
	const vto::test::Record failed =
		vto::test::findMessage(vto::test::journalRecords(), "facebook start live failed");
	ASSERT_FALSE(failed.is_null());
	EXPECT_EQ(failed["fields"].value("platformName", ""), "facebook");
	EXPECT_EQ(failed["fields"].value("startLiveFailed", ""),
		  "facebook call create live api failed, veltoCode=29004");

	// Cancel works without a request, so the result can be read straight after the click. The
	// record falls back to the timeline for everyone, not to the destination that no longer
	// exists.
	child<QPushButton>("cancelButton")->click();
	EXPECT_EQ(dialog->result(), QDialog::Rejected);
	const FacebookLivingInfo &info = platform->getLivingInfoRef();
	EXPECT_EQ(info.firstObjectName, k_timeline);
	EXPECT_EQ(info.secondObjectId, k_everyone);
	EXPECT_EQ(info.secondObjectName, "facebook.privacy.type.all");
}

TEST_F(FacebookDialogTest, TwoExpiredTokenFailuresInARowGiveOneAlertAndOneRejection)
{
	choose(k_timeline, "facebook.privacy.type.all", k_everyone);
	VTOPlatformApi::instance()->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	open();
	fake.fail(route::permissions, FacebookFault{400, k_invalid_token_body, 2});
	int expired = 0;
	QObject::connect(VTOChannelDataAPI::instance(), &VTOChannelDataAPI::channelExpired, dialog.get(),
			 [&expired](const QString &, bool toAsk) {
				 EXPECT_FALSE(toAsk);
				 ++expired;
			 });
	// While the first alert is open the user presses OK again and that check fails the same way.
	const auto secondAnswered = [this] {
		// A seen request keeps status 0 until the fake has answered it, so this holds only once
		// the second check has its reply.
		return seen(route::permissions) == 2 && fake.requests(route::permissions).back().status;
	};
	// Runs inside the first alert, so this click starts a second permission check while the first
	// failure is still being handled. A second alert would come through the same handler and be
	// counted in alerts.
	onAlert = [this, secondAnswered](const vto::alerts::AlertRequest &) {
		okButton()->click();
		// Mostly the second reply comes while this alert is open; on a busy
		// machine it may come after the dialog closed: neither may alert.
		vto::test::waitUntil(secondAnswered, 2s);
		QCoreApplication::processEvents();
		return int(QDialogButtonBox::Ok);
	};
	okButton()->click();
	ASSERT_TRUE(waitClosed());
	ASSERT_TRUE(vto::test::waitUntil(secondAnswered, 10s));
	// Time for the second reply to reach the dialog, were it to alert again.
	vto::test::waitUntil([this] { return alerts.size() > 1; }, 500ms);
	EXPECT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts.front().properties.value("errorCode").toInt(), 29003);
	EXPECT_EQ(dialog->result(), QDialog::Rejected);
	EXPECT_EQ(expired, 1);
	EXPECT_EQ(seen(route::liveVideos), 0);
}

TEST_F(FacebookDialogTest, TypedCharactersSearchGamesAndTheClearButtonClearsTheField)
{
	open();
	auto *field = child<VTOFacebookGameLineEdit>("gameLineEdit");
	ASSERT_NE(field, nullptr);
	EXPECT_TRUE(field->isHidden()) << "the game row waits";
	// Shown here to drive the field as it will be used.
	field->show();
	field->setFocus();
	// At a person's pace: a newer search cancels one not yet answered.
	QTest::keyClick(field, 'S');
	// Waiting for each request before the next key makes the counts exact, since a search that is
	// cancelled too early might never reach the fake.
	ASSERT_TRUE(vto::test::waitUntil([this] { return seen(route::search) == 1; }, 10s));
	QTest::keyClick(field, 't');
	ASSERT_TRUE(vto::test::waitUntil([this] { return seen(route::search) == 2; }, 10s));
	EXPECT_EQ(fake.requests(route::search).at(0).query.queryItemValue("q"), "S");
	EXPECT_EQ(fake.requests(route::search).at(1).query.queryItemValue("q"), "St");
	auto *popup = child<QListWidget>("gameListWidget");
	ASSERT_NE(popup, nullptr);
	// Both games set up in SetUp contain "St", so the list must hold two rows, each carrying the
	// same item data as the combo rows.
	ASSERT_TRUE(vto::test::waitUntil([&] { return popup->count() == 2; }, 10s));
	EXPECT_EQ(popup->item(0)->data(Qt::UserRole).value<VTOLoadingComboxItemData>().type, NormalRow);

	QTest::mouseClick(field->findChild<QPushButton *>("pushButtonClear"), Qt::LeftButton);
	EXPECT_TRUE(field->text().isEmpty());
	EXPECT_EQ(popup->count(), 0);
	EXPECT_FALSE(popup->isVisible());
	EXPECT_EQ(seen(route::search), 2) << "clearing searches nothing";
}

TEST_F(FacebookDialogTest, TheLauncherOpensTheFacebookDialogForAFacebookChannel)
{
	QString shown;
	// Queued before the call below, because execLiveInfoDialog() blocks until its dialog closes.
	// The timer fires inside that modal loop, reads the class name and rejects the dialog, which
	// lets the call return.
	QTimer::singleShot(0, [&shown] {
		vto::test::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 10s);
		if (QWidget *modal = QApplication::activeModalWidget()) {
			shown = QString::fromLatin1(modal->metaObject()->className());
			static_cast<QDialog *>(modal)->reject();
		}
	});
	const QVariantMap record{{g_channelUUID, "facebook-launcher-1"},
				 {g_data_type, ChannelType},
				 {"fix_platform_name", "Facebook"},
				 {"access_token", fake.user().longToken}};
	EXPECT_EQ(execLiveInfoDialog(record, nullptr), int(QDialog::Rejected));
	EXPECT_EQ(shown, "VTOLiveInfoFacebook");
}

} // namespace
} // namespace facebook_dialog_test
