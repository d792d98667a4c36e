// The panels' page widget: its start-up script, its request headers, the
// windows its pages open and its shut-down.

#include "webview-test-support.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/browser-panel.h>

#include <gtest/gtest.h>

#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The server is declared first and so destroyed last. The tests' widgets are locals, gone before
// the panel and the server they use.
class PanelWidgetTest : public testing::Test {
protected:
	void SetUp() override
	{
		webview_test::webApp();
		webview_test::useTempConfigFolder();
		ASSERT_GT(server.start(), 0);
		panel = vto_create_qcef();
	}

	// Matches the path alone, whatever the host or query, and returns copies, so the list stays
	// valid while the server records more.
	QList<vto::test::RecordedRequest> requestsOf(const QString &path) const
	{
		QList<vto::test::RecordedRequest> found;
		for (const auto &request : server.requests()) {
			if (request.url.path() == path)
				found << request;
		}
		return found;
	}

	vto::test::LocalHttpServer server;
	std::unique_ptr<VTOQCef> panel;
};

// The wait ends on any title starting with "seen". If the start-up script ran too late the title
// would be "seen undefined", and the comparison after the wait reports that at once instead of
// timing out.
TEST_F(PanelWidgetTest, ThePageRunsTheScriptFirstAndSendsTheHeaders)
{
	server.route("/page", [](const QHttpServerRequest &) {
		return QHttpServerResponse("text/html", "<html><body><script>document.title = 'seen ' + "
							"window.veltoReady;</script></body></html>");
	});
	const std::map<std::string, std::string> headers{{"X-Velto-Client", "studio"}, {"X-Velto-Lang", "en"}};
	std::unique_ptr<QCefWidget> widget(
		panel->newBrowserWidgetEx(nullptr, (server.baseUrl() + "/page").toStdString(), "window.veltoReady = 7;",
					  nullptr, headers, false, QColor(Qt::white), std::string(), false));
	ASSERT_TRUE(widget);
	QString title;
	QObject::connect(widget.get(), &QCefWidget::titleChanged, [&](const QString &text) { title = text; });
	widget->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return title.startsWith("seen"); }, 15s));
	EXPECT_EQ(title, "seen 7");
	const auto requests = requestsOf("/page");
	ASSERT_EQ(requests.size(), 1);
	EXPECT_EQ(requests[0].headers.value("x-velto-client"), "studio");
	EXPECT_EQ(requests[0].headers.value("x-velto-lang"), "en");

	// The view must be gone as soon as shutDown() returns, with no turn of the event loop between.
	// Loading and a second shutDown() afterwards must both be tolerated.
	widget->shutDown();
	EXPECT_EQ(widget->findChild<QWebEngineView *>(), nullptr);
	// Nothing left to load into.
	widget->loadUrl((server.baseUrl() + "/page").toStdString());
	widget->shutDown();
}

// The page's headers go with the page's own requests only: an image of
// another host, and another host's page it goes on to, get none of them.
TEST_F(PanelWidgetTest, TheHeadersGoOnlyToThePagesOwnHost)
{
	// Two host names on the port of one server, so every request is recorded in one place and the
	// Host header tells which name it was meant for.
	const QString own = webview_test::mappedBase("page", server.port());
	const QString other = webview_test::mappedBase("elsewhere", server.port());
	server.route("/page", [other](const QHttpServerRequest &) {
		// The foreign image leads on to the foreign page whether it loads or fails, as both
		// handlers call done(). A request for /next therefore means that the image was dealt with
		// first.
		const QString html = "<html><body><img src='/own.png'><img src='" + other +
				     "/other.png' onload='done()' onerror='done()'><script>function done() {"
				     " location.href = '" +
				     other + "/next'; }</script></body></html>";
		return QHttpServerResponse("text/html", html.toUtf8());
	});
	// The body "x" is no real image; what counts is that the request arrives and can be looked at.
	for (const char *path : {"/own.png", "/other.png"})
		server.route(path, [](const QHttpServerRequest &) { return QHttpServerResponse("image/png", "x"); });
	server.route("/next",
		     [](const QHttpServerRequest &) { return QHttpServerResponse("text/html", "<p>next</p>"); });
	const std::map<std::string, std::string> headers{{"X-Velto-Client", "studio"}};
	std::unique_ptr<QCefWidget> widget(panel->newBrowserWidgetEx(nullptr, (own + "/page").toStdString(), "",
								     nullptr, headers, false, QColor(Qt::white),
								     std::string(), false));
	ASSERT_TRUE(widget);
	widget->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !requestsOf("/next").isEmpty(); }, 15s));
	// For each path, the first label of the host it must be asked from and whether the header must
	// be there.
	const struct {
		const char *path;
		const char *host;
		bool sent;
	} expected[] = {{"/page", "page", true},
			{"/own.png", "page", true},
			{"/other.png", "elsewhere", false},
			{"/next", "elsewhere", false}};
	for (const auto &e : expected) {
		SCOPED_TRACE(e.path);
		const auto requests = requestsOf(e.path);
		// Without this, a path that was not requested would pass, since the loop below would have
		// nothing to check.
		ASSERT_FALSE(requests.isEmpty());
		for (const auto &request : requests) {
			// Compares the start of the header, because the port follows the host name.
			EXPECT_TRUE(
				request.headers.value("host").startsWith(QByteArray(e.host) + ".velto.example.com"));
			EXPECT_EQ(request.headers.contains("x-velto-client"), e.sent);
		}
	}
}

// The cookie is put into one named store and the popup's request must carry it, which shows that
// the new window uses the opener's store.
TEST_F(PanelWidgetTest, APermittedPopupOpensOnTheSameStore)
{
	server.route("/opener", [](const QHttpServerRequest &) {
		return QHttpServerResponse("text/html",
					   "<html><body><script>window.open('/popup');</script></body></html>");
	});
	server.route("/popup",
		     [](const QHttpServerRequest &) { return QHttpServerResponse("text/html", "<p>popup</p>"); });
	std::unique_ptr<QCefCookieManager> store(panel->newCookieStore("velto_profile_cookies/popups", false));
	// putCookie is reached through the extended interface. The cast pointer owns nothing; store
	// keeps the object, and outlives the widget declared after it.
	auto *extended = dynamic_cast<VTOQCefCookieManager *>(store.get());
	ASSERT_TRUE(extended);
	const QString base = webview_test::mappedBase("chat", server.port());
	// Stored before the widget exists, so the cookie is there ahead of the first load.
	extended->putCookie(base.toStdString() + "/", "CHAT", "c1", webview_test::k_domain, "/", false);
	std::unique_ptr<QCefWidget> widget(
		panel->newBrowserWidget(nullptr, (base + "/opener").toStdString(), store.get()));
	// Given before the page is shown, as its script opens the window while loading, without a
	// click.
	widget->permitAllPopups(true);
	widget->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !requestsOf("/popup").isEmpty(); }, 15s));
	EXPECT_EQ(requestsOf("/popup").first().headers.value("cookie"), "CHAT=c1");
	// The popup is a top-level view of its own that no pointer here owns, so it is looked up among
	// the application's windows and closed. Windows of other types are passed over by the cast.
	for (QWidget *window : QApplication::topLevelWidgets()) {
		if (auto *view = qobject_cast<QWebEngineView *>(window))
			view->close();
	}
}

} // namespace
