// The shopping-live platform against the fake service: the refresh into one
// channel record and the user kept in cookies.ini, the expired login's one
// alert (again after any ending) and its silence while live or for the
// launcher and the notice, the back end's and the chat page's items, a
// broadcast the service ended, and the clean-up of its own channel only.

#include "torvushopping-platform-fixture.hpp"

#include "journal-records.hpp"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataHandler.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "config-paths.hpp"

#include <harness/test-env.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::ShoppingFault;
using Platform = VTOPlatformTorvuShoppingLIVE;

namespace shopping_test {
namespace {

const QString k_login_failed_key = QStringLiteral("channelSreLoginFailed");

class ShoppingPlatformTest : public ShoppingTest {
protected:
	// Refreshes from the record the store holds now and waits for the result. A timeout gives an
	// empty list, so callers check the size before they take the first record.
	QList<QVariantMap> refresh(bool byUser = false)
	{
		auto records = std::make_shared<std::optional<QList<QVariantMap>>>();
		platform->getUserInfo(
			QStringLiteral("Torvu Shopping LIVE"), store->getChannelInfo(QLatin1String(k_uuid)),
			[records](const QList<QVariantMap> &list) { *records = list; }, byUser);
		EXPECT_TRUE(vto::test::waitUntil([&] { return records->has_value(); }, 10s));
		return records->value_or(QList<QVariantMap>());
	}

	// Opens the file afresh instead of asking the fixture's open config, so only what was really
	// written to disk is found. A missing file and a missing key both give an empty text.
	QString savedUserValue(const char *key) const
	{
		char path[512];
		get_config_path(path, sizeof(path), "VeltoCast/Cache/cookies.ini");
		ConfigFile reread;
		if (reread.Open(path, CONFIG_OPEN_EXISTING) != CONFIG_SUCCESS)
			return {};
		const char *value = config_get_string(reread, "torvushoppingGroup", key);
		return value ? QString::fromUtf8(value) : QString();
	}

	// Made by hand, so that the expiry cases can start the handling at a chosen moment without a
	// request to the service.
	static VTOErrorHandler::RetData expiredError()
	{
		VTOErrorHandler::RetData error;
		error.errorType = VTOErrorHandler::k_error_type_expired_login;
		error.alertFlag = true;
		error.alertTitle = QStringLiteral("Alert.Title");
		error.alertMsg = QStringLiteral("The login has expired");
		return error;
	}

	// The alert is shown and answered inside this call; the cases can look at shownAlerts as soon
	// as it returns.
	void expire()
	{
		platform->handleRequestError(expiredError(), VTOTokenExpired, VTOTorvuShoppingLIVEAPI::VTOGetLivingInfo,
					     {});
	}

