// The community service (GAVO) against its fake over real HTTP, with the
// platform core and the channel store: a login's refresh (the code for a
// token with the client's Basic credentials, the groups as channels with
// their avatars), the group list's outcomes, the shared token's renewal,
// the live's creation from the dialog and its end, each failure's alert,
// and no secret in the journal.

#include "VTOPlatformApi/gavo/gavo-replies.h"
#include "fake-community.h"
#include "journal-records.hpp"
#include "live-fixture.hpp"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/gavo/VTOGavoDataHandler.h"
#include "VTOPlatformApi/gavo/VTOLiveInfoGavo.h"
#include "VTOPlatformApi/gavo/VTOPlatformGavo.h"
#include "channels/ChannelsDataApi/ChannelUpdate.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOTextEdit.h>

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeCommunity;
using vto::services::GavoFault;
using vto::services::GavoGroup;
using vto::services::GavoSeenRequest;
namespace groute = vto::services::gavo_route;

namespace gavo_platform_test {
namespace {

constexpr const char *k_uuid = "{gavo-first}";
constexpr const char *k_client_id = "gavo-client-31";
constexpr const char *k_client_secret = "gavo-secret-9f8e7d";

// The base of each stored channel here. It has no token, login code or group key; a caller adds
// those that put the channel in the state it wants, such as a code without a token for a login
// just made.
QVariantMap gavo_record(const QString &uuid)
{
	return {{g_channelUUID, uuid},
		{g_data_type, ChannelType},
		{QStringLiteral("channel_name"), QStringLiteral("GAVO")},
		{QStringLiteral("fix_platform_name"), QStringLiteral("GAVO")},
		{g_channelStatus, Valid},
		{g_channelUserStatus, Enabled}};
}

// Runs the real handler, platform and dialog against one fake service. A test seeds channels or a
// login record, scripts the fake's next answers, drives one of the helpers and then reads the
// fake's request journal, the store's records and shownAlerts.
class GavoPlatformTest : public live_test::LiveTest {
protected:
	void SetUp() override
	{
		LiveTest::SetUp();
		// A failed assertion in the base leaves only the base's SetUp, so this one has to stop by
		// itself before it uses what the base did not set up.
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_TRUE(fake.start());
		fake.setGroups({{"gk-runners", "Harbor Runners", "runners.png"},
				{"gk-chess", "Night Chess", "chess.png"},
				{"gk-cooks", "Home Cooks", "cooks.png"}});
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(settings, "[backend]\nbase_url=http://127.0.0.1:1\n"));
		ASSERT_TRUE(fake.writeSettings(settings, {}));
		vto::settings::useFile(settings);
		// With no factory of a test's own, getPlatformById() has to give a real VTOPlatformGavo;
		// seedChannel() returns null if it gives anything else.
		api->setPlatformFactory({});
		// Records each alert and answers it at once with alertAnswer, so no test waits for a
		// button. It captures this fixture, which is why TearDown has to clear it.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			shownAlerts.push_back(request);
			return alertAnswer;
		});
	}
	void TearDown() override
	{
		// The timer captures this fixture and the dialog was built on a platform, so both go
		// before the base takes its part down.
		settingsCloser.reset();
		dialog.reset();
		// TearDown also runs after a SetUp that failed, when api may still be null. Otherwise the
		// status goes back to Normal, as one test leaves it at PrepareLive.
		if (api)
			api->setLiveStatusForTesting(VTOPlatformApi::Normal);
		LiveTest::TearDown();
		// Only after the base's TearDown, so an alert raised while that runs still lands in
		// shownAlerts.
		vto::alerts::clearHandler();
		vto::settings::useFile({});
		fake.stop();
	}

	// A stored group channel with a token of the fake's, its lifetime left as given.
	VTOPlatformGavo *seedChannel(const QString &uuid, const QString &key, int secondsLeft = 3600)
	{
		// Issued once and then reused, so the channels a test seeds share one token pair, as the
		// groups of one login do. A test that wants a new pair clears token first.
		if (token.isEmpty()) {
			const QStringList pair = fake.issueToken();
			token = pair.value(0);
			refreshToken = pair.value(1);
		}
		QVariantMap record = gavo_record(uuid);
		record[QStringLiteral("access_token")] = token;
		record[g_refreshToken] = refreshToken;
		record[g_subChannelId] = key;
		record[g_nickName] = QStringLiteral("Group ") + key;
		// The age and the lifetime are set so that secondsLeft remain from now: with 180, the
		// record was made 1000 s ago and lasts 1180 s, which leaves 180.
		record[g_createTime] = QDateTime::currentDateTime().addSecs(-1000);
		record[g_expires_in] = 1000 + secondsLeft;
		store->addChannelInfo(record, false);
		EXPECT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists(uuid); }, 5s));
		return qobject_cast<VTOPlatformGavo *>(api->getPlatformById(uuid, record));
	}

	// The handler's refresh as the store makes it.
	QList<QVariantMap> refresh(VTOGavoDataHandler &handler, const QVariantMap &record)
	{
		// The callback shares ownership of the results, so an answer that comes after the wait has
		// timed out still writes to live memory and not to a stack frame that is gone.
		auto records = std::make_shared<std::optional<QList<QVariantMap>>>();
		auto calls = std::make_shared<int>(0);
		EXPECT_TRUE(onStore([&handler, record, records, calls] {
			EXPECT_TRUE(handler.tryToUpdate(record, [records, calls](const QList<QVariantMap> &list) {
				++*calls;
				*records = list;
			}));
		}));
		EXPECT_TRUE(vto::test::waitUntil([&] { return records->has_value(); }, 10s));
		// Leaves time for a second answer before the count is checked; without it, a handler that
		// calls back twice could pass as one that calls back once.
		settle();
		EXPECT_EQ(*calls, 1);
		// An answer that never came gives an empty list, so a caller has to assert the size before
		// it takes first().
		return records->value_or(QList<QVariantMap>());
	}

	// Asks the platform directly, without the dialog, and waits for its answer. The result is
	// empty when none came within 10 s, so callers check has_value() before they read a code.
	std::optional<VTOErrorHandler::RetData> createLive(VTOPlatformGavo *platform)
	{
		auto result = std::make_shared<std::optional<VTOErrorHandler::RetData>>();
		platform->requestLiveStreamKey([result](const VTOErrorHandler::RetData &r) { *result = r; });
		vto::test::waitUntil([&] { return result->has_value(); }, 10s);
		return *result;
	}

	// Has three outcomes: empty when no answer came within 10 s, true after a renewal, and false
	// when none was made. Without force, false is also the answer for a token that is still fresh.
	std::optional<bool> renew(VTOPlatformGavo *platform, bool force)
	{
		auto result = std::make_shared<std::optional<bool>>();
		platform->getGavoRefreshTokenInfo([result](bool ok) { *result = ok; }, force);
		vto::test::waitUntil([&] { return result->has_value(); }, 10s);
		return *result;
	}

	// In the journal's order, so a test can note the request count, act, and cut off the earlier
	// routes with mid() to see what its own step sent and in which sequence.
	QStringList routes() const
	{
		QStringList out;
		for (const GavoSeenRequest &request : fake.requests())
			out << request.route;
		return out;
	}

	// Adding several groups at once opens the channel settings list, modal:
	// it is closed as soon as it shows.
	void closeChannelSettingsWhenShown()
	{
		// A timer is used because a modal dialog runs its own event loop: the call that opened it
		// does not return until it closes, but timers still fire inside that loop.
		settingsCloser = std::make_unique<QTimer>();
		QObject::connect(settingsCloser.get(), &QTimer::timeout, [this] {
			QWidget *modal = QApplication::activeModalWidget();
			if (modal && QByteArray(modal->metaObject()->className()) == "ChannelsSettingsWidget") {
				++settingsShown;
				// Queued, so the dialog is closed from the event loop after this timer's slot has
				// returned.
				QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
			}
		});
		settingsCloser->start(20);
	}

	std::vector<vto::test::NamedSecret> secrets() const
	{
		std::vector<vto::test::NamedSecret> out{{"client secret", k_client_secret},
							{"login code", "gavo-login-code-7c2e"}};
		// Covers the tokens numbered 1 to 9. A test that makes the fake issue more has to raise
		// the limit, or the later ones are not searched for.
		for (int i = 1; i <= 9; ++i) {
			out.push_back({"access token", QStringLiteral("gavo-access-%1-f00d").arg(i).toStdString()});
			out.push_back({"refresh token", QStringLiteral("gavo-refresh-%1-beef").arg(i).toStdString()});
		}
		return out;
	}

	FakeCommunity fake{QString::fromLatin1(k_client_id), QByteArray(k_client_secret)};
	// Empty until the first seedChannel(). Both keep the pair as it was issued; after a renewal
	// the fake's currentToken() differs from token, and tests compare the two to see which one was
	// sent.
	QString token;
	QString refreshToken;
	std::unique_ptr<VTOLiveInfoGavo> dialog;
	std::unique_ptr<QTimer> settingsCloser;
	vto::test::ShippedTexts texts;
	int settingsShown = 0;
	std::vector<vto::alerts::AlertRequest> shownAlerts;
	int alertAnswer = int(QDialogButtonBox::Ok);
};

