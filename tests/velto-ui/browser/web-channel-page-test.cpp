// The studio's pages for real, in Qt WebEngine at 127.0.0.1: a registered
// page's requests reach the platform core as that page, and only the
// studio's own pages see the events that carry tokens.

#include "browser-test-app.hpp"
#include "panel-cookies.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/browser-panel.h>

#include <gtest/gtest.h>

#include <QJsonArray>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The page echoes every studio event back, and says it is ready once loaded.
const char k_page[] = R"(<html><body>chat<script>
window.addEventListener('velto_events', function(e) { sendToCpp('echo', JSON.parse(e.detail)); });
window.addEventListener('load', function() { sendToCpp('invoke', {type: 'onReady'}); });
</script></body></html>)";

class StartedTwitch : public VTOPlatformBase {
public:
	// The access token set here is the one value the test later looks for in the init and token
	// events, so a match there shows that the data came from this platform.
	StartedTwitch() : VTOPlatformBase({{"access_token", "page-token-42"}}) { liveStartResult = 1; }
	int getServiceType() const override { return 1; }
};

struct Page {
	std::unique_ptr<QCefWidget> widget;
	// Only messages of type "echo" land here, in order of arrival; a page's onReady goes to the
	// platform core and is seen in requests instead.
	std::vector<QJsonObject> echoed;
};

class WebChannelPageTest : public testing::Test {
protected:
	void SetUp() override
	{
		browser_test::prepare();
		// The server has to be listening before open() runs, because each page address is built
		// from its baseUrl().
		ASSERT_GT(server.start(), 0);
		server.route("/chat",
			     [](const QHttpServerRequest &) { return QHttpServerResponse("text/html", k_page); });
		browser_test::setPanel();
		api = VTOPlatformApi::instance();
		api->connectWebPages();
		VTOPlatformVelto::instance()->setLiveSeq(false, 61);
		api->setActivePlatformsForTesting({&twitch}, {});
		api->setLiveStatusForTesting(VTOPlatformApi::Living);
		// The api singleton outlives the test. With scope as the context object, the connection
		// ends when the fixture is destroyed.
		QObject::connect(api, &VTOPlatformApi::onWebRequest, &scope,
				 [this](const QString &text, bool own) { requests.emplace_back(text, own); });
	}
	void TearDown() override
	{
		// The widgets are members and would otherwise live on after releasePanel(), so they are
		// destroyed here first, while the panel and the server still exist.
		for (Page *page : {&own, &foreign})
			page->widget.reset();
		api->setActivePlatformsForTesting({}, {});
		api->setLiveStatusForTesting(VTOPlatformApi::Normal);
		VTOPlatformVelto::instance()->setLiveSeq(false, 0);
		browser_test::releasePanel();
	}
	void open(Page &page, bool isOwn)
	{
		page.widget.reset(
			browser_panel->newBrowserWidget(nullptr, (server.baseUrl() + "/chat").toStdString(), nullptr));
		ASSERT_TRUE(page.widget);
		// The page sends onReady by itself once it has loaded, so the registration and the echo
		// connection are both made before open() returns to the test. The flag, not the name, is
		// what the test expects back as the second half of a request.
		vto_webview_register_page(page.widget.get(), isOwn ? "chat" : "custom dock", isOwn);
		// The handler keeps a reference to the page, so open() may only be given a Page that lives
		// as long as scope's connections, as the fixture's two members do.
		QObject::connect(page.widget.get(), &QCefWidget::msgRecevied, &scope,
				 [&page](const QString &type, const QJsonObject &message) {
					 if (type == QLatin1String("echo"))
						 page.echoed.push_back(message);
				 });
		page.widget->show();
	}
	static std::vector<QString> types(const Page &page)
	{
		std::vector<QString> out;
		for (const QJsonObject &event : page.echoed)
			out.push_back(event.value("type").toString());
		return out;
	}

	vto::test::LocalHttpServer server;
	VTOPlatformApi *api = nullptr;
	StartedTwitch twitch;
	QObject scope;
	Page own, foreign;
	std::vector<std::pair<QString, bool>> requests;
};

TEST_F(WebChannelPageTest, AnOwnPageGetsInitWithTheTokenAndAForeignOneOnlyTheTokenFreeEvents)
{
	open(foreign, false);
	// The foreign page is opened alone first, so the single request can only be its own.
	ASSERT_TRUE(vto::test::waitUntil([&] { return requests.size() == 1; }, 20s)) << "the foreign page's onReady";
	EXPECT_FALSE(requests.front().second) << "it arrives as a page of no one's";
	open(own, true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !own.echoed.empty(); }, 20s));
	EXPECT_TRUE(requests.back().second);
	// Exactly one event is expected at this point: the init that answers the page's onReady.
	EXPECT_EQ(types(own), std::vector<QString>{"init"});
	const QJsonArray platforms = own.echoed.front().value("data").toObject().value("platforms").toArray();
	ASSERT_EQ(platforms.size(), 1);
	EXPECT_EQ(platforms.first().toObject().value("accessToken").toString(), "page-token-42");

	// A token-free event reaches both pages; the foreign one saw nothing before it.
	api->sendWebPlatformClose(&twitch);
	// The own page now holds init and platform_close, which makes two, while the foreign page
	// holds platform_close alone.
	ASSERT_TRUE(vto::test::waitUntil([&] { return own.echoed.size() == 2 && foreign.echoed.size() == 1; }, 10s));
	EXPECT_EQ(types(foreign), std::vector<QString>{"platform_close"});
	api->sendWebToken(&twitch);
	ASSERT_TRUE(vto::test::waitUntil([&] { return own.echoed.size() == 3; }, 10s));
	EXPECT_EQ(own.echoed.back().value("data").toObject().value("token").toString(), "page-token-42");
	// Anything queued for the foreign page has arrived by now, after the same hop.
	foreign.widget->executeJavaScript("sendToCpp('echo', {type: 'flushed'});");
	ASSERT_TRUE(vto::test::waitUntil([&] { return foreign.echoed.size() == 2; }, 10s));
	// A token event delivered to the foreign page would have been echoed between these two
	// entries.
	EXPECT_EQ(types(foreign), (std::vector<QString>{"platform_close", "flushed"})) << "no token for it";
}

} // namespace
