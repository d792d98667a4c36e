/*
 * Builds the world the cloud B2B tests run in: a fake partner service, a settings file that points
 * the client at it, a frozen clock, a login and one seeded channel. SetUp puts these in place
 * before it seeds the channel, so the platform finds them ready. The remaining helpers replace the
 * login's tokens or turn callback calls into return values by waiting with a time limit. TearDown
 * undoes the process-wide settings, which would otherwise leak into the next test.
 */
#include "zrb2b-fixture.hpp"

#include "VTOPlatformApi/VTOAPICommon.h"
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

namespace zrb2b_test {

void Zrb2bTest::SetUp()
{
	LiveTest::SetUp();
	// A fatal failure in the base's SetUp returns only from that function, so it has to be checked
	// here before going on.
	if (HasFatalFailure())
		return;
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	ASSERT_TRUE(QCoreApplication::installTranslator(&texts));
	ASSERT_TRUE(fake.start());
	fake.addChannel({QString::fromLatin1(k_channel_id), QStringLiteral("Acme Main")});
	settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
	// The gateway is the fake; a wrong gateway key shows that the studio
	// signs with its own key.
	const QByteArray settings = "[backend]\nbase_url=" + fake.baseUrl().toUtf8() +
				    "\ngateway_key=not-the-key\npc_hmac_key=" + k_gateway_key + "\n";
	ASSERT_TRUE(vto::test::writeFile(settingsPath, settings));
	vto::settings::useFile(settingsPath);
	// From here on expiry times are exact, as no time passes between setting a token and judging
	// it.
	VTOAPICommon::setClockForTesting([] { return k_now; });
	// The fake and the login must start with the same pair of tokens, or the fake would not know
	// the client's.
	fake.setTokens(QStringLiteral("zorp-access-start"), QStringLiteral("zorp-refresh-start"));
	setTokens(QStringLiteral("zorp-access-start"), QStringLiteral("zorp-refresh-start"), 3600);
	api->setPlatformFactory({});
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		shownAlerts.push_back(request);
		return alertAnswer;
	});
	platform = seed(k_uuid, QString::fromLatin1(k_channel_id), QStringLiteral("Acme Main"));
	ASSERT_NE(platform, nullptr);
}

void Zrb2bTest::TearDown()
{
	// The pointer may still be null when SetUp stopped early, as TearDown runs all the same.
	if (api)
		api->setLiveStatusForTesting(VTOPlatformApi::Normal);
	LiveTest::TearDown();
	// The handler captures this fixture, so it must be gone before the fixture is destroyed.
	vto::alerts::clearHandler();
	QCoreApplication::removeTranslator(&texts);
	VTOLoginUserInfo::instance()->clear();
	VTOAPICommon::setClockForTesting({});
	vto::settings::useFile({});
	fake.stop();
}

// Replaces the whole login, not just the tokens. The expiry is counted from the frozen clock, so
// -30 gives a token that ran out 30 s ago.
void Zrb2bTest::setTokens(const QString &access, const QString &refresh, qint64 secondsLeft)
{
	// With a token of the studio's own: without one the store reads its file back.
	VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"token", "studio-token-3"},
							      {"QUIB_SES", QString::fromUtf8(k_session_cookie)},
							      {"ZORP_service_id", k_service_id},
							      {"ZORP_access_token", access},
							      {"ZORP_refresh_token", refresh},
							      {"ZORP_expires_in", k_now + secondsLeft}});
}

VTOPlatformZRB2B *Zrb2bTest::seed(const QString &uuid, const QString &channelId, const QString &nickName)
{
	const QVariantMap record{{g_channelUUID, uuid},
				 {g_data_type, ChannelType},
				 {QStringLiteral("channel_name"), zrb2b_data::g_platformName},
				 {QStringLiteral("fix_platform_name"), zrb2b_data::g_platformName},
				 {g_channelStatus, Valid},
				 {g_channelUserStatus, Enabled},
				 {g_subChannelId, channelId},
				 {g_nickName, nickName},
				 {g_shareUrl, QStringLiteral("https://b2b.example/channel/") + channelId},
				 {QStringLiteral("cookie"), QStringLiteral("channel-cookie-of-") + channelId}};
	store->addChannelInfo(record, false);
	// The record may reach the store after the call returns, and activating needs it there. A null
	// result means it did not arrive in 5 s or that the platform is of another type.
	if (!vto::test::waitUntil([this, uuid] { return store->isChannelInfoExists(uuid); }, 5s))
		return nullptr;
	api->onActive(uuid);
	return qobject_cast<VTOPlatformZRB2B *>(api->getExistedPlatformById(uuid));
}

// Tells three outcomes apart: true, false, and an empty optional when no callback came within 10
// s. The drain lets a repeated callback show up in the count.
std::optional<bool> Zrb2bTest::step(const std::function<void(const VTOPlatformZRB2B::FinishedCallback &)> &run)
{
	auto result = std::make_shared<std::optional<bool>>();
	auto calls = std::make_shared<int>(0);
	run([result, calls](bool ok) {
		*result = ok;
		++*calls;
	});
	vto::test::waitUntil([&] { return result->has_value(); }, 10s);
	drainMainThread();
	EXPECT_LE(*calls, 1);
	return *result;
}

QList<QVariantMap> Zrb2bTest::refresh(VTOPlatformZRB2B *target, const QVariantMap &source)
{
	auto records = std::make_shared<std::optional<QList<QVariantMap>>>();
	target->requestChannelInfo(source, [records](const QList<QVariantMap> &list) { *records = list; });
	EXPECT_TRUE(vto::test::waitUntil([&] { return records->has_value(); }, 10s));
	// After a timeout this gives an empty list, but the test has already been marked as failed
	// above.
	return records->value_or(QList<QVariantMap>());
}

// Posts a marker to the main thread and runs until it is reached, so work queued there earlier
// gets its turn. Returns false after 5 s.
bool Zrb2bTest::drainMainThread()
{
	bool reached = false;
	vto_async_invoke(QCoreApplication::instance(), [&reached] { reached = true; });
	return vto::test::waitUntil([&reached] { return reached; }, 5s);
}

} // namespace zrb2b_test
