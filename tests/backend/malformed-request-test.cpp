// Requests the local back end cannot read, sent as raw bytes over loopback:
// each is answered 400 with its reason, and the back end goes on serving.

#include "velto-backend/backend.h"
#include "velto-backend/request-reading.h"

#include <libwebfetch/webfetch.h>

#include <harness/test-env.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;
using vto::backend::Backend;

namespace {

struct RawAnswer {
	int status = -1;
	QJsonObject body;
};

// One request written byte for byte; the answer once its head and the body
// its Content-Length gives have come, within a bound.
std::optional<RawAnswer> raw_exchange(int port, const QByteArray &request)
{
	QTcpSocket socket;
	socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
	// Blocking is fine here: the kernel completes the handshake for a listening socket, so the
	// back end's event loop, which runs on this same thread, is not needed yet.
	if (!socket.waitForConnected(5000))
		return std::nullopt;
	socket.write(request);
	QByteArray received;
	std::optional<RawAnswer> answer;
	// The back end answers from this thread's event loop, so a blocking read would hold up the
	// very answer it waits for. On a timeout answer stays empty and the caller gets nullopt.
	vto::test::waitUntil(
		[&] {
			received += socket.readAll();
			const qsizetype headEnd = received.indexOf("\r\n\r\n");
			if (headEnd < 0)
				return false;
			qsizetype length = 0;
			for (const QByteArray &line : received.left(headEnd).split('\n'))
				if (line.trimmed().toLower().startsWith("content-length:"))
					length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
			// The 4 is the blank line that ends the head. With headEnd at 80 and a length of 20,
			// nothing is parsed before 104 bytes are in, so a body split over several reads is not
			// mistaken for broken JSON.
			if (received.size() < headEnd + 4 + length)
				return false;
			// In "HTTP/1.1 400" the version and the blank take offsets 0 to 8, so the three digits
			// begin at 9.
			answer = RawAnswer{received.mid(9, 3).toInt(),
					   QJsonDocument::fromJson(received.mid(headEnd + 4, length)).object()};
			return true;
		},
		10s);
	return answer;
}

class MalformedRequestTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		backend.setPasswordIterations(3);
		port = backend.start();
		// A port of 0 means it cannot listen; a fatal failure in SetUp keeps the test body from
		// running.
		ASSERT_GT(port, 0);
	}

	// The request line's target, signed as the studio signs.
	QByteArray signedTarget(const QString &pathAndQuery) const
	{
		// The signature is made over the URL with its host and port, while the request line
		// carries only path and query. So the full URL is signed first, and scheme and authority
		// are cut off afterwards.
		const QUrl url =
			vto::http::buildHmacUrl(QUrl(backend.baseUrl() + pathAndQuery), vto::backend::testGatewayKey());
		return url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
	}

	// The host names the port: the back end signs the URL it rebuilds from it.
	QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &cookie,
			   const QByteArray &body) const
	{
		QByteArray text =
			method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
		if (!cookie.isEmpty())
			text += "Cookie: " + cookie + "\r\n";
		if (!body.isEmpty())
			text += "Content-Type: application/json\r\n";
		// Content-Length is sent even when it is 0, so a request with an empty body is still
		// complete.
		return text + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
	}

	Backend backend;
	int port = 0;
};

