// The libcurl text clients against a local HTTP server.

#include "frame-app.hpp"

#include "remote-text.hpp"

#include <harness/http-server.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTcpSocket>

#include <util/base.h>
#include <zlib.h>

#include <cstdarg>
#include <future>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// Compresses in one call: the buffer is sized for the worst case first, so a single deflate with
// Z_FINISH has room to reach the end of the stream.
QByteArray gzip(const QByteArray &data)
{
	z_stream stream{};
	// 16 + 15 window bits: a gzip header instead of zlib's.
	EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
	// deflateBound has to come after deflateInit2, because the bound depends on the level, window
	// and wrapper chosen there.
	QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
	// zlib's next_in is a non-const pointer by default, hence the const_cast; deflate only reads
	// the input.
	stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
	stream.avail_in = uInt(data.size());
	stream.next_out = reinterpret_cast<Bytef *>(out.data());
	stream.avail_out = uInt(out.size());
	EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
	// Cuts the worst-case buffer down to the bytes really written; otherwise uninitialised bytes
	// would trail the gzip data.
	out.resize(int(stream.total_out));
	deflateEnd(&stream);
	return out;
}

struct FetchResult {
	bool ok = false;
	std::string body;
	std::string error;
};

// googletest builds a new fixture for each test, so the server's request list belongs to one test
// alone and exact counts can be checked.
class RemoteTextTest : public testing::Test {
protected:
	void SetUp() override
	{
		frame_test::frameApp();
		// A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
		// server that did not start.
		ASSERT_GT(server.start(), 0);
		server.route("/echo", [](const QHttpServerRequest &) { return QHttpServerResponse("ok"); });
		server.route("/missing", [](const QHttpServerRequest &) {
			return QHttpServerResponse("text/plain", "no such page",
						   QHttpServerResponse::StatusCode::NotFound);
		});
	}

	std::string url(const char *path) const { return (server.baseUrl() + path).toStdString(); }

	// Blocking fetch on a worker while this thread serves the requests.
	FetchResult fetch(const std::string &target, const char *contentType, const std::string &method,
			  const char *body, std::vector<std::string> extra = {}, int timeout = 0,
			  bool failOnError = true)
	{
		// The capture copies the strings and the header list, but contentType and body only as
		// pointers. They stay valid because this function does not return before the worker has
		// finished.
		auto done = std::async(std::launch::async, [=] {
			FetchResult result;
			result.ok = curl_fetch_text(target.c_str(), result.body, result.error, contentType, method,
						    body, extra, timeout, failOnError);
			return result;
		});
		// Polls with a zero wait instead of calling get() straight away, which would block the
		// thread that has to answer the request. This is an EXPECT since ASSERT macros need a void
		// function.
		EXPECT_TRUE(vto::test::waitUntil([&] { return done.wait_for(0s) == std::future_status::ready; }, 20s));
		return done.get();
	}

	static std::string userAgent() { return "obs-basic " + OBSApp::VersionString(true); }

	vto::test::LocalHttpServer server;
};

TEST_F(RemoteTextTest, MethodAndBodyDecideTheRequest)
{
	// A null body and the method interact: POST without a body sends "{}", PUT without one sends
	// nothing, and an empty method becomes POST when there is a body and GET when there is none.
	const struct {
		const char *method;
		const char *body;
		const char *sentMethod;
		const char *sentBody;
	} cases[] = {
		{"POST", nullptr, "POST", "{}"},
		{"POST", "{\"tracks\":2}", "POST", "{\"tracks\":2}"},
		{"GET", nullptr, "GET", ""},
		{"", nullptr, "GET", ""},
		{"", "grant_type=code", "POST", "grant_type=code"},
		{"PUT", "log text", "PUT", "log text"},
		{"PUT", nullptr, "PUT", ""},
	};
	for (const auto &c : cases) {
		// Names the failing row in the output. The null check matters because a std::string cannot
		// be appended from a null pointer.
		SCOPED_TRACE(std::string("method '") + c.method + "' body " + (c.body ? c.body : "(none)"));
		const int before = server.requests().size();
		const FetchResult result = fetch(url("/echo"), nullptr, c.method, c.body);
		EXPECT_TRUE(result.ok) << result.error;
		EXPECT_EQ(result.body, "ok");
		// Exactly one request per row: the first goes from 0 to 1, the seventh from 6 to 7. Being
		// fatal, it also keeps last() from reading an empty or stale list.
		ASSERT_EQ(server.requests().size(), before + 1);
		const vto::test::RecordedRequest sent = server.requests().last();
		EXPECT_EQ(sent.method, c.sentMethod);
		EXPECT_EQ(sent.body, QByteArray(c.sentBody));
		EXPECT_EQ(sent.headers.value("user-agent"), QByteArray::fromStdString(userAgent()));
	}
}