	// Counts the signals for the first channel whose second argument equals toAsk, from the
	// creation of the spy on and not since the last call. It settles first, so that marks still on
	// their way are included.
	int expiredCount(QSignalSpy &spy, bool toAsk)
	{
		settle();
		int count = 0;
		for (const QList<QVariant> &arguments : spy)
			if (arguments.value(0).toString() == QLatin1String(k_uuid) &&
			    arguments.value(1).toBool() == toAsk)
				++count;
		return count;
	}
};

// ---- Refresh --------------------------------------------------------------------------------

TEST_F(ShoppingPlatformTest, ARefreshGivesOneWorkingRecordAndKeepsTheUserInTheSecretStore)
{
	const QList<QVariantMap> records = refresh();
	ASSERT_EQ(records.size(), 1);
	const QVariantMap &record = records.first();
	EXPECT_EQ(record.value(g_channelStatus).toInt(), 7);
	// The channel was seeded with k_token, so this shows that the token from the service has taken
	// the place of the old one in the record.
	EXPECT_EQ(record.value(QStringLiteral("access_token")).toString(), QStringLiteral("rotated-token-71"));
	EXPECT_EQ(record.value(g_nickName).toString(), QStringLiteral("Mina Shop"));
	EXPECT_EQ(record.value(g_viewers).toString(), QStringLiteral("0"));
	EXPECT_EQ(record.value(g_likes).toString(), QStringLiteral("0"));
	EXPECT_TRUE(record.value(g_shareUrl).toString().isEmpty());
	EXPECT_EQ(record.value(QStringLiteral("channel_name")).toString(), QStringLiteral("Torvu Shopping LIVE"));

	// The file itself holds the user, the token in clear in the 0600 file.
	EXPECT_EQ(savedUserValue("broadcasterId"), QStringLiteral("bc-7"));
	EXPECT_EQ(savedUserValue("serviceId"), QStringLiteral("SELECTIVE"));
	EXPECT_EQ(savedUserValue("accessToken"), QStringLiteral("rotated-token-71"));
	EXPECT_EQ(savedUserValue("storeAccountNo"), QStringLiteral("store-70"));
	EXPECT_TRUE(savedUserValue("broadcastOwnerId").isEmpty());
	char path[512];
	get_config_path(path, sizeof(path), "VeltoCast/Cache/cookies.ini");
	// In Qt's permission bits 0x0070 is the group and 0x0007 is everyone else. The masked result
	// must be empty: only the owner may have access to the file with the token.
	EXPECT_EQ(QFileInfo(QString::fromUtf8(path)).permissions() & 0x0077, QFileDevice::Permissions());

	// A new object of the channel reads the same user back.
	Platform again;
	// This object was given no user and sent no request, so what it knows can come only from the
	// saved values.
	EXPECT_EQ(again.userInfo().broadcasterId, QStringLiteral("bc-7"));
	EXPECT_EQ(again.userInfo().nickname, QStringLiteral("Mina Shop"));
	EXPECT_EQ(again.userInfo().accessToken, QStringLiteral("rotated-token-71"));
	EXPECT_EQ(again.getStoreAccountType(), 1);

	// Both the token before the refresh and the one after it have to stay out of the journal.
	EXPECT_TRUE(vto::test::secretsInJournals(
			    {{"the rotated token", "rotated-token-71"}, {"the channel token", k_token}})
			    .empty());
}

TEST_F(ShoppingPlatformTest, TheStoreHandlerHandsTheRefreshToThePlatformOnTheGuiThread)
{
	VTOTorvuShoppingLIVEDataHandler handler;
	QThread *gui = QThread::currentThread();
	struct Heard {
		// Atomic because the caller thread reads the count while the callback belongs to the GUI
		// thread. The list is a plain member: it is written before the count goes up and read only
		// after the count was seen above 0.
		std::atomic<int> calls{0};
		std::atomic<bool> onGui{true};
		QList<QVariantMap> records;
	};
	auto heard = std::make_shared<Heard>();
	const QVariantMap record = store->getChannelInfo(QLatin1String(k_uuid));
	bool started = false;
	int callsAtReturn = -1;
	// The store's side: any thread but the GUI's, which is held until the call returns.
	std::thread caller([&] {
		// The GUI thread sits in join() while this runs. A handler that waited here for the GUI
		// thread would never return, and one that answered on the calling thread would show up in
		// callsAtReturn and onGui.
		started = handler.tryToUpdate(record, [heard, gui](const QList<QVariantMap> &list) {
			heard->onGui = heard->onGui && QThread::currentThread() == gui;
			heard->records = list;
			++heard->calls;
		});
		callsAtReturn = heard->calls;
	});
	caller.join();
	EXPECT_TRUE(started);
	// No answer can have come before tryToUpdate returned, since the GUI thread was not running
	// its event loop. The answer follows once the wait below lets that loop run.
	EXPECT_EQ(callsAtReturn, 0);
	ASSERT_TRUE(vto::test::waitUntil([&] { return heard->calls > 0; }, 10s));
	// A second answer would come after the first one, so pending work is run before the count is
	// compared with 1.
	settle();
	EXPECT_EQ(heard->calls, 1);
	EXPECT_TRUE(heard->onGui);
	ASSERT_EQ(heard->records.size(), 1);
	EXPECT_EQ(heard->records.first().value(g_channelUUID).toString(), QLatin1String(k_uuid));
	EXPECT_EQ(heard->records.first().value(g_nickName).toString(), QStringLiteral("Mina Shop"));
}

TEST_F(ShoppingPlatformTest, AFailedRefreshCarriesItsStatusAndTheLoginFailedText)
{
	struct Case {
		const char *name;
		int status;
		QByteArray body;
		int channelStatus;
		QString failedTextStart;
	};
	// The text depends on the body: with a message it quotes message and code, and writes "null"
	// where the code is missing; without a message it gives the client's own code. Only the 401
	// changes the channel status to 5; a 500 leaves it at 0.
	const Case cases[] = {
		{"server message without code", 500, R"({"message":"broken gateway"})", 0,
		 QStringLiteral("Refresh token failed, server error msg: broken gateway error code: null")},
		{"server message with code", 500, R"({"errorCode":"E77","message":"broken"})", 0,
		 QStringLiteral("Refresh token failed, server error msg: broken error code: E77")},
		{"no message", 500, "", 0, QStringLiteral("Refresh token failed, velto code: ")},
		{"expired login", 401, "", 5, QStringLiteral("Refresh token failed, velto code: 10002")},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fake.fail(QStringLiteral("user"), ShoppingFault{c.status, c.body, 1});
		const QList<QVariantMap> records = refresh();
		ASSERT_EQ(records.size(), 1);
		const QVariantMap &record = records.first();
		EXPECT_EQ(record.value(g_channelStatus).toInt(), c.channelStatus);
		// Only the start is compared, because the row without a message leaves its code open. The
		// full text is checked after the loop against the code in the error record.
		EXPECT_TRUE(record.value(k_login_failed_key).toString().startsWith(c.failedTextStart))
			<< record.value(k_login_failed_key).toString().toStdString();
		EXPECT_TRUE(record.value(g_errorRetdata).canConvert<VTOErrorHandler::RetData>());
		// The record of the failure keeps the channel's token.
		EXPECT_EQ(record.value(QStringLiteral("access_token")).toString(), QLatin1String(k_token));
	}
	// "velto code: " is followed by the code of the alert result.
	fake.fail(QStringLiteral("user"), ShoppingFault{500, "", 1});
	// value(0) gives an empty record if the refresh timed out, so the case then fails on its
	// expectations and does not break on a missing entry.
	const QVariantMap record = refresh().value(0);
	const auto error = record.value(g_errorRetdata).value<VTOErrorHandler::RetData>();
	EXPECT_EQ(record.value(k_login_failed_key).toString(),
		  QStringLiteral("Refresh token failed, velto code: %1").arg(error.errorCode));
}

// ---- Expiry ---------------------------------------------------------------------------------

TEST_F(ShoppingPlatformTest, TwoExpiriesAtOnceShowOneAlertAndMarkTheChannelOnceAfterOk)
{
	QSignalSpy expired(store, &VTOChannelDataAPI::channelExpired);
	QSignalSpy closing(platform, &Platform::closeDialogByExpired);
	// The second failure arrives while the first alert is open.
	duringAlert = [this] { expire(); };
	expire();
	EXPECT_EQ(shownAlerts.size(), 1u);
	EXPECT_EQ(closing.count(), 1);
	// Read before the loop runs again: the marked channel's removal drops
	// the platform there.
	EXPECT_FALSE(platform->isTokenExpiredShown());
	// One mark for two failures: the inner one leaves it to the alert that is already open.
	EXPECT_EQ(expiredCount(expired, false), 1);
}

TEST_F(ShoppingPlatformTest, AfterACancelledExpiryAlertTheNextExpiryAlertsAgain)
{
	QSignalSpy expired(store, &VTOChannelDataAPI::channelExpired);
	// Cancel leaves the channel as it was. The note that an alert is showing must still be dropped
	// at that point, or the second expiry below would stay silent.
	alertAnswer = int(QDialogButtonBox::Cancel);
	expire();
	ASSERT_EQ(shownAlerts.size(), 1u);
	EXPECT_EQ(expiredCount(expired, false), 0);
	alertAnswer = int(QDialogButtonBox::Ok);
	expire();
	// The count runs over both rounds: one alert that was cancelled and one that was confirmed.
	EXPECT_EQ(shownAlerts.size(), 2u);
	EXPECT_EQ(expiredCount(expired, false), 1);
}

TEST_F(ShoppingPlatformTest, AnExpiryWhileLiveOnlyMarksTheChannel)
{
	QSignalSpy expired(store, &VTOChannelDataAPI::channelExpired);
	ASSERT_TRUE(onStore([this] { store->setBroadcastState(LiveBroadcasting); }));
	// Without an alert there is no answer to wait for, so the mark has to be made directly.
	expire();
	EXPECT_TRUE(shownAlerts.empty());
	EXPECT_EQ(expiredCount(expired, false), 1);
}

TEST_F(ShoppingPlatformTest, TheLauncherAndTheNoticeStaySilentWhenTheLoginExpired)
{
	QSignalSpy expired(store, &VTOChannelDataAPI::channelExpired);
	QSignalSpy finished(platform, &VTOPlatformBase::scheduleListUpdateFinished);
	// One fault has to serve three requests here: the launcher's list, the notice's and the
	// dialog's. The difference in what the user sees then comes from who asked and not from the
	// reply.
	fake.fail(QStringLiteral("schedules"), ShoppingFault{401, "", -1});
	platform->updateScheduleList();
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished.count() == 1; }, 10s));
	// The slot is called by its name; the result is false if the meta-object knows no such method,
	// so a renamed slot shows here.
	ASSERT_TRUE(QMetaObject::invokeMethod(platform, "onShowScheLiveNotice"));
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			// The notice sends no signal when it fails. The second request at the fake, after the
			// launcher's, is the sign that it has run.
			return fake.seenOf(QStringLiteral("GET"), QStringLiteral("/v1/broadcasts/schedules")).size() ==
			       2;
		},
		10s));
	EXPECT_TRUE(drainMainThread());
	EXPECT_TRUE(settle());
	EXPECT_TRUE(shownAlerts.empty());
	// Adds both values of the second argument, so a mark of either sort would be noticed.
	EXPECT_EQ(expiredCount(expired, false) + expiredCount(expired, true), 0);

	// The dialog's own list alerts for the same failure.
	auto answered = std::make_shared<int>(-1);
	// Same route and same 401 as above; only the kind k_kind_liveinfo is different, and with it
	// the failure is shown.
	platform->getScheduleList([answered](int kind, const QList<Platform::ScheduleInfo> &, int, int,
					     const QByteArray &) { *answered = kind; },
				  1, 1, QLatin1String(Platform::k_kind_liveinfo), platform,
				  Platform::aliveCheck(platform));
	ASSERT_TRUE(vto::test::waitUntil([&] { return *answered >= 0; }, 10s));
	// The alert is awaited on its own, because it need not be there yet when the callback has run.
	EXPECT_TRUE(vto::test::waitUntil([&] { return shownAlerts.size() == 1; }, 5s));
}