// ---- The channel list ----------------------------------------------------------------------

TEST_F(GavoPlatformTest, ALoginRefreshExchangesTheCodeAndStoresOneChannelPerGroupWithItsAvatar)
{
	// This test goes through the store's own update, so the handler is registered there and not
	// called through refresh().
	store->registerHandler(new VTOGavoDataHandler);
	closeChannelSettingsWhenShown();
	// What the sign-in left: the code, no token.
	QVariantMap login = gavo_record(k_uuid);
	login[QStringLiteral("channel_code")] = QStringLiteral("gavo-login-code-7c2e");
	store->addChannelInfo(login, false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists(k_uuid); }, 5s));

	bool started = false;
	ASSERT_TRUE(onStore([&] { started = updateChannelTypeFromNet(QString::fromLatin1(k_uuid), false); }));
	EXPECT_TRUE(started);
	const auto stored = [this] { return store->getAllChannelInfoByPlatform(QStringLiteral("GAVO"), ChannelType); };
	// Waits for the icon paths as well as the three records, since the checks below read the size
	// of each cached picture.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const QList<QVariantMap> records = stored();
			if (records.size() != 3)
				return false;
			for (const QVariantMap &record : records)
				if (record.value(g_userIconCachePath).toString().isEmpty())
					return false;
			return true;
		},
		10s));

	const QList<GavoSeenRequest> exchanges = fake.requests(groute::token);
	ASSERT_EQ(exchanges.size(), 1);
	EXPECT_EQ(exchanges.first().method, "GET");
	EXPECT_TRUE(exchanges.first().basicOk) << "the client's id and secret as HTTP Basic";
	const QList<GavoSeenRequest> lists = fake.requests(groute::groups);
	ASSERT_EQ(lists.size(), 1);
	EXPECT_EQ(lists.first().query.queryItemValue("filter"), "create_live");
	EXPECT_EQ(lists.first().query.queryItemValue("access_token"), fake.currentToken());
	// The list is asked with the token in its query alone; the client's Basic credentials belong
	// to the token address and must not travel here too.
	EXPECT_FALSE(lists.first().headers.contains("authorization"));

	QStringList keys;
	for (const QVariantMap &record : stored()) {
		keys << record.value(g_subChannelId).toString();
		EXPECT_EQ(record.value(g_channelStatus).toInt(), 7);
		EXPECT_EQ(record.value(QStringLiteral("access_token")).toString(), fake.currentToken());
		EXPECT_EQ(record.value(g_refreshToken).toString(), fake.currentRefreshToken());
		// The stored lifetime is the reply's 7200 s less a margin of 1800 s, so 5400.
		EXPECT_EQ(record.value(g_expires_in).toInt(), 7200 - 1800);
		EXPECT_TRUE(QFileInfo(record.value(g_userIconCachePath).toString()).size() > 0);
	}
	// The store's order is not part of what is tested, so the keys are sorted before the
	// comparison.
	keys.sort();
	EXPECT_EQ(keys, (QStringList{"gk-chess", "gk-cooks", "gk-runners"}));
	EXPECT_EQ(fake.requests(groute::cover).size(), 3);
}

