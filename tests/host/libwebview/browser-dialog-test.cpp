// Pages of the studio's own windows: the modal dialog and the embedded
// widget that libwebview's calls make, on pages of a local server.

#include "webview-test-support.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/browser.h>

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace std::chrono_literals;

namespace {

class BrowserDialogTest : public testing::Test {
protected:
	void SetUp() override
	{
		webview_test::webApp();
		webview_test::useTempConfigFolder();
		ASSERT_GT(server.start(), 0);
		// Most cases end on this page; a case adds its other routes itself.
		server.route("/done",
			     [](const QHttpServerRequest &) { return page("<html><body>done</body></html>"); });
	}

	static QHttpServerResponse page(const QByteArray &body) { return QHttpServerResponse("text/html", body); }

	// Ends a dialog that would otherwise never end, so that the case fails
	// instead of hanging.
	static void bound(QDialog *dialog)
	{
		// The tests expect 0 or 1 from exec(), so a result of 7 after 20 seconds fails the
		// comparison. With the dialog as context, the timer is dropped if the dialog goes first.
		QTimer::singleShot(20000, dialog, [dialog] { dialog->done(7); });
	}

	vto::test::LocalHttpServer server;
};

TEST_F(BrowserDialogTest, ARedirectsCookieReachesTheUrlChangeOfItsTarget)
{
	// The cookie comes with the 302 itself and not with the page it leads to, so it has to be
	// stored before the change to /done is reported.
	server.route("/start", [](const QHttpServerRequest &) {
		QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
		response.setHeader("Set-Cookie", "SES=abc123; Path=/");
		response.setHeader("Location", "/done?code=1");
		return response;
	});

	QString seenUrl;
	QList<QNetworkCookie> seenCookies;
	vto::browser::Params params;
	params.cookieStoragePath = QStringLiteral("launcher-login");
	params.url = webview_test::mappedBase("login", server.port()) + "/start";
	params.urlChanged = [&](vto::browser::IBrowser *browser, const QString &url,
				const vto::browser::Cookies &cookies) {
		// The change to /start may be reported too; only the redirect's target is recorded and
		// ends the dialog.
		if (!url.contains("/done"))
			return;
		seenUrl = url;
		seenCookies = vto::browser::toNetworkCookieList(cookies);
		// This becomes the return value of exec() below.
		browser->done(1);
	};
	std::unique_ptr<QDialog> dialog(vto::browser::newBrowserDialog(params));
	ASSERT_TRUE(dialog);
	bound(dialog.get());
	EXPECT_EQ(dialog->exec(), 1);
	EXPECT_EQ(seenUrl, webview_test::mappedBase("login", server.port()) + "/done?code=1");
	ASSERT_EQ(seenCookies.size(), 1);
	EXPECT_EQ(seenCookies[0].name(), "SES");
	EXPECT_EQ(seenCookies[0].value(), "abc123");
	// Set-Cookie named no Domain, so the cookie belongs to this exact host and its domain has no
	// leading dot.
	EXPECT_EQ(seenCookies[0].domain(), "login.velto.example.com");
}

TEST_F(BrowserDialogTest, ClosingTheDialogEndsItWithZeroAndRunsTheDoneCallbackOnce)
{
	int doneCalls = 0;
	// The callback has to be in params before the dialog exists, so it captures raw by reference
	// and the pointer is filled in after creation. A call during creation would compare against
	// null.
	QDialog *raw = nullptr;
	vto::browser::Params params;
	params.url = server.baseUrl() + "/done";
	// With autoSetTitle off, this single space has to survive the loading of the page, as checked
	// after exec().
	params.title = QStringLiteral(" ");
	params.autoSetTitle = false;
	params.size = QSize(640, 480);
	params.urlChanged = [&](vto::browser::IBrowser *browser, const QString &, const vto::browser::Cookies &) {
		EXPECT_EQ(browser->widget(), raw);
		browser->close();
	};
	params.browserDone = [&](vto::browser::IBrowser *browser) {
		++doneCalls;
		// The browser is used inside its own done callback, so it still has to be alive and accept
		// calls there, even with empty arguments.
		browser->sendMessage(QString(), QString());
	};
	std::unique_ptr<QDialog> dialog(vto::browser::newBrowserDialog(params));
	ASSERT_TRUE(dialog);
	raw = dialog.get();
	bound(dialog.get());
	EXPECT_EQ(dialog->exec(), 0);
	EXPECT_EQ(dialog->windowTitle(), " ");
	EXPECT_EQ(dialog->size(), QSize(640, 480));
	// The dialog is destroyed before the count is checked, so a second callback from its
	// destructor would be noticed.
	dialog.reset();
	EXPECT_EQ(doneCalls, 1);
}

TEST_F(BrowserDialogTest, NoDialogForAMissingUrlOrACookiePathOutsideTheRoot)
{
	struct Case {
		// Each case breaks one rule only: the first has a valid cookie path but no URL, the others
		// a URL but a path that climbs out of the root or is absolute.
		const char *url;
		const char *cookiePath;
	} cases[] = {{"", "launcher-login"},
		     {"http://127.0.0.1:1/", "../launcher-login"},
		     {"http://127.0.0.1:1/", "/tmp/launcher-login"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.cookiePath);
		vto::browser::Params params;
		params.url = QString::fromUtf8(c.url);
		params.cookieStoragePath = QString::fromUtf8(c.cookiePath);
		// Ownership is taken at once, so a dialog made against expectation is still deleted.
		std::unique_ptr<QDialog> dialog(vto::browser::newBrowserDialog(params));
		EXPECT_EQ(dialog, nullptr);
	}
}

TEST_F(BrowserDialogTest, AnEmbeddedPageShowsOnceLoadedWithItsStyleAndCanBeToldToClose)
{
	server.route("/tip", [](const QHttpServerRequest &) {
		return page("<html><head></head><body>release notes</body></html>");
	});
	QWidget holder;
	holder.resize(400, 300);
	holder.show();
	int doneCalls = 0;
	vto::browser::Params params;
	params.url = server.baseUrl() + "/tip";
	// The holder owns the widget as its child, so the test does not delete it.
	params.parent = &holder;
	params.css = QStringLiteral("html, body { background-color: #111111; }");
	params.backgroundColor = QColor(17, 17, 17);
	params.showAtLoadEnded = true;
	QWidget *widget = vto::browser::newBrowserWidget(params, [&](vto::browser::IBrowser *) { ++doneCalls; });
	ASSERT_TRUE(widget);
	EXPECT_EQ(widget->parentWidget(), &holder);
	widget->resize(400, 300);
	widget->show();
	auto *view = widget->findChild<QWebEngineView *>();
	ASSERT_TRUE(view);
	// Showing the widget does not show the page: with showAtLoadEnded the view inside stays hidden
	// until the load ends, which the wait below sees.
	EXPECT_FALSE(view->isVisible());
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->isVisible(); }, 15s));

	QString colour;
	// The script's answer comes later through the event loop, so colour stays empty until the
	// callback has run.
	view->page()->runJavaScript("getComputedStyle(document.body).backgroundColor",
				    [&](const QVariant &value) { colour = value.toString(); });
	ASSERT_TRUE(vto::test::waitUntil([&] { return !colour.isEmpty(); }, 5s));
	// Hexadecimal 11 is 16 + 1 = 17, so #111111 from the style reads back as 17 in each channel.
	EXPECT_EQ(colour, "rgb(17, 17, 17)");

	vto::browser::IBrowser *browser = vto::browser::browserOf(widget);
	ASSERT_TRUE(browser);
	EXPECT_EQ(browser->url(), server.baseUrl() + "/tip");
	// No wait follows: by the time close() returns, the callback has run and the view is gone. The
	// browser object itself remains and answers with an empty URL.
	browser->close();
	EXPECT_EQ(doneCalls, 1);
	EXPECT_TRUE(browser->url().isEmpty());
	EXPECT_EQ(widget->findChild<QWebEngineView *>(), nullptr);
	// The holder contains a browser widget but is not one, and browserOf() does not search its
	// children.
	EXPECT_EQ(vto::browser::browserOf(&holder), nullptr);
}

} // namespace