// ---- Live items and the end by the service ------------------------------------------------

TEST_F(ShoppingPlatformTest, TheChatPageGetsNeitherTheTokenNorTheSigningKey)
{
	// Two of the values expected below come from this state: the type "PLANNING" makes "isIIMS"
	// true, and the live type 2 makes "isRehearsal" true.
	Platform::LivingInfo living;
	living.id = QStringLiteral("living-42");
	living.broadcastType = QStringLiteral("PLANNING");
	platform->setLivingInfo(living);
	Platform::PrepareLiveInfo prepared;
	prepared.liveType = 2;
	platform->setPrepareLiveInfo(prepared);
	const QJsonObject params = platform->getWebChatInitParams();
	EXPECT_FALSE(params.contains(QStringLiteral("hmac")));
	EXPECT_FALSE(params.contains(QStringLiteral("X-LIVE-COMMERCE-AUTH")));
	const QByteArray text = QJsonDocument(params).toJson();
	// Searching the whole text also finds a token placed under some other key, which the checks
	// for single names would miss.
	EXPECT_FALSE(text.contains(k_token));
	EXPECT_EQ(params.value(QStringLiteral("broadcastId")).toString(), QStringLiteral("living-42"));
	EXPECT_EQ(params.value(QStringLiteral("X-LIVE-COMMERCE-DEVICE-ID")).toString(), platform->getDeviceId());
	EXPECT_EQ(params.value(QStringLiteral("name")).toString(), QStringLiteral("torvushopping"));
	EXPECT_TRUE(params.value(QStringLiteral("isRehearsal")).toBool());
	EXPECT_TRUE(params.value(QStringLiteral("isIIMS")).toBool());
}

