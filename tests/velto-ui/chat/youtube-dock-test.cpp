// The YouTube live-control dock for real: a Studio stand-in on 127.0.0.1
// whose window.ytlsapi records what the dock tells it, the channel store
// and the YouTube platform; and the one-time clean-up of old Studio docks.

#include "chat-fixture.hpp"

#include "browser-test-app.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "window-dock-youtube-app.hpp"

#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libwebview/browser-panel.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <util/config-file.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;

namespace chat_test {
namespace {

// Records every call of YouTube's page interface, and any alert a script
// would raise.
const char k_studio_page[] = R"(<html><head><script>
function record(entry) { fetch('/record', {method: 'POST', body: JSON.stringify(entry)}); }
window.alert = function(text) { record({call: 'alert', text: String(text)}); };
window.ytlsapi = {
	init: function(name, version, unused, options) { record({call: 'init', name: name, version: version, options: options}); },
	dispatchEvent: function(event) { record({call: 'event', event: event}); }
};
</script></head><body>console</body></html>)";

// Each case gets a local server that plays two parts: it serves the console page the dock loads,
// and it takes the posts in which that page reports each call made to window.ytlsapi. A case never
// looks inside the page; it drives the dock, the store or the platform, then reads the posts back
// from the server's request log, so it has to wait for them to come in.
class YouTubeDockTest : public ChatTest {
protected:
	void SetUp() override
	{
		ChatTest::SetUp();
		// A fatal assertion in the base SetUp returns from that function alone; without this check
		// the set-up would carry on with half a fixture.
		if (HasFatalFailure())
			return;
		ASSERT_GT(server.start(), 0);
		// The id in this path is the g_subChannelId that addYouTube stores, so the page is served
		// just to a dock that asks for that channel's console.
		server.route("/live/channel/UC-1/console", [](const QHttpServerRequest &) {
			return QHttpServerResponse("text/html", k_studio_page);
		});
		// The reply has no content that matters. The posted entry is taken from the server's
		// request log, so the handler merely has to accept it.
		server.route("/record",
			     [](const QHttpServerRequest &) { return QHttpServerResponse("text/plain", "ok"); });
		// The setting is built from the running server's address, so it comes after start(), and
		// it must be in place before a case makes its dock.
		browser_test::useServiceSettings("[pages]\nyoutube_studio_url=" + server.baseUrl().toUtf8() + "\n");
		browser_test::setPanel();
		// The handler captures this, which is why TearDown clears it before the fixture goes. It
		// keeps the request and answers 0 at once, so no case waits for a user.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return 0;
		});
	}
	void TearDown() override
	{
		// The dock goes first, while the panel, the alert handler and the base fixture it was
		// built on still stand.
		dock.reset();
		vto::alerts::clearHandler();
		browser_test::releasePanel();
		ChatTest::TearDown();
	}

	QString addYouTube(const QString &broadcast = "BC-7")
	{
		// The broadcast id kept with the channel, BC-7 by default, is the one the ingestion events
		// are expected to carry.
		return addChannel("YouTube", 1, {{g_subChannelId, "UC-1"}, {g_broadcastID, broadcast}});
	}
	std::vector<QJsonObject> calls(const QString &call) const
	{
		// Rebuilt from the whole request log on each call, in the order of arrival, so an entry
		// keeps its index while later ones are added behind it.
		std::vector<QJsonObject> out;
		for (const auto &request : server.requests())
			if (request.url.path() == "/record") {
				const QJsonObject entry = QJsonDocument::fromJson(request.body).object();
				if (entry.value("call").toString() == call)
					out.push_back(entry);
			}
		return out;
	}
	bool waitCalls(const QString &call, size_t count)
	{
		// The wait ends at count or more, so a surplus call passes here; a case that cares
		// compares the exact size or the entries afterwards. The 20 s leave room for the browser
		// to start and load the page.
		return vto::test::waitUntil([&] { return calls(call).size() >= count; }, 20s);
	}
	// A missing key reads as an empty string, so an incomplete entry fails the comparison instead
	// of stopping the run.
	static QString typeOf(const QJsonObject &entry) { return entry["event"].toObject()["type"].toString(); }
	static QString videoOf(const QJsonObject &entry) { return entry["event"].toObject()["videoId"].toString(); }

	vto::test::LocalHttpServer server;
	std::unique_ptr<YouTubeAppDock> dock;
	std::vector<vto::alerts::AlertRequest> alerts;
};

