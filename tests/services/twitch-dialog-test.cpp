// Twitch's live-information dialog on a stand-in of Twitch's editor page in
// Qt WebEngine: the page shows without its own buttons, OK makes it save,
// what the page reports moves the dialog, the watchdog alerts when the page
// never answers, and the buttons and service line follow the live status.

#include "fake-twitch.h"
#include "journal-records.hpp"
#include "live-fixture.hpp"
#include "obs-app.hpp"
#include "shipped-texts.hpp"
#include "studio-web-app.hpp"
#include "twitch-dashboard-page.h"
#include "webview-test-support.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/twitch/VTOLiveInfoTwitch.h"
#include "VTOPlatformApi/twitch/VTOPlatformTwitch.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOClock.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwebview/browser-panel.h>
#include <libwebview/webview-process.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeTwitch;
using vto::services::TwitchChannel;
using vto::services::TwitchDashboardPage;

namespace twitch_dialog_test {
namespace {

constexpr const char *k_uuid = "{twitch-dialog}";
// The login is also the default user of open(), so the editor page and the fake Helix speak of the
// same account unless a case names another user.
const TwitchChannel k_channel{"141981764", "streamer", "dialog-access-token", "live_141981764_dialogKey",
			      "Just Chatting"};

// Before the test main takes the environment the cases start from: the page
// engine reads it as its first page starts, in a later case.
[[maybe_unused]] const bool g_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

// Each case runs the real VTOLiveInfoTwitch on a real platform object, with two local servers
// behind it: `page` for the editor and `twitch` for Helix. What the page reports gathers in
// pageMessages and what the user would be asked in shownAlerts, so a case drives the dialog
// through its buttons and then compares counts.
class TwitchDialogTest : public live_test::LiveTest {
protected:
	void SetUp() override
	{
		// The page engine's application object, before the engine starts;
		// the studio's own, whose global configuration keeps the cookie id.
		services_test::studioWebApp();
		LiveTest::SetUp();
		// A failed ASSERT inside LiveTest::SetUp() returns from that function alone. Without this
		// check the rest would go on with a half-built fixture.
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast"));
		ASSERT_TRUE(App()->InitGlobalConfig());
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_TRUE(page.start());
		ASSERT_TRUE(twitch.start());
		twitch.addChannel(k_channel);
		// Written only after both servers have started, because baseUrl() carries the port the
		// page server got.
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(
			settings, QStringLiteral("[pages]\ntwitch_dashboard_url=%1\n").arg(page.baseUrl()).toUtf8()));
		// The [pages] section written just above has to survive this call: the dialog's address is
		// built on it.
		ASSERT_TRUE(twitch.writeSettings(settings, true));
		vto::settings::useFile(settings);
		// Twitch's own platform class, not the fixture's fakes.
		api->setPlatformFactory({});
		// Stands in for the user: the alert is kept for the case to inspect and answered with OK
		// at once, so no modal box blocks the run. The expired-login case depends on this OK to
		// get its dialog rejected.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			shownAlerts.push_back(request);
			return int(QDialogButtonBox::Ok);
		});
		// With the shipped texts installed, label and tooltip texts can be compared with the same
		// table the translator reads.
		qApp->installTranslator(&texts);
	}

	// Takes things down from the user's side inward. The dialog goes first because it was built on
	// the platform the fixture's api handed out, and the two servers stop last, when nothing is
	// left to ask them.
	void TearDown() override
	{
		dialog.reset();
		// A SetUp() that stopped early may leave no api, and TearDown() still runs then.
		if (api)
			api->setLiveStatusForTesting(VTOPlatformApi::Normal);
		qApp->removeTranslator(&texts);
		// The handler captures this fixture, so it must not stay registered once the fixture is
		// gone.
		vto::alerts::clearHandler();
		vto::settings::useFile({});
		LiveTest::TearDown();
		page.stop();
		twitch.stop();
	}

	// A signed-in Twitch channel of that user, its platform built.
	void seedChannel(const QString &userName)
	{
		// Only the names follow userName; the broadcaster id and the token are k_channel's
		// whatever user is passed. Created now with 3600 to run, the login does not start out
		// expired.
		const QVariantMap record{{g_channelUUID, QString::fromLatin1(k_uuid)},
					 {g_data_type, ChannelType},
					 {QStringLiteral("channel_name"), QStringLiteral("Twitch")},
					 {QStringLiteral("fix_platform_name"), QStringLiteral("Twitch")},
					 {g_channelStatus, Valid},
					 {g_channelUserStatus, Enabled},
					 {g_nickName, userName},
					 {g_userName, userName},
					 {QStringLiteral("broadcast_id"), k_channel.broadcasterId},
					 {g_channelToken, k_channel.accessToken},
					 {g_createTime, QDateTime::currentDateTime()},
					 {g_expires_in, 3600}};
		store->addChannelInfo(record, false);
		// onActive() looks the channel up by its id, so the store has to hold the record before
		// the call below.
		ASSERT_TRUE(vto::test::waitUntil([this] { return store->isChannelInfoExists(k_uuid); }, 5s));
		api->onActive(k_uuid);
		platform = api->getPlatformTwitch();
		ASSERT_NE(platform, nullptr);
	}

	// The dialog on that user's page with the live status given, shown.
	void open(TwitchDashboardPage::Behaviour behaviour, int status = VTOPlatformApi::Normal,
		  const QString &user = QStringLiteral("streamer"))
	{
		// The page's behaviour and the live status are both set before the dialog is made: the
		// dialog loads this user's page, and it arranges its buttons by the status it finds while
		// being built.
		page.addUser(user, behaviour);
		seedChannel(user);
		api->setLiveStatusForTesting(status);
		dialog = std::make_unique<VTOLiveInfoTwitch>(platform, nullptr);
		ASSERT_NE(dialog->browserWidget(), nullptr);
		auto *web = dialog->browserWidget()->findChild<QCefWidget *>();
		ASSERT_NE(web, nullptr);
		// Connected before the dialog is shown and before the case waits for anything, so the
		// page's first report is not missed. With the dialog as context, the connection ends when
		// the dialog is destroyed.
		QObject::connect(web, &QCefWidget::msgRecevied, dialog.get(),
				 [this](const QString &type, const QJsonObject &message) {
					 // Kept as "type:data", for example "twitch:pageShow", which is the form
					 // messagesOf() compares with.
					 pageMessages.push_back(type + ":" + message.value("data").toString());
				 });
		dialog->show();
	}

	// Counts repeats too, so a case can tell one report from several. Only messages of type
	// "twitch" match.
	int messagesOf(const QString &event) const
	{
		return int(std::count(pageMessages.begin(), pageMessages.end(), "twitch:" + event));
	}

	bool waitForPageShow()
	{
		// Both conditions are needed: this fixture's listener and the dialog's own handling of
		// pageShow are separate, so the message may be counted while the dialog is still covered.
		return vto::test::waitUntil([this] { return messagesOf("pageShow") > 0 && !dialog->isLoading(); }, 20s);
	}

	// A script's answer in the dialog's page.
	QVariant evaluate(const QString &script)
	{
		auto *view = dialog->browserWidget()->findChild<QWebEngineView *>();
		if (!view)
			return {};
		QVariant result;
		bool answered = false;
		view->page()->runJavaScript(script, [&](const QVariant &value) {
			result = value;
			answered = true;
		});
		vto::test::waitUntil([&] { return answered; }, 5s);
		return result;
	}

	// Matches the whole message text, not a part of it. A record without a message counts as an
	// empty one and so does not match the texts asked for here.
	static int journalCount(const std::string &message)
	{
		int count = 0;
		for (const auto &record : vto::test::journalRecords())
			count += record.value("message", std::string()) == message ? 1 : 0;
		return count;
	}

	TwitchDashboardPage page;
	FakeTwitch twitch;
	vto::test::ShippedTexts texts;
	// Not owned here: seedChannel() fills it from the api.
	VTOPlatformTwitch *platform = nullptr;
	std::unique_ptr<VTOLiveInfoTwitch> dialog;
	std::vector<QString> pageMessages;
	std::vector<vto::alerts::AlertRequest> shownAlerts;
};