TEST_F(GavoPlatformTest, TheGroupListsOutcomesGiveTheirStatuses)
{
	VTOPlatformGavo *platform = seedChannel(k_uuid, "gk-runners");
	ASSERT_NE(platform, nullptr);
	VTOGavoDataHandler handler;
	struct Case {
		const char *name;
		// Arms the fake just before the refresh. With withToken false the record loses its token
		// and gets a login code, so the exchange runs before the list could.
		std::function<void()> script;
		bool withToken;
		int status;
		int records;
		QString failedStep;
	};
	// Each outcome still gives one record back, and its status tells them apart: 4 for no groups,
	// 2 for an exchange without a token, 5 for a list answered with 401 and 0 for one answered
	// with 500. Only the two list failures name a failed step.
	const Case cases[] = {
		{"no group allows a live", [this] { fake.setGroups({}); }, true, 4, 1, {}},
		{"the exchange answers without a token",
		 [this] { fake.fail(groute::token, {GavoFault::NoToken}); },
		 false,
		 2,
		 1,
		 {}},
		{"the list refuses the token",
		 [this] {
			 fake.fail(groute::groups, {GavoFault::Answer, 401, 401});
		 },
		 true, 5, 1, QStringLiteral("gavo get categoryInfo failed")},
		{"the list fails otherwise",
		 [this] {
			 fake.fail(groute::groups, {GavoFault::Answer, 500, 500});
		 },
		 true, 0, 1, QStringLiteral("gavo get categoryInfo failed")},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Set again each round because the first case empties the groups; the case's script runs
		// after it and has the last word.
		fake.setGroups({{"gk-runners", "Harbor Runners", {}}});
		c.script();
		// A copy, so taking the token out below leaves the stored record as it was for the next
		// case.
		QVariantMap record = store->getChannelInfo(k_uuid);
		if (!c.withToken) {
			record.remove(QStringLiteral("access_token"));
			record[QStringLiteral("channel_code")] = QStringLiteral("gavo-login-code-7c2e");
		}
		const QList<QVariantMap> records = refresh(handler, record);
		ASSERT_EQ(records.size(), c.records);
		EXPECT_EQ(records.first().value(g_channelStatus).toInt(), c.status);
		EXPECT_EQ(records.first().value(g_channelSreLoginFailed).toString(), c.failedStep);
		// A failed step has to bring the error's data and a text with it, because the refresh
		// itself shows no alert and leaves that to whoever reads the record.
		if (!c.failedStep.isEmpty()) {
			ASSERT_TRUE(records.first().value(g_errorRetdata).canConvert<VTOErrorHandler::RetData>());
			EXPECT_FALSE(records.first().value(g_errorString).toString().isEmpty());
		}
	}
	EXPECT_TRUE(shownAlerts.empty()) << "a refresh shows no alert itself";
}

