// The log lines of requests: present when asked for, and without secrets.

#include "webfetch-test-support.h"

#include <libjournal/journal.h>

#include <QStringList>
#include <QUrlQuery>

namespace webfetch_test {
namespace {

using vto::http::Request;

// The handler appends from whichever thread logs while the test thread reads, so lines is touched
// only with mutex held.
struct CapturedLog {
	std::mutex mutex;
	QStringList lines;
};

// param is the pointer that SetUp() registers along with this function, so it has to point to a
// CapturedLog that outlives the registration.
bool capture(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *, int,
	     const char *message, void *param)
{
	auto *log = static_cast<CapturedLog *>(param);
	// Lines of other modules are dropped, so that lineCount() counts libwebfetch's alone. Wrapping
	// module in a QByteArray compares the text and not the pointers.
	if (QByteArray(module) == "libwebfetch") {
		std::lock_guard lock(log->mutex);
		log->lines.append(QString::fromUtf8(message));
	}
	return true;
}

class RequestLogTest : public WebfetchTest {
protected:
	void SetUp() override
	{
		WebfetchTest::SetUp();
		// The library now holds a pointer into this fixture, which is why TearDown() has to reset
		// the handler before log is destroyed.
		vto_set_log_handler(&capture, &log);
	}
	void TearDown() override
	{
		// The base class shuts the HTTP library down first, while the handler still has a log to
		// write to; only then is the handler taken away.
		WebfetchTest::TearDown();
		vto_reset_log_handler();
	}
	QString allLines()
	{
		std::lock_guard lock(log.mutex);
		return log.lines.join('\n');
	}
	int lineCount()
	{
		std::lock_guard lock(log.mutex);
		return int(log.lines.size());
	}