TEST_F(ShoppingPlatformTest, TheStartItemNamesTheStudioAsDevice)
{
	// The start item takes the token from the user data, so the refresh has to come first; without
	// it "rotated-token-71" could not be there.
	refresh();
	Platform::LivingInfo living;
	living.id = QStringLiteral("living-43");
	platform->setLivingInfo(living);
	Platform::PrepareLiveInfo prepared;
	// A broadcast that is not started on the spot is what "scheduled" reports, and the live type 1
	// is no rehearsal; the two flags below follow from these lines.
	prepared.isNowLiving = false;
	prepared.liveType = 1;
	platform->setPrepareLiveInfo(prepared);
	platform->syncChannelInfo();
	const QJsonObject params = platform->getLiveStartParams();
	EXPECT_EQ(params.value(QStringLiteral("deviceId")).toString(), QStringLiteral("VeltoCast"));
	// The chat page is given the platform's device id, but this item must not be: the two
	// consumers get different values.
	EXPECT_NE(params.value(QStringLiteral("deviceId")).toString(), platform->getDeviceId());
	EXPECT_EQ(params.value(QStringLiteral("liveId")).toString(), QStringLiteral("living-43"));
	EXPECT_EQ(params.value(QStringLiteral("authToken")).toString(), QStringLiteral("rotated-token-71"));
	EXPECT_FALSE(params.value(QStringLiteral("isRehearsal")).toBool());
	EXPECT_TRUE(params.value(QStringLiteral("scheduled")).toBool());
	EXPECT_EQ(params.value(QStringLiteral("simulcastChannel")).toString(), QStringLiteral("Mina Shop"));
}

TEST_F(ShoppingPlatformTest, ABroadcastFinishedByTheServiceStopsTheStreamWithItsAlert)
{
	QSignalSpy stops(store, &VTOChannelDataAPI::toStopBroadcast);
	// The return value tells whether the message leaves the broadcast running. Statuses 1 and 6
	// pass without an alert; 2 gives false, one alert and a request to stop.
	EXPECT_TRUE(platform->handleMqttMessage(1, {}));
	EXPECT_TRUE(platform->handleMqttMessage(6, {}));
	EXPECT_TRUE(shownAlerts.empty());
	EXPECT_FALSE(platform->handleMqttMessage(2, {}));
	EXPECT_TRUE(vto::test::waitUntil([&] { return stops.count() == 1; }, 5s));
	EXPECT_EQ(alertCodes(), QList<int>{30026});
}

// ---- Channel removal ----------------------------------------------------------------------

