// The host's own channel sign-ins and where their secrets may go: Twitch's
// token, YouTube's code, verifier, client secret and bearer, AfreecaTV's
// and TORVU TV's login cookies. The browser is the front end's table (or
// the loopback sign-in's browser seam) driven as the service's page would
// drive it; every request the sign-in makes passes the fetch library's
// hook, which answers it in the service's dialect instead of sending it.

#include <host-api/alert-sink.h>
#include <host-api/channel-signin-loopback.h>
#include <host-api/channel-signin.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/login-info.h>
#include <host-api/settings.h>
#include <libwebfetch/webfetch.h>

#include <harness/events.h>
#include <harness/http-server.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QMutex>
#include <QTcpSocket>
#include <QUrlQuery>

#include <optional>

using namespace std::chrono_literals;

namespace {

QString item(const QUrl &url, const char *name)
{
	return QUrlQuery(url).queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

// The service's page: it sends the browser to the redirect (Twitch's
// implicit grant) or the return page (a web login), signed in.
class SignedInPage final : public vto_frontend_callbacks {
public:
	~SignedInPage() override = default;
	void del_pannel_cookies(const QString &store) override { steps << "delete " + store; }
	bool vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url,
			      const std::map<std::string, std::string> &, const QString &store, const std::string &,
			      vto_result_checker checker, QWidget *, bool) override
	{
		++views;
		steps << "view " + store;
		QString back;
		for (const char *param : {"request_uri", "return_url"})
			if (back.isEmpty())
				back = item(url, param);
		if (back.isEmpty())
			back = item(url, "redirect_uri") + "#access_token=page-token&state=" + item(url, "state");
		return checker(result, back, {{"PdboxTicket", "ticket"}, {"KVID_SES", "session"}}) ==
		       VTOResultCheckingAccept;
	}
	int views = 0;
	QStringList steps;
};

// Every request the sign-ins make, answered as the services answer them.
class Services {
public:
	Services()
	{
		vto::http::hook(QString(), [this](const vto::http::Request &request) {
			QMutexLocker lock(&mutex);
			seen << request.url();
			return std::make_shared<Answer>(request);
		});
	}
	~Services() { vto::http::unhook(QString()); }

	QList<QUrl> requests() const
	{
		QMutexLocker lock(&mutex);
		return seen;
	}

private:
	class Answer final : public vto::http::IReplyHook {
	public:
		using IReplyHook::IReplyHook;
		std::optional<QByteArray> data() override
		{
			const QString path = request().url().path();
			if (path.endsWith("/validate"))
				return R"({"client_id":"cid","login":"velto","user_id":"41","expires_in":3600})";
			if (path.endsWith("/token"))
				return R"({"access_token":"ya29.token","expires_in":3600,"token_type":"Bearer"})";
			if (path.endsWith("/channels"))
				return R"({"items":[{"id":"UC41","snippet":{"title":"Velto"}}]})";
			if (path.endsWith("/account"))
				return R"({"user_id":"velto41","nickname":"Velto","nick_name":"Velto"})";
			return QByteArray();
		}
	};

	mutable QMutex mutex;
	QList<QUrl> seen;
};

// Google's page in the system browser: it sends the code to the studio's
// listener on 127.0.0.1.
bool answer_on_loopback(const QUrl &authorize, QObject *owner)
{
	const QUrl redirect(item(authorize, "redirect_uri"));
	auto *socket = new QTcpSocket(owner);
	QObject::connect(socket, &QTcpSocket::connected, socket, [socket, state = item(authorize, "state")] {
		socket->write("GET /?code=google-code&state=" + QUrl::toPercentEncoding(state) +
			      " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
	});
	socket->connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
	return true;
}

class ChannelSignIn : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		vto_frontend_set_callbacks_internal(&page);
		vto::signin::loopback::setBrowser([this](const QUrl &url) {
			++browserOpens;
			return answer_on_loopback(url, &owner);
		});
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			told << request.message;
			return 0;
		});
	}

	void TearDown() override
	{
		vto::alerts::clearHandler();
		vto::signin::loopback::setBrowser({});
		vto_frontend_set_callbacks_internal(nullptr);
		vto::settings::useFile(QString());
	}

	void useSettings(const QString &text)
	{
		const QString file = vto::test::makeTempDir("signin") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(file, text.toUtf8()));
		vto::settings::useFile(file);
	}

	// Add channel -> service: what the sign-in answered, once it did.
	std::optional<bool> signIn(const QString &service, QHash<QString, QVariant> *record = nullptr)
	{
		// A sign-in that outlives a failed wait still answers into it.
		auto answered = std::make_shared<std::optional<bool>>();
		auto result = std::make_shared<QHash<QString, QVariant>>();
		vto_channel_login_async(
			[answered, result](bool ok, const QHash<QString, QVariant> &values) {
				*answered = ok;
				*result = values;
			},
			service, nullptr);
		vto::test::waitUntil([&] { return answered->has_value(); }, 20s);
		if (record)
			*record = *result;
		return *answered;
	}

	SignedInPage page;
	QObject owner;
	int browserOpens = 0;
	QStringList told;
};