TEST_F(GavoPlatformTest, AnExchangeWithoutALifetimeIsRenewedAtTheNextRefresh)
{
	VTOPlatformGavo *platform = seedChannel(k_uuid, "gk-runners");
	ASSERT_NE(platform, nullptr);
	// The reply has a token but no expires_in. The record below is turned into a fresh login, so
	// that the exchange is what supplies the lifetime.
	fake.fail(groute::token, {GavoFault::NoExpiry});
	QVariantMap record = store->getChannelInfo(k_uuid);
	record.remove(QStringLiteral("access_token"));
	record[QStringLiteral("channel_code")] = QStringLiteral("gavo-login-code-7c2e");
	VTOGavoDataHandler handler;
	const QList<QVariantMap> records = refresh(handler, record);
	ASSERT_EQ(records.size(), 3);
	for (const QVariantMap &one : records) {
		// A missing lifetime counts as 0, and 0 - 1800 = -1800. That puts the expiry before the
		// record's creation, so the token counts as run out, while the channel's status stays that
		// of a good login.
		EXPECT_EQ(one.value(g_expires_in).toInt(), -1800);
		EXPECT_EQ(one.value(g_channelStatus).toInt(), 7);
	}
}

TEST_F(GavoPlatformTest, OfTwoRefreshesTheSecondAnswersOnlyWithItsOwnRecords)
{
	ASSERT_NE(seedChannel(k_uuid, "gk-runners"), nullptr);
	// One handler serves both refreshes, so anything it kept from the first one's three groups
	// would show up as extra records in the second.
	VTOGavoDataHandler handler;
	EXPECT_EQ(refresh(handler, store->getChannelInfo(k_uuid)).size(), 3);
	fake.setGroups({{"gk-runners", "Harbor Runners", {}}});
	const QList<QVariantMap> second = refresh(handler, store->getChannelInfo(k_uuid));
	ASSERT_EQ(second.size(), 1);
	EXPECT_EQ(second.first().value(g_subChannelId).toString(), "gk-runners");
}