TEST_F(ShoppingPlatformTest, OnlyTheRemovalOfItsOwnSignedInChannelClearsTheData)
{
	struct Case {
		const char *name;
		QVariantMap record;
		bool clears;
	};
	// The other records are copies of this one, each changed in what it stands for: another
	// channel's id and token, no token, or another data type and name. Each of these changes has
	// to be enough to keep the data.
	const QVariantMap own{{g_channelUUID, QLatin1String(k_uuid)},
			      {g_data_type, ChannelType},
			      {QStringLiteral("channel_name"), QStringLiteral("Torvu Shopping LIVE")},
			      {QStringLiteral("access_token"), QLatin1String(k_token)}};
	QVariantMap other = own;
	other[g_channelUUID] = QLatin1String(k_other_uuid);
	other[QStringLiteral("access_token")] = QStringLiteral("token-of-the-other");
	QVariantMap withoutToken = own;
	withoutToken.remove(QStringLiteral("access_token"));
	QVariantMap rtmp = own;
	rtmp[g_data_type] = RTMPType;
	rtmp[QStringLiteral("channel_name")] = QStringLiteral("Custom RTMP");
	const Case cases[] = {
		{"another shopping channel", other, false},
		{"a shopping channel without token", withoutToken, false},
		{"a custom RTMP channel", rtmp, false},
		{"its own channel", own, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Filled again in each round, so that "cleared" and "kept" can both be told from a known
		// state.
		Platform::LivingInfo living;
		living.id = QStringLiteral("living-44");
		platform->setLivingInfo(living);
		Platform::PrepareLiveInfo prepared;
		prepared.title = QStringLiteral("Kept title");
		platform->setPrepareLiveInfo(prepared);
		fake.clearSeen();
		// The signal is sent directly and the store is not touched, so the channel's record stays
		// and the platform remains usable for the next round.
		emit api->channelRemoved(c.record);
		EXPECT_TRUE(drainMainThread());
		// Taken after the queue was drained, for the rounds in which no logout may happen. The
		// round that clears asks the fake again, because its request may arrive later.
		const QList<vto::services::ShoppingSeenRequest> logouts =
			fake.seenOf(QStringLiteral("DELETE"), QStringLiteral("/v1/broadcaster/token"));
		if (c.clears) {
			EXPECT_TRUE(platform->livingInfo().id.isEmpty());
			EXPECT_TRUE(platform->prepareLiveInfo().title.isEmpty());
			ASSERT_TRUE(vto::test::waitUntil(
				[&] {
					return !fake.seenOf(QStringLiteral("DELETE"),
							    QStringLiteral("/v1/broadcaster/token"))
							.isEmpty();
				},
				10s));
			// The logout has to carry the token of the removed channel, although the same clean-up
			// empties the data of the platform.
			EXPECT_EQ(fake.seenOf(QStringLiteral("DELETE"), QStringLiteral("/v1/broadcaster/token"))
					  .first()
					  .headers.value(QStringLiteral("x-live-commerce-auth")),
				  QByteArray(k_token));
		} else {
			EXPECT_EQ(platform->livingInfo().id, QStringLiteral("living-44"));
			EXPECT_EQ(platform->prepareLiveInfo().title, QStringLiteral("Kept title"));
			EXPECT_TRUE(logouts.isEmpty());
		}
	}
}

// ---- The finish of a rehearsal and the rotated token ---------------------------------------

TEST_F(ShoppingPlatformTest, FinishingAnEditedRehearsalOfARealScheduleAsksToSaveTheEdits)
{
	fake.setSchedules({schedule(QStringLiteral("7001"), QStringLiteral("Planned sale"))});
	// This state meets all conditions but one for being asked: a rehearsal (live type 2) of a
	// planned broadcast with the release level "REAL". Only the edit is lacking, and the first
	// case adds it; the last three cases make an edit and take away one condition each.
	Platform::PrepareLiveInfo backup;
	backup.isNowLiving = false;
	backup.scheduleId = QStringLiteral("7001");
	backup.releaseLevel = QStringLiteral("REAL");
	backup.liveType = 2;
	backup.title = QStringLiteral("Planned sale");
	struct Case {
		const char *name;
		std::function<void(Platform::PrepareLiveInfo &)> edit;
		bool asks;
	};
	const Case cases[] = {
		{"edited", [](auto &p) { p.title = QStringLiteral("Planned sale, edited"); }, true},
		{"unchanged", [](auto &) {}, false},
		{"a test schedule",
		 [](auto &p) {
			 p.title = QStringLiteral("Edited");
			 p.releaseLevel = QStringLiteral("TEST");
		 },
		 false},
		{"a broadcast, not a rehearsal",
		 [](auto &p) {
			 p.title = QStringLiteral("Edited");
			 p.liveType = 1;
		 },
		 false},
		{"a new broadcast",
		 [](auto &p) {
			 p.title = QStringLiteral("Edited");
			 p.isNowLiving = true;
		 },
		 false},
	};
	alertAnswer = int(QDialogButtonBox::Yes);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		shownAlerts.clear();
		fake.clearSeen();
		Platform::PrepareLiveInfo prepared = backup;
		c.edit(prepared);
		// The order counts: backupPrepareLiveInfo keeps what is prepared at that moment, so the
		// unedited state goes in first and the edited one after it. With the edits set before the
		// backup there would be no difference to find.
		platform->setPrepareLiveInfo(backup);
		platform->backupPrepareLiveInfo();
		platform->setPrepareLiveInfo(prepared);
		platform->onPrepareFinish();
		// The question is asked within onPrepareFinish, so its count can be read at once; the save
		// that follows a Yes is a request and has to be awaited.
		EXPECT_EQ(shownAlerts.size(), c.asks ? 1u : 0u);
		if (!c.asks)
			continue;
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				return !fake.seenOf(QStringLiteral("PUT"), QStringLiteral("/v1/broadcasts/7001"))
						.isEmpty();
			},
			10s));
		EXPECT_EQ(fake.seenOf(QStringLiteral("PUT"), QStringLiteral("/v1/broadcasts/7001"))
				  .first()
				  .json.value(QStringLiteral("title"))
				  .toString(),
			  QStringLiteral("Planned sale, edited"));
	}

	// A save the service refuses alerts once, after the question.
	shownAlerts.clear();
	fake.fail(QStringLiteral("update"), ShoppingFault{500, R"({"errorCode":"E1","message":"no"})", 1});
	Platform::PrepareLiveInfo prepared = backup;
	// A changed summary is an edit as much as a changed title. The alert answer is still Yes, so
	// the save is tried.
	prepared.description = QStringLiteral("Edited summary");
	platform->setPrepareLiveInfo(backup);
	platform->backupPrepareLiveInfo();
	platform->setPrepareLiveInfo(prepared);
	platform->onPrepareFinish();
	// Two alerts: the question and the failed save. The count is read again after the drain, so
	// that a third one would be seen.
	EXPECT_TRUE(vto::test::waitUntil([&] { return shownAlerts.size() == 2; }, 10s));
	EXPECT_TRUE(drainMainThread());
	EXPECT_EQ(shownAlerts.size(), 2u);
}

