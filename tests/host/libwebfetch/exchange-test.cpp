// Requests against a local server: what arrives there, and what comes back.

#include "webfetch-test-support.h"

#include <atomic>

#include <libgatesign/sign-manager.h>
#include <libwebfetch/webfetch-testing.h>

#include <harness/process.h>
#include <harness/test-env.h>

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <string>

namespace webfetch_test {
namespace {

using vto::http::Reply;
using vto::http::Request;

// "/login" sets a session cookie, "/live" answers.
void routeSignIn(vto::test::LocalHttpServer &server)
{
	server.route("/login", [](const QHttpServerRequest &) {
		QHttpServerResponse response("in");
		response.addHeader("Set-Cookie", "QUIB_SES=from-store; Path=/");
		return response;
	});
	server.route("/live", [](const QHttpServerRequest &) { return QHttpServerResponse("ok"); });
}

TEST_F(WebfetchTest, MethodAndBodyReachTheServerAndJsonComesBack)
{
	server.route("/echo", [](const QHttpServerRequest &) {
		return QHttpServerResponse(QJsonObject{{"ok", true}});
	});
	struct Case {
		int method;
		const char *name;
		QByteArray body;
	};
	const Case cases[] = {
		{Request::Get, "GET", {}},
		{Request::Post, "POST", R"({"room":"r1"})"},
		{Request::Put, "PUT", R"({"room":"r2"})"},
		{Request::Delete, "DELETE", {}},
		// A verb by name: a custom one carries its body.
		{0, "PATCH", R"({"room":"r3"})"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		auto calls = Calls::make();
		Request request = c.method ? Request().method(c.method).url(url("/echo"))
					   : Request().method(QByteArray(c.name)).url(url("/echo"));
		if (!c.body.isEmpty())
			request.body(QJsonDocument::fromJson(c.body).object());
		vto::http::request(Calls::track(calls, request));
		ASSERT_TRUE(calls->waitFinished());

		ASSERT_EQ(calls->ok().size(), 1);
		EXPECT_TRUE(calls->fail().isEmpty());
		const Reply reply = calls->ok().first();
		EXPECT_EQ(reply.statusCode(), 200);
		ASSERT_TRUE(reply.object().has_value());
		EXPECT_TRUE(reply.object()->value("ok").toBool());
		EXPECT_FALSE(reply.array().has_value());

		const auto recorded = server.requests().last();
		EXPECT_EQ(recorded.method, c.name);
		EXPECT_EQ(recorded.body, c.body);
		if (!c.body.isEmpty()) {
			EXPECT_EQ(recorded.headers.value("content-type"), "application/json");
		}
	}
}

TEST_F(WebfetchTest, ABodyThatIsNotTheJsonAskedForGoesToTheParseFailure)
{
	struct Case {
		const char *name;
		int status;
		QByteArray body;
		const char *object; // "ok", "parse" or "none" (the request failed)
		const char *json;
	};
	const Case cases[] = {
		{"object", 200, R"({"a":1})", "ok", "ok"},           {"array", 200, "[1,2]", "parse", "ok"},
		{"not JSON", 200, "<html>", "parse", "parse"},       {"empty", 200, "", "parse", "parse"},
		{"error status", 500, R"({"a":1})", "none", "none"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		server.route("/answer", [c](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", c.body,
						   QHttpServerResponder::StatusCode(c.status));
		});
		for (const bool asObject : {true, false}) {
			auto calls = Calls::make();
			auto outcome = std::make_shared<std::atomic<int>>(0); // 1 ok, 2 parse failure
			auto parseError = std::make_shared<std::atomic<int>>(-1);
			Request request = Calls::track(calls, Request().url(url("/answer")));
			auto onParse = [outcome, parseError](const Reply &, const QJsonParseError &error) {
				*outcome = 2;
				*parseError = int(error.error);
			};
			if (asObject)
				request.objectOkResult([outcome](const Reply &, const QJsonObject &) { *outcome = 1; },
						       onParse);
			else
				request.jsonOkResult([outcome](const Reply &, const QJsonDocument &) { *outcome = 1; },
						     onParse);
			vto::http::request(request);
			ASSERT_TRUE(calls->waitFinished());
			const std::string expected = asObject ? c.object : c.json;
			const int got = *outcome;
			EXPECT_EQ(got, expected == "ok"      ? 1
				       : expected == "parse" ? 2
							     : 0)
				<< (asObject ? "object" : "json");
			if (got == 2) {
				EXPECT_NE(*parseError, int(QJsonParseError::NoError));
			}
		}
	}
}

TEST_F(WebfetchTest, HeadersCookiesAndParamsArriveAsWritten)
{
	server.route("/profile", [](const QHttpServerRequest &) { return QHttpServerResponse("fine"); });
	vto::http::setDefaultRequestHeadersFactory([] { return QVariantMap{{"X-Device", "dev-9"}}; });
	auto calls = Calls::make();
	vto::http::request(Calls::track(calls, Request()
						       .url(url("/profile?fixed=1"))
						       .rawHeader("X-One", "1")
						       .rawHeaders({{"X-Two", "2"}})
						       .cookie(QStringLiteral("sid=abc"))
						       .cookie(QNetworkCookie("lang", "en"))
						       .urlParams({{"q", "a b&c+d=e"}, {"n", 5}})
						       .ignoreCache()));
	ASSERT_TRUE(calls->waitFinished());
	ASSERT_EQ(calls->ok().size(), 1);
	EXPECT_EQ(calls->ok().first().data(), "fine");

	ASSERT_EQ(server.requests().size(), 1);
	const auto recorded = server.requests().first();
	EXPECT_EQ(recorded.headers.value("x-device"), "dev-9");
	EXPECT_EQ(recorded.headers.value("x-one"), "1");
	EXPECT_EQ(recorded.headers.value("x-two"), "2");
	EXPECT_EQ(recorded.headers.value("cookie"), "sid=abc; lang=en");
	EXPECT_EQ(recorded.headers.value("cache-control"), "no-cache");
	const QUrlQuery query(recorded.url);
	EXPECT_EQ(query.queryItemValue("fixed"), "1");
	EXPECT_EQ(query.queryItemValue("n"), "5");
	EXPECT_EQ(query.queryItemValue("q", QUrl::FullyDecoded), "a b&c+d=e");
}

// A sign-in's cookie text holds one pair a line; as a header it would carry
// line feeds, and Qt sent no Cookie header at all.
TEST_F(WebfetchTest, ACookieTextOfOnePairALineGoesAsThosePairs)
{
	server.route("/user", [](const QHttpServerRequest &) { return QHttpServerResponse("fine"); });
	auto calls = Calls::make();
	vto::http::request(
		Calls::track(calls, Request()
					    .url(url("/user"))
					    .cookie(QStringLiteral("KVID_SES=s1\nkvid_inf=i=2\r\n\nKVID_AUT=a3"))
					    .cookie(QStringLiteral("sid=abc"))));
	ASSERT_TRUE(calls->waitFinished());
	ASSERT_EQ(calls->ok().size(), 1);
	ASSERT_EQ(server.requests().size(), 1);
	EXPECT_EQ(server.requests().first().headers.value("cookie"), "KVID_SES=s1; kvid_inf=i=2; KVID_AUT=a3; sid=abc");
}

// A form body as a server's form decoder reads it: "+" stays a plus, "&"
// and "=" stay inside their value, and the content type says it is a form.
TEST_F(WebfetchTest, AFormBodyArrivesAsWrittenThroughAFormDecoder)
{
	server.route("/form", [](const QHttpServerRequest &) { return QHttpServerResponse("ok"); });
	const QHash<QString, QString> fields{{"title", "a b+c&d=\u00e9"}, {"work", "setDashboardInfo"}, {"empty", ""}};
	auto calls = Calls::make();
	vto::http::request(Calls::track(calls, Request().method(Request::Post).url(url("/form")).form(fields)));
	ASSERT_TRUE(calls->waitFinished());
	ASSERT_EQ(server.requests().size(), 1);
	const auto recorded = server.requests().first();
	EXPECT_EQ(recorded.headers.value("content-type"), "application/x-www-form-urlencoded");
	QHash<QString, QString> decoded;
	for (const QByteArray &pair : recorded.body.split('&')) {
		const qsizetype eq = pair.indexOf('=');
		ASSERT_GE(eq, 0) << pair.constData();
		auto decode = [](QByteArray part) {
			return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' ')));
		};
		decoded.insert(decode(pair.left(eq)), decode(pair.mid(eq + 1)));
	}
	EXPECT_EQ(decoded, fields);
}