TEST_F(TwitchDialogTest, ThePageShowsWithoutItsButtonsAndASaveOutsidePreparationAcceptsThoughTheChannelRequestFails)
{
	// The status is Normal in this case, so the category request is the only one to Helix. Its
	// failure may cost the category but must not keep the dialog from accepting.
	twitch.fail("GET /helix/channels", {500});
	open(TwitchDashboardPage::Behaviour::Saves);
	EXPECT_TRUE(dialog->isLoading()) << "covered until the page reports it shows";
	EXPECT_EQ(platform->receiverWidget.data(), dialog.get());
	ASSERT_TRUE(waitForPageShow());
	EXPECT_EQ(page.loads("streamer"), 1);
	EXPECT_FALSE(dialog->isWatchdogRunning());
	// The computed style is read, not the element's own attribute, so it shows what the user sees
	// however the page script applied its rule.
	EXPECT_EQ(evaluate("getComputedStyle(document.querySelector('div.edit-stream-info-buttons')).display"),
		  QVariant("none"));
	EXPECT_EQ(evaluate("getComputedStyle(document.querySelector('div.edit-stream-info-popout')).backgroundColor"),
		  QVariant("rgb(39, 39, 39)"));

	dialog->findChild<QPushButton *>("pushButtonOk")->click();
	EXPECT_TRUE(dialog->isLoading());
	ASSERT_TRUE(vto::test::waitUntil([this] { return !dialog->isVisible(); }, 20s));
	EXPECT_EQ(dialog->result(), QDialog::Accepted);
	EXPECT_FALSE(dialog->isLoading());
	EXPECT_TRUE(shownAlerts.empty());
	// The page pressed its own hidden button: the save started and succeeded.
	EXPECT_EQ(messagesOf("clickStart"), 1);
	EXPECT_EQ(messagesOf("saveSuccess"), 1);
	// The failed request leaves one journal entry and, as checked above, no alert.
	EXPECT_EQ(journalCount("get channel info is false"), 1);
	EXPECT_EQ(twitch.routes(), QStringList{"GET /helix/channels"}) << "no stream key outside preparation";
}