TEST_F(ShoppingPlatformTest, ATokenTheClientRenewedReachesTheChannelRecord)
{
	QSignalSpy modified(store, &VTOChannelDataAPI::channelModified);
	platform->onTokenRefreshed(QStringLiteral("renewed-token-88"));
	// The record in the store changes some time after the call, so it is polled; the platform's
	// own token is looked at after that.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			return store->getChannelInfo(QLatin1String(k_uuid)).value("access_token").toString() ==
			       "renewed-token-88";
		},
		5s));
	EXPECT_EQ(platform->getAccessToken(), QStringLiteral("renewed-token-88"));
	// The signal tells the store's listeners that the record is new. Its first argument has to
	// name this channel.
	EXPECT_TRUE(vto::test::waitUntil([&] { return !modified.isEmpty(); }, 5s));
	EXPECT_EQ(modified.first().value(0).toString(), QLatin1String(k_uuid));
}

TEST_F(ShoppingPlatformTest, OnlyAPlannedHighQualityScheduleCountsAsHighResolution)
{
	QJsonObject high = schedule(QStringLiteral("7101"), QStringLiteral("High"));
	high.insert(QStringLiteral("highQualityAvailable"), true);
	QJsonObject normal = schedule(QStringLiteral("7102"), QStringLiteral("Normal"));
	// A copy of the high-quality schedule with another id and type. The flag is still set, so a
	// false for 7103 shows that the flag alone does not count.
	QJsonObject notPlanned = high;
	notPlanned.insert(QStringLiteral("id"), 7103);
	notPlanned.insert(QStringLiteral("broadcastType"), QStringLiteral("NORMAL"));
	fake.setSchedules({high, normal, notPlanned});
	auto done = std::make_shared<bool>(false);
	platform->getScheduleList(
		[done](int, const QList<Platform::ScheduleInfo> &, int, int, const QByteArray &) { *done = true; }, 1,
		77, QLatin1String(Platform::k_kind_liveinfo), platform, Platform::aliveCheck(platform));
	// The question is answered from the schedules the platform has loaded, so the list has to be
	// there before the first one is asked.
	ASSERT_TRUE(vto::test::waitUntil([&] { return *done; }, 10s));
	EXPECT_TRUE(platform->isHighResolutionSLV(QStringLiteral("7101")));
	EXPECT_FALSE(platform->isHighResolutionSLV(QStringLiteral("7102")));
	EXPECT_FALSE(platform->isHighResolutionSLV(QStringLiteral("7103")));
	// An id that is in no list counts as not high, not as an error.
	EXPECT_FALSE(platform->isHighResolutionSLV(QStringLiteral("9999")));
	Platform::PrepareLiveInfo prepared;
	// This question takes no id: it goes by the schedule named in the prepared broadcast.
	prepared.scheduleId = QStringLiteral("7101");
	platform->setPrepareLiveInfo(prepared);
	EXPECT_TRUE(platform->isHighQualityAvailable());
}

