// The YouTube live-control dock of a real main window streaming to nginx on
// 127.0.0.1: the Studio stand-in's window.ytlsapi hears the ingestion start
// with the channel's broadcast id, and its stop.

#include "browser-test-app.hpp"
#include "outputs-fixture.hpp"
#include "window-dock-youtube-app.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/http-server.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;
using namespace channel_data;

namespace {

// Stands in for the console's API: each call is posted to /record as JSON, where "call" tells init
// from event, so the test can read from the server's requests what the page was told.
const char k_studio_page[] = R"(<html><head><script>
function record(entry) { fetch('/record', {method: 'POST', body: JSON.stringify(entry)}); }
window.ytlsapi = {
	init: function(name, version, unused, options) { record({call: 'init', options: options}); },
	dispatchEvent: function(event) { record({call: 'event', event: event}); }
};
</script></head><body>console</body></html>)";

// Joins a streaming engine with two local servers: studio serves the console page and collects its
// records, rtmp takes the stream.
class YouTubeDockStreamTest : public outputs_test::OutputsEngineTest {
protected:
	void SetUp() override
	{
		browser_test::prepare();
		if (HasFatalFailure())
			return;
		OutputsEngineTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_GT(studio.start(), 0);
		studio.route("/live/channel/UC-1/console", [](const QHttpServerRequest &) {
			return QHttpServerResponse("text/html", k_studio_page);
		});
		studio.route("/record",
			     [](const QHttpServerRequest &) { return QHttpServerResponse("text/plain", "ok"); });
		browser_test::useServiceSettings("[pages]\nyoutube_studio_url=" + studio.baseUrl().toUtf8() + "\n");
		browser_test::setPanel();
		ASSERT_TRUE(rtmp.start()) << rtmp.errorLog().toStdString();
	}
	// The window may be missing if SetUp stopped early. The dock is removed while its window still
	// exists, and the panel is released last, after the pages that use it.
	void TearDown() override
	{
		if (window)
			window->RemoveYouTubeAppDock();
		VTOChannelDataAPI::instance()->clearAll();
		OutputsEngineTest::TearDown();
		browser_test::releasePanel();
	}

	// Built anew from the server's requests on each call, in the order they came, so the start is
	// at 0 and the stop at 1. A body that isn't JSON gives an empty object and is passed over.
	std::vector<QJsonObject> events() const
	{
		std::vector<QJsonObject> out;
		for (const auto &request : studio.requests()) {
			const QJsonObject entry = QJsonDocument::fromJson(request.body).object();
			if (request.url.path() == "/record" && entry.value("call").toString() == "event")
				out.push_back(entry.value("event").toObject());
		}
		return out;
	}
	// Searches the raw body for the quoted word, which JSON.stringify writes as "call":"init".
	bool inits() const
	{
		for (const auto &request : studio.requests())
			if (request.url.path() == "/record" && request.body.contains("\"init\""))
				return true;
		return false;
	}

	vto::test::LocalHttpServer studio;
	vto::test::RtmpServer rtmp;
};

TEST_F(YouTubeDockStreamTest, TheConsoleHearsTheMainWindowsStreamStartAndStop)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// The two ids are what the console must get back: UC-1 is in the page's path and returns as
	// channelId, BC-9 returns as videoId.
	store->addChannelInfo({{g_channelUUID, "yt-stream"},
			       {g_data_type, 1},
			       {"channel_name", "YouTube"},
			       {"fix_platform_name", "YouTube"},
			       {g_channelStatus, Valid},
			       {g_channelUserStatus, Enabled},
			       {g_subChannelId, "UC-1"},
			       {g_broadcastID, "BC-9"}},
			      false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists("yt-stream"); }, 5s));
	window->RefreshYouTubeAppDock();
	auto *dock = qobject_cast<YouTubeAppDock *>(window->GetYouTubeAppDock());
	ASSERT_TRUE(dock);
	dock->show();
	// Streaming starts only after the page has called init, as an event raised earlier might find
	// no page to hear it.
	ASSERT_TRUE(vto::test::waitUntil([&] { return inits(); }, 20s)) << "the console was loaded";

	window->ResetOutputs();
	OBSServiceAutoRelease service = customService(rtmp.url(), "yt");
	window->SetService(service);
	int answers = 0;
	bool ready = false;
	// Counting the answers keeps "not answered yet" apart from "answered with false". The callback
	// writes to locals, so the wait below must come before they go out of scope.
	window->OutputHandler()->SetupStreaming(service, [&](bool ok) { ready = ok, answers++; }, nullptr, {});
	ASSERT_TRUE(vto::test::waitUntil([&] { return answers == 1; }, 5s) && ready);
	ASSERT_TRUE(window->OutputHandler()->StartStreaming(service, nullptr));
	ASSERT_TRUE(waitFor("StreamingStart", 10s));
	// Waits for exactly one event, so a start that was reported twice could fail here.
	ASSERT_TRUE(vto::test::waitUntil([&] { return events().size() == 1; }, 20s));
	EXPECT_EQ(events()[0].value("type").toString(), "INGESTION_STARTED");
	EXPECT_EQ(events()[0].value("videoId").toString(), "BC-9");
	EXPECT_EQ(events()[0].value("channelId").toString(), "UC-1");

	window->OutputHandler()->StopStreaming(false, 2);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return events().size() == 2; }, 20s));
	EXPECT_EQ(events()[1].value("type").toString(), "INGESTION_STOPPED");
	EXPECT_EQ(events()[1].value("videoId").toString(), "BC-9");
}

} // namespace
