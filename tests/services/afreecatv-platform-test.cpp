// The AfreecaTV platform and its dialog against the fake AfreecaTV over real
// HTTP: the dialog's load and save (main page, dashboard, update), the login
// redirect, the category tree fetched once, the channel refresh, the share
// links by live status, the back end's start and chat items with the login
// cookie only where it is safe, and the dialog itself.

#include "fake-afreecatv.h"
#include "journal-records.hpp"
#include "live-fixture.hpp"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/afreecatv/VTOLiveInfoAfreecaTV.h"
#include "VTOPlatformApi/afreecatv/VTOPlatformAfreecaTV.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::AfreecaChannel;
using vto::services::AfreecaFault;
using vto::services::AfreecaSeenRequest;
using vto::services::FakeAfreecaTV;
namespace route = vto::services::afreeca_route;

namespace afreecatv_platform_test {
namespace {

// The one id the tests use for the seeded channel: seed() stores the record under it, and the
// platform and the record are looked up by it afterwards.
constexpr const char *k_uuid = "{afreecatv-tester}";
// Read from refreshed records. A key that is absent reads as an empty string, so comparing with an
// empty text also shows that no failure text was written.
const QString k_login_failed_key = QStringLiteral("channelSreLoginFailed");

// The state each test starts from. The fixture keeps a copy in `channel`; a test that changes a
// field hands the copy to the fake again with addChannel().
AfreecaChannel tester()
{
	AfreecaChannel channel;
	channel.userId = QStringLiteral("aftester");
	// seed() puts this same string into the stored record, so the tests can compare it with the
	// request header and with the start and chat items, and search the journals for it.
	channel.cookie = QStringLiteral("PdboxTicket=ticket-of-tester; PdboxUser=aftester");
	channel.nickname = QStringLiteral("Tester");
	// Hyphens of its own: the base key is still user id, one hyphen, the key.
	channel.streamKey = QStringLiteral("ab-cd-ef");
	// An empty password means a broadcast without one: the platform is then expected to report
	// hasPassword as false.
	channel.password = QString();
	channel.title = QStringLiteral("Evening talk");
	// This number sits on the second level of the tree below, so its full name joins two entries:
	// "Games > League of Legends".
	channel.category = QStringLiteral("00040019");
	channel.rtmpServer = QStringLiteral("rtmp://127.0.0.1:1/app");
	channel.hashtags = QStringLiteral("talk,evening");
	return channel;
}

// A small tree of our own: two levels, and a number both at the top and below.
const QByteArray k_category_script = "var szBroadCategory = {\"CHANNEL\":{\"BROAD_CATEGORY\":["
				     "{\"cate_name\":\"Games\",\"cate_no\":\"00040000\",\"child\":["
				     "{\"cate_name\":\"League of Legends\",\"cate_no\":\"00040019\"}]},"
				     "{\"cate_name\":\"Talk\",\"cate_no\":\"00130000\"}]}};";

// Runs the real platform class against the fake service, with the settings file, store and alert
// handler under the test's control. `channel` is the test's own copy of what the service holds,
// and `platform` is borrowed from `api`, so the fixture never deletes it.
class AfreecaPlatformTest : public live_test::LiveTest {
protected:
	void SetUp() override
	{
		LiveTest::SetUp();
		// A failed ASSERT in the base SetUp only leaves that function. Without this check the
		// steps below would go on with an api or store that may not be there.
		if (HasFatalFailure())
			return;
		// The journal goes to a fresh directory before any platform exists, so what the platform
		// writes can be read back by the tests that look for records or for the cookie.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		// Has to run before useBackend(), which writes the fake's addresses into the settings
		// file.
		ASSERT_TRUE(afreeca.start());
		afreeca.addChannel(channel);
		// Both locales get the same tree, so the expected names do not depend on which of the two
		// is requested.
		for (const char *locale : {"ko_KR", "en_US"})
			afreeca.setCategoryScript(QLatin1String(locale), k_category_script);
		// Set before useBackend(), which writes to this path and then makes it the active settings
		// file.
		settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		useBackend(QStringLiteral("http://127.0.0.1:1"));
		// AfreecaTV's own platform class, not the fixture's fakes.
		api->setPlatformFactory({});
		// The handler reads alertAnswer at the moment of each alert, so a test can change the
		// answer between cases. It captures the fixture, which is why TearDown has to clear it.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			shownAlerts.push_back(request);
			return alertAnswer;
		});
		// Last, because it creates the platform, which relies on the settings, the factory and the
		// fake prepared above.
		seed();
	}

	// Runs even when SetUp stopped early, so each step has to cope with a half-built fixture.
	void TearDown() override
	{
		// The dialog works on `platform`, and its destruction resets platform->receiverWidget, so
		// it has to go while the platform still exists.
		dialog.reset();
		// api can still be null here if the base SetUp failed.
		if (api)
			api->setLiveStatusForTesting(VTOPlatformApi::Normal);
		LiveTest::TearDown();
		// Cleared only after the base teardown, so an alert raised while the platform goes away
		// still reaches the handler, whose fixture members are alive until then.
		vto::alerts::clearHandler();
		vto::settings::useFile({});
		afreeca.stop();
	}

	// The settings: this back end ahead of the fake's addresses.
	void useBackend(const QString &baseUrl)
	{
		// The [backend] section is written first, the fake's entries follow, and useFile() comes
		// last so that it names the finished file. A failed ASSERT leaves only this function, and
		// the caller then goes on with the settings used before.
		ASSERT_TRUE(vto::test::writeFile(settingsPath, "[backend]\nbase_url=" + baseUrl.toUtf8() + "\n"));
		ASSERT_TRUE(afreeca.writeSettings(settingsPath, true));
		vto::settings::useFile(settingsPath);
	}