// ---- Livings ------------------------------------------------------------------------------

TEST_F(ShoppingPlatformTest, ALivingIsReadBackIntoThePreparedBroadcastWithItsPicture)
{
	// Creating a broadcast needs the signed-in user, which only the refresh supplies.
	refresh();
	const QString picture = fake.addImage(QStringLiteral("stand-by.png"), vto::services::shopping_png());
	Platform::PrepareLiveInfo prepared;
	prepared.title = QStringLiteral("Opening");
	prepared.standByImage = picture;
	prepared.releaseLevel = QStringLiteral("REAL");
	prepared.liveType = 1;
	Platform::ProductInfo product;
	product.key = QStringLiteral("prod-21");
	product.introducing = true;
	prepared.shoppingProducts = {product};
	platform->setPrepareLiveInfo(prepared);
	auto created = std::make_shared<int>(-1);
	platform->createLiving(
		[created](int kind, const Platform::LivingInfo &, const QByteArray &) { *created = kind; }, platform,
		Platform::aliveCheck(platform));
	ASSERT_TRUE(vto::test::waitUntil([&] { return *created >= 0; }, 10s));
	ASSERT_EQ(*created, 0);
	ASSERT_TRUE(platform->isLivingCreated());
	// Kept aside because the later steps need the id of this living: to edit it at the fake, to
	// find its update and to compare it after the failed creation.
	const QString id = platform->livingInfo().id;

	// The service's copy changes; reading it back fills the prepared broadcast.
	fake.editLiving(id, {{"title", "Opening, renamed"}, {"searchable", false}});
	auto read = std::make_shared<int>(-1);
	// What is read goes into the prepared broadcast and not into livingInfo, so the two can differ
	// afterwards: the title is "Opening, renamed" in the first and still "Opening" in the second.
	platform->getLivingInfo(
		false, [read](int kind, const Platform::LivingInfo &) { *read = kind; }, platform,
		Platform::aliveCheck(platform));
	ASSERT_TRUE(vto::test::waitUntil([&] { return *read >= 0; }, 10s));
	EXPECT_EQ(*read, 0);
	EXPECT_EQ(platform->prepareLiveInfo().title, QStringLiteral("Opening, renamed"));
	EXPECT_FALSE(platform->prepareLiveInfo().searchable);
	// The service names the picture by an address; the read is complete only when the file lies on
	// disk, at the path kept here.
	EXPECT_TRUE(QFileInfo::exists(platform->prepareLiveInfo().thumbnailPath));
	// The living itself stays as created.
	EXPECT_EQ(platform->livingInfo().title, QStringLiteral("Opening"));

	// A picture that cannot be downloaded fails the read.
	fake.editLiving(id, {{"standByImage", fake.baseUrl() + "/img/missing.png"}});
	*read = -1;
	// The shared result was put back to -1 for this second read. Left at the earlier 0, it would
	// end the wait below before the new answer came.
	platform->getLivingInfo(
		false, [read](int kind, const Platform::LivingInfo &) { *read = kind; }, platform,
		Platform::aliveCheck(platform));
	ASSERT_TRUE(vto::test::waitUntil([&] { return *read >= 0; }, 10s));
	EXPECT_EQ(*read, 1);

	// The update of a running living sends the products with "introducing"
	// (the read took the living's products, which creation sent without it).
	Platform::PrepareLiveInfo edited = platform->prepareLiveInfo();
	// The reads replaced the prepared products, so the one with "introducing" set is put back
	// before the update is sent.
	edited.shoppingProducts = {product};
	platform->setPrepareLiveInfo(edited);
	auto updated = std::make_shared<int>(-1);
	platform->updateLivingRequest([updated](int kind, const QByteArray &) { *updated = kind; }, id, platform,
				      Platform::aliveCheck(platform));
	ASSERT_TRUE(vto::test::waitUntil([&] { return *updated >= 0; }, 10s));
	const auto puts = fake.seenOf(QStringLiteral("PUT"), QStringLiteral("/v1/broadcasts/") + id);
	// One update, one PUT; the creation and the reads must not have used this method on the same
	// path.
	ASSERT_EQ(puts.size(), 1);
	EXPECT_TRUE(puts.first()
			    .json.value(QStringLiteral("shoppingProducts"))
			    .toArray()
			    .first()
			    .toObject()
			    .value(QStringLiteral("introducing"))
			    .toBool());

	// A failed creation answers with the living there was.
	fake.fail(QStringLiteral("create"), ShoppingFault{500, R"({"message":"no"})", 1});
	auto again = std::make_shared<std::optional<QString>>();
	// A success is stored as an empty id and so cannot be mistaken for the expected failure, which
	// hands over the living from the earlier creation.
	platform->createLiving([again](int kind, const Platform::LivingInfo &living,
				       const QByteArray &) { *again = kind == 0 ? QString() : living.id; },
			       platform, Platform::aliveCheck(platform));
	ASSERT_TRUE(vto::test::waitUntil([&] { return again->has_value(); }, 10s));
	EXPECT_EQ(again->value(), id);
	// The living is still known by its id, yet this is false: it tells how the latest creation
	// went and not whether a living exists.
	EXPECT_FALSE(platform->isLivingCreated());
}