TEST_F(GavoPlatformTest, AnAddressThatWouldCarryATokenInTheClearIsNotSent)
{
	VTOPlatformGavo *platform = seedChannel(k_uuid, "gk-runners");
	ASSERT_NE(platform, nullptr);
	// The group list on plain http to another machine: the token would travel in its query.
	QByteArray settings = vto::test::readFile(vto::settings::settingsFilePath());
	// Only the list's address changes; the others still name the fake. If the text were not found,
	// the list would bring the fake's three groups and the size check below would fail.
	settings.replace(QByteArray("category_url=") + fake.baseUrl().toUtf8(),
			 QByteArray("category_url=http://gavo.example"));
	const QString path = vto::test::makeTempDir("plain-settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(path, settings));
	vto::settings::useFile(path);
	VTOGavoDataHandler handler;
	const QList<QVariantMap> records = refresh(handler, store->getChannelInfo(k_uuid));
	ASSERT_EQ(records.size(), 1);
	EXPECT_EQ(records.first().value(g_channelStatus).toInt(), 0);
	EXPECT_EQ(records.first().value(g_channelSreLoginFailed).toString(), "gavo get categoryInfo failed");
	// The status and step above are those of any failed list. This journal line shows that the
	// request was refused before it was sent, and did not fail on the network.
	EXPECT_GE(vto::test::indexOfMessageStartingWith(vto::test::journalRecords(), "gavo request refused: not https"),
		  0);
	EXPECT_EQ(vto::test::secretsInJournals({{"token", token.toStdString()}}), std::vector<std::string>{});
}

// ---- The shared token ----------------------------------------------------------------------

TEST_F(GavoPlatformTest, TheTokenIsRenewedForEveryGroupOnceItHasThreeMinutesLeft)
{
	// The two sides of the limit: with 181 s left the token is kept, with exactly 180 s it is
	// renewed.
	for (const int left : {181, 180}) {
		SCOPED_TRACE(left);
		token.clear();
		VTOPlatformGavo *first = seedChannel(k_uuid, "gk-runners", left);
		// Only the first channel is refreshed below, so a new token in this second record shows
		// that a renewal reaches each channel that shares the token.
		ASSERT_NE(seedChannel("{gavo-second}", "gk-chess", left), nullptr);
		ASSERT_NE(first, nullptr);
		const int before = int(fake.requests().size());
		QSignalSpy modified(store, &VTOChannelDataAPI::channelModified);
		VTOGavoDataHandler handler;
		refresh(handler, store->getChannelInfo(k_uuid));
		const QStringList sent = routes().mid(before);
		// Still fresh: the list is the only request, and it carries the token the channels were
		// seeded with.
		if (left == 181) {
			EXPECT_EQ(sent, QStringList{groute::groups});
			EXPECT_EQ(fake.requests(groute::groups).last().query.queryItemValue("access_token"), token);
			continue;
		}
		// Order matters here: the renewal has to come before the list, or the list would go out
		// with the old token. Whatever follows these two is left open.
		ASSERT_EQ(sent.mid(0, 2), (QStringList{groute::refresh, groute::groups}));
		EXPECT_TRUE(fake.requests(groute::refresh).last().basicOk);
		EXPECT_EQ(fake.requests(groute::groups).last().query.queryItemValue("access_token"),
			  fake.currentToken());
		for (const QString &uuid : QStringList{QString::fromLatin1(k_uuid), QStringLiteral("{gavo-second}")}) {
			const QVariantMap record = store->getChannelInfo(uuid);
			EXPECT_EQ(record.value(QStringLiteral("access_token")).toString(), fake.currentToken());
			EXPECT_EQ(record.value(g_refreshToken).toString(), fake.currentRefreshToken());
			EXPECT_EQ(record.value(g_expires_in).toInt(), 7200 - 1800);
			// Both channels have to be announced as modified, not just changed in the store, so
			// that listeners learn of the new token. The signal's first argument is the channel's
			// uuid.
			bool heard = false;
			for (const QList<QVariant> &args : modified)
				heard = heard || args.value(0).toString() == uuid;
			EXPECT_TRUE(heard) << uuid.toStdString();
		}
	}
}

TEST_F(GavoPlatformTest, ARenewalReplyWithoutATokenReportsFailureAndChangesNoRecord)
{
	VTOPlatformGavo *platform = seedChannel(k_uuid, "gk-runners");
	ASSERT_NE(platform, nullptr);
	// The whole record is kept for the comparison, so a change to any field, such as an emptied
	// token or a new lifetime, is noticed.
	const QVariantMap before = store->getChannelInfo(k_uuid);
	fake.fail(groute::refresh, {GavoFault::NoToken});
	EXPECT_EQ(renew(platform, true), std::optional<bool>(false));
	EXPECT_EQ(store->getChannelInfo(k_uuid), before);
	// A token that is still fresh is kept without a request.
	const int sent = int(fake.requests().size());
	// False here means that no renewal was needed; the unchanged request count tells it from the
	// failure above.
	EXPECT_EQ(renew(platform, false), std::optional<bool>(false));
	EXPECT_EQ(int(fake.requests().size()), sent);
	// The scripted fault served the first forced renewal only, so this one gets through and the
	// store takes the new token.
	EXPECT_EQ(renew(platform, true), std::optional<bool>(true));
	EXPECT_EQ(store->getChannelInfo(k_uuid).value(QStringLiteral("access_token")).toString(), fake.currentToken());
}

// ---- The live ------------------------------------------------------------------------------

TEST_F(GavoPlatformTest, CreateLiveFailuresGiveTheirCodesAndThePlatformAlertsAllButTheExpiry)
{
	VTOPlatformGavo *platform = seedChannel(k_uuid, "gk-runners");
	ASSERT_NE(platform, nullptr);
	struct Case {
		const char *name;
		// The HTTP status and the result code in the body are separate: the service refuses with
		// 200 and a code, so 200 alone does not mean that a live was made. Thus 200 with 60903
		// gives 33004, while a plain 403 gives 33002.
		int status;
		int resultCode;
		int code;
		const char *alert; // its text's key; null: the platform shows none
		QString shipped;
	};
	const Case cases[] = {
		{"already broadcasting", 200, 60903, 33004, "Live.Check.Gavo.Have.Broardcast",
		 "GAVO channel is already broadcasting."},
		{"no permission", 200, 60106, 33003, "Live.Check.LiveInfo.Gavo.Have.No.Perssion",
		 "You can no longer broadcast to this channel as you do not have permission. Please check the GAVO."},
		{"forbidden", 403, 0, 33002, nullptr, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		shownAlerts.clear();
		fake.fail(groute::liveCreate, {GavoFault::Answer, c.status, c.resultCode});
		const auto result = createLive(platform);
		ASSERT_TRUE(result.has_value());
		EXPECT_EQ(result->veltoCode, c.code);
		EXPECT_FALSE(platform->isLiveCreated());
		EXPECT_TRUE(platform->streamKey.empty()) << "a refused live leaves no address";
		// The expiry is left to the dialog, which shows its own alert; one from the platform as
		// well would tell the user twice.
		if (!c.alert) {
			EXPECT_TRUE(shownAlerts.empty());
		} else {
			ASSERT_EQ(shownAlerts.size(), 1u);
			// This process translates no keys; what ships under the key is checked instead.
			EXPECT_EQ(shownAlerts.front().message, QLatin1String(c.alert));
			EXPECT_EQ(texts.texts.value(QLatin1String(c.alert)), c.shipped);
		}
	}
	EXPECT_TRUE(fake.openLives().isEmpty());
	// Each create renewed the token first.
	EXPECT_EQ(fake.requests(groute::refresh).size(), 3);
}

TEST_F(GavoPlatformTest, TheDialogsOkWhilePreparingCreatesTheLiveAndItsFailuresDecideTheDialog)
{
	VTOPlatformGavo *platform = seedChannel(k_uuid, "gk-runners");
	ASSERT_NE(platform, nullptr);
	// The state in which the dialog's OK creates the live. TearDown sets it back to Normal.
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	QSignalSpy expired(store, &VTOChannelDataAPI::channelExpired);
	// Replaces the dialog, which destroys the one before along with its buttons, so ok has to be
	// taken anew from each call.
	const auto open = [&] {
		dialog = std::make_unique<VTOLiveInfoGavo>(platform);
		dialog->show();
		auto *text = dialog->findChild<VTOTextEdit *>("plainTextEdit");
		EXPECT_NE(text, nullptr);
		if (text)
			text->setPlainText(QStringLiteral("Tonight: openings"));
		return dialog->findChild<QPushButton *>("okButton");
	};

	// Already broadcasting: the platform's alert, the dialog stays for another try.
	fake.fail(groute::liveCreate, {GavoFault::Answer, 200, 60903});
	QPushButton *ok = open();
	ASSERT_NE(ok, nullptr);
	ok->click();
	// Waits for both, since the checks below are about the settled state: the request is over, the
	// alert was shown, and the dialog is still open.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isLoading() && !shownAlerts.empty(); }, 10s));
	EXPECT_TRUE(dialog->isVisible());
	EXPECT_EQ(shownAlerts.size(), 1u);
	EXPECT_EQ(expired.count(), 0);

	// Created: accepted, the live's address taken, the description sent.
	ok = open();
	ok->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isVisible(); }, 10s));
	EXPECT_EQ(dialog->result(), 1);
	ASSERT_EQ(fake.openLives().size(), 1);
	const QString liveId = fake.openLives().first();
	// The platform has to hold the id and key of this very live: the id is what ends it later, the
	// key is where the stream goes.
	EXPECT_EQ(platform->getLiveId(), liveId);
	EXPECT_EQ(platform->streamKey, ("key-" + liveId).toStdString());
	EXPECT_EQ(fake.requests(groute::liveCreate).last().query.queryItemValue("description", QUrl::FullyDecoded),
		  "Tonight: openings");
	EXPECT_EQ(fake.requests(groute::liveCreate).last().query.queryItemValue("gavo_key"), "gk-runners");

	// The prepare failing elsewhere ends this live; a second failure sends nothing more.
	platform->onAllPrepareLive(false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return fake.openLives().isEmpty(); }, 10s));
	EXPECT_EQ(fake.requests(groute::liveOff).last().query.queryItemValue("live_id"), liveId);
	// Counted after the first end has arrived. The platform has then let go of its live, so
	// neither a second failed prepare nor a regular end may add to this number.
	const int offs = int(fake.requests(groute::liveOff).size());
	platform->onAllPrepareLive(false);
	platform->onLiveEnded();
	// Gives an unwanted request time to arrive, as its absence is what the next line checks.
	settle();
	EXPECT_EQ(int(fake.requests(groute::liveOff).size()), offs) << "only a live this platform made is ended";

	// Forbidden: no alert of the platform's, the dialog's expiry alert, rejected, the channel expired.
	shownAlerts.clear();
	ok = open();
	fake.fail(groute::liveCreate, {GavoFault::Answer, 403, 0});
	// Taken before the click, so the wait below is met only by this attempt's request and not by
	// the two creates before it.
	const int creates = int(fake.requests(groute::liveCreate).size());
	ok->click();
	EXPECT_TRUE(vto::test::waitUntil([&] { return int(fake.requests(groute::liveCreate).size()) > creates; }, 10s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isVisible(); }, 10s));
	EXPECT_EQ(dialog->result(), 0);
	EXPECT_EQ(shownAlerts.size(), 1u);
	ASSERT_EQ(expired.count(), 1);
	EXPECT_EQ(expired.first().value(0).toString(), k_uuid);
	EXPECT_EQ(expired.first().value(1).toBool(), false);
}

