/*
 * Builds the surroundings in which the ZIBBO tests run and gives them helpers to wait for
 * asynchronous answers. Set-up starts the journal and the fake service, points the settings at the
 * fake's address, signs the user in, and then seeds two channels in the store to obtain their
 * platforms. Requests made through those platforms end up in the fake, where last() reads them
 * back. The order matters: the address exists once the fake has started, and the platforms are
 * created last, when settings, session and alert handler are in place.
 */
#include "zibbo-fixture.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QJsonObject>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::ZibboChannel;

namespace zibbo_test {

// Has a description and extra fields, which the second channel leaves out, so tests meet both a
// full and a sparse record.
ZibboChannel first_channel()
{
	ZibboChannel channel;
	channel.channelId = QStringLiteral("zch-first-31");
	channel.token = QStringLiteral("token-of-first-8a1f");
	channel.name = QStringLiteral("First Zibbo");
	channel.title = QStringLiteral("First default title");
	channel.description = QStringLiteral("About the first channel");
	channel.categoryId = QStringLiteral("c-talk");
	channel.categoryName = QStringLiteral("Talk");
	channel.extraFields = {{"adult", false}, {"chatAvailableGroup", "FOLLOWER"}};
	return channel;
}

ZibboChannel second_channel()
{
	ZibboChannel channel;
	channel.channelId = QStringLiteral("zch-second-42");
	channel.token = QStringLiteral("token-of-second-9b2e");
	channel.name = QStringLiteral("Second Zibbo");
	channel.title = QStringLiteral("Second default title");
	channel.categoryId = QStringLiteral("c-game");
	channel.categoryName = QStringLiteral("Game");
	return channel;
}

void ZibboTest::SetUp()
{
	LiveTest::SetUp();
	// A fatal failure in the base set-up returns from that function alone, so it is checked here
	// before anything builds on it.
	if (HasFatalFailure())
		return;
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	ASSERT_TRUE(zibbo.start());
	zibbo.addChannel(first_channel());
	zibbo.addChannel(second_channel());
	settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
	// The back end's API is the fake; a wrong gateway key shows that the
	// studio signs with its own key.
	const QByteArray settings =
		"[backend]\nbase_url=" + zibbo.baseUrl().toUtf8() +
		"\ngateway_key=not-the-key\npc_hmac_key=" + k_gateway_key +
		"\n[pages]\nzibbo_api_host=https://zibbo.example\nzibbo_studio_host=https://studio.zibbo.example\n";
	ASSERT_TRUE(vto::test::writeFile(settingsPath, settings));
	vto::settings::useFile(settingsPath);
	VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", QString::fromUtf8(k_session_cookie)}});
	// ZIBBO's own platform class, not the fixture's fakes.
	api->setPlatformFactory({});
	// The handler reads alertAnswer when an alert comes, so a test can change the answer at any
	// time. It captures the fixture, which is why TearDown clears it.
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		shownAlerts.push_back(request);
		return alertAnswer;
	});
	first = seed(k_first_uuid, first_channel());
	ASSERT_NE(first, nullptr);
	second = seed(k_second_uuid, second_channel());
	ASSERT_NE(second, nullptr);
}

void ZibboTest::TearDown()
{
	if (api)
		api->setLiveStatusForTesting(VTOPlatformApi::Normal);
	LiveTest::TearDown();
	vto::alerts::clearHandler();
	VTOLoginUserInfo::instance()->clear();
	vto::settings::useFile({});
	zibbo.stop();
}

// Returns null when the record does not reach the store within five seconds or when the platform
// made for it is not a ZIBBO one; SetUp asserts on both calls.
VTOPlatformZibbo *ZibboTest::seed(const QString &uuid, const ZibboChannel &channel)
{
	const QVariantMap record{{g_channelUUID, uuid},
				 {g_data_type, ChannelType},
				 {QStringLiteral("channel_name"), QStringLiteral("ZIBBO")},
				 {QStringLiteral("fix_platform_name"), QStringLiteral("ZIBBO")},
				 {g_channelStatus, Valid},
				 {g_channelUserStatus, Enabled},
				 {g_subChannelId, channel.channelId},
				 {g_nickName, channel.name},
				 {g_catogry, channel.categoryName},
				 {QStringLiteral("cookie"), channel.token}};
	store->addChannelInfo(record, false);
	if (!vto::test::waitUntil([this, uuid] { return store->isChannelInfoExists(uuid); }, 5s))
		return nullptr;
	api->onActive(uuid);
	return qobject_cast<VTOPlatformZibbo *>(api->getExistedPlatformById(uuid));
}

// The result and the counter are shared with the callback, so an answer that comes after the ten
// seconds still finds valid memory.
std::optional<bool> ZibboTest::step(const std::function<void(const VTOPlatformZibbo::StepCallback &)> &run)
{
	auto result = std::make_shared<std::optional<bool>>();
	auto calls = std::make_shared<int>(0);
	run([result, calls](bool ok) {
		*result = ok;
		++*calls;
	});
	vto::test::waitUntil([&] { return result->has_value(); }, 10s);
	// One answer only: a second would come from the same chain.
	drainMainThread();
	EXPECT_LE(*calls, 1);
	return *result;
}

QList<QVariantMap> ZibboTest::refresh(VTOPlatformZibbo *platform, const QVariantMap &source)
{
	auto records = std::make_shared<std::optional<QList<QVariantMap>>>();
	platform->requestChannelInfo(source, [records](const QList<QVariantMap> &list) { *records = list; });
	EXPECT_TRUE(vto::test::waitUntil([&] { return records->has_value(); }, 10s));
	return records->value_or(QList<QVariantMap>());
}

bool ZibboTest::drainMainThread()
{
	bool reached = false;
	// Queues a marker behind the jobs already waiting; once it has run, so have they.
	vto_async_invoke(QCoreApplication::instance(), [&reached] { reached = true; });
	return vto::test::waitUntil([&reached] { return reached; }, 5s);
}

vto::services::ZibboSeenRequest ZibboTest::last() const
{
	const QList<vto::services::ZibboSeenRequest> seen = zibbo.requests();
	// An empty list has no last element, so a default request is returned, whose empty fields fail
	// a test's comparison.
	return seen.isEmpty() ? vto::services::ZibboSeenRequest() : seen.last();
}

} // namespace zibbo_test
