// Messages between a panel widget's page and the studio: the page's
// sendToCpp and sendToVelto, the window events the studio raises in it, and
// the widget's reload, script run and close.

#include "webview-test-support.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/browser-panel.h>
#include <libwebview/browser.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QWebEngineView>

#include <memory>

using namespace std::chrono_literals;

namespace {

struct Message {
	QString type;
	QJsonObject object;
};

class PageMessagesTest : public testing::Test {
protected:
	void SetUp() override
	{
		webview_test::webApp();
		webview_test::useTempConfigFolder();
		ASSERT_GT(server.start(), 0);
		panel = vto_create_qcef();
	}

	void servePage(const QByteArray &body)
	{
		server.route("/page", [body](const QHttpServerRequest &) {
			return QHttpServerResponse("text/html",
						   "<html><body><script>" + body + "</script></body></html>");
		});
	}

	// A widget on /page whose messages are kept in order.
	std::unique_ptr<QCefWidget> open(const std::string &script = {})
	{
		std::unique_ptr<QCefWidget> widget(
			panel->newBrowserWidgetEx(nullptr, (server.baseUrl() + "/page").toStdString(), script, nullptr,
						  {}, false, QColor(Qt::white), std::string(), false));
		if (!widget)
			return widget;
		QObject::connect(widget.get(), &QCefWidget::msgRecevied,
				 [this](const QString &type, const QJsonObject &object) {
					 messages.push_back({type, object});
				 });
		widget->show();
		return widget;
	}

	bool waitForMessages(size_t count)
	{
		return vto::test::waitUntil([&] { return messages.size() >= count; }, 15s);
	}

	int requestsOf(const QString &path) const
	{
		int found = 0;
		for (const auto &request : server.requests())
			found += request.url.path() == path ? 1 : 0;
		return found;
	}