	// Stores one valid, enabled channel and fetches the platform object that belongs to it. The
	// user id, nickname and cookie come from `channel`, so the store and the fake agree at the
	// start.
	void seed()
	{
		const QVariantMap record{{g_channelUUID, k_uuid},
					 {g_data_type, ChannelType},
					 {QStringLiteral("channel_name"), QStringLiteral("afreecaTV")},
					 {QStringLiteral("fix_platform_name"), QStringLiteral("afreecaTV")},
					 {g_channelStatus, Valid},
					 {g_channelUserStatus, Enabled},
					 {g_subChannelId, channel.userId},
					 {g_nickName, channel.nickname},
					 {QStringLiteral("cookie"), channel.cookie}};
		store->addChannelInfo(record, false);
		// The record may appear only after addChannelInfo() has returned, and onActive() needs it
		// to be there.
		ASSERT_TRUE(vto::test::waitUntil([this] { return store->isChannelInfoExists(k_uuid); }, 5s));
		api->onActive(k_uuid);
		// The cast yields null for any other platform class, so the assertion below also shows
		// that clearing the factory in SetUp took effect.
		platform = qobject_cast<VTOPlatformAfreecaTV *>(api->getExistedPlatformById(k_uuid));
		ASSERT_NE(platform, nullptr);
	}

	// Runs a step and waits for its answer; empty when none came.
	std::optional<bool> step(const std::function<void(const VTOPlatformAfreecaTV::StepCallback &)> &run)
	{
		// Shared with the callback rather than kept as a plain local: if the wait runs out, step()
		// returns while the answer may still come later, and a reference to a local would then
		// dangle.
		auto result = std::make_shared<std::optional<bool>>();
		run([result](bool ok) { *result = ok; });
		// The outcome of the wait is not checked here. After a timeout the optional stays empty,
		// which equals neither optional(true) nor optional(false), so the caller's comparison
		// fails.
		vto::test::waitUntil([&] { return result->has_value(); }, 10s);
		return *result;
	}

	std::optional<bool> load(bool isUpdate = false)
	{
		return step(
			[this, isUpdate](const auto &done) { platform->requestDashborad(done, platform, isUpdate); });
	}

	// Capturing the title by reference is enough because step() calls the lambda before it
	// returns.
	std::optional<bool> save(const QString &title)
	{
		return step([this, &title](const auto &done) { platform->saveSettings(done, title); });
	}

	// Refreshes from the stored record and returns the list handed to the callback, without
	// reading the store again. After a timeout the list is empty, so the callers' check for
	// exactly one record stops the test.
	QList<QVariantMap> refresh()
	{
		auto records = std::make_shared<std::optional<QList<QVariantMap>>>();
		const QVariantMap source = store->getChannelInfo(k_uuid);
		platform->requestChannelInfo(source, [records](const QList<QVariantMap> &list) { *records = list; });
		EXPECT_TRUE(vto::test::waitUntil([&] { return records->has_value(); }, 10s));
		return records->value_or(QList<QVariantMap>());
	}

	// Names in the order the fake lists its requests, so a comparison checks the sequence as well
	// as the set.
	QStringList routes() const
	{
		QStringList names;
		for (const AfreecaSeenRequest &request : afreeca.requests())
			names << request.route;
		return names;
	}

	// `count` is the number of requests noted before a step. With three requests listed and a
	// count of 2, only the third is returned.
	QStringList routesSince(int count) const { return routes().mid(count); }

	AfreecaChannel channel = tester();
	FakeAfreecaTV afreeca;
	QString settingsPath;
	VTOPlatformAfreecaTV *platform = nullptr;
	// Owned by the fixture, so a test that leaves early on a failed ASSERT still has its dialog
	// destroyed by TearDown in the right order.
	std::unique_ptr<VTOLiveInfoAfreecaTV> dialog;
	std::vector<vto::alerts::AlertRequest> shownAlerts;
	// Ok confirms an alert. The expired login takes effect only with this answer; Cancel leaves
	// the channel as it is.
	int alertAnswer = int(QDialogButtonBox::Ok);
};

// ---- Loading and saving ----------------------------------------------------------------

TEST_F(AfreecaPlatformTest, OkWhilePreparingReadsTheKeyAndThePasswordFromTheMainPage)
{
	struct Case {
		const char *name;
		QString password;
	};
	// The main page carries the password inside single quotes, so an apostrophe within it checks
	// that the value is not cut off at the first quote.
	const Case cases[] = {{"no password", QString()}, {"a password", QStringLiteral("se'cret")}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		channel.password = c.password;
		afreeca.addChannel(channel);
		api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
		// Set to true beforehand, so that finding it false after the save proves the save reset
		// it.
		platform->m_IsChatDisabled = true;
		ASSERT_EQ(load(), std::optional<bool>(true));
		EXPECT_EQ(platform->getLiveInfo().title, channel.title);
		EXPECT_EQ(platform->getLiveInfo().rtmpServer, channel.rtmpServer);
		// Taken after load(), which keeps the dashboard and category requests out of the
		// comparison.
		const int before = int(afreeca.requests().size());
		// The title as loaded: the main page alone, no update.
		EXPECT_EQ(save(channel.title), std::optional<bool>(true));
		EXPECT_EQ(routesSince(before), QStringList{route::mainPage});
		const AfreecaTVBroadcastInfo &info = platform->getLiveInfo();
		EXPECT_EQ(info.streamKey, "aftester-ab-cd-ef");
		EXPECT_EQ(info.hasPassword, !c.password.isEmpty());
		EXPECT_EQ(info.password, c.password);
		// Saving while preparing opens the chat again; a password keeps it private.
		EXPECT_FALSE(platform->m_IsChatDisabled);
		// The chat counts as disabled through the password alone, even though m_IsChatDisabled has
		// just been found false.
		EXPECT_EQ(platform->getIsChatDisabled(), !c.password.isEmpty());
		EXPECT_EQ(afreeca.requests(route::mainPage).last().headers.value("cookie"), channel.cookie.toUtf8());
	}
	EXPECT_TRUE(shownAlerts.empty());
}