// ---- Records ------------------------------------------------------------------------------

TEST(ShoppingPrepareInfo, AScheduleCountsAsChangedOnlyByItsEditableFields)
{
	// One product with its key, fixed flag and list set, so that each of these fields can be
	// changed by itself below.
	Platform::ProductInfo product;
	product.key = QStringLiteral("p-1");
	product.represent = true;
	product.productType = 0;
	Platform::PrepareLiveInfo backup;
	backup.isNowLiving = false;
	backup.title = QStringLiteral("Spring sale");
	backup.shoppingProducts = {product};
	struct Case {
		const char *name;
		std::function<void(Platform::PrepareLiveInfo &)> edit;
		bool changed;
	};
	// Each row makes one change, except "a new broadcast", where the title differs as well and is
	// still ignored because nothing scheduled is being edited. Titles are compared with their
	// case: "spring sale" is a change from "Spring sale". A product's name and the start time are
	// not compared.
	const Case cases[] = {
		{"nothing", [](auto &) {}, false},
		{"a new broadcast",
		 [](auto &p) {
			 p.isNowLiving = true;
			 p.title = QStringLiteral("Other");
		 },
		 false},
		{"title case", [](auto &p) { p.title = QStringLiteral("spring sale"); }, true},
		{"picture", [](auto &p) { p.standByImage = QStringLiteral("https://img/2"); }, true},
		{"summary", [](auto &p) { p.description = QStringLiteral("new"); }, true},
		{"search option", [](auto &p) { p.searchable = false; }, true},
		{"notification option", [](auto &p) { p.sendNotification = false; }, true},
		{"one more product", [](auto &p) { p.shoppingProducts.append(p.shoppingProducts.first()); }, true},
		{"product key", [](auto &p) { p.shoppingProducts[0].key = QStringLiteral("p-2"); }, true},
		{"product fixed flag", [](auto &p) { p.shoppingProducts[0].represent = false; }, true},
		{"product list", [](auto &p) { p.shoppingProducts[0].productType = 1; }, true},
		{"product name only", [](auto &p) { p.shoppingProducts[0].productName = QStringLiteral("x"); }, false},
		{"start time only", [](auto &p) { p.startHour = QStringLiteral("09"); }, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A fresh copy for each row, so the edits do not add up.
		Platform::PrepareLiveInfo prepared = backup;
		c.edit(prepared);
		EXPECT_EQ(Platform::isScheduleLiveInfoChanged(prepared, backup), c.changed);
	}
}

TEST_F(ShoppingPlatformTest, AScheduleImageFindsItsScaledFile)
{
	const QString dir = vto::test::makeTempDir("images");
	const QString image = dir + "/poster.png";
	// The suffix goes before the extension, in the same directory: "poster.png" becomes
	// "poster-scaled.png".
	const QString scaled = Platform::getScaledImagePath(image);
	EXPECT_EQ(scaled, dir + "/poster-scaled.png");
	// A value that could not come from the lookup: it shows that the output is left alone when the
	// answer is false.
	QString found = QStringLiteral("unchanged");
	// Nothing has been written yet. The name of the scaled file can be worked out, but the file
	// has to exist before it is given as the answer.
	EXPECT_FALSE(platform->getScheduleImagePath(found, image));
	EXPECT_EQ(found, QStringLiteral("unchanged"));
	ASSERT_TRUE(vto::test::writeFile(scaled, vto::services::shopping_png()));
	EXPECT_TRUE(platform->getScheduleImagePath(found, image));
	EXPECT_EQ(found, scaled);
	// Asked with the scaled file itself, the answer is that file.
	QString again;
	// The suffix must not be added twice; otherwise the search would be for
	// "poster-scaled-scaled.png".
	EXPECT_TRUE(platform->getScheduleImagePath(again, scaled));
	EXPECT_EQ(again, scaled);
	// Neither of these two files is ever written. A path that was set explicitly is returned as it
	// was set, and it need not follow the "-scaled" naming.
	platform->setScheduleImagePath(dir + "/other.png", dir + "/elsewhere.png");
	EXPECT_TRUE(platform->getScheduleImagePath(again, dir + "/other.png"));
	EXPECT_EQ(again, dir + "/elsewhere.png");
}

} // namespace
} // namespace shopping_test
