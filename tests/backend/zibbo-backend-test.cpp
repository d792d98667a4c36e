// The local back end's ZIBBO: the signed-in account gets a ZIBBO token with
// its session and, with both, its one channel; anything less is refused,
// and a broadcast says it is not served here.

#include "velto-backend/backend.h"

#include <libwebfetch/webfetch.h>

#include <harness/test-env.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using vto::backend::Backend;

namespace {

// Drives the ZIBBO routes of a back end in the test's own process. zibbo_sign_up gives the session
// cookie, that session is exchanged for an access token, and the channel calls then need both of
// them together. zibbo_send does one request and waits for its answer, with switches for leaving
// out the signature, the cookie or the token. A last test reads back the settings file that points
// a client at the running back end.
constexpr const char *k_zibbo = "/partner/torvu/service/zibbo";

struct ZibboAnswer {
	int status = -1;
	QByteArray body;
	QByteArray contentType;
	// Holds the cookie with its name, "QUIB_SES=...", so it can be passed on as a Cookie header
	// unchanged.
	QByteArray session;
	QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

ZibboAnswer zibbo_send(int method, const QString &url, const QByteArray &cookie, const QByteArray &token = {},
		       const QJsonObject &body = {}, bool signed_ = true)
{
	vto::http::Request request;
	request.method(method)
		.url(QUrl(url))
		.additional([](QNetworkRequest &sent) {
			// Keeps Qt's cookie jar out, so a request carries the cookie given here and nothing
			// left over from another account's sign-up.
			sent.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
			sent.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
		})
		.workInMainThread()
		.timeout(10000);
	if (signed_)
		request.hmacKey(vto::backend::testGatewayKey());
	if (!cookie.isEmpty())
		request.rawHeader("Cookie", cookie);
	if (!token.isEmpty())
		request.rawHeader("X-velto-access-token", token);
	// An empty object counts as no body, and then no content type is set either.
	if (!body.isEmpty())
		request.body(body).jsonContentType();
	// The callback shares this, so a reply after the wait has ended does not write to a variable
	// that is gone.
	auto answer = std::make_shared<std::optional<ZibboAnswer>>();
	request.result([answer](const vto::http::Reply &reply) {
		ZibboAnswer got{reply.statusCode(), reply.data(), reply.rawHeader("Content-Type"), {}};
		for (const QNetworkCookie &cookie :
		     reply.header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>())
			if (cookie.name() == "QUIB_SES")
				got.session = "QUIB_SES=" + cookie.value();
		*answer = got;
	});
	vto::http::request(request);
	vto::test::waitUntil([&] { return answer->has_value(); }, 15s);
	// Without an answer the status is -1, which matches none of the expected ones.
	return answer->value_or(ZibboAnswer{});
}

QByteArray zibbo_sign_up(const QString &base, const QString &email, const QString &nickname)
{
	const ZibboAnswer joined = zibbo_send(
		vto::http::Request::Post, base + Backend::emailSignupPath(), {}, {},
		{{"email", email}, {"password", "Lasting#2024"}, {"nickname", nickname}, {"agreement", true}});
	// A function that returns a value cannot use ASSERT, so the caller checks that the session is
	// not empty.
	EXPECT_EQ(joined.status, 200) << joined.body.toStdString();
	return joined.session;
}

TEST(BackendZibbo, TheSignedInAccountGetsItsTokenAndItsOneChannel)
{
	vto::test::app();
	Backend backend;
	ASSERT_GT(backend.start(), 0);
	const QString base = backend.baseUrl();
	const QByteArray session = zibbo_sign_up(base, "zibbo-one@example.org", "Keeper");
	// zibbo_send leaves out an empty cookie, so the calls below would fail for want of a session
	// and hide the real cause.
	ASSERT_FALSE(session.isEmpty());

	const ZibboAnswer token = zibbo_send(vto::http::Request::Post, base + k_zibbo + "/token", session);
	ASSERT_EQ(token.status, 200) << token.body.toStdString();
	const QByteArray accessToken = token.json().value("accessToken").toString().toUtf8();
	// A lower bound on the length only; the form of the token is left open.
	ASSERT_GE(accessToken.size(), 32);
	// The same account is handed the same token: its channel keeps working.
	EXPECT_EQ(zibbo_send(vto::http::Request::Post, base + k_zibbo + "/token", session).json(), token.json());

	const ZibboAnswer list =
		zibbo_send(vto::http::Request::Get, base + k_zibbo + "/channel/list", session, accessToken);
	ASSERT_EQ(list.status, 200) << list.body.toStdString();
	const QJsonArray channels = list.json().value("channels").toArray();
	ASSERT_EQ(channels.size(), 1);
	const QJsonObject channel = channels.first().toObject();
	EXPECT_EQ(channel.value("channelName").toString(), "Keeper");
	EXPECT_TRUE(channel.value("channelEnabled").toBool());
	const QString id = channel.value("channelId").toString();
	ASSERT_FALSE(id.isEmpty());
	// The channel read by its id must equal the list's entry as a whole object, so a field added
	// to one answer has to be added to the other.
	const ZibboAnswer one =
		zibbo_send(vto::http::Request::Get, base + k_zibbo + "/channel/" + id, session, accessToken);
	ASSERT_EQ(one.status, 200);
	EXPECT_EQ(one.json().value("channel").toObject(), channel);
	// The live route is asked with the channel's id, not with the id of a live, and answers with
	// the same channel.
	const ZibboAnswer ownLive =
		zibbo_send(vto::http::Request::Get, base + k_zibbo + "/live/" + id, session, accessToken);
	ASSERT_EQ(ownLive.status, 200);
	EXPECT_EQ(ownLive.json().value("channel").toObject(), channel);

	// Its picture: a PNG, fetched as pictures are (no signature, no session).
	const ZibboAnswer picture =
		zibbo_send(vto::http::Request::Get, channel.value("channelThumbnailUrl").toString(), {}, {}, {}, false);
	ASSERT_EQ(picture.status, 200);
	EXPECT_EQ(picture.contentType, "image/png");
	// The eight bytes that open a PNG file. None of them is zero, so the literal reaches the
	// comparison in full.
	EXPECT_TRUE(picture.body.startsWith("\x89PNG\r\n\x1a\n"));

	// The chat panel's page says why no chat shows, in a page of its own.
	const ZibboAnswer chat =
		zibbo_send(vto::http::Request::Get, base + "/zibbo/live/" + id + "/chat", {}, {}, {}, false);
	ASSERT_EQ(chat.status, 200);
	EXPECT_TRUE(chat.contentType.startsWith("text/html"));
	EXPECT_TRUE(chat.body.contains("not served by the local VeltoCast back end")) << chat.body.toStdString();

	// Another account has a channel and a token of its own.
	const QByteArray other = zibbo_sign_up(base, "zibbo-two@example.org", "Other");
	const QByteArray otherToken = zibbo_send(vto::http::Request::Post, base + k_zibbo + "/token", other)
					      .json()
					      .value("accessToken")
					      .toString()
					      .toUtf8();
	// Also needed by the table below, where the other account's token has to be a wrong one for
	// this session.
	EXPECT_NE(otherToken, accessToken);
	const QJsonArray theirs =
		zibbo_send(vto::http::Request::Get, base + k_zibbo + "/channel/list", other, otherToken)
			.json()
			.value("channels")
			.toArray();
	ASSERT_EQ(theirs.size(), 1);
	EXPECT_NE(theirs.first().toObject().value("channelId").toString(), id);

	struct Case {
		const char *name;
		int method;
		QString path;
		QByteArray cookie;
		QByteArray token;
		bool signed_;
		int status;
		const char *said;
	};
	// The text is checked beside the status because four different reasons share 401. The unsigned
	// row has a good session and still gets "bad signature", and the GET row is signed with a
	// session, so only its method is wrong.
	const Case cases[] = {
		{"token without a session", vto::http::Request::Post, "/token", {}, {}, true, 401, "no login session"},
		{"token of an unknown session",
		 vto::http::Request::Post,
		 "/token",
		 "QUIB_SES=made-up",
		 {},
		 true,
		 401,
		 "no login session"},
		{"token unsigned", vto::http::Request::Post, "/token", session, {}, false, 401, "bad signature"},
		{"token read", vto::http::Request::Get, "/token", session, {}, true, 405, "POST only"},
		{"list without a token",
		 vto::http::Request::Get,
		 "/channel/list",
		 session,
		 {},
		 true,
		 401,
		 "access token not valid"},
		{"list with another account's token", vto::http::Request::Get, "/channel/list", session, otherToken,
		 true, 401, "access token not valid"},
		{"a broadcast", vto::http::Request::Post, "/" + id + "/live", session, accessToken, true, 501,
		 "not served by the local VeltoCast back end"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A POST gets a small body because zibbo_send would drop an empty object and send none.
		const ZibboAnswer answer = zibbo_send(
			c.method, base + k_zibbo + c.path, c.cookie, c.token,
			c.method == vto::http::Request::Post ? QJsonObject{{"a", 1}} : QJsonObject{}, c.signed_);
		EXPECT_EQ(answer.status, c.status) << answer.body.toStdString();
		EXPECT_TRUE(answer.json().value("message").toString().contains(QLatin1String(c.said)))
			<< answer.body.toStdString();
	}
}

TEST(BackendZibbo, TheSettingsItWritesSendZibbosCallsHere)
{
	vto::test::app();
	Backend backend;
	// The port is chosen at start, so the settings are written afterwards; before it the address
	// would not lead here.
	ASSERT_GT(backend.start(), 0);
	const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(path));
	// Read through QSettings as an INI file: "backend/base_url" is the key base_url in the section
	// [backend].
	const QSettings settings(path, QSettings::IniFormat);
	EXPECT_EQ(settings.value("backend/api_base").toString(), backend.baseUrl());
	EXPECT_EQ(settings.value("backend/base_url").toString(), backend.baseUrl());
	// The pages have a prefix of their own below the base address, the one under which the chat
	// page is fetched in the test above.
	EXPECT_EQ(settings.value("pages/zibbo_api_host").toString(), backend.baseUrl() + "/zibbo");
}

} // namespace