TEST_F(GavoPlatformTest, ALongDescriptionIsCutWithoutSplittingAnEmoji)
{
	VTOPlatformGavo *platform = seedChannel(k_uuid, "gk-runners");
	ASSERT_NE(platform, nullptr);
	dialog = std::make_unique<VTOLiveInfoGavo>(platform);
	dialog->show();
	auto *text = dialog->findChild<VTOTextEdit *>("plainTextEdit");
	ASSERT_NE(text, nullptr);
	// One character to the user, but two UTF-16 units in a QString, and the limit counts units.
	const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
	// 499 + 2 units are 501, one over the limit of 500. A cut at 500 would keep half of the pair,
	// so the text has to end at 499, before the emoji.
	text->setPlainText(QString(499, QLatin1Char('a')) + emoji + QStringLiteral("tail"));
	EXPECT_EQ(text->toPlainText(), QString(499, QLatin1Char('a')));
	ASSERT_EQ(shownAlerts.size(), 1u);
	EXPECT_EQ(shownAlerts.front().kind, "warning");
	// 498 + 2 units are exactly 500, so nothing is cut and the number of warnings stays at one.
	text->setPlainText(QString(498, QLatin1Char('b')) + emoji);
	EXPECT_EQ(text->toPlainText(), QString(498, QLatin1Char('b')) + emoji) << "500 units are allowed";
	EXPECT_EQ(shownAlerts.size(), 1u);
}