TEST_F(RemoteTextTest, HeadersComeFromTheContentTypeAndTheExtraLines)
{
	const FetchResult typed = fetch(url("/echo"), "application/x-www-form-urlencoded", "", "a=1");
	ASSERT_TRUE(typed.ok) << typed.error;
	EXPECT_EQ(server.requests().last().headers.value("content-type"), "application/x-www-form-urlencoded");

	// No content type is passed here, so the one the server sees can only come from the extra
	// lines.
	const FetchResult extra =
		fetch(url("/echo"), nullptr, "POST", "{}", {"Content-Type: application/json", "X-Request-Id: 7"});
	ASSERT_TRUE(extra.ok) << extra.error;
	const auto headers = server.requests().last().headers;
	EXPECT_EQ(headers.value("content-type"), "application/json");
	EXPECT_EQ(headers.value("x-request-id"), "7");
	EXPECT_EQ(headers.value("user-agent"), QByteArray::fromStdString(userAgent()));
}

TEST_F(RemoteTextTest, NotFoundFailsOnlyWhenAskedTo)
{
	FetchResult failing = fetch(url("/missing"), nullptr, "GET", nullptr, {}, 0, true);
	EXPECT_FALSE(failing.ok);
	EXPECT_NE(failing.error.find("404"), std::string::npos) << failing.error;

	// Same page, but with failOnError off the 404 counts as success: the body is kept and no error
	// text is set.
	const FetchResult lenient = fetch(url("/missing"), nullptr, "GET", nullptr, {}, 0, false);
	EXPECT_TRUE(lenient.ok) << lenient.error;
	EXPECT_EQ(lenient.body, "no such page");
	EXPECT_TRUE(lenient.error.empty());
}

TEST_F(RemoteTextTest, CompressedBodiesArriveDecoded)
{
	// 12 characters repeated 200 times give 2400 bytes. The route captures its own copy, since the
	// server outlives this local.
	const QByteArray text = QByteArray("supporters: ").repeated(200);
	server.route("/gzip", [text](const QHttpServerRequest &) {
		QHttpServerResponse response("application/json", gzip(text));
		response.setHeader("Content-Encoding", "gzip");
		return response;
	});
	const FetchResult result = fetch(url("/gzip"), nullptr, "", nullptr);
	ASSERT_TRUE(result.ok) << result.error;
	EXPECT_EQ(QByteArray::fromStdString(result.body), text);
	// The client must also have offered gzip, not merely coped with receiving it.
	EXPECT_TRUE(server.requests().last().headers.value("accept-encoding").contains("gzip"));
}

TEST_F(RemoteTextTest, RedirectsAreNotFollowed)
{
	// The target would answer "ok", so a body of "moved" shows that the redirect response itself
	// was returned. A 302 is below 400 and therefore passes even with failOnError on.
	server.route("/moved", [this](const QHttpServerRequest &) {
		QHttpServerResponse response("text/plain", "moved", QHttpServerResponse::StatusCode::Found);
		response.setHeader("Location", (server.baseUrl() + "/echo").toUtf8());
		return response;
	});
	const FetchResult result = fetch(url("/moved"), nullptr, "GET", nullptr);
	EXPECT_TRUE(result.ok) << result.error;
	EXPECT_EQ(result.body, "moved");
	EXPECT_EQ(server.requests().size(), 1) << "the target was not asked";
}

TEST_F(RemoteTextTest, ASilentServerTimesOut)
{
	// Takes the connection and never answers.
	QTcpServer silent;
	// Port 0 lets the system pick a free port, so serverPort() is only meaningful after listen().
	ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
	const std::string target = "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/";
	const auto started = std::chrono::steady_clock::now();
	const FetchResult result = fetch(target, nullptr, "GET", nullptr, {}, 1, true);
	const auto took = std::chrono::steady_clock::now() - started;
	EXPECT_FALSE(result.ok);
	EXPECT_NE(result.error.find("timed out"), std::string::npos) << result.error;
	// The timeout is 1 second; 900 ms leaves a little slack for timer rounding, and 10 s stays
	// well under the 20 s that fetch() waits.
	EXPECT_GE(took, 900ms);
	EXPECT_LT(took, 10s);
}

