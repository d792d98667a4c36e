/*
 * Surrounds each test with a running fake YouTube, a settings file that points at it and a handler
 * that records alerts. SetUp starts the fake before writing and loading its settings, and TearDown
 * takes these down after the base fixture. seedChannel builds on that state: it stores a channel
 * record, activates it and keeps the resulting platform for the test.
 */
#include "youtube-rest-fixture.hpp"

#include "journal-records.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QVariantMap>

using namespace std::chrono_literals;
using namespace channel_data;

namespace live_test {

QString iso(qint64 secs)
{
	// UTC makes the text end in Z, so 0 gives 1970-01-01T00:00:00Z.
	return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODate);
}

void YoutubeRestTest::SetUp()
{
	LiveTest::SetUp();
	// A failed ASSERT in the base returns only from the base's SetUp, so it has to be checked
	// here.
	if (HasFatalFailure())
		return;
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	ASSERT_TRUE(youtube.start());
	youtube.addChannel(channel);
	const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
	if (backendLine) {
		ASSERT_TRUE(vto::test::writeFile(settingsPath, "[backend]\nbase_url=http://127.0.0.1:1\n"));
		ASSERT_TRUE(youtube.writeSettings(settingsPath, true));
	} else {
		ASSERT_TRUE(youtube.writeSettings(settingsPath));
	}
	vto::settings::useFile(settingsPath);
	// YouTube's own platform class, not the fixture's fakes.
	api->setPlatformFactory({});
	// The handler captures this fixture, so TearDown must clear it before the fixture is
	// destroyed.
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		shownAlerts.push_back(request);
		return 0x00000400;
	});
}

void YoutubeRestTest::TearDown()
{
	// The base goes first, while the alert handler, settings and fake are still in place for
	// anything its shutdown triggers.
	LiveTest::TearDown();
	vto::alerts::clearHandler();
	vto::settings::useFile({});
	youtube.stop();
}

void YoutubeChannelTest::seedChannel(const QString &uuid)
{
	// Created now with 3600 seconds to run, the token counts as fresh.
	const QVariantMap record{{g_channelUUID, uuid},
				 {g_data_type, ChannelType},
				 {QStringLiteral("channel_name"), QStringLiteral("YouTube")},
				 {QStringLiteral("fix_platform_name"), QStringLiteral("YouTube")},
				 {g_channelStatus, Valid},
				 {g_channelUserStatus, Enabled},
				 {g_subChannelId, channel.id},
				 {g_nickName, QStringLiteral("Tester")},
				 {g_channelToken, channel.accessToken},
				 {g_refreshToken, channel.refreshToken},
				 {g_createTime, QDateTime::currentDateTime()},
				 {g_expires_in, 3600}};
	// Added quietly: a channel's arrival would start a guide-page refresh of its own.
	store->addChannelInfo(record, false);
	ASSERT_TRUE(vto::test::waitUntil([this, uuid] { return store->isChannelInfoExists(uuid); }, 5s));
	api->onActive(uuid);
	// The cast also gives null for a platform of another class, which the assertion below catches.
	platform = qobject_cast<VTOPlatformYoutube *>(api->getExistedPlatformById(uuid));
	ASSERT_NE(platform, nullptr);
}

} // namespace live_test
