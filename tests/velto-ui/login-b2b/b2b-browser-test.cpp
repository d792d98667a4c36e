// The cloud-B2B login in the embedded browser: the service's page sends the
// browser to its callback with a code; the cloud token and then the back
// end's join-login complete the sign-in. A denial asks for no token.

#include "b2b-test-support.hpp"
#include "webview-test-support.h"

#include "frontend-api/VTOGpopData.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"
#include "velto-login/ui/VTOSelectLoginPlatformView.h"

#include <harness/test-env.h>
#include <libbasekit/network-state.h>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace login_test {
namespace {

using namespace b2b_test;
using namespace std::chrono_literals;

const QString k_browser_authorize_path = "/oauth/authorize";
const QString k_browser_callback_path = "/zorp/callback";
const QByteArray k_browser_join_reply =
	R"({"userCode":"7701","hashedUserCode":"Hb-7701","token":"tok-b2b-5151cdcd","nickname":"bea"})";

class ZRB2BBrowserTest : public SessionTest {
protected:
	void SetUp() override
	{
		webview_test::webApp();
		SessionTest::SetUp();
		useStub(10000);
		vto::NetworkState::instance()->reportAvailability(true);
		const QJsonObject gpop{{"supportedPlatforms", QJsonObject{{"login", QJsonArray{"TORVU Cloud B2B"}}}}};
		VTOGpopData::instance()->initGpopData(QJsonDocument(gpop).toJson());
		VTOSelectLoginPlatformView::resetLoginPlatformListForTesting();
		authUrl = stub->baseUrl() + k_browser_authorize_path + "?client_id=velto&redirect_uri=" +
			  QString::fromLatin1(QUrl::toPercentEncoding(stub->baseUrl() + k_browser_callback_path));
		stub->answer(serviceIdPath("acme"), {200, "svc-88", "text/plain", {}});
		stub->answer(authUrlPath("svc-88"),
			     {200, QJsonDocument(QJsonObject{{"oauthAuthorizeUrl", authUrl}}).toJson()});
		stub->answer(k_browser_callback_path,
			     {200, R"({"access_token":"zat-7777","refresh_token":"zrt-8888","expires_in":7200})"});
		stub->answer(
			k_join_path,
			{200, k_browser_join_reply, "application/json", {"Set-Cookie: QUIB_SES=ses-b2b-4242; Path=/"}});
	}

	void TearDown() override
	{
		VTOGpopData::instance()->initGpopData("{}");
		VTOSelectLoginPlatformView::resetLoginPlatformListForTesting();
		SessionTest::TearDown();
	}

	void servicePageRedirectsTo(const QString &query)
	{
		stub->answer(k_browser_authorize_path,
			     {302,
			      {},
			      "text/html",
			      {"Location: " + (stub->baseUrl() + k_browser_callback_path + query).toUtf8()}});
	}

	// Clicks the cloud-B2B button (no service name in the policy: the e-mail
	// page would ask for it), then signs in with the typed name as the
	// e-mail page does. Bounded: open dialogs are closed after 30 s.
	bool signIn()
	{
		VTOSelectLoginPlatformView view;
		QPushButton *button = nullptr;
		for (QPushButton *candidate : view.findChildren<QPushButton *>())
			if (candidate->property("name").toString() == "TORVU Cloud B2B")
				button = candidate;
		EXPECT_NE(button, nullptr);
		if (!button)
			return false;
		button->click();
		EXPECT_EQ(view.currentLoginPlatform(), "TORVU Cloud B2B");

		QTimer bound;
		bound.setSingleShot(true);
		bool timedOut = false;
		QObject::connect(&bound, &QTimer::timeout, [&] {
			timedOut = true;
			for (QWidget *widget : QApplication::topLevelWidgets())
				if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
					dialog->reject();
		});
		bound.start(30000);
		bool finished = false;
		QPointer<VTOSelectLoginPlatformView> guard(&view);
		handler()->getZORPServiceId(
			"acme",
			[&finished, guard](const QString &url) {
				if (guard)
					guard->onB2BAuthUrl(url);
				finished = true;
			},
			[&finished](int, int) { finished = true; });
		EXPECT_TRUE(vto::test::waitUntil([&] { return finished; }, 40s));
		EXPECT_FALSE(timedOut);
		EXPECT_EQ(view.b2bLoginUrl(), authUrl);
		return QFileInfo::exists(userCachePath());
	}

	QString authUrl;
};

TEST_F(ZRB2BBrowserTest, TheCallbacksCodeGivesTheTokenAndTheJoinLoginSavesTheRecord)
{
	servicePageRedirectsTo("?code=zc-99&state=s9");
	const qint64 before = QDateTime::currentSecsSinceEpoch();

	ASSERT_TRUE(signIn());

	const qint64 after = QDateTime::currentSecsSinceEpoch();
	bool tokenAsked = false;
	for (const StubRequest &request : stub->requestsTo(k_browser_callback_path))
		tokenAsked = tokenAsked || (request.signatureOk && request.url.contains("code=zc-99"));
	EXPECT_TRUE(tokenAsked) << "the handler's signed token request";
	const QList<StubRequest> joins = stub->requestsTo(k_join_path);
	ASSERT_EQ(joins.size(), 1);
	EXPECT_EQ(joins[0].method, "POST");
	EXPECT_TRUE(joins[0].signatureOk);
	EXPECT_FALSE(joins[0].headers.contains("cookie")) << "the browser's cookies are dropped";
	const QJsonObject body = QJsonDocument::fromJson(joins[0].body).object();
	EXPECT_EQ(body.value("accessToken").toString(), "zat-7777");
	EXPECT_EQ(body.value("serviceId").toString(), "svc-88");

	const QJsonObject record = userCacheOnDisk();
	EXPECT_EQ(record.value("login_name").toString(), "TORVU Cloud B2B");
	EXPECT_EQ(record.value("QUIB_SES").toString(), "QUIB_SES=ses-b2b-4242");
	EXPECT_EQ(record.value("ZORP_access_token").toString(), "zat-7777");
	EXPECT_EQ(record.value("ZORP_refresh_token").toString(), "zrt-8888");
	EXPECT_GE(record.value("ZORP_expires_in").toInteger(), before + 7200);
	EXPECT_LE(record.value("ZORP_expires_in").toInteger(), after + 7200);
	EXPECT_EQ(record.value("ZORP_service_id").toString(), "svc-88");
	EXPECT_EQ(record.value("ZORP_service_name").toString(), "acme");
	EXPECT_EQ(record.value("ZORP_service_auth_url").toString(), authUrl);
	EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(ZRB2BBrowserTest, ADenialShowsItsAlertAndAsksForNoToken)
{
	servicePageRedirectsTo("?error=access_denied&state=s9");

	EXPECT_FALSE(signIn());

	for (const StubRequest &request : stub->requestsTo(k_browser_callback_path))
		EXPECT_FALSE(request.signatureOk) << "only the browser's own visit";
	EXPECT_TRUE(stub->requestsTo(k_join_path).isEmpty());
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts[0].message, lookup_text("Login.B2B.Access.Denied"));
	EXPECT_TRUE(hasMessage("B2B access denied, velto callbackUrl = " + stub->baseUrl().toStdString() +
			       k_browser_callback_path.toStdString()));
}

} // namespace
} // namespace login_test