TEST_F(TwitchDialogTest, APageThatNeverShowsItsButtonsEndsInTheLoadFailureAlertWithTheDialogOpen)
{
	// Ten seconds in a tenth of a second.
	vto::clock::setSpeedForTesting(100);
	// The page is served normally but its button row never comes, so pageShow is never reported
	// and the watchdog alone can uncover the dialog.
	open(TwitchDashboardPage::Behaviour::NeverShowsRow);
	ASSERT_TRUE(vto::test::waitUntil([this] { return !shownAlerts.empty(); }, 10s));
	const vto::alerts::AlertRequest &alert = shownAlerts.front();
	EXPECT_EQ(alert.properties.value("customErrName").toString(), VTOErrCustomKey_LoadLiveInfoFailed);
	EXPECT_EQ(alert.properties.value("args").toMap().value("detail").toString(), "twitch load liveinfo failed");
	EXPECT_FALSE(dialog->isLoading());
	EXPECT_TRUE(dialog->isVisible());
	EXPECT_EQ(journalCount("show twitch update timeout alert."), 1);

	// The page loaded all the same, and a single shot stays single.
	ASSERT_TRUE(vto::test::waitUntil([this] { return page.loads("streamer") == 1; }, 10s));
	EXPECT_FALSE(dialog->isWatchdogRunning());
	EXPECT_EQ(shownAlerts.size(), 1u);
	EXPECT_EQ(messagesOf("pageShow"), 0);
}

// The page goes on reporting isErrorInput while the error stands, but the dialog acts on the first
// report after an OK and ignores the rest. Pressing OK arms it again: two presses give two journal
// entries, however many reports arrive.
TEST_F(TwitchDialogTest, RepeatedInputErrorsAfterOkUncoverTheFormOnceUntilOkIsPressedAgain)
{
	open(TwitchDashboardPage::Behaviour::InputError);
	ASSERT_TRUE(waitForPageShow());
	EXPECT_EQ(messagesOf("isErrorInput"), 0);

	auto *ok = dialog->findChild<QPushButton *>("pushButtonOk");
	ok->click();
	EXPECT_TRUE(dialog->isLoading());
	// The page repeats its error every second.
	ASSERT_TRUE(vto::test::waitUntil([this] { return messagesOf("isErrorInput") >= 3; }, 15s));
	EXPECT_FALSE(dialog->isLoading());
	EXPECT_TRUE(dialog->isVisible()) << "open for the correction";
	EXPECT_EQ(journalCount("isErrorInput--update live info failed"), 1);
	EXPECT_FALSE(dialog->isWatchdogRunning());

	ok->click();
	EXPECT_TRUE(dialog->isLoading());
	// Taken after the second click, so only new reports count: with 3 seen so far, the wait ends
	// at 5.
	const int seen = messagesOf("isErrorInput");
	ASSERT_TRUE(vto::test::waitUntil([&] { return messagesOf("isErrorInput") >= seen + 2; }, 15s));
	EXPECT_FALSE(dialog->isLoading());
	EXPECT_EQ(journalCount("isErrorInput--update live info failed"), 2);
	EXPECT_EQ(messagesOf("saveSuccess"), 0);
	EXPECT_TRUE(shownAlerts.empty());
}

