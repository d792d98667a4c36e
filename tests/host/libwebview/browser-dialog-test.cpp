#include "webview-test-support.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/browser.h>

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace {

class BrowserDialogTest : public testing::Test {
protected:
	void SetUp() override
	{
		webview_test::webApp();
		ASSERT_GT(server.start(), 0);
	}

	vto::test::LocalHttpServer server;
};

QHttpServerResponse page(const QByteArray &body)
{
	return QHttpServerResponse("text/html", body);
}

TEST_F(BrowserDialogTest, ARedirectsCookieReachesTheUrlChangeOfItsTarget)
{
	server.route("/start", [](const QHttpServerRequest &) {
		QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
		response.setHeader("Set-Cookie", "SES=abc123; Path=/");
		response.setHeader("Location", "/done?code=1");
		return response;
	});
	server.route("/done", [](const QHttpServerRequest &) { return page("<html><body>done</body></html>"); });

	QString seenUrl;
	QList<QNetworkCookie> seenCookies;
	vto::browser::Params params;
	params.cookieStoragePath = QStringLiteral("launcher-login");
	params.url = webview_test::mappedBase("login", server.port()) + "/start";
	params.urlChanged = [&](vto::browser::IBrowser *browser, const QString &url,
				const vto::browser::Cookies &cookies) {
		if (!url.contains("/done"))
			return;
		seenUrl = url;
		seenCookies = vto::browser::toNetworkCookieList(cookies);
		browser->done(1);
	};
	std::unique_ptr<QDialog> dialog(vto::browser::newBrowserDialog(params));
	ASSERT_TRUE(dialog);
	QTimer::singleShot(20000, dialog.get(), [&] { dialog->done(7); });
	EXPECT_EQ(dialog->exec(), 1);
	EXPECT_TRUE(seenUrl.endsWith("/done?code=1")) << seenUrl.toStdString();
	ASSERT_EQ(seenCookies.size(), 1);
	EXPECT_EQ(seenCookies[0].name(), "SES");
	EXPECT_EQ(seenCookies[0].value(), "abc123");
}

} // namespace