TEST_F(GavoPlatformTest, NoTokenCodeOrSecretReachesTheJournalUnmasked)
{
	// Walks the whole path, from login over group list and create to the live's end, so that the
	// code, the client's secret and the tokens are all in use before the journal is searched.
	store->registerHandler(new VTOGavoDataHandler);
	closeChannelSettingsWhenShown();
	QVariantMap login = gavo_record(k_uuid);
	login[QStringLiteral("channel_code")] = QStringLiteral("gavo-login-code-7c2e");
	store->addChannelInfo(login, false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists(k_uuid); }, 5s));
	ASSERT_TRUE(onStore([&] { updateChannelTypeFromNet(QString::fromLatin1(k_uuid), false); }));
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return store->getAllChannelInfoByPlatform(QStringLiteral("GAVO"), ChannelType).size() == 3; },
		10s));
	settle();
	VTOPlatformGavo *platform = nullptr;
	// Keeps the platform of the last record. Any of the three groups will do, as they share the
	// token.
	for (const QVariantMap &record : store->getAllChannelInfoByPlatform(QStringLiteral("GAVO"), ChannelType))
		platform = qobject_cast<VTOPlatformGavo *>(
			api->getPlatformById(record.value(g_channelUUID).toString(), record));
	ASSERT_NE(platform, nullptr);
	ASSERT_TRUE(createLive(platform).has_value());
	EXPECT_TRUE(platform->isLiveCreated());
	platform->onLiveEnded();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !fake.requests(groute::liveOff).isEmpty(); }, 10s));
	// The request reaches the fake before its reply is handled; this leaves time for what the
	// reply's handling logs.
	settle();
	EXPECT_EQ(vto::test::secretsInJournals(secrets()), std::vector<std::string>{});
}

