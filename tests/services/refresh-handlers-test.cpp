// The channel refresh handlers of AfreecaTV, the community service,
// Facebook, ZIBBO and TORVU TV on the real store and platform core: a
// record no platform of the service takes is answered once, at once, with
// a failed copy (and the store's hold is released once); a record that
// reaches its platform does so on the platform's thread, with the new
// cookie; Facebook's refresh through the fake Graph API; ZIBBO's live-end
// statistics.

#include "fake-afreecatv.h"
#include "fake-facebook.h"
#include "journal-records.hpp"
#include "live-fixture.hpp"

#include "VTOPlatformApi/afreecatv/VTOAfreecaTVDataHandler.h"
#include "VTOPlatformApi/afreecatv/VTOPlatformAfreecaTV.h"
#include "VTOPlatformApi/facebook/VTOFacebookDataHandler.h"
#include "VTOPlatformApi/facebook/VTOPlatformFacebook.h"
#include "VTOPlatformApi/gavo/VTOGavoDataHandler.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataHandler.h"
#include "VTOPlatformApi/torvutv/VTOTorvuTVDataHandler.h"
#include "VTOPlatformApi/zibbo/VTOZibboDataHandler.h"
#include "channels/ChannelsDataApi/ChannelUpdate.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::AfreecaChannel;
using vto::services::FacebookUser;
using vto::services::FakeAfreecaTV;
using vto::services::FakeFacebook;

namespace refresh_handlers_test {
namespace {

constexpr const char *k_afreeca_uuid = "{afreecatv-refresh}";
constexpr const char *k_facebook_uuid = "{facebook-refresh}";

QVariantMap channel_record(const QString &uuid, const QString &platform)
{
	return {{g_channelUUID, uuid},
		{g_data_type, ChannelType},
		{QStringLiteral("channel_name"), platform},
		{QStringLiteral("fix_platform_name"), platform},
		{g_channelStatus, Valid},
		{g_channelUserStatus, Enabled},
		{g_nickName, QStringLiteral("someone")}};
}

AfreecaChannel afreeca_channel(const QString &userId)
{
	AfreecaChannel channel;
	channel.userId = userId;
	channel.cookie = QStringLiteral("PdboxTicket=ticket-of-%1; PdboxUser=%1").arg(userId);
	channel.nickname = QStringLiteral("Nick of ") + userId;
	channel.streamKey = QStringLiteral("key-") + userId;
	channel.title = QStringLiteral("Talk");
	channel.category = QStringLiteral("00040019");
	channel.rtmpServer = QStringLiteral("rtmp://127.0.0.1:1/app");
	return channel;
}

struct Answer {
	bool started = false;
	int calls = 0;
	QList<QVariantMap> records;
	bool onMainThread = true;
};

class RefreshHandlersTest : public live_test::LiveTest {
protected:
	void SetUp() override
	{
		LiveTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_TRUE(afreeca.start());
		ASSERT_TRUE(facebook.start());
		afreeca.addChannel(afreeca_channel(QStringLiteral("first")));
		afreeca.addChannel(afreeca_channel(QStringLiteral("second")));
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(settings,
						 "[backend]\nbase_url=http://127.0.0.1:1\n" + facebook.settingsText()));
		ASSERT_TRUE(afreeca.writeSettings(settings, true));
		vto::settings::useFile(settings);
		api->setPlatformFactory({});
	}
	void TearDown() override
	{
		LiveTest::TearDown();
		vto::settings::useFile({});
		facebook.stop();
		afreeca.stop();
	}

	// The refresh as the store makes it: on the store's thread.
	Answer refreshOnStore(ChannelDataBaseHandler &handler, const QVariantMap &record, bool wait = true)
	{
		auto answer = std::make_shared<Answer>();
		QThread *main = QThread::currentThread();
		EXPECT_TRUE(onStore([&handler, record, answer, main] {
			answer->started = handler.tryToUpdate(record, [answer, main](const QList<QVariantMap> &list) {
				++answer->calls;
				answer->records = list;
				answer->onMainThread = answer->onMainThread && QThread::currentThread() == main;
			});
		}));
		if (wait) {
			EXPECT_TRUE(vto::test::waitUntil([&] { return answer->calls > 0; }, 10s));
		}
		settle();
		return *answer;
	}

	VTOPlatformBase *seedPlatform(const QVariantMap &record)
	{
		store->addChannelInfo(record, false);
		EXPECT_TRUE(vto::test::waitUntil(
			[&] { return store->isChannelInfoExists(record.value(g_channelUUID).toString()); }, 5s));
		return api->getPlatformById(record.value(g_channelUUID).toString(), record);
	}