TEST_F(YouTubeDockTest, TheConsoleHearsTheBroadcastAndTheIngestionAndAReloadTheLastEvent)
{
	const QString uuid = addYouTube();
	// The case needs the concrete platform type because it emits the platform's signal itself, in
	// place of a broadcast really being created or picked.
	auto *youtube = qobject_cast<VTOPlatformYoutube *>(api->getPlatformById(uuid, store->getChannelInfo(uuid)));
	ASSERT_TRUE(youtube);
	dock = std::make_unique<YouTubeAppDock>("YouTube Live Control Panel");
	dock->show();
	ASSERT_TRUE(dock->browserView());
	EXPECT_EQ(dock->windowTitle(), texts.texts.value("Channels.config.gotoyoutube.dashbord"));
	ASSERT_TRUE(waitCalls("init", 1)) << "the console was loaded and set up";
	EXPECT_EQ(calls("init")[0]["name"].toString(), "OBS");
	// The whole object is compared: on the first load nothing has happened yet, so an initEvent
	// key must be absent, not merely empty.
	EXPECT_EQ(calls("init")[0]["options"].toObject(), (QJsonObject{{"initClientMode", "ACCOUNT"}}));

	emit youtube->receiveVideoId(true, "new-1");
	// Each event is awaited before the next step, since the page sends each one in a fetch of its
	// own and separate requests need not arrive in the order they were made.
	ASSERT_TRUE(waitCalls("event", 1));
	emit youtube->receiveVideoId(false, "picked-2");
	// A stray event for the empty id would either make a fifth entry or push the later ones out of
	// step with the expected list, so the count and the comparison below catch it together.
	emit youtube->receiveVideoId(false, "");
	ASSERT_TRUE(waitCalls("event", 2));
	dock->OnStreamingStarted();
	ASSERT_TRUE(waitCalls("event", 3));
	dock->OnStreamingStopped();
	ASSERT_TRUE(waitCalls("event", 4));
	const auto events = calls("event");
	ASSERT_EQ(events.size(), 4u) << "an empty id sends nothing";
	// The first two ids come from the signal. The ingestion rows carry BC-7, the id stored with
	// the channel, although picked-2 was the last one signalled.
	const std::vector<std::pair<QString, QString>> expected = {{"BROADCAST_CREATED", "new-1"},
								   {"BROADCAST_SELECTED", "picked-2"},
								   {"INGESTION_STARTED", "BC-7"},
								   {"INGESTION_STOPPED", "BC-7"}};
	for (size_t i = 0; i < expected.size(); ++i) {
		EXPECT_EQ(typeOf(events[i]), expected[i].first);
		EXPECT_EQ(videoOf(events[i]), expected[i].second);
		EXPECT_EQ(events[i]["event"].toObject()["channelId"].toString(), "UC-1");
	}
	EXPECT_TRUE(dock->currentVideoId().isEmpty()) << "forgotten at the stop";

	// The current id is empty by now, yet the reloaded page must still be told of the stop with
	// BC-7. The last event therefore has to outlive the id it was made from.
	dock->browserView()->reloadPage();
	ASSERT_TRUE(waitCalls("init", 2));
	const QJsonObject init = calls("init").back()["options"].toObject();
	EXPECT_EQ(init["initEvent"].toObject()["type"].toString(), "INGESTION_STOPPED");
	EXPECT_EQ(init["initEvent"].toObject()["videoId"].toString(), "BC-7");
}

// The id holds both kinds of quote, closing brackets and a script end tag, so as bare text it
// would end the string or the script block early. It has to reach the page unchanged by both
// routes: a dispatched event, and the initEvent option after a reload.
TEST_F(YouTubeDockTest, AnIdBreakingOutOfItsQuotesArrivesAsData)
{
	const QString uuid = addYouTube();
	auto *youtube = qobject_cast<VTOPlatformYoutube *>(api->getPlatformById(uuid, store->getChannelInfo(uuid)));
	ASSERT_TRUE(youtube);
	dock = std::make_unique<YouTubeAppDock>("YouTube Live Control Panel");
	dock->show();
	ASSERT_TRUE(waitCalls("init", 1));
	const QString hostile = "a'};alert(1)//\"</script>";
	emit youtube->receiveVideoId(true, hostile);
	ASSERT_TRUE(waitCalls("event", 1));
	EXPECT_EQ(videoOf(calls("event")[0]), hostile);
	dock->browserView()->reloadPage();
	ASSERT_TRUE(waitCalls("init", 2));
	EXPECT_EQ(calls("init").back()["options"].toObject()["initEvent"].toObject()["videoId"].toString(), hostile);
	// Checked last so that it covers the event as well as the reload; the page's replacement for
	// alert would have posted an entry.
	EXPECT_TRUE(calls("alert").empty());
}