// A sign-in's Set-Cookie lands in the connection's cookie store; a request
// that sets cookies of its own sends those, as set, and nothing else.
TEST_F(WebfetchTest, ARequestsOwnCookiesAreSentAsSetAfterTheServerSetOthers)
{
	routeSignIn(server);
	auto login = Calls::make();
	vto::http::request(Calls::track(login, Request().url(url("/login"))));
	ASSERT_TRUE(login->waitFinished());

	struct Case {
		const char *label;
		Request request;
		QByteArray sent;
	};
	const Case cases[] = {
		{"cookies of its own",
		 Request()
			 .url(url("/live"))
			 .cookie(QStringLiteral("QUIB_SES=own-1"))
			 .cookie(QStringLiteral("QUIB_CHK=own-2")),
		 "QUIB_SES=own-1; QUIB_CHK=own-2"},
		{"a Cookie header of its own", Request().url(url("/live")).rawHeader("Cookie", "QUIB_CHK=own-3"),
		 "QUIB_CHK=own-3"},
		{"none of its own", Request().url(url("/live")), "QUIB_SES=from-store"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		const qsizetype before = server.requests().size();
		auto calls = Calls::make();
		vto::http::request(Calls::track(calls, c.request));
		ASSERT_TRUE(calls->waitFinished());
		ASSERT_EQ(server.requests().size(), before + 1);
		EXPECT_EQ(server.requests().last().headers.value("cookie"), c.sent);
	}
}

// What the harness does between cases: the next case's server on the same
// address hears none of the earlier sign-in's cookies.
TEST_F(WebfetchTest, ClearingTheCookiesForTestingForgetsWhatTheServerSet)
{
	routeSignIn(server);
	for (const bool cleared : {false, true}) {
		SCOPED_TRACE(cleared ? "cleared" : "kept");
		auto login = Calls::make();
		vto::http::request(Calls::track(login, Request().url(url("/login"))));
		ASSERT_TRUE(login->waitFinished());
		if (cleared)
			vto_http_clear_cookies_for_testing();
		auto live = Calls::make();
		vto::http::request(Calls::track(live, Request().url(url("/live"))));
		ASSERT_TRUE(live->waitFinished());
		EXPECT_EQ(server.requests().last().headers.value("cookie"),
			  cleared ? QByteArray() : QByteArray("QUIB_SES=from-store"));
	}
}

TEST_F(WebfetchTest, ExcludedRequestGoesWithoutDefaultHeaders)
{
	server.route("/plain", [](const QHttpServerRequest &) { return QHttpServerResponse("x"); });
	vto::http::setDefaultRequestHeadersFactory([] { return QVariantMap{{"X-Device", "dev-9"}}; });
	auto calls = Calls::make();
	vto::http::request(Calls::track(calls, Request(Request::ExcludeDefaultHeaders).url(url("/plain"))));
	ASSERT_TRUE(calls->waitFinished());
	ASSERT_EQ(server.requests().size(), 1);
	EXPECT_FALSE(server.requests().first().headers.contains("x-device"));
}

enum class Failure { ServerError, NotFound, Timeout, Refused };

struct FailureCase {
	const char *name;
	Failure kind;
	int status;
	QNetworkReply::NetworkError error;
	bool timeout;
};

void PrintTo(const FailureCase &c, std::ostream *out)
{
	*out << c.name;
}

class FailureTest : public WebfetchTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, OnlyFailResultRunsWithTheCause)
{
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	const FailureCase &c = GetParam();
	server.route("/broken", [](const QHttpServerRequest &) {
		return QHttpServerResponse("oops", QHttpServerResponder::StatusCode::InternalServerError);
	});
	SilentServer silent;
	QUrl target;
	switch (c.kind) {
	case Failure::ServerError:
		target = url("/broken");
		break;
	case Failure::NotFound:
		target = url("/nothing-here");
		break;
	case Failure::Timeout:
		target = silent.url("/slow");
		break;
	case Failure::Refused:
		target = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(refusing.port()));
		break;
	}
	auto calls = Calls::make();
	// Only the silent server should meet the short limit, even on a slow machine.
	const int timeoutMs = c.kind == Failure::Timeout ? 300 : 20000;
	vto::http::request(Calls::track(calls, Request().url(target).timeout(timeoutMs)));
	ASSERT_TRUE(calls->waitFinished(1, 25s));

	EXPECT_TRUE(calls->ok().isEmpty());
	ASSERT_EQ(calls->fail().size(), 1);
	EXPECT_EQ(calls->any().size(), 1);
	const Reply reply = calls->fail().first();
	EXPECT_EQ(reply.statusCode(), c.status);
	EXPECT_EQ(reply.error(), c.error);
	EXPECT_EQ(reply.isTimeout(), c.timeout);
	EXPECT_FALSE(reply.isSuccess());
	if (c.kind == Failure::ServerError) {
		EXPECT_EQ(reply.data(), "oops");
	}
	if (c.kind == Failure::Timeout) {
		EXPECT_LT(reply.elapsedMs(), 3000);
	}
}