TEST_F(MalformedRequestTest, EachUnreadableRequestGets400WithItsReasonAndTheBackEndGoesOnServing)
{
	const QString signup = Backend::emailSignupPath();
	const QString login = Backend::emailLoginPath(true);
	// While the table runs nobody has signed in with ses-1; signInAs does that further down. The
	// rows sending this header still expect 400, so the fault has to be found before a missing
	// session is answered with 401.
	const QByteArray session = "QUIB_SES=ses-1; QUIB_CHK=chk-1";
	// The brackets balance, but 100000 levels go far past the 1024 that Qt's JSON parser accepts,
	// so parsing has to end in an error and not in exhausted stack.
	const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
	const struct {
		const char *what;
		QByteArray method;
		QString target; // path and query, signed
		// Empty leaves the Cookie header out; an empty body likewise drops Content-Type.
		QByteArray cookie;
		QByteArray body;
		const char *said;
	} cases[] = {
		// Bodies that are not JSON, or not the object the answer reads.
		{"a body cut short", "POST", signup, {}, R"({"email":"a@example.org","pass)", "not a JSON object"},
		{"an array for an object", "POST", signup, {}, "[1,2]", "not a JSON object"},
		{"a bare word", "POST", login, {}, "email=a@example.org", "not a JSON object"},
		{"no body at all", "POST", login, {}, {}, "not a JSON object"},
		{"a string that is not UTF-8", "POST", login, {}, "{\"email\":\"\xff\xfe\"}", "not a JSON object"},
		{"nesting far too deep", "POST", signup, {}, deep, "not a JSON object"},
		{"a report cut short", "POST", "/veltopc/runapp", session, R"({"a":)", "not JSON"},
		{"a password change of null", "PUT", Backend::emailPasswordPath(), "QUIB_SES=ses-1", "null",
		 "not a JSON object"},
		// Fields of the wrong kind.
		{"an address that is a number",
		 "POST",
		 signup,
		 {},
		 R"({"email":5,"password":"Pass-w0rd1","agreement":true})",
		 "email must be text"},
		{"terms accepted as text",
		 "POST",
		 signup,
		 {},
		 R"({"email":"a@example.org","password":"Pass-w0rd1","agreement":"yes"})",
		 "agreement must be true or false"},
		{"a password that is an object",
		 "POST",
		 login,
		 {},
		 R"({"email":"a@example.org","password":{}})",
		 "password must be text"},
		{"a platform list that is an object", "POST", "/live/start", session, R"({"livePlatformList":{"a":1}})",
		 "livePlatformList must be an array of objects"},
		{"a platform list of numbers", "POST", "/live/start", session, R"({"livePlatformList":[1,2]})",
		 "livePlatformList must be an array of objects"},
		{"a service that is text", "POST", "/live/direct/v2/start", session, R"({"livePlatform":"CUSTOM"})",
		 "livePlatform must be an object"},
		// Cookie headers that are no cookie list.
		{"a cookie without a value",
		 "POST",
		 "/live/301/end",
		 "QUIB_SES; QUIB_CHK=chk-1",
		 {},
		 "a cookie has no value"},
		{"a blank inside a value", "POST", "/live/301/end", "QUIB_SES=ses 1; QUIB_CHK=chk-1", {}, "may not"},
		{"a byte beyond ASCII", "POST", "/live/301/end", "QUIB_SES=s\xc3\xa9s; QUIB_CHK=chk-1", {}, "may not"},
		{"a name that is not a token",
		 "POST",
		 "/live/301/end",
		 "QUIB(SES)=ses-1; QUIB_CHK=chk-1",
		 {},
		 "not a token"},
		{"a quote out of place", "GET", Backend::sessionPath(), "QUIB_SES=se\"s", {}, "may not"},
		// Queries the back end cannot read.
		{"an address that is not UTF-8",
		 "GET",
		 Backend::passwordResetPath() + "?email=%FF%FEa%40example.org",
		 {},
		 {},
		 "not UTF-8"},
		{"a control character",
		 "GET",
		 Backend::passwordResetPath() + "?email=a%00%40example.org",
		 {},
		 {},
		 "control character"},
		{"an item without a name",
		 "GET",
		 Backend::passwordResetPath() + "?=a%40example.org",
		 {},
		 {},
		 "has no name"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Each row has its own connection and a signature made with the right key, so a 400 is
		// about that row's content and not about an earlier row or the key.
		const auto answer = raw_exchange(port, request(c.method, signedTarget(c.target), c.cookie, c.body));
		ASSERT_TRUE(answer.has_value());
		EXPECT_EQ(answer->status, 400);
		EXPECT_EQ(answer->body.value("code").toInt(), 400);
		EXPECT_TRUE(answer->body.value("message").toString().contains(c.said))
			<< answer->body.value("message").toString().toStdString();
	}
	// One refused row has a usable address and password and only its agreement of the wrong kind,
	// so an account stored before that field was checked would be counted here.
	EXPECT_EQ(backend.accounts().accountCount(), 0) << "no refused sign-up made an account";

	// Still serving, and what is well formed is answered as before.
	const auto up =
		raw_exchange(port, request("POST", signedTarget(signup), {},
					   R"({"email":"a@example.org","password":"Pass-w0rd1","agreement":true})"));
	ASSERT_TRUE(up.has_value());
	EXPECT_EQ(up->status, 200);
	EXPECT_EQ(up->body.value("authType").toString(), "email");
	const auto reset = raw_exchange(
		port, request("GET", signedTarget(Backend::passwordResetPath() + "?email=a%40example.org"), {}, {}));
	ASSERT_TRUE(reset.has_value());
	EXPECT_EQ(reset->status, 200);
	// The order matters: the sign-up above made the account, and only now is ses-1 tied to it, so
	// the session header is answered 200 below.
	ASSERT_TRUE(backend.signInAs("a@example.org", "ses-1"));
	const auto end = raw_exchange(port, request("POST", signedTarget("/live/301/end"), session, {}));
	ASSERT_TRUE(end.has_value());
	EXPECT_EQ(end->status, 200);
	// "QUIB_SES=" has a value, an empty one, so the header is readable; "QUIB_SES" without the
	// equals sign got 400 in the table.
	const auto empty =
		raw_exchange(port, request("POST", signedTarget("/live/301/end"), "QUIB_SES=; QUIB_CHK=c", {}));
	ASSERT_TRUE(empty.has_value());
	EXPECT_EQ(empty->status, 401) << "a well-formed cookie that is no session is still a sign-in to renew";
}

// What the wire cannot show: the request line's URL is mended by the HTTP
// layer before the back end sees it, so a bare "%" is judged here.
TEST(RequestReading, QueriesAndCookieHeadersAreJudgedByteByByte)
{
	// Escapes must be complete (%4 and %zz are not), and the bytes they give must be UTF-8 without
	// control characters: %E2%82%AC is one whole three-byte character, %C3 a lead byte with
	// nothing after it, %7F the DEL control. An item may lack its equals sign, as flag does, but
	// not its name.
	const std::pair<QByteArray, bool> queries[] = {
		{"", true},        {"email=a%40example.org&x=1", true},
		{"flag&x=", true}, {"x=%E2%82%AC", true},
		{"x=%zz", false},  {"x=%4", false},
		{"x=1%", false},   {"x=%C3", false},
		{"x=%7F", false},  {"=1", false},
	};
	for (const auto &[query, readable] : queries) {
		SCOPED_TRACE(query.toStdString());
		EXPECT_EQ(vto::backend::queryFault(query).isEmpty(), readable);
	}
	// The name ends at the first equals sign, so QUIB_SES=QUIB_SES=abc is one cookie with a second
	// sign in its value. Quotes may enclose a whole value, and empty items between semicolons
	// pass. Unlike in a query, an item without an equals sign is a fault.
	const std::pair<QByteArray, bool> cookies[] = {
		{"", true},
		{"QUIB_SES=abc; QUIB_CHK=def", true},
		{"QUIB_SES=", true},
		{"QUIB_SES=QUIB_SES=abc", true},
		{"a=\"quoted\"; ;", true},
		{"a=b,c", false},
		{"a=b\\c", false},
		{"a=b\tc", false},
		{"=b", false},
		{"a", false},
		{"a b=c", false},
	};
	for (const auto &[header, readable] : cookies) {
		SCOPED_TRACE(header.toStdString());
		EXPECT_EQ(vto::backend::cookieHeaderFault(header).isEmpty(), readable);
	}
}

} // namespace