TEST_F(YouTubeDockTest, WithoutAYouTubeChannelTheDockHidesAndItsCookiesGo)
{
	const QString uuid = addYouTube();
	dock = std::make_unique<YouTubeAppDock>("YouTube Live Control Panel");
	dock->show();
	ASSERT_TRUE(waitCalls("init", 1));
	auto *cookies = dynamic_cast<VTOQCefCookieManager *>(dock->cookieStore());
	ASSERT_TRUE(cookies);
	ASSERT_TRUE(cookies->putCookie(server.baseUrl().toStdString(), "SID", "secret", "127.0.0.1", "/", true));
	// The count arrives through a callback, perhaps later. The optional tells a finished read of
	// zero cookies from one that has not answered; on a time-out the result is 0, but the failed
	// expectation still marks the case.
	const auto stored = [cookies] {
		std::optional<size_t> count;
		cookies->readAllCookies([&count](const auto &all) { count = all.size(); });
		EXPECT_TRUE(vto::test::waitUntil([&] { return count.has_value(); }, 5s));
		return count.value_or(0);
	};
	ASSERT_EQ(stored(), 1u);

	store->removeChannelInfo(uuid, false, false);
	// The store must have dropped the channel before the dock is told, because the case is about a
	// dock that finds no YouTube channel left.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !store->isChannelInfoExists(uuid); }, 5s));
	dock->OnYouTubeChannelRemoved();
	// The engine deletes cookies in its own time.
	EXPECT_TRUE(vto::test::waitUntil([&] { return stored() == 0u; }, 5s));
	EXPECT_TRUE(dock->isHidden());
	// The toggle action is checked too: left visible, it would let the user bring back a dock that
	// has no channel.
	EXPECT_FALSE(dock->toggleViewAction()->isVisible());
	// Start and stop say nothing without the channel.
	const size_t before = calls("event").size();
	dock->OnStreamingStarted();
	dock->OnStreamingStopped();
	// Nothing can be awaited when nothing should come, so a stray post gets 200 ms to arrive.
	QTest::qWait(200);
	EXPECT_EQ(calls("event").size(), before);

	// A dock made with no YouTube channel never shows.
	dock = std::make_unique<YouTubeAppDock>("YouTube Live Control Panel");
	// The new dock is built before the assignment destroys the old one, so both exist for a
	// moment.
	EXPECT_TRUE(dock->isHidden());
	EXPECT_FALSE(dock->toggleViewAction()->isVisible());
	EXPECT_FALSE(dock->browserView());
}

TEST_F(YouTubeDockTest, OldStudioVideoDocksAreRemovedOnceAndAnythingElseIsLeft)
{
	config_t *config = App()->GlobalConfig();
	ASSERT_TRUE(config);
	const QString studio = server.baseUrl();
	const QString legacy = studio + "/video/abc/livestreaming";
	const QString legacyDocks = R"([{"title":"Old","url":")" + legacy +
				    R"(","uuid":"1"},{"title":"Mine","url":"https://example.com/x","uuid":"2"}])";
	struct Case {
		const char *name;
		const char *stored; // null: no setting
		bool removes;
	};
	// Needs a name of its own: the table keeps the raw pointer from constData(), which is valid as
	// long as this array lives.
	const QByteArray legacyText = legacyDocks.toUtf8();
	const Case cases[] = {
		{"a legacy Studio page beside another", legacyText.constData(), true},
		{"no legacy page", R"([{"title":"Mine","url":"https://example.com/x"}])", false},
		{"not an array", R"({"url":"http://127.0.0.1/video/x"})", false},
		{"bad JSON", "[{", false},
		{"no setting", nullptr, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		// Clearing the flag makes the clean-up run afresh for each row.
		config_set_bool(config, "General", "YtDockCleanupDone", false);
		if (c.stored)
			config_set_string(config, "BasicWindow", "ExtraBrowserDocks", c.stored);
		else
			config_remove_value(config, "BasicWindow", "ExtraBrowserDocks");
		YouTubeAppDock::CleanupLegacyYouTubeDocks();
		// The flag is set in each row, even where the setting is absent or cannot be parsed, so
		// the clean-up is not tried again at the next start.
		EXPECT_TRUE(config_get_bool(config, "General", "YtDockCleanupDone"));
		const char *after = config_get_string(config, "BasicWindow", "ExtraBrowserDocks");
		// Where nothing is to be removed, the stored text must stay the same to the byte, and an
		// absent setting must not be created.
		if (!c.removes) {
			EXPECT_TRUE(alerts.empty());
			if (c.stored)
				EXPECT_STREQ(after, c.stored) << "untouched";
			else
				EXPECT_EQ(after, nullptr);
			continue;
		}
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].title, texts.texts.value("YouTube.DocksRemoval.Title"));
		EXPECT_TRUE(alerts[0].message.contains(legacy + ";\n"));
		// Compared as text: the other entry keeps its title, url and uuid, and the list is written
		// without spaces.
		EXPECT_STREQ(after, R"([{"title":"Mine","url":"https://example.com/x","uuid":"2"}])");
		// Done once: a second start leaves a legacy entry it would have removed.
		config_set_string(config, "BasicWindow", "ExtraBrowserDocks", c.stored);
		alerts.clear();
		YouTubeAppDock::CleanupLegacyYouTubeDocks();
		EXPECT_TRUE(alerts.empty());
		EXPECT_STREQ(config_get_string(config, "BasicWindow", "ExtraBrowserDocks"), c.stored);
	}
	// Both settings live in the application's global config, so they are taken out again for
	// whatever runs next.
	config_remove_value(config, "BasicWindow", "ExtraBrowserDocks");
	config_remove_value(config, "General", "YtDockCleanupDone");
}

} // namespace
} // namespace chat_test