// Two independent inputs are crossed here. The live status decides the button order, with Cancel
// first only while preparing; the channel's switch decides the service line and tooltip, so "idle"
// and "live" read alike and "switched off" differs.
TEST_F(TwitchDialogTest, CancelAndTheServiceLineFollowTheLiveStatusAndTheChannelsSwitch)
{
	const struct {
		const char *name;
		int status;
		bool active;
		bool cancelFirst;
		const char *service;
		const char *tooltip;
	} cases[] = {
		{"preparing", VTOPlatformApi::PrepareLive, true, true, "Twitch.Rtmps.Service.Output",
		 "Twitch.Service.On.Tooltip"},
		{"idle", VTOPlatformApi::Normal, true, false, "Twitch.Rtmps.Service.Output",
		 "Twitch.Service.On.Tooltip"},
		{"live", VTOPlatformApi::Living, true, false, "Twitch.Rtmps.Service.Output",
		 "Twitch.Service.On.Tooltip"},
		{"switched off", VTOPlatformApi::Normal, false, false, "Twitch.Default.Service.Output",
		 "Twitch.Service.Off.Tooltip"},
	};
	page.addUser("streamer", TwitchDashboardPage::Behaviour::Saves);
	seedChannel("streamer");
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		platform->isActive = c.active;
		api->setLiveStatusForTesting(c.status);
		// A new dialog for each row, built after the switch and status are set and never shown:
		// construction alone has to settle the order and the texts.
		VTOLiveInfoTwitch view(platform, nullptr);
		auto *ok = view.findChild<QPushButton *>("pushButtonOk");
		auto *cancel = view.findChild<QPushButton *>("pushButtonCancel");
		auto *buttons = view.findChild<QHBoxLayout *>("horizontalLayout_4");
		ASSERT_TRUE(ok && cancel && buttons);
		EXPECT_EQ(buttons->indexOf(cancel) < buttons->indexOf(ok), c.cancelFirst);
		EXPECT_EQ(view.findChild<QLabel *>("twitchService")->text(), texts.texts.value(c.service));
		EXPECT_EQ(view.findChild<QPushButton *>("labelTooltip")->toolTip(), texts.texts.value(c.tooltip));
		// A key missing from the shipped texts could make the comparison above pass with two empty
		// strings; this check rules that out.
		EXPECT_FALSE(texts.texts.value(c.service).isEmpty()) << "shipped";
		EXPECT_EQ(ok->focusPolicy(), Qt::NoFocus);
		EXPECT_EQ(cancel->focusPolicy(), Qt::NoFocus);
		api->setLiveStatusForTesting(VTOPlatformApi::Normal);
	}
	// The row "switched off" came last and left the platform inactive.
	platform->isActive = true;
}