	FakeAfreecaTV afreeca;
	FakeFacebook facebook;
};

// ---- No platform for the record ------------------------------------------------------------------

TEST_F(RefreshHandlersTest, ARecordNoPlatformOfTheServiceTakesIsAnsweredOnceWithAFailedCopy)
{
	// A platform object of another service already holds this UUID.
	QVariantMap other = channel_record(QStringLiteral("{taken-by-facebook}"), QStringLiteral("Facebook"));
	ASSERT_NE(seedPlatform(other), nullptr);

	VTOAfreecaTVDataHandler afreecaHandler;
	VTOGavoDataHandler gavoHandler;
	VTOFacebookDataHandler facebookHandler;
	VTOZibboDataHandler zibboHandler;
	VTOTorvuTVDataHandler torvuHandler;
	VTOTorvuShoppingLIVEDataHandler shoppingHandler;
	struct Case {
		const char *name;
		ChannelDataBaseHandler *handler;
		QVariantMap record;
		// The channel-login alert (10004) travels with the copy.
		bool loginAlert;
	};
	QVariantMap noUuid = channel_record({}, QStringLiteral("afreecaTV"));
	noUuid.remove(g_channelUUID);
	const Case cases[] = {
		{"afreecaTV, empty UUID", &afreecaHandler, noUuid, true},
		{"afreecaTV, another service's record", &afreecaHandler,
		 channel_record(QStringLiteral("{zibbo-1}"), QStringLiteral("ZIBBO")), true},
		{"GAVO, empty record", &gavoHandler, QVariantMap(), true},
		{"GAVO, UUID of a Facebook platform", &gavoHandler,
		 channel_record(QStringLiteral("{taken-by-facebook}"), QStringLiteral("GAVO")), true},
		{"Facebook, another service's record", &facebookHandler,
		 channel_record(QStringLiteral("{gavo-1}"), QStringLiteral("GAVO")), false},
		{"ZIBBO, empty UUID", &zibboHandler, channel_record({}, QStringLiteral("ZIBBO")), false},
		{"ZIBBO, UUID of a Facebook platform", &zibboHandler,
		 channel_record(QStringLiteral("{taken-by-facebook}"), QStringLiteral("ZIBBO")), false},
		{"TORVU TV, empty UUID", &torvuHandler, channel_record({}, QStringLiteral("TORVU TV")), false},
		{"TORVU TV, another service's record", &torvuHandler,
		 channel_record(QStringLiteral("{afreeca-9}"), QStringLiteral("afreecaTV")), false},
		{"Torvu Shopping LIVE, empty UUID", &shoppingHandler,
		 channel_record({}, QStringLiteral("Torvu Shopping LIVE")), false},
		{"Torvu Shopping LIVE, UUID of a Facebook platform", &shoppingHandler,
		 channel_record(QStringLiteral("{taken-by-facebook}"), QStringLiteral("Torvu Shopping LIVE")), false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const size_t platforms = api->getAllPlatforms().size();
		const Answer answer = refreshOnStore(*c.handler, c.record);
		// Answered: the store must not end the channel's task a second time.
		EXPECT_TRUE(answer.started);
		EXPECT_EQ(answer.calls, 1);
		ASSERT_EQ(answer.records.size(), 1);
		QVariantMap expected = c.record;
		expected[g_channelStatus] = 0;
		QVariantMap got = answer.records.first();
		EXPECT_EQ(got.value(g_channelStatus), QVariant(0));
		if (c.loginAlert) {
			ASSERT_TRUE(got.value(g_errorRetdata).canConvert<VTOErrorHandler::RetData>());
			const auto alert = got.value(g_errorRetdata).value<VTOErrorHandler::RetData>();
			EXPECT_EQ(alert.errorCode, 10004);
			EXPECT_FALSE(alert.alertMsg.isEmpty());
			EXPECT_EQ(got.value(g_errorString).toString(), alert.alertMsg);
			got.remove(g_errorRetdata);
			got.remove(g_errorString);
		}
		EXPECT_EQ(got, expected) << "nothing but the status and the alert changes";
		EXPECT_EQ(api->getAllPlatforms().size(), platforms) << "no platform is made for it";
	}
}

TEST_F(RefreshHandlersTest, AFailedRefreshFromTheStoreReleasesItsHoldOnce)
{
	// A ZIBBO record no ZIBBO platform can be made for (it names AfreecaTV's service).
	QVariantMap record = channel_record(QStringLiteral("{zibbo-misfiled}"), QStringLiteral("ZIBBO"));
	record[QStringLiteral("fix_platform_name")] = QStringLiteral("afreecaTV");
	record[g_isUpdated] = true;
	store->addChannelInfo(record, false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists("{zibbo-misfiled}"); }, 5s));
	ASSERT_TRUE(settle());
	ASSERT_TRUE(store->isLocked()) << "nothing holds the store before";
	store->registerHandler(new VTOZibboDataHandler);
	QSignalSpy holds(store, &VTOChannelDataAPI::holdOnChannelArea);

	bool started = false;
	ASSERT_TRUE(onStore([&] { started = updateChannelTypeFromNet(QStringLiteral("{zibbo-misfiled}"), false); }));
	ASSERT_TRUE(settle());
	EXPECT_TRUE(started);
	int released = 0;
	for (const QList<QVariant> &args : holds)
		released += args.value(0).toBool() ? 0 : 1;
	EXPECT_EQ(released, 1);
	EXPECT_TRUE(store->isLocked()) << "the hold was released, and not below zero";
}

// ---- Through the platform ----------------------------------------------------------------------