// The dashboard is read again before the update (its title overwriting
// nothing), the form carries every value back, and the title is kept only
// when the service answers "result" 1.
TEST_F(AfreecaPlatformTest, AChangedTitleIsWrittenBackAndKeptOnlyWhenTheServiceTakesIt)
{
	struct Case {
		const char *name;
		int result;
		bool ok;
	};
	const Case cases[] = {{"taken", 1, true}, {"refused", 0, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		channel.title = QStringLiteral("Evening talk");
		channel.hashtags = QStringLiteral("talk,evening");
		channel.password = QStringLiteral("pw");
		// Puts the service back to the starting values, because the case before left other ones
		// there; the load() below then does the same for the platform's copy.
		afreeca.addChannel(channel);
		api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
		ASSERT_EQ(load(), std::optional<bool>(true));
		// Changed on the site meanwhile: the new hashtags go back, the title does not come in.
		AfreecaChannel changed = channel;
		changed.title = QStringLiteral("Title set on the site");
		changed.hashtags = QStringLiteral("changed,on,site");
		afreeca.addChannel(changed);
		afreeca.scriptUpdateResults({c.result});
		shownAlerts.clear();
		// Emptied so that a text found afterwards can only come from this case.
		platform->m_failedText.clear();
		const int before = int(afreeca.requests().size());

		EXPECT_EQ(save(QStringLiteral("Morning talk")), std::optional<bool>(c.ok));
		EXPECT_EQ(routesSince(before), (QStringList{route::mainPage, route::dashboard, route::update}));
		const QMap<QString, QString> form = afreeca.requests(route::update).last().form;
		// The whole form is compared, so an extra or a lost field fails too. The title is the
		// typed one, the hashtags come from the second dashboard read, and the password "pw" shows
		// up as broad_pwd_chk "1" together with access_code.
		const QMap<QString, QString> expected{{"work", "setDashboardInfo"}, {"broad_pwd_chk", "1"},
						      {"access_code", "pw"},        {"category", "00040019"},
						      {"title", "Morning talk"},    {"hashtags", "changed,on,site"},
						      {"broad_grade", "0"},         {"broad_hidden", "0"},
						      {"broad_tune_out", "0"},      {"paid_promotion", "0"}};
		EXPECT_EQ(form, expected);
		if (c.ok) {
			EXPECT_EQ(platform->getLiveInfo().title, "Morning talk");
			EXPECT_TRUE(shownAlerts.empty());
		} else {
			// After a refusal the title is still the one first loaded: neither the typed "Morning
			// talk" nor the "Title set on the site" that the second read returned.
			EXPECT_EQ(platform->getLiveInfo().title, "Evening talk");
			// Only the shape of the text is fixed here: the prefix, then a whole number that may
			// be negative.
			EXPECT_TRUE(QRegularExpression("^updateAPI-unknown-code:-?\\d+$")
					    .match(platform->m_failedText)
					    .hasMatch())
				<< platform->m_failedText.toStdString();
			EXPECT_EQ(shownAlerts.size(), 1u);
		}
	}
}

// With nothing to write and no broadcast in preparation, the callback runs inside saveSettings()
// itself. That is also what makes capturing the local `answer` by reference valid.
TEST_F(AfreecaPlatformTest, AnUnchangedTitleOutsidePreparingIsAnsweredBeforeSaveReturns)
{
	ASSERT_EQ(load(), std::optional<bool>(true));
	const int before = int(afreeca.requests().size());
	std::optional<bool> answer;
	platform->saveSettings([&answer](bool ok) { answer = ok; }, channel.title);
	EXPECT_EQ(answer, std::optional<bool>(true));
	// Lets queued work run first, so that a request sent late would be counted as well.
	vto::test::drainEvents();
	EXPECT_EQ(int(afreeca.requests().size()), before);
}

// A main page without a key: the login redirect (its https or http form)
// is an expired login, any other page a service without a key.
TEST_F(AfreecaPlatformTest, TheLoginRedirectAlertsAnExpiredLoginAndClosesTheDialog)
{
	const QString login = afreeca.loginPageUrl();
	// The anchor limits the replacement to the scheme at the start; host, port and path stay those
	// of the fake's login page.
	const QString httpsLogin = QString(login).replace(QRegularExpression("^http:"), "https:");
	// `answer` is the button given to the alert, and `expired` says whether the dialog is closed
	// and the channel reported. An empty failedText means that only the prefix of the failure text
	// is checked.
	struct Case {
		const char *name;
		QString page;
		int answer;
		bool expired;
		QString failedText;
	};
	// An unconfirmed alert still leaves the "token expired" text, but nothing is closed or
	// reported. A redirect to another host is not taken for the login page, and a page that has a
	// password but no key counts as a failure like any other.
	const Case cases[] = {
		{"http form", "<script>location.href='" + login + "?szFrom=full';</script>", int(QDialogButtonBox::Ok),
		 true, "requestStreamKeyAndPassword-token expired-code:10002"},
		{"https form", "<script>location.href='" + httpsLogin + "';</script>", int(QDialogButtonBox::Ok), true,
		 "requestStreamKeyAndPassword-token expired-code:10002"},
		{"alert not confirmed", "<script>location.href='" + login + "';</script>",
		 int(QDialogButtonBox::Cancel), false, "requestStreamKeyAndPassword-token expired-code:10002"},
		{"another site",
		 "<script>location.href='https://example.invalid/login.php';</script>",
		 int(QDialogButtonBox::Ok),
		 false,
		 {}},
		{"no key", "<html><script>var BROADPW = 'pw';</script></html>", int(QDialogButtonBox::Ok), false, {}},
	};
	// While preparing, a save reads the main page even for an unchanged title. Outside it, the
	// save below would be answered without any request.
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	ASSERT_EQ(load(), std::optional<bool>(true));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		afreeca.setMainPage(channel.userId, c.page.toUtf8());
		alertAnswer = c.answer;
		shownAlerts.clear();
		// Both spies are made anew for each case, so their counts start at zero.
		QSignalSpy closed(platform, &VTOPlatformAfreecaTV::closeDialogByExpired);
		QSignalSpy expired(store, &VTOChannelDataAPI::channelExpired);
		const QString keyBefore = platform->getLiveInfo().streamKey;

		EXPECT_EQ(save(channel.title), std::optional<bool>(false));
		EXPECT_EQ(shownAlerts.size(), 1u);
		// Counted before the events are drained: the request to close has to be out by the time
		// the save has answered.
		EXPECT_EQ(closed.count(), c.expired ? 1 : 0);
		// channelExpired may arrive through the event queue, so it is counted only after this.
		vto::test::drainEvents();
		// Fatal on purpose: expired.first() below must not run on an empty spy.
		ASSERT_EQ(expired.count(), c.expired ? 1 : 0);
		if (c.expired) {
			EXPECT_EQ(expired.first(), (QVariantList{QString(k_uuid), false}));
		}
		if (c.failedText.isEmpty())
			EXPECT_TRUE(platform->m_failedText.startsWith("requestStreamKeyAndPassword-unknown-code:"))
				<< platform->m_failedText.toStdString();
		else
			EXPECT_EQ(platform->m_failedText, c.failedText);
		EXPECT_EQ(platform->getLiveInfo().streamKey, keyBefore) << "a failed read keeps the key";
	}
	// The page with a password and no key still says so.
	EXPECT_TRUE(platform->getLiveInfo().hasPassword);
}