// A stored name is data, so its separators must not change the address. In
// "../../other/page?x=1#y" each slash becomes %2F, the question mark %3F, the equals sign %3D and
// the hash %23, while the dots stay, and the whole remains one segment between "/popout/u/" and
// "/stream-manager".
TEST_F(TwitchDialogTest, TheEditorAddressKeepsTheStoredUserNameInItsOwnPathSegment)
{
	const QString base = page.baseUrl() + "/popout/u/";
	const struct {
		const char *name;
		const char *segment;
	} cases[] = {
		{"velto_tester", "velto_tester"},
		{"", ""},
		{"../../other/page?x=1#y", "..%2F..%2Fother%2Fpage%3Fx%3D1%23y"},
		{"a b", "a%20b"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const QString url = VTOLiveInfoTwitch::pageUrl(c.name);
		EXPECT_EQ(url, base + c.segment + "/stream-manager/edit-stream-info");
		// Parsed again as a URL, the path must still hold everything: a bare question mark or hash
		// would have cut it short and begun a query or a fragment.
		EXPECT_EQ(QUrl(url).path(QUrl::FullyEncoded),
			  QUrl(base).path() + c.segment + "/stream-manager/edit-stream-info");
	}
}

// The first success already starts the key request, so the second one arrives with that work begun
// or done. It must not start another, or the stream key would be asked for twice.
TEST_F(TwitchDialogTest, TwoSaveSuccessesWhilePreparingAskForTheKeyOnceAndAccept)
{
	open(TwitchDashboardPage::Behaviour::SavesTwice, VTOPlatformApi::PrepareLive, k_channel.login);
	ASSERT_TRUE(waitForPageShow());
	dialog->findChild<QPushButton *>("pushButtonOk")->click();
	// Waiting for the second report first makes sure the dialog's page really sent both before the
	// requests are counted.
	ASSERT_TRUE(vto::test::waitUntil([this] { return messagesOf("saveSuccess") >= 2; }, 20s));
	ASSERT_TRUE(vto::test::waitUntil([this] { return !dialog->isVisible(); }, 20s));
	ASSERT_TRUE(settle());
	EXPECT_EQ(dialog->result(), QDialog::Accepted);
	EXPECT_EQ(twitch.requestsTo("GET /helix/streams/key").size(), 1);
	EXPECT_EQ(twitch.requestsTo("GET /helix/channels").size(), 1) << "the category after the key";
	EXPECT_EQ(QString::fromStdString(platform->streamKey), k_channel.streamKey);
	const auto records = vto::test::journalRecords();
	const int success = vto::test::indexOfMessage(records, "twitch start live success");
	// A missing message gives a negative index, which must stop the case before it is cast to
	// size_t and used on the records.
	ASSERT_GE(success, 0);
	EXPECT_EQ(records[size_t(success)]["fields"]["platformName"], "twitch");
	EXPECT_EQ(records[size_t(success)]["fields"]["startLiveStatus"], "Success");
	EXPECT_TRUE(shownAlerts.empty());
}

TEST_F(TwitchDialogTest, AFailedKeyRequestWhilePreparingAlertsAndKeepsTheDialogOpenForAnotherTry)
{
	// One status in the list fails one request, so the first OK meets the 500 and the second OK
	// gets the key.
	twitch.fail("GET /helix/streams/key", {500});
	open(TwitchDashboardPage::Behaviour::Saves, VTOPlatformApi::PrepareLive, k_channel.login);
	ASSERT_TRUE(waitForPageShow());
	auto *ok = dialog->findChild<QPushButton *>("pushButtonOk");
	ok->click();
	ASSERT_TRUE(vto::test::waitUntil([this] { return !shownAlerts.empty(); }, 20s));
	// The alert is answered while the failure is still being handled, so the cover may come off a
	// little after the alert is recorded.
	ASSERT_TRUE(vto::test::waitUntil([this] { return !dialog->isLoading(); }, 10s));
	EXPECT_TRUE(dialog->isVisible());
	const auto records = vto::test::journalRecords();
	const int failed = vto::test::indexOfMessage(records, "twitch start live failed");
	ASSERT_GE(failed, 0);
	EXPECT_EQ(records[size_t(failed)]["fields"]["startLiveStatus"], "Failed");
	EXPECT_EQ(records[size_t(failed)]["fields"]["startLiveFailed"],
		  "Twitch Start Failed, twitch stream key api failed");
	EXPECT_GE(vto::test::indexOfMessage(records, "twitch stream key api failed"), 0);
	// The category is asked for only once the key has come, so a failed key request leaves Helix
	// without this one.
	EXPECT_EQ(twitch.requestsTo("GET /helix/channels").size(), 0);

	// The fault took one request: OK again saves again and goes on.
	ok->click();
	ASSERT_TRUE(vto::test::waitUntil([this] { return !dialog->isVisible(); }, 20s));
	EXPECT_EQ(dialog->result(), QDialog::Accepted);
	// One failed and one answered request; the single alert below belongs to the first.
	EXPECT_EQ(twitch.requestsTo("GET /helix/streams/key").size(), 2);
	EXPECT_EQ(shownAlerts.size(), 1u);
}

// Unlike the 500 above, a 401 cannot be cured by pressing OK in the dialog again. The fixture's
// handler confirms the alert, and the dialog then closes itself as rejected.
TEST_F(TwitchDialogTest, AnExpiredLoginConfirmedInItsAlertRejectsTheDialog)
{
	twitch.fail("GET /helix/streams/key", {401});
	open(TwitchDashboardPage::Behaviour::Saves, VTOPlatformApi::PrepareLive, k_channel.login);
	ASSERT_TRUE(waitForPageShow());
	dialog->findChild<QPushButton *>("pushButtonOk")->click();
	ASSERT_TRUE(vto::test::waitUntil([this] { return !dialog->isVisible(); }, 20s));
	EXPECT_EQ(dialog->result(), QDialog::Rejected);
	ASSERT_EQ(shownAlerts.size(), 1u);
	EXPECT_EQ(shownAlerts.front().properties.value("errorCode").toInt(), 10002);
}

} // namespace
} // namespace twitch_dialog_test