// libobs' warnings while it lives.
class WarningCapture {
public:
	// The log handler is global to the process, so only one capture should be alive at a time.
	// Passing a null handler in the destructor puts libobs' default back.
	WarningCapture() { base_set_log_handler(&WarningCapture::handle, this); }
	~WarningCapture() { base_set_log_handler(nullptr, nullptr); }

	// Returns a copy made under the lock, so the caller can inspect it while other threads go on
	// logging.
	std::vector<std::string> warnings() const
	{
		std::lock_guard lock(mutex);
		return seen;
	}

private:
	static void handle(int level, const char *format, va_list args, void *param)
	{
		auto *self = static_cast<WarningCapture *>(param);
		char text[4096];
		// The argument list is valid only during this call, so the text is formatted at once;
		// anything beyond 4095 characters is cut off.
		vsnprintf(text, sizeof(text), format, args);
		if (level == LOG_WARNING) {
			std::lock_guard lock(self->mutex);
			self->seen.emplace_back(text);
		}
	}

	mutable std::mutex mutex;
	std::vector<std::string> seen;
};

struct ThreadOutcome {
	QString text;
	QString error;
};

// Expects a thread that has not been started. It connects first, then starts, so that the result
// cannot be missed.
ThreadOutcome run_thread(RemoteTextThread &thread)
{
	// Received here, on this thread, as the main window receives it.
	QObject receiver;
	std::vector<ThreadOutcome> results;
	// With receiver as context the lambda runs on this thread through its event loop, so results
	// needs no lock.
	QObject::connect(&thread, &RemoteTextThread::Result, &receiver,
			 [&results](const QString &text, const QString &error) {
				 results.push_back({text, error});
			 });
	thread.start();
	// Waits for both conditions, as the result can arrive before the thread has ended, and
	// destroying a running QThread aborts the program.
	EXPECT_TRUE(vto::test::waitUntil([&] { return !results.empty() && thread.isFinished(); }, 20s));
	// One more turn delivers a second Result if there were one.
	frame_test::drainQueuedCalls();
	EXPECT_EQ(results.size(), 1u);
	return results.empty() ? ThreadOutcome{} : results.front();
}

TEST_F(RemoteTextTest, ThreadGetsWithOnlyTheUserAgentAndPostsAGivenBody)
{
	RemoteTextThread get(url("/echo"));
	const ThreadOutcome got = run_thread(get);
	EXPECT_EQ(got.text, "ok");
	EXPECT_TRUE(got.error.isEmpty());
	vto::test::RecordedRequest sent = server.requests().last();
	EXPECT_EQ(sent.method, "GET");
	EXPECT_FALSE(sent.headers.contains("content-type"));
	EXPECT_EQ(sent.headers.value("user-agent"), QByteArray::fromStdString(userAgent()));

	RemoteTextThread upload(url("/echo"), "text/plain", "12:00:00 started", 5);
	const ThreadOutcome posted = run_thread(upload);
	EXPECT_EQ(posted.text, "ok");
	sent = server.requests().last();
	EXPECT_EQ(sent.method, "POST");
	EXPECT_EQ(sent.body, "12:00:00 started");
	EXPECT_EQ(sent.headers.value("content-type"), "text/plain");
}

TEST_F(RemoteTextTest, ThreadReportsHttpErrorsWithAnEmptyTextAndAWarning)
{
	// Declared before the thread so that it is destroyed after it, and its handler is in place for
	// the whole run.
	WarningCapture log;
	RemoteTextThread thread(url("/missing"), "application/json");
	const ThreadOutcome outcome = run_thread(thread);
	EXPECT_TRUE(outcome.text.isEmpty()) << "fails on HTTP errors, so the page is dropped";
	EXPECT_TRUE(outcome.error.contains("404")) << outcome.error.toStdString();
	const std::vector<std::string> warnings = log.warnings();
	ASSERT_EQ(warnings.size(), 1u);
	// rfind with position 0 can match only at the start, which makes this a prefix test.
	EXPECT_EQ(warnings[0].rfind("RemoteTextThread: HTTP request failed. ", 0), 0u) << warnings[0];
	EXPECT_NE(warnings[0].find("404"), std::string::npos);
}

} // namespace