TEST_F(RefreshHandlersTest, TheRecordReachesThePlatformOnItsThreadAndItsNewCookieTheRequests)
{
	QVariantMap record = channel_record(k_afreeca_uuid, QStringLiteral("afreecaTV"));
	record[QStringLiteral("cookie")] = afreeca_channel(QStringLiteral("first")).cookie;
	auto *platform = qobject_cast<VTOPlatformAfreecaTV *>(seedPlatform(record));
	ASSERT_NE(platform, nullptr);

	// The user signed in again as another account: the refresh carries its cookie.
	QVariantMap fresh = record;
	fresh[QStringLiteral("cookie")] = afreeca_channel(QStringLiteral("second")).cookie;
	VTOAfreecaTVDataHandler handler;
	// From a thread of its own while this one runs no events: the platform's
	// record is not touched there.
	QString seenOffThread;
	std::unique_ptr<QThread> caller(
		QThread::create([&] { handler.tryToUpdate(fresh, [](const QList<QVariantMap> &) {}); }));
	caller->start();
	ASSERT_TRUE(caller->wait(5000));
	seenOffThread = platform->getChannelInfo().value(QStringLiteral("cookie")).toString();
	EXPECT_EQ(seenOffThread, record.value(QStringLiteral("cookie")).toString());
	settle();

	const Answer answer = refreshOnStore(handler, fresh);
	EXPECT_TRUE(answer.started);
	EXPECT_EQ(answer.calls, 1);
	EXPECT_TRUE(answer.onMainThread);
	EXPECT_EQ(platform->getChannelInfo().value(QStringLiteral("cookie")).toString(),
		  fresh.value(QStringLiteral("cookie")).toString());
	const auto seen = afreeca.requests(vto::services::afreeca_route::userInfo);
	ASSERT_FALSE(seen.isEmpty());
	for (const auto &request : seen)
		EXPECT_EQ(request.userId, "second");
	ASSERT_EQ(answer.records.size(), 1);
	EXPECT_EQ(answer.records.first().value(g_subChannelId).toString(), "second");
}

TEST_F(RefreshHandlersTest, AFacebookRefreshGivesOneRecordAndForgetsTheChosenDestination)
{
	QVariantMap record = channel_record(k_facebook_uuid, QStringLiteral("Facebook"));
	record[QStringLiteral("access_token")] = facebook.user().shortToken;
	auto *platform = qobject_cast<VTOPlatformFacebook *>(seedPlatform(record));
	ASSERT_NE(platform, nullptr);
	platform->setGroupInfos({FacebookGroupInfo{}});
	FacebookLivingInfo chosen;
	chosen.firstObjectName = VTOPlatformFacebook::groupTypeName();
	chosen.secondObjectId = QStringLiteral("55501");
	platform->setLivingInfo(chosen);

	VTOFacebookDataHandler handler;
	const Answer answer = refreshOnStore(handler, record);
	EXPECT_TRUE(answer.started);
	EXPECT_EQ(answer.calls, 1);
	ASSERT_EQ(answer.records.size(), 1);
	const QVariantMap &got = answer.records.first();
	EXPECT_EQ(got.value(g_channelStatus).toInt(), 7);
	EXPECT_EQ(got.value(QStringLiteral("access_token")).toString(), facebook.user().longToken);
	EXPECT_EQ(got.value(g_nickName).toString(), facebook.user().name);
	EXPECT_TRUE(platform->getGroupInfos().isEmpty());
	EXPECT_TRUE(platform->getPageInfos().isEmpty());
	EXPECT_EQ(platform->getLivingInfoRef().firstObjectName, VTOPlatformFacebook::timelineTypeName());
	EXPECT_EQ(platform->getLivingInfoRef().secondObjectId, QString::fromLatin1(FacebookPrivacyEveryone));

	// A refused exchange still answers once, with the failure keys.
	facebook.fail(vto::services::facebook_route::exchange,
		      {400, R"({"error":{"message":"bad","type":"OAuthException","code":190}})"});
	const Answer failed = refreshOnStore(handler, record);
	EXPECT_EQ(failed.calls, 1);
	ASSERT_EQ(failed.records.size(), 1);
	EXPECT_NE(failed.records.first().value(g_channelStatus).toInt(), 7);
	EXPECT_TRUE(failed.records.first().contains(g_errorRetdata));
}

TEST_F(RefreshHandlersTest, ZibboShowsTheViewerCountAloneAtTheLiveEnd)
{
	VTOZibboDataHandler handler;
	EXPECT_TRUE(handler.isShowLiveEndData());
	EXPECT_TRUE(handler.isMultiChannelAccount());
	for (const QVariantMap &record : {QVariantMap{{g_viewers, QStringLiteral("1234")}}, QVariantMap{}}) {
		const auto rows = handler.getLiveEndData(record);
		ASSERT_EQ(rows.size(), 1);
		EXPECT_EQ(rows.first().first, record.value(g_viewers).toString());
		EXPECT_EQ(rows.first().second.deviceIndependentSize().toSize(), QSize(45, 45));
		EXPECT_FALSE(rows.first().second.isNull());
	}
}

} // namespace
} // namespace refresh_handlers_test
