/*
 * Puts a real channel store, platform core and application into a known state before each chat
 * case and undoes it afterwards. SetUp() prepares the application, writes the service settings,
 * installs the texts and only then fetches the singletons, whose state outlives a case. Cases add
 * channels through addChannel() and change their selection through setSelected(), while events
 * sent to the pages collect in pageEvents. TearDown() unhooks that recorder first and then clears
 * lists, status and store, since the next case shares them.
 */
#include "chat-fixture.hpp"

#include "browser-test-app.hpp"
#include "common/VTOClock.h"
#include "obs-app.hpp"

#include <harness/test-env.h>
#include <host-api/frontend-events.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>

using namespace std::chrono_literals;
using namespace channel_data;

namespace chat_test {

void ChatTest::SetUp()
{
	browser_test::prepare();
	// A fatal failure inside prepare() ends only that function, so it has to be asked for here.
	if (HasFatalFailure())
		return;
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	browser_test::useServiceSettings("[chat]\n"
					 "twitch_chat_url=https://chat.twitch.example/popout/%1/chat\n"
					 "youtube_chat_url=https://chat.youtube.example/live_chat?v=%1\n"
					 "[pages]\n"
					 "zibbo_api_host=https://api.zibbo.example\n");
	ASSERT_TRUE(App()->InitLocale());
	ASSERT_FALSE(texts.isEmpty());
	QCoreApplication::installTranslator(&texts);
	store = VTOChannelDataAPI::instance();
	api = VTOPlatformApi::instance();
	vto::clock::setSpeedForTesting(50);
	// The recorder writes into this fixture through the captured pointer, so it must be removed
	// before the fixture is destroyed.
	sink = vto_frontend_add_page_sink({"chat recorder", true, [this](const QString &event, const QString &text) {
						   pageEvents.emplace_back(event, text);
					   }});
}

void ChatTest::TearDown()
{
	vto_frontend_remove_page_sink(sink);
	// googletest runs TearDown() even after a fatal failure in SetUp(), when these pointers may
	// still be null.
	if (api) {
		api->setActivePlatformsForTesting({}, {});
		api->setLiveStatusForTesting(VTOPlatformApi::Normal);
		api->setRelayLiveForTesting(false);
		api->onClearChannel();
	}
	if (store)
		store->clearAll();
	vto::clock::resetForTesting();
	vto_set_app_dir_override(QString());
	QCoreApplication::removeTranslator(&texts);
}

QString ChatTest::addChannel(const QString &platform, int dataType, const QVariantMap &extra)
{
	const QString uuid = QStringLiteral("chat-channel-%1").arg(++order);
	QVariantMap record{{g_channelUUID, uuid},
			   {g_data_type, dataType},
			   {QStringLiteral("channel_name"), platform},
			   {QStringLiteral("fix_platform_name"), platform},
			   {g_channelStatus, Valid},
			   {g_channelUserStatus, Enabled},
			   {g_displayOrder, order}};
	// insert() replaces an existing key, so extra can override a default as well as add a value.
	for (auto it = extra.cbegin(); it != extra.cend(); ++it)
		record.insert(it.key(), it.value());
	store->addChannelInfo(record, false);
	EXPECT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists(uuid); }, 5s));
	return uuid;
}

void ChatTest::setSelected(const QString &uuid, bool selected)
{
	EXPECT_TRUE(store->mergeChannelValues(uuid, {{g_channelUserStatus, selected ? Enabled : Disabled}}));
}

} // namespace chat_test
