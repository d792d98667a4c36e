/*
 * Sets up and takes down the surroundings of a shopping case and gives the cases their shared
 * helpers. SetUp starts the journal and the fake service first, writes the fake's settings to a
 * file, installs the two config files and the alert handler, and makes the platform last, through
 * seed(), when everything it may read is in place. The handler records each request in shownAlerts
 * and replies with alertAnswer, so a case chooses the reply beforehand and reads the requests
 * afterwards. TearDown unhooks the handler and the configs after the base fixture is down, because
 * they refer to members of this object.
 */
#include "torvushopping-platform-fixture.hpp"
#include "torvushopping-terms-config.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "config-paths.hpp"
#include "main/config-files.hpp"
#include "main/service-cookies.hpp"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QJsonObject>

using namespace std::chrono_literals;
using namespace channel_data;

namespace shopping_test {

void ShoppingTest::SetUp()
{
	LiveTest::SetUp();
	if (HasFatalFailure())
		return;
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	ASSERT_TRUE(fake.start());
	settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settingsPath, fake.settingsText()));
	vto::settings::useFile(settingsPath);
	ASSERT_TRUE(open_private_config_file(cookies, "VeltoCast/Cache/cookies.ini"));
	set_login_cookie_cache(cookies);
	const QByteArray shoppingPath = (vto::test::makeTempDir("shopping") + "/torvu_shopping.ini").toUtf8();
	ASSERT_EQ(shoppingConfig.Open(shoppingPath.constData(), CONFIG_OPEN_ALWAYS), CONFIG_SUCCESS);
	settle_shopping_checks(shoppingConfig);
	VTOPlatformTorvuShoppingLIVE::setShoppingConfigForTesting(shoppingConfig);
	// The shopping platform's own class, not the fixture's fakes.
	api->setPlatformFactory({});
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		shownAlerts.push_back(request);
		if (duringAlert) {
			// The job is moved out and the member cleared before it runs. An alert raised from
			// inside the job then finds no job and simply answers, instead of starting the same
			// one again.
			auto run = std::move(duringAlert);
			duringAlert = nullptr;
			run();
		}
		return alertAnswer;
	});
	platform = seed(QLatin1String(k_uuid));
	ASSERT_NE(platform, nullptr);
}

void ShoppingTest::TearDown()
{
	VTOPlatformTorvuShoppingLIVE::setStatusPollIntervalMs(0);
	if (api)
		api->setLiveStatusForTesting(VTOPlatformApi::Normal);
	LiveTest::TearDown();
	vto::alerts::clearHandler();
	VTOPlatformTorvuShoppingLIVE::setShoppingConfigForTesting(nullptr);
	set_login_cookie_cache(nullptr);
	vto::settings::useFile({});
	fake.stop();
}

VTOPlatformTorvuShoppingLIVE *ShoppingTest::seed(const QString &uuid, const QString &token)
{
	const QVariantMap record{{g_channelUUID, uuid},
				 {g_data_type, ChannelType},
				 {QStringLiteral("channel_name"), QStringLiteral("Torvu Shopping LIVE")},
				 {QStringLiteral("fix_platform_name"), QStringLiteral("Torvu Shopping LIVE")},
				 {g_channelStatus, Valid},
				 {g_channelUserStatus, Enabled},
				 {g_nickName, QStringLiteral("Mina Shop")},
				 {QStringLiteral("access_token"), token}};
	store->addChannelInfo(record, false);
	// The record is not taken to be there when addChannelInfo returns; activating the channel has
	// to wait for it. After five seconds the result is null, which SetUp turns into a fatal
	// failure.
	if (!vto::test::waitUntil([this, uuid] { return store->isChannelInfoExists(uuid); }, 5s))
		return nullptr;
	api->onActive(uuid);
	return qobject_cast<VTOPlatformTorvuShoppingLIVE *>(api->getExistedPlatformById(uuid));
}

QJsonObject ShoppingTest::schedule(const QString &id, const QString &title, const QString &image,
				   const QString &releaseLevel)
{
	// The service's ids are numbers.
	return {{"id", id.toLongLong()},
		{"title", title},
		{"standByImage", image},
		{"presetting", true},
		{"releaseLevel", releaseLevel},
		{"broadcastType", "PLANNING"},
		{"expectedStartDate", "2027-01-05T20:00:00"},
		{"broadcastEndUrl", QStringLiteral("https://shop.example/schedules/") + id}};
}

QList<int> ShoppingTest::alertCodes() const
{
	QList<int> codes;
	for (const auto &request : shownAlerts)
		codes << request.properties.value(QStringLiteral("errorCode")).toInt();
	return codes;
}

bool ShoppingTest::drainMainThread()
{
	bool reached = false;
	// Queued calls to one thread run in the order they were posted, so this one comes after those
	// already waiting. Work that those jobs post in turn may come later and needs a second call.
	QMetaObject::invokeMethod(
		QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
	return vto::test::waitUntil([&reached] { return reached; }, 5s);
}

} // namespace shopping_test