	vto::test::LocalHttpServer server;
	std::unique_ptr<VTOQCef> panel;
	std::vector<Message> messages;
};

QJsonObject object_of(const char *json)
{
	return QJsonDocument::fromJson(json).object();
}

TEST_F(PageMessagesTest, APagesMessagesArriveWithTheirTypeAndObject)
{
	EXPECT_GE(vto_qcef_version(), 3) << "pages' scripts are available";
	servePage("sendToCpp('chat', {text: 'hi \"there\"', count: 2, nested: {ok: true}});"
		  "sendToVelto('velto', {list: [1, 'two']});"
		  "sendToCpp('as text', JSON.stringify({from: 'text'}));"
		  "sendToCpp('no object', 42);");
	// The start-up script may send before the page's channel is connected.
	auto widget = open("sendToCpp('early', {at: document.readyState});");
	ASSERT_TRUE(widget);
	ASSERT_TRUE(waitForMessages(5));
	const std::vector<Message> expected{
		{"early", object_of(R"({"at": "loading"})")},
		{"chat", object_of(R"({"text": "hi \"there\"", "count": 2, "nested": {"ok": true}})")},
		{"velto", object_of(R"({"list": [1, "two"]})")},
		{"as text", object_of(R"({"from": "text"})")},
		{"no object", QJsonObject()},
	};
	ASSERT_EQ(messages.size(), expected.size());
	for (size_t i = 0; i < expected.size(); ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(messages[i].type, expected[i].type);
		EXPECT_EQ(messages[i].object, expected[i].object);
	}
}

TEST_F(PageMessagesTest, ASentMessageRaisesTheWindowEventOfItsType)
{
	// The page answers each event it listens to with what it carried.
	servePage("['velto_events', 'other'].forEach(function(name) {"
		  "  window.addEventListener(name, function(e) {"
		  "    sendToCpp('echo', {event: e.type, detail: e.detail});"
		  "  });"
		  "});"
		  "sendToCpp('ready', {});");
	auto widget = open();
	ASSERT_TRUE(widget);
	ASSERT_TRUE(waitForMessages(1));
	ASSERT_EQ(messages[0].type, "ready");

	const QString tricky = "a 'quoted' \"text\"</script>\\n');sendToCpp('injected',{});//";
	widget->sendMessage("velto_events", tricky);
	widget->sendMessage("unheard", "nobody listens");
	widget->sendMessage(QString(), "no type: nothing is sent");
	widget->sendMessage("other", QString());
	ASSERT_TRUE(waitForMessages(3));
	// The page's answers come back in order; one more turn shows no extra one.
	widget->executeJavaScript("sendToCpp('fence', {});");
	ASSERT_TRUE(waitForMessages(4));
	ASSERT_EQ(messages.size(), 4u);
	EXPECT_EQ(messages[1].type, "echo");
	EXPECT_EQ(messages[1].object, (QJsonObject{{"event", "velto_events"}, {"detail", tricky}}));
	EXPECT_EQ(messages[2].object, (QJsonObject{{"event", "other"}, {"detail", ""}}));
	EXPECT_EQ(messages[3].type, "fence");
}

TEST_F(PageMessagesTest, ReloadLoadsThePageAgainAndAScriptRunsInIt)
{
	servePage("window.loadedAt = Date.now(); sendToCpp('loaded', {});");
	auto widget = open("window.fromStartUp = 'set';");
	ASSERT_TRUE(widget);
	ASSERT_TRUE(waitForMessages(1));
	EXPECT_EQ(requestsOf("/page"), 1);

	widget->executeJavaScript("sendToCpp('ran', {sum: 6 * 7, startUp: window.fromStartUp});");
	ASSERT_TRUE(waitForMessages(2));
	EXPECT_EQ(messages[1].type, "ran");
	EXPECT_EQ(messages[1].object, (QJsonObject{{"sum", 42}, {"startUp", "set"}}));

	widget->reloadPage();
	ASSERT_TRUE(waitForMessages(3));
	EXPECT_EQ(messages[2].type, "loaded");
	EXPECT_EQ(requestsOf("/page"), 2) << "the page came from the server again";
	// The start-up script ran in the reloaded page too.
	widget->executeJavaScript("sendToCpp('after reload', {startUp: window.fromStartUp});");
	ASSERT_TRUE(waitForMessages(4));
	EXPECT_EQ(messages[3].object, (QJsonObject{{"startUp", "set"}}));
}

TEST_F(PageMessagesTest, ClosingTheBrowserEndsThePage)
{
	server.route("/gone", [](const QHttpServerRequest &) { return QHttpServerResponse("text/plain", "ok"); });
	// The close asks the page first: its handler runs before the page goes,
	// where one of the page's end may not run at all when the machine is
	// busy (the browser gives a page being torn down only a moment).
	servePage("window.addEventListener('beforeunload', function() { navigator.sendBeacon('/gone', 'bye'); });"
		  "sendToCpp('ready', {});");
	auto widget = open();
	ASSERT_TRUE(widget);
	ASSERT_TRUE(waitForMessages(1));
	ASSERT_NE(widget->findChild<QWebEngineView *>(), nullptr);

	widget->closeBrowser();
	EXPECT_TRUE(vto::test::waitUntil([&] { return widget->findChild<QWebEngineView *>() == nullptr; }, 15s));
	EXPECT_TRUE(vto::test::waitUntil([&] { return requestsOf("/gone") == 1; }, 15s))
		<< "the page's close handler ran";
	// An ended page takes no more calls.
	widget->executeJavaScript("sendToCpp('late', {});");
	widget->sendMessage("velto_events", "late");
	widget->reloadPage();
	widget->closeBrowser();
	EXPECT_EQ(requestsOf("/page"), 1);
}

TEST_F(PageMessagesTest, ABrowserWidgetsParamsGiveTheScriptAndTheMessages)
{
	servePage("sendToCpp('hello', {fromScript: window.fromScript});");
	std::vector<std::pair<vto::browser::IBrowser *, Message>> seen;
	vto::browser::Params params;
	params.url = server.baseUrl() + "/page";
	params.script = "window.fromScript = 5;";
	params.messageReceived = [&](vto::browser::IBrowser *browser, const QString &type, const QJsonObject &object) {
		seen.push_back({browser, {type, object}});
	};
	std::unique_ptr<QWidget> widget(vto::browser::newBrowserWidget(params));
	ASSERT_TRUE(widget);
	widget->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !seen.empty(); }, 15s));
	EXPECT_EQ(seen[0].first, vto::browser::browserOf(widget.get()));
	EXPECT_EQ(seen[0].second.type, "hello");
	EXPECT_EQ(seen[0].second.object, (QJsonObject{{"fromScript", 5}}));
}

} // namespace