INSTANTIATE_TEST_SUITE_P(
	Causes, FailureTest,
	testing::Values(FailureCase{"ServerError", Failure::ServerError, 500, QNetworkReply::InternalServerError,
				    false},
			FailureCase{"NotFound", Failure::NotFound, 404, QNetworkReply::ContentNotFoundError, false},
			FailureCase{"Timeout", Failure::Timeout, 0, QNetworkReply::TimeoutError, true},
			FailureCase{"Refused", Failure::Refused, 0, QNetworkReply::ConnectionRefusedError, false}),
	[](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// A reply body has a bound: the request's own, else 32 MiB kept in memory;
// one byte more fails as a content error with no body, a download keeps
// the file it had.
TEST_F(WebfetchTest, ABodyLongerThanItsBoundFailsWithoutIt)
{
	const QByteArray kilo(1000, 'k');
	const QByteArray large(32 * 1024 * 1024 + 1, 'm');
	server.route("/kilo", [kilo](const QHttpServerRequest &) { return QHttpServerResponse("text/plain", kilo); });
	server.route("/kilo-and-one",
		     [kilo](const QHttpServerRequest &) { return QHttpServerResponse("text/plain", kilo + "1"); });
	server.route("/large",
		     [large](const QHttpServerRequest &) { return QHttpServerResponse("text/plain", large); });
	const QString target = vto::test::makeTempDir("bounded") + "/saved.bin";
	struct Case {
		const char *path;
		qint64 bound; // 0: the default
		bool download;
		bool ok;
	};
	const Case cases[] = {
		{"/kilo", 1000, false, true},         {"/kilo-and-one", 1000, false, false},
		{"/large", 0, false, false},          {"/large", 33 * 1024 * 1024, false, true},
		{"/kilo-and-one", 1000, true, false}, {"/kilo", 1000, true, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.bound) + (c.download ? " download" : ""));
		ASSERT_TRUE(vto::test::writeFile(target, "old"));
		auto calls = Calls::make();
		Request request = Request().url(url(c.path)).maxBodyBytes(c.bound);
		if (c.download)
			request.saveFilePath(target);
		vto::http::request(Calls::track(calls, request));
		ASSERT_TRUE(calls->waitFinished(1, 20s));
		const Reply reply = calls->any().first();
		EXPECT_EQ(calls->ok().size(), c.ok ? 1 : 0);
		if (c.ok) {
			EXPECT_EQ(reply.error(), QNetworkReply::NoError);
			const QByteArray expected = QByteArray(c.path) == "/kilo" ? kilo : large;
			EXPECT_TRUE((c.download ? vto::test::readFile(target) : reply.data()) == expected);
			continue;
		}
		EXPECT_EQ(reply.error(), QNetworkReply::UnknownContentError);
		EXPECT_FALSE(reply.isAborted());
		EXPECT_TRUE(reply.data().isEmpty());
		EXPECT_EQ(vto::test::readFile(target), "old");
		EXPECT_FALSE(reply.isDownloadOk());
	}
}

std::string signWith(const QByteArray &key, const std::string &url, const std::string &msgpad)
{
	ISignManager *signer = getSignManager(key.constData());
	size_t length = 0;
	signer->sign(url.c_str(), nullptr, &length, msgpad.c_str());
	std::string out(length, '\0');
	signer->sign(url.c_str(), out.data(), &length, msgpad.c_str());
	signer->release();
	out.resize(out.find('\0'));
	return out;
}

TEST_F(WebfetchTest, SignedRequestCarriesAVerifiableSignatureOverItsParams)
{
	const QByteArray key = "gateway-key-1";
	server.route("/api/rooms", [](const QHttpServerRequest &) { return QHttpServerResponse("{}"); });
	struct Case {
		const char *name;
		Request request;
	};
	const Case cases[] = {
		{"hmacKey", Request().url(url("/api/rooms?kind=live")).urlParams({{"page", 2}}).hmacKey(key)},
		{"hmacUrl", Request().hmacUrl(url("/api/rooms?kind=live"), key).urlParams({{"page", 2}})},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		auto calls = Calls::make();
		vto::http::request(Calls::track(calls, c.request));
		ASSERT_TRUE(calls->waitFinished());
		ASSERT_EQ(calls->ok().size(), 1);

		const std::string received = server.requests().last().url.toString(QUrl::FullyEncoded).toStdString();
		const size_t at = received.find("&msgpad=");
		ASSERT_NE(at, std::string::npos) << received;
		const std::string unsignedPart = received.substr(0, at);
		EXPECT_NE(unsignedPart.find("page=2"), std::string::npos) << received;
		const QUrlQuery query(server.requests().last().url);
		const std::string msgpad = query.queryItemValue("msgpad").toStdString();
		EXPECT_FALSE(msgpad.empty());
		EXPECT_FALSE(query.queryItemValue("md").isEmpty());
		// Recomputed independently: the whole received URL must be what the signer makes of it.
		EXPECT_EQ(signWith(key, unsignedPart, msgpad), received);
		EXPECT_NE(signWith("another-key", unsignedPart, msgpad), received);
	}
}

// What a monitor is handed, copied on the network thread.
struct MonitorSeen {
	QString id;
	QUrl url;
	QByteArray method, body;
	QDateTime start, end;
	int statusCode = 0;
	QString requestContentType, contentType;
	QList<QNetworkReply::RawHeaderPair> requestHeaders, replyHeaders;
	QByteArray data;
};

struct MonitorLog {
	std::mutex mutex;
	QList<MonitorSeen> seen;
	vto::http::MonitorCallback callback()
	{
		return [this](const Request &request, const Reply &reply) {
			std::lock_guard lock(mutex);
			seen.append({request.id(), request.url(), request.method(), request.body(), request.startTime(),
				     request.endTime(), reply.statusCode(), reply.requestContentType(),
				     reply.contentType(), reply.requestRawHeaders(), reply.replyRawHeaders(),
				     reply.data()});
		};
	}
	QStringList ids()
	{
		std::lock_guard lock(mutex);
		QStringList all;
		for (const auto &one : seen)
			all << one.id;
		all.sort();
		return all;
	}
};

TEST_F(WebfetchTest, AMonitorSeesTheRequestsOfItsIdAndTheEmptyIdSeesAll)
{
	server.route("/a", [](const QHttpServerRequest &) { return QHttpServerResponse("a"); });
	MonitorLog all, first;
	vto::http::monitor({}, all.callback());
	vto::http::monitor("first", first.callback());
	auto calls = Calls::make();
	vto::http::request(Calls::track(calls, Request().url(url("/a")).id("first")));
	vto::http::request(Calls::track(calls, Request().url(url("/missing")).id("second")));
	vto::http::request(Calls::track(calls, Request().url(url("/a"))));
	ASSERT_TRUE(calls->waitFinished(3));
	EXPECT_EQ(all.ids(), QStringList({"", "first", "second"}));
	EXPECT_EQ(first.ids(), QStringList({"first"}));
	{
		std::lock_guard lock(all.mutex);
		for (const MonitorSeen &one : all.seen) {
			SCOPED_TRACE(one.id.toStdString());
			EXPECT_EQ(one.url, url(one.id == "second" ? "/missing" : "/a"));
			EXPECT_EQ(one.statusCode, one.id == "second" ? 404 : 200);
			EXPECT_LE(one.start, one.end);
		}
	}

	vto::http::unmonitor("first");
	vto::http::request(Calls::track(calls, Request().url(url("/a")).id("first")));
	ASSERT_TRUE(calls->waitFinished(4));
	EXPECT_EQ(first.ids(), QStringList({"first"})) << "no longer monitored";
	EXPECT_EQ(all.ids().size(), 4);
}

TEST_F(WebfetchTest, AMonitorGetsWhatWasSentAndWhatCameBack)
{
	server.route("/echo", [](const QHttpServerRequest &) {
		QHttpServerResponse response("application/json; charset=utf-8", R"({"n":1})");
		response.addHeader("X-Theirs", "theirs");
		return response;
	});
	MonitorLog log;
	vto::http::monitor({}, log.callback());
	const QDateTime before = QDateTime::currentDateTime();
	auto calls = Calls::make();
	vto::http::request(Calls::track(calls, Request()
						       .method(Request::Post)
						       .url(url("/echo"))
						       .urlParams({{"page", 2}})
						       .rawHeader("X-Mine", "mine")
						       .contentType("text/plain")
						       .body(QByteArray("sent body"))
						       .id("echo")));
	ASSERT_TRUE(calls->waitFinished());
	std::lock_guard lock(log.mutex);
	ASSERT_EQ(log.seen.size(), 1);
	const MonitorSeen &one = log.seen.first();
	EXPECT_EQ(one.url, url("/echo?page=2"));
	EXPECT_EQ(one.method, "POST");
	EXPECT_EQ(one.body, "sent body");
	EXPECT_LE(before, one.start);
	EXPECT_LE(one.start, one.end);
	EXPECT_EQ(one.statusCode, 200);
	EXPECT_EQ(one.requestContentType, "text/plain");
	EXPECT_TRUE(one.requestHeaders.contains(QNetworkReply::RawHeaderPair("X-Mine", "mine")));
	EXPECT_EQ(one.contentType, "application/json; charset=utf-8");
	EXPECT_EQ(one.data, R"({"n":1})");
	EXPECT_TRUE(std::any_of(one.replyHeaders.begin(), one.replyHeaders.end(), [](const auto &pair) {
		return pair.first.compare("X-Theirs", Qt::CaseInsensitive) == 0 && pair.second == "theirs";
	}));
}

} // namespace
} // namespace webfetch_test