// Each secret's address set to plain http on another host: the sign-in is
// refused before a page opens and nothing is sent anywhere, while the same
// settings with https sign in through the same answers (so the hook would
// have seen a request that went out).
TEST_F(ChannelSignIn, SecretsGoOnlyToHttpsOrThisComputer)
{
	const struct {
		const char *what;
		const char *service;
		// %1: the address under test; the others are https.
		const char *settings;
	} cases[] = {
		{"Twitch's token", "Twitch", "[twitch]\nclient_id=cid\ntoken_url=%1/oauth2/validate\n"},
		{"YouTube's code, verifier and secret", "YouTube",
		 "[youtube]\nclient_id=cid\nclient_secret=google-secret\ntoken_url=%1/token\n"
		 "api_host=https://api.example.test\n"},
		{"YouTube's bearer", "YouTube",
		 "[youtube]\nclient_id=cid\ntoken_url=https://oauth.example.test/token\napi_host=%1\n"},
		{"AfreecaTV's cookies", "afreecaTV",
		 "[afreecatv]\nlogin_page_url=https://login.example.test/login\n"
		 "login_done_url=https://login.example.test/done\nchannel_info_url=%1/account\n"},
		{"TORVU TV's cookies", "TORVU TV",
		 "[torvutv]\nlogin_page_url=https://login.example.test/login\n"
		 "login_done_url=https://login.example.test/done\nuser_info_url=%1/account\n"},
	};
	for (const auto &c : cases) {
		for (const bool safe : {false, true}) {
			SCOPED_TRACE(std::string(c.what) + (safe ? " over https" : " over plain http"));
			const QString address = safe ? QStringLiteral("https://signin.example.test")
						     : QStringLiteral("http://signin.example.test:8080");
			useSettings(QString::fromLatin1(c.settings).arg(address));
			told.clear();
			page.views = 0;
			browserOpens = 0;
			const QString service = QString::fromLatin1(c.service);
			Services services;
			const std::optional<bool> answered = signIn(service);
			ASSERT_TRUE(answered.has_value());
			if (safe) {
				EXPECT_TRUE(*answered) << told.join('\n').toStdString();
				EXPECT_FALSE(services.requests().isEmpty());
				continue;
			}
			EXPECT_FALSE(*answered);
			EXPECT_TRUE(services.requests().isEmpty()) << "nothing is sent, the login page neither";
			EXPECT_EQ(page.views + browserOpens, 0) << "no page opens";
			ASSERT_EQ(told.size(), 1);
			EXPECT_TRUE(told[0].startsWith("Channels.SignIn.UnsafeAddress")) << told[0].toStdString();
		}
	}
}

// Each Twitch sign-in clears and fills a cookie store of its own, which
// the channel's record names for its pages: a second channel's sign-in
// leaves the first one's pages signed in.
TEST_F(ChannelSignIn, EachTwitchSignInHasACookieStoreOfItsOwn)
{
	useSettings("[twitch]\nclient_id=cid\ntoken_url=https://id.example.test/oauth2/validate\n");
	Services services;
	QStringList stores;
	for (int i = 0; i < 2; ++i) {
		QHash<QString, QVariant> record;
		ASSERT_EQ(signIn("Twitch", &record), std::optional<bool>(true)) << told.join('\n').toStdString();
		stores << record.value(vto::signin::k_cookie_store_key).toString();
	}
	ASSERT_EQ(stores.size(), 2);
	EXPECT_NE(stores[0], stores[1]);
	for (const QString &store : stores)
		EXPECT_TRUE(store.startsWith("Twitch-")) << store.toStdString();
	EXPECT_EQ(page.steps,
		  (QStringList{"delete " + stores[0], "view " + stores[0], "delete " + stores[1], "view " + stores[1]}))
		<< "no sign-in clears the shared Twitch store or another channel's";
}

// A token address that answers without end is cut at the bound: no
// channel, and the user reads that Twitch did not complete the sign-in.
TEST_F(ChannelSignIn, AnOversizedTokenAnswerAddsNoChannel)
{
	vto::test::LocalHttpServer twitch;
	ASSERT_NE(twitch.start(), 0);
	twitch.route("/oauth2/validate", [](const QHttpServerRequest &) {
		return QHttpServerResponse("application/json", R"({"login":"velto","user_id":"41","pad":")" +
								       QByteArray(vto::signin::k_max_reply_bytes, 'x') +
								       "\"}");
	});
	useSettings("[twitch]\nclient_id=cid\ntoken_url=" + twitch.baseUrl() + "/oauth2/validate\n");
	const std::optional<bool> answered = signIn("Twitch");
	ASSERT_TRUE(answered.has_value());
	EXPECT_FALSE(*answered);
	EXPECT_EQ(twitch.requests().size(), 1);
	ASSERT_EQ(told.size(), 1);
	EXPECT_TRUE(told[0].startsWith("Channels.SignIn.TokenFailed")) << told[0].toStdString();
}

// Half requests that close before their end leave nothing behind: the
// answer that follows on a new connection is read on its own.
TEST_F(ChannelSignIn, TheLoopbackListenerForgetsASocketThatClosedMidRequest)
{
	useSettings("[youtube]\nclient_id=cid\ntoken_url=https://oauth.example.test/token\n"
		    "api_host=https://api.example.test\n");
	vto::signin::loopback::setBrowser([this](const QUrl &url) {
		const quint16 port = quint16(QUrl(item(url, "redirect_uri")).port());
		for (int i = 0; i < 8; ++i) {
			QTcpSocket half;
			half.connectToHost(QHostAddress::LocalHost, port);
			if (!half.waitForConnected(2000))
				return false;
			half.write("GET /?state=not-this-one&code=");
			half.waitForBytesWritten(2000);
			half.disconnectFromHost();
			if (half.state() != QAbstractSocket::UnconnectedState)
				half.waitForDisconnected(2000);
			vto::test::drainEvents(2);
		}
		return answer_on_loopback(url, &owner);
	});
	Services services;
	const std::optional<bool> answered = signIn("YouTube");
	ASSERT_TRUE(answered.has_value());
	EXPECT_TRUE(*answered) << told.join('\n').toStdString();
}

} // namespace