	CapturedLog log;
};

TEST_F(RequestLogTest, SignedRequestIsLoggedWithoutItsSecrets)
{
	server.route("/api/me", [](const QHttpServerRequest &) { return QHttpServerResponse("{}"); });
	auto calls = Calls::make();
	// Each secret goes in by a different way (URL parameter, signing key, header, cookie) and has
	// its own text, so a failure shows which way leaked.
	vto::http::request(Calls::track(calls, Request()
						       .url(url("/api/me"))
						       .urlParams({{"room", "r-77"}, {"access_token", "TOKEN-SECRET"}})
						       .hmacKey("HMAC-KEY-SECRET")
						       .rawHeader("Authorization", "Bearer AUTH-SECRET")
						       .cookie(QStringLiteral("sid=COOKIE-SECRET"))
						       .withLog()));
	ASSERT_TRUE(calls->waitFinished());
	ASSERT_EQ(calls->ok().size(), 1);
	// The result callback alone does not show that both log lines have arrived, so their number is
	// polled for up to two seconds.
	ASSERT_TRUE(vto::test::waitUntil([&] { return lineCount() >= 2; }, 2s));

	// msgpad and md are made during signing and cannot be known beforehand, so they are read from
	// the URL that reached the server. md is taken with its percent escapes kept, the form in
	// which a logged URL would carry it.
	const QUrlQuery sent(server.requests().first().url);
	const QString msgpad = sent.queryItemValue("msgpad");
	const QString md = sent.queryItemValue("md", QUrl::FullyEncoded);
	// Every string contains the empty string, so an empty msgpad or md would make the search below
	// report a leak that is not there.
	ASSERT_FALSE(msgpad.isEmpty());
	ASSERT_FALSE(md.isEmpty());

	const QString text = allLines();
	EXPECT_TRUE(text.contains("/api/me")) << text.toStdString();
	// An ordinary parameter has to stay readable: hiding the whole query would also hide the
	// secrets, but fail here.
	EXPECT_TRUE(text.contains("room=r-77")) << text.toStdString();
	EXPECT_TRUE(text.contains("200")) << text.toStdString();
	for (const QString &secret : {QString("TOKEN-SECRET"), QString("HMAC-KEY-SECRET"), QString("AUTH-SECRET"),
				      QString("COOKIE-SECRET"), msgpad, md})
		EXPECT_FALSE(text.contains(secret)) << secret.toStdString() << " in " << text.toStdString();
}

// No route is set for /hidden/path, so the server answers 404 and both cases end in failResult.
TEST_F(RequestLogTest, LogTextStandsInForTheUrlAndFailuresAreLogged)
{
	struct Case {
		const char *name;
		Request request;
		const char *expected;
	};
	const Case cases[] = {
		{"text", Request().url(url("/hidden/path")).withLog("fetch profile"), "fetch profile"},
		{"function",
		 Request().url(url("/hidden/path")).withLog([](const QString &u) { return "via " + u.right(4); }),
		 "via path"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		{
			// Both cases share one log. Without clearing it, the first case's two lines would
			// already satisfy the wait for the second, and its checks would read old text.
			std::lock_guard lock(log.mutex);
			log.lines.clear();
		}
		auto calls = Calls::make();
		vto::http::request(Calls::track(calls, c.request));
		ASSERT_TRUE(calls->waitFinished());
		ASSERT_EQ(calls->fail().size(), 1);
		ASSERT_TRUE(vto::test::waitUntil([&] { return lineCount() >= 2; }, 2s));
		const QString text = allLines();
		EXPECT_TRUE(text.contains(c.expected)) << text.toStdString();
		EXPECT_TRUE(text.contains("404")) << text.toStdString();
		if (QByteArray(c.name) == "text") {
			EXPECT_FALSE(text.contains("/hidden/path")) << text.toStdString();
		}
	}
}

// The request is signed but has no withLog(): the text under test is the reply's errorString(),
// which callers may show or log themselves.
TEST_F(RequestLogTest, ErrorTextOfASignedRequestHidesTheSignature)
{
	server.route("/api/fail", [](const QHttpServerRequest &) {
		return QHttpServerResponse("no", QHttpServerResponder::StatusCode::InternalServerError);
	});
	auto calls = Calls::make();
	vto::http::request(Calls::track(
		calls, Request().url(url("/api/fail")).urlParams({{"token", "TOKEN-SECRET"}}).hmacKey("k")));
	ASSERT_TRUE(calls->waitFinished());
	ASSERT_EQ(calls->fail().size(), 1);

	const QUrlQuery sent(server.requests().first().url);
	const QString md = sent.queryItemValue("md", QUrl::FullyEncoded);
	ASSERT_FALSE(md.isEmpty());
	const QString error = calls->fail().first().errorString();
	// The path has to remain in the message, so an empty error text does not pass as one that
	// hides its secrets.
	EXPECT_TRUE(error.contains("/api/fail")) << error.toStdString();
	EXPECT_FALSE(error.contains(md)) << error.toStdString();
	EXPECT_FALSE(error.contains("TOKEN-SECRET")) << error.toStdString();
}

TEST_F(RequestLogTest, TheReplyBodyIsLoggedMaskedOnlyWhenAsked)
{
	server.route("/live/start", [](const QHttpServerRequest &) {
		return QHttpServerResponse(QByteArray("application/json"),
					   QByteArray(R"({"videoSeq":101,"accessToken":"ACCESS-SECRET-99"})"));
	});
	// include is the second argument of withAfterLog() and decides whether the reply's body joins
	// the text that the function returns.
	struct Case {
		const char *name;
		int include;
		bool bodyLogged;
	};
	for (const Case &c : {Case{"text only", Request::AfterLogTextOnly, false},
			      Case{"with the body", Request::AfterLogBody, true}}) {
		SCOPED_TRACE(c.name);
		{
			std::lock_guard lock(log.mutex);
			log.lines.clear();
		}
		auto calls = Calls::make();
		vto::http::request(Calls::track(
			calls,
			Request()
				.url(url("/live/start"))
				.withLog()
				.withAfterLog([](const vto::http::Reply &) { return QStringLiteral("start answered"); },
					      c.include)));
		ASSERT_TRUE(calls->waitFinished());
		ASSERT_TRUE(vto::test::waitUntil([&] { return lineCount() >= 2; }, 2s));
		const QString text = allLines();
		EXPECT_TRUE(text.contains("start answered")) << text.toStdString();
		// With AfterLogBody the number 101 has to appear unchanged while the token's value is
		// gone, so masking works on single fields. With AfterLogTextOnly neither may appear.
		EXPECT_EQ(text.contains("\"videoSeq\":101"), c.bodyLogged) << text.toStdString();
		EXPECT_FALSE(text.contains("ACCESS-SECRET-99")) << text.toStdString();
	}
}

TEST_F(RequestLogTest, UnloggedRequestWritesNothing)
{
	server.route("/quiet", [](const QHttpServerRequest &) { return QHttpServerResponse("q"); });
	auto calls = Calls::make();
	// The handler is installed here as well, so a count of zero comes from the absence of
	// withLog().
	vto::http::request(Calls::track(calls, Request().url(url("/quiet"))));
	ASSERT_TRUE(calls->waitFinished());
	EXPECT_EQ(lineCount(), 0);
}

} // namespace
} // namespace webfetch_test