// The lifetime less its margin once wrapped round below int's least value
// (undefined in C++); it now stays within int, found where the service nests it.
TEST(GavoReplies, TheLifetimeLessItsMarginStaysWithinInt)
{
	struct Case {
		const char *reply;
		int expected;
	};
	// The lifetime counts both inside result_data and at the top level. Below int's range the
	// result is held at the least value: -2147483648 - 1800 would overflow, while -2147481848 -
	// 1800 lands exactly on it. The largest lifetime needs no such hold, since subtracting from it
	// stays in range. No usable lifetime counts as 0 and gives -1800.
	const std::vector<Case> cases = {
		{R"({"result_data":{"expires_in":7200}})", 5400},
		{R"({"expires_in":1800})", 0},
		{R"({"result_data":{"access_token":"a","expires_in":-2147483648}})", std::numeric_limits<int>::min()},
		{R"({"result_data":{"expires_in":-2147481848}})", std::numeric_limits<int>::min()},
		{R"({"result_data":{"expires_in":2147483647}})", 2147483647 - 1800},
		// Text or a number beyond int counts as no lifetime.
		{R"({"result_data":{"expires_in":"7200"}})", -1800},
		{R"({"result_data":{"expires_in":1e10}})", -1800},
		{"not json", -1800},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.reply);
		EXPECT_EQ(gavo_reply::expiresInLess(gavo_reply::parse(c.reply), 1800), c.expected);
	}
}

} // namespace
} // namespace gavo_platform_test