TEST_F(AfreecaPlatformTest, TheCategoryTreeIsFetchedOnceAndNamesEveryLaterCategory)
{
	ASSERT_EQ(load(), std::optional<bool>(true));
	// 00040019 lies under 00040000, so the name is built from the top entry down, joined with " >
	// ".
	EXPECT_EQ(platform->getLiveInfo().categoryName, "Games > League of Legends");
	struct Case {
		const char *category;
		QString name;
	};
	// A top-level number gives its bare name without a separator, and an unknown one gives an
	// empty name.
	const Case cases[] = {{"00040000", "Games"}, {"00130000", "Talk"}, {"99999999", ""}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.category);
		channel.category = QLatin1String(c.category);
		afreeca.addChannel(channel);
		// A number the tree lacks still loads, with no name.
		ASSERT_EQ(load(), std::optional<bool>(true));
		EXPECT_EQ(platform->getLiveInfo().categoryName, c.name);
	}
	// The first load and the three cases read the dashboard four times, yet the tree is requested
	// only on the first of them.
	EXPECT_EQ(afreeca.requests(route::categories).size(), 1);
	EXPECT_EQ(afreeca.requests(route::dashboard).size(), 4);
}

TEST_F(AfreecaPlatformTest, AFailedOrUnusableDashboardAlertsAndKeepsTheRecord)
{
	ASSERT_EQ(load(), std::optional<bool>(true));
	struct Case {
		const char *name;
		AfreecaFault fault;
		bool isUpdate;
		QString reasonCode; // the failure text after "requestDashborad-"
	};
	// An answer is usable only if it is JSON, has "result" 1 and carries data: the second case
	// fails on the result although a title is present, the third on the empty data although the
	// result is 1.
	const Case cases[] = {
		{"not json", {200, "<html>maintenance</html>"}, false, {}},
		{"result 0", {200, R"({"result":0,"data":{"title":"x"}})"}, false, {}},
		{"no data", {200, R"({"result":1,"data":{}})"}, true, {}},
		{"expired", {401, {}}, false, "token expired-code:10002"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		afreeca.fail(route::dashboard, c.fault);
		shownAlerts.clear();
		EXPECT_EQ(load(c.isUpdate), std::optional<bool>(false));
		EXPECT_EQ(shownAlerts.size(), 1u);
		// The refused answer with the title "x" must not reach the record; title and user id stay
		// as the first load left them.
		EXPECT_EQ(platform->getLiveInfo().title, channel.title);
		EXPECT_EQ(platform->getLiveInfo().userId, channel.userId);
		if (c.reasonCode.isEmpty())
			EXPECT_TRUE(platform->m_failedText.startsWith("requestDashborad-unknown-code:"))
				<< platform->m_failedText.toStdString();
		else
			EXPECT_EQ(platform->m_failedText, "requestDashborad-" + c.reasonCode);
	}
}

// ---- Channel refresh ---------------------------------------------------------------

TEST_F(AfreecaPlatformTest, ARefreshFillsTheRecordFromTheUserInformationAndTheNickname)
{
	struct Case {
		const char *name;
		QString image;
		QString expected;
	};
	const Case cases[] = {
		// Scheme-relative, with the service's cache-breaker cut off.
		{"scheme-relative", "//127.0.0.1:1/a.png?dummy=1", "https://127.0.0.1:1/a.png"},
		{"full address", "http://127.0.0.1:1/b.png", "http://127.0.0.1:1/b.png"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		channel.profileImage = c.image;
		// Differs from the "Tester" stored by seed(), so finding it in the record proves that it
		// came from the refresh.
		channel.nickname = QStringLiteral("Station nick");
		afreeca.addChannel(channel);
		const QList<QVariantMap> records = refresh();
		ASSERT_EQ(records.size(), 1);
		const QVariantMap &record = records.first();
		EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
		EXPECT_EQ(record.value(g_subChannelId).toString(), channel.userId);
		EXPECT_EQ(record.value(g_nickName).toString(), "Station nick");
		EXPECT_EQ(record.value(g_userProfileImg).toString(), c.expected);
		EXPECT_EQ(record.value(g_shareUrl).toString(), afreeca.baseUrl() + "/bj/aftester");
		EXPECT_EQ(record.value(g_viewers).toString(), "0");
		// The service does not know this id; it has to be carried over from the source record, so
		// that the result can be matched to its channel.
		EXPECT_EQ(record.value(g_channelUUID).toString(), k_uuid);
	}
	// One nickname request for each of the two refreshes.
	EXPECT_EQ(afreeca.requests(route::nickname).size(), 2);
}

TEST_F(AfreecaPlatformTest, AFailedRefreshSaysWhyWithTheStatusOfItsCode)
{
	// `failing` is the route that gets the fault, and `nicknameAsked` tells whether the refresh
	// got as far as the second request.
	struct Case {
		const char *name;
		QString failing;
		AfreecaFault fault;
		int status;
		QString loginFailed; // empty: not written
		bool nicknameAsked;
	};
	// User information is read first, and a failure there ends the refresh, so no nickname request
	// follows. The nickname cases fail on the second request, with the user id already filled in.
	const Case cases[] = {
		{"no user id",
		 route::userInfo,
		 {200, R"({"nickname":"x"})"},
		 int(UnAuthorized),
		 "Get Channel List Failed, code:userID empty",
		 false},
		{"not json", route::userInfo, {200, "<html/>"}, int(UnAuthorized), {}, false},
		// 401 while signing in is the expired login (10003).
		{"401", route::userInfo, {401, {}}, int(Expired), "Get Channel List Failed, code:401", false},
		{"500", route::userInfo, {500, {}}, int(LoginError), "Get Channel List Failed, code:500", false},
		{"nickname 401", route::nickname, {401, {}}, int(Expired), {}, true},
		{"nickname empty", route::nickname, {200, R"({"station":{}})"}, int(UnAuthorized), {}, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		afreeca.fail(c.failing, c.fault);
		// The fake's list grows over all cases, so only the difference belongs to this one.
		const int nicknamesBefore = int(afreeca.requests(route::nickname).size());
		const QList<QVariantMap> records = refresh();
		ASSERT_EQ(records.size(), 1);
		const QVariantMap &record = records.first();
		EXPECT_EQ(record.value(g_channelStatus).toInt(), c.status);
		EXPECT_EQ(record.value(k_login_failed_key).toString(), c.loginFailed);
		EXPECT_EQ(int(afreeca.requests(route::nickname).size()) - nicknamesBefore, c.nicknameAsked ? 1 : 0);
		// These two statuses come with error data attached to the record; the code is pinned to
		// 10003 for Expired alone.
		if (c.status == int(Expired) || c.status == int(LoginError)) {
			EXPECT_TRUE(record.value(g_errorRetdata).canConvert<VTOErrorHandler::RetData>());
			EXPECT_EQ(record.value(g_errorRetdata).value<VTOErrorHandler::RetData>().errorCode,
				  c.status == int(Expired)
					  ? 10003
					  : record.value(g_errorRetdata).value<VTOErrorHandler::RetData>().errorCode);
		}
		// What the user information gave stays when the nickname fails.
		if (c.nicknameAsked) {
			EXPECT_EQ(record.value(g_subChannelId).toString(), channel.userId);
		}
	}
	EXPECT_TRUE(shownAlerts.empty()) << "a refresh shows no alert";
}

// ---- While live ----------------------------------------------------------------------

TEST_F(AfreecaPlatformTest, ShareLinksAreTheLiveOneAtStatusFourOnly)
{
	const QString living = afreeca.baseUrl() + "/play/aftester";
	const QString before = afreeca.baseUrl() + "/bj/aftester";
	// Walks through every status value from Normal to LiveEnded, so the address under /play/ is
	// shown to belong to Living and to no neighbour.
	for (int status = VTOPlatformApi::Normal; status <= VTOPlatformApi::LiveEnded; ++status) {
		SCOPED_TRACE(status);
		api->setLiveStatusForTesting(status);
		EXPECT_EQ(platform->getShareUrl(), status == VTOPlatformApi::Living ? living : before);
		// The masked form must hide the user id at every status, the live one included.
		EXPECT_FALSE(platform->getShareUrlMasked().contains("aftester"));
	}
	api->setLiveStatusForTesting(VTOPlatformApi::Living);
	// The status is already Living here, so the `false` argument alone is the reason that no link
	// is written.
	platform->onAlLiveStarted(false);
	EXPECT_TRUE(platform->getServiceLiveLink().isEmpty()) << "a failed start writes nothing";
	platform->onAlLiveStarted(true);
	EXPECT_EQ(platform->getServiceLiveLink(), living);
	// A successful start also puts the live address into the stored record, not only into the
	// platform.
	EXPECT_EQ(store->getChannelInfo(k_uuid).value(g_shareUrl).toString(), living);
}

// The cookie is the channel's sign-in: it goes to a back end over https or
// on this machine, never over plain http to another host.
TEST_F(AfreecaPlatformTest, TheStartAndChatItemsCarryTheCookieOnlyToASafeBackEnd)
{
	struct Case {
		const char *backend;
		bool cookie;
	};
	const Case cases[] = {{"https://backend.example", true}, {"http://127.0.0.1:1", true},
			      {"http://localhost:8080", true},   {"http://backend.example", false},
			      {"http://10.0.0.2", false},        {"", false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.backend);
		// The platform object stays the same through all cases, so it has to take the address from
		// the current settings each time the items are built.
		useBackend(QLatin1String(c.backend));
		const QJsonObject start = platform->getLiveStartParams();
		EXPECT_EQ(start.value("channelId").toString(), "aftester");
		EXPECT_EQ(start.value("simulcastChannel").toString(), "Tester");
		EXPECT_EQ(start.contains("cookie"), c.cookie);
		const QJsonObject send = platform->getWebChatSendParams();
		EXPECT_EQ(send.contains("cookie"), c.cookie);
		if (c.cookie) {
			EXPECT_EQ(start.value("cookie").toString(), channel.cookie);
			// The chat item holds the cookie and nothing else.
			EXPECT_EQ(send, (QJsonObject{{"cookie", channel.cookie}}));
		}
	}
	// Searches the journals after all the cases, so a cookie written by any of the calls above
	// would be found.
	const std::vector<std::string> found = vto::test::secretsInJournals({{"cookie", channel.cookie.toStdString()}});
	// The message after << is evaluated only when the expectation fails, so front() is never
	// called on an empty list.
	EXPECT_TRUE(found.empty()) << found.front();
}

TEST_F(AfreecaPlatformTest, ChatParametersAndMqttAnswers)
{
	EXPECT_EQ(platform->getServiceType(), 7);
	EXPECT_TRUE(platform->canSendWebChat());
	struct Case {
		const char *name;
		bool chatClosed;
		bool hasPassword;
		bool isPrivate;
	};
	// Either reason is enough to make the chat private: closed by the service, or a broadcast with
	// a password.
	const Case cases[] = {{"open", false, false, false},
			      {"closed by the service", true, false, true},
			      {"password", false, true, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Both inputs are set directly on the platform, so no load or save influences the answer.
		platform->m_IsChatDisabled = c.chatClosed;
		platform->m_liveInfo.hasPassword = c.hasPassword;
		EXPECT_EQ(platform->getWebChatInitParams(),
			  (QJsonObject{{"name", "AFREECATV"}, {"userId", "aftester"}, {"isPrivate", c.isPrivate}}));
	}
	// Every kind tried is answered with true, even with an empty message body.
	for (int kind : {1, 2, 3, 4, 6, 7, 99})
		EXPECT_TRUE(platform->handleMqttMessage(kind, {})) << kind;
}

TEST_F(AfreecaPlatformTest, RemovingAnAfreecaChannelForgetsTheBroadcastSettings)
{
	struct Case {
		const char *name;
		QVariantMap removed;
		bool forgets;
	};
	// Both the channel name and the data type have to match before anything is forgotten. The
	// matching case has to stay last: the settings are loaded only once, and it empties them.
	const Case cases[] = {
		{"another service", {{"channel_name", "YouTube"}, {g_data_type, int(ChannelType)}}, false},
		{"an address channel", {{"channel_name", "afreecaTV"}, {g_data_type, int(RTMPType)}}, false},
		{"the channel", {{"channel_name", "afreecaTV"}, {g_data_type, int(ChannelType)}}, true},
	};
	ASSERT_EQ(load(), std::optional<bool>(true));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The expectations follow directly, without waiting, so the platform has to handle the
		// signal before emit returns.
		emit api->channelRemoved(c.removed);
		EXPECT_EQ(platform->getLiveInfo().title.isEmpty(), c.forgets);
		EXPECT_EQ(platform->getLiveInfo().rtmpServer.isEmpty(), c.forgets);
	}
}

// Rejects every AfreecaTV dialog as it opens.
class RejectOnShow : public QObject {
public:
	int shown = 0;
	// Installed on the application, so it sees the events of every object; the cast and the
	// isWindow() check narrow them down to the dialog itself.
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		auto *opened = qobject_cast<VTOLiveInfoAfreecaTV *>(watched);
		if (event->type() == QEvent::Show && opened && opened->isWindow()) {
			++shown;
			// Queued, so the dialog is rejected after its Show event has been handled, not in the
			// middle of it. With the dialog as context object, the call is dropped if the dialog
			// is destroyed first.
			QMetaObject::invokeMethod(
				opened, [opened] { opened->reject(); }, Qt::QueuedConnection);
		}
		// Never swallows an event, so the dialog opens as it normally would.
		return false;
	}
};

TEST_F(AfreecaPlatformTest, PreparingCopiesKeyAddressAndTitleIntoTheBaseWhateverTheDialogAnswered)
{
	// Not preparing for real: the chain's callback has nothing to hand on.
	platform->m_liveInfo.streamKey = QStringLiteral("aftester-key");
	// Set by hand without a load, so the base values checked at the end can only have been copied
	// from here.
	platform->m_liveInfo.rtmpServer = QStringLiteral("rtmp://ingest.example/app");
	platform->m_liveInfo.title = QStringLiteral("Kept title");
	RejectOnShow rejecter;
	qApp->installEventFilter(&rejecter);
	platform->onPrepareLive(true);
	// Removed straight after the call, so that no later dialog is rejected by it.
	qApp->removeEventFilter(&rejecter);
	EXPECT_EQ(rejecter.shown, 1);
	// The dialog was rejected, yet the key, the server and the title have all been copied.
	EXPECT_EQ(platform->streamKey, "aftester-key");
	EXPECT_EQ(platform->streamServer, "rtmp://ingest.example/app");
	EXPECT_EQ(platform->getLiveTitle(), "Kept title");
}

// ---- The dialog ------------------------------------------------------------------------

class AfreecaDialogTest : public AfreecaPlatformTest {
protected:
	void SetUp() override
	{
		AfreecaPlatformTest::SetUp();
		// Installed before open() builds a dialog, whose texts are looked up through it.
		qApp->installTranslator(&texts);
	}

	void TearDown() override
	{
		// Destroyed before the translator is removed, because Qt then announces a language change
		// to the widgets that still exist. The base TearDown finds the pointer already empty.
		dialog.reset();
		qApp->removeTranslator(&texts);
		AfreecaPlatformTest::TearDown();
	}

	void open(int status)
	{
		// The status has to be set before the dialog is built, since the order of the buttons and
		// the outcome of a failed load depend on it.
		api->setLiveStatusForTesting(status);
		dialog = std::make_unique<VTOLiveInfoAfreecaTV>(platform, nullptr);
		dialog->show();
		// Ends when loading is over or the dialog has gone, because a failed load can reject it.
		// The caller therefore still has to check which of the two happened.
		ASSERT_TRUE(vto::test::waitUntil([this] { return !dialog->isLoading() || !dialog->isVisible(); }, 10s));
		vto::test::drainEvents();
	}

	// Finds a widget by its object name. ASSERT cannot be used in a function that returns a value,
	// so a missing widget is reported by name and null is returned.
	template<class Widget> Widget *child(const char *name) const
	{
		auto *widget = dialog->findChild<Widget *>(QLatin1String(name));
		EXPECT_NE(widget, nullptr) << name;
		return widget;
	}

	VTOLineEdit *title() const { return child<VTOLineEdit>("lineEditTitle"); }
	VTOLineEdit *category() const { return child<VTOLineEdit>("lineEditCategory"); }
	QPushButton *okButton() const { return child<QPushButton>("okButton"); }

	bool waitClosed() const
	{
		return vto::test::waitUntil([this] { return !dialog->isVisible(); }, 10s);
	}

	vto::test::ShippedTexts texts;
};

TEST_F(AfreecaDialogTest, TheDialogShowsTheDashboardAndSavesAChangedTitleOnOk)
{
	open(VTOPlatformApi::Normal);
	ASSERT_TRUE(dialog->isVisible());
	// The platform points at the open dialog; the end of this test checks that the pointer is
	// cleared when the dialog is destroyed.
	EXPECT_EQ(platform->receiverWidget, dialog.get());
	EXPECT_EQ(title()->text(), channel.title);
	EXPECT_EQ(category()->text(), "Games > League of Legends");
	EXPECT_FALSE(category()->isEnabled());
	// What ships, not the keys.
	for (const char *key : {"LiveInfo.live.afreecatv.category.detail", "LiveInfo.Base.Category"})
		EXPECT_FALSE(texts.texts.value(QLatin1String(key)).isEmpty()) << key;
	EXPECT_EQ(child<QLabel>("tipLabel")->text(), texts.texts.value("LiveInfo.live.afreecatv.category.detail"));
	EXPECT_EQ(dialog->windowTitle(), texts.texts.value("LiveInfo.liveinformation"));
	// Outside preparing, OK comes first.
	auto *row = okButton()->parentWidget()->layout();
	EXPECT_LT(row->indexOf(okButton()), row->indexOf(child<QPushButton>("cancelButton")));
	// Saves a picture of the dialog only when the variable names a directory; otherwise the test
	// runs the same without it.
	if (const char *shots = std::getenv("VTO_TEST_SHOTS_DIR"))
		dialog->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath("h66d-dialog.png"));

	// Blanks alone leave nothing to save.
	title()->setText("   ");
	// The state of the button may follow the text only once pending events have run.
	vto::test::drainEvents();
	EXPECT_FALSE(okButton()->isEnabled());
	title()->setText(" Late show ");
	vto::test::drainEvents();
	ASSERT_TRUE(okButton()->isEnabled());
	okButton()->click();
	ASSERT_TRUE(waitClosed());
	EXPECT_EQ(dialog->result(), QDialog::Accepted);
	// Blanks count only when deciding whether OK is enabled; the text itself is sent untrimmed.
	EXPECT_EQ(afreeca.channel(channel.userId).title, " Late show ") << "saved as typed, blanks included";
	EXPECT_EQ(platform->getLiveInfo().title, " Late show ");
	dialog.reset();
	EXPECT_EQ(platform->receiverWidget, nullptr);
}

TEST_F(AfreecaDialogTest, AFailedSaveKeepsTheDialogOpenAndAnExpiredLoginRejectsIt)
{
	open(VTOPlatformApi::PrepareLive);
	ASSERT_TRUE(dialog->isVisible());
	auto *row = okButton()->parentWidget()->layout();
	// While preparing, OK stands after Cancel, the reverse of the order at other times.
	EXPECT_GT(row->indexOf(okButton()), row->indexOf(child<QPushButton>("cancelButton")));

	// The service answers the next update with "result" 0, which is a refusal.
	afreeca.scriptUpdateResults({0});
	title()->setText("Refused title");
	vto::test::drainEvents();
	okButton()->click();
	// A save that fails does not close the dialog, so the end of loading is what to wait for here,
	// not waitClosed().
	ASSERT_TRUE(vto::test::waitUntil([this] { return !dialog->isLoading(); }, 10s));
	vto::test::drainEvents();
	EXPECT_TRUE(dialog->isVisible());
	EXPECT_EQ(title()->text(), "Refused title");
	const vto::test::Record failed =
		vto::test::findMessage(vto::test::journalRecords(), "afreecaTV start live failed");
	ASSERT_FALSE(failed.is_null()) << "the failure's structured record";
	EXPECT_EQ(failed["fields"].value("startLiveStatus", ""), "Failed");
	// rfind with position 0 matches only at the start, so 0 means that the text begins with this
	// prefix, whatever code follows.
	EXPECT_EQ(failed["fields"].value("startLiveFailed", "").rfind("updateAPI-unknown-code:", 0), 0u);

	// A save reads the main page before it updates, so the second OK meets the login redirect
	// first. alertAnswer is still Ok, which confirms the expiry and rejects the dialog.
	afreeca.setMainPage(channel.userId,
			    "<script>location.href='" + afreeca.loginPageUrl().toUtf8() + "';</script>");
	okButton()->click();
	ASSERT_TRUE(waitClosed());
	EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(AfreecaDialogTest, AFailedLoadRejectsOutsidePreparingAndStaysOpenWhilePreparing)
{
	struct Case {
		const char *name;
		int status;
		bool staysOpen;
	};
	const Case cases[] = {{"not preparing", VTOPlatformApi::Normal, false},
			      {"preparing", VTOPlatformApi::PrepareLive, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Set again for each case, so both dialogs meet the same failing dashboard.
		afreeca.fail(route::dashboard, {500, {}});
		open(c.status);
		EXPECT_EQ(dialog->isVisible(), c.staysOpen);
		if (!c.staysOpen) {
			EXPECT_EQ(dialog->result(), QDialog::Rejected);
		}
		// open() builds the new dialog before the pointer lets go of the old one. Ending the old
		// one here keeps its cleanup from touching platform->receiverWidget after the new dialog
		// has set it.
		dialog.reset();
	}
}

TEST_F(AfreecaDialogTest, TheTitleIsCutAt75UnitsWithoutSplittingAnEmojiAndOkWaitsForText)
{
	open(VTOPlatformApi::Normal);
	ASSERT_TRUE(dialog->isVisible());
	const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xAE"); // two UTF-16 units
	struct Case {
		const char *name;
		QString typed;
		QString kept;
		bool warned;
	};
	// 74 letters and the emoji make 76 units. A plain cut at 75 would keep half of the pair, so
	// the whole emoji goes and 74 letters remain. With 73 letters the total is exactly 75, so
	// everything stays and no warning is shown.
	const Case cases[] = {
		{"76 letters", QString(76, 'a'), QString(75, 'a'), true},
		{"75 letters", QString(75, 'b'), QString(75, 'b'), false},
		{"an emoji across the limit", QString(74, 'c') + emoji, QString(74, 'c'), true},
		{"an emoji ending at the limit", QString(73, 'd') + emoji, QString(73, 'd') + emoji, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		shownAlerts.clear();
		title()->setText(c.typed);
		vto::test::drainEvents();
		EXPECT_EQ(title()->text(), c.kept);
		// Exactly one warning for a cut: putting the shortened text back must not raise a second
		// one.
		ASSERT_EQ(shownAlerts.size(), c.warned ? 1u : 0u);
		if (c.warned) {
			EXPECT_EQ(shownAlerts.front().kind, "warning");
			EXPECT_EQ(shownAlerts.front().buttons, int(QDialogButtonBox::Ok));
		}
	}
	// The warning names the limit and the channel (what ships under its key).
	EXPECT_TRUE(texts.texts.value("LiveInfo.Title.Length.Check.arg").contains("%1"));

	title()->setText(QStringLiteral("   "));
	vto::test::drainEvents();
	EXPECT_FALSE(okButton()->isEnabled()) << "blanks are no title";
	title()->setText(QStringLiteral(" Talk "));
	vto::test::drainEvents();
	EXPECT_TRUE(okButton()->isEnabled());

	// OK while the form loads only says so.
	const int updates = int(afreeca.requests(route::update).size());
	// Remembers how many records exist already, so that the search below covers only what this
	// click wrote.
	const size_t journal = vto::test::journalRecords().size();
	// Puts the dialog into its loading state by hand, with no request running that could end it in
	// the middle of the check.
	dialog->showLoading(dialog->content());
	okButton()->click();
	vto::test::drainEvents();
	dialog->hideLoading();
	EXPECT_EQ(int(afreeca.requests(route::update).size()), updates);
	const auto records = vto::test::journalRecords();
	// Skips the records counted before the click, so an earlier message with the same text cannot
	// satisfy the check.
	const std::vector<vto::test::Record> since(records.begin() + long(journal), records.end());
	EXPECT_GE(vto::test::indexOfMessage(since, "afreecatv ignore OK Button Click, because is loading"), 0);
	EXPECT_TRUE(dialog->isVisible());
}

} // namespace
} // namespace afreecatv_platform_test
