// A developer tool's hook answering in place of the network: a hooked
// request is never sent and ends as the hook says.

#include "webfetch-test-support.h"

#include <harness/process.h>
#include <harness/test-env.h>

#include <QElapsedTimer>
#include <QJsonObject>

#include <atomic>

namespace webfetch_test {
namespace {

using vto::http::IReplyHook;
using vto::http::Reply;
using vto::http::Request;

// Answers what its fields say; the defaults are the interface's.
struct Answer {
	int delay = 0;
	int status = IReplyHook::Ok;
	int statusCode = 200;
	QNetworkReply::NetworkError error = QNetworkReply::NoError;
	QString contentType = "application/json";
	QList<QNetworkReply::RawHeaderPair> headers = {{"X-Hooked", "yes"}};
	std::optional<QByteArray> data = QByteArray(R"({"mocked":true})");
	std::optional<QString> filePath;
};

class TableHook final : public IReplyHook {
public:
	TableHook(const Request &request, Answer answer) : IReplyHook(request), answer(std::move(answer)) {}
	int delay() override { return answer.delay; }
	int statusCode() override { return answer.statusCode; }
	int status() override { return answer.status; }
	QNetworkReply::NetworkError error() override { return answer.error; }
	QVariant header(QNetworkRequest::KnownHeaders header) override
	{
		return header == QNetworkRequest::ContentTypeHeader ? QVariant(answer.contentType) : QVariant();
	}
	bool hasRawHeader(const QByteArray &name) override
	{
		return std::any_of(answer.headers.begin(), answer.headers.end(),
				   [&](const auto &pair) { return pair.first == name; });
	}
	QByteArray rawHeader(const QByteArray &name) override
	{
		for (const auto &[key, value] : answer.headers)
			if (key == name)
				return value;
		return {};
	}
	QList<QNetworkReply::RawHeaderPair> rawHeaders() override { return answer.headers; }
	std::optional<QByteArray> data() override { return answer.data; }
	std::optional<QString> filePath() override { return answer.filePath; }

private:
	Answer answer;
};

vto::http::ReplyHookFactory answering(Answer answer)
{
	return [answer](const Request &request) { return std::make_shared<TableHook>(request, answer); };
}

class ReplyHookTest : public WebfetchTest {
protected:
	void SetUp() override
	{
		WebfetchTest::SetUp();
		server.route("/real", [](const QHttpServerRequest &) {
			return QHttpServerResponse("real", QHttpServerResponder::StatusCode::ServiceUnavailable);
		});
	}
	int hits() const { return int(server.requests().size()); }
	Reply one(Request request)
	{
		auto calls = Calls::make();
		vto::http::request(Calls::track(calls, std::move(request)));
		EXPECT_TRUE(calls->waitFinished());
		return calls->any().value(0);
	}
};

TEST_F(ReplyHookTest, AHookedRequestIsAnsweredByTheHookAndNeverSent)
{
	vto::http::hook("mocked", answering({}));
	const Reply answered = one(Request().url(url("/real")).id("mocked"));
	EXPECT_EQ(hits(), 0) << "the server saw nothing";
	EXPECT_TRUE(answered.isOk());
	EXPECT_EQ(answered.statusCode(), 200);
	EXPECT_EQ(answered.data(), R"({"mocked":true})");
	EXPECT_EQ(answered.contentType(), "application/json");
	EXPECT_EQ(answered.rawHeader("X-Hooked"), "yes");
	ASSERT_TRUE(answered.object().has_value());
	EXPECT_TRUE(answered.object()->value("mocked").toBool());
	EXPECT_EQ(answered.url(), url("/real")) << "the default URL is the request's";

	// Another id is not the hook's: it reaches the server.
	const Reply real = one(Request().url(url("/real")).id("other"));
	EXPECT_EQ(hits(), 1);
	EXPECT_EQ(real.data(), "real");

	vto::http::unhook("mocked");
	EXPECT_EQ(one(Request().url(url("/real")).id("mocked")).data(), "real");
	EXPECT_EQ(hits(), 2);
}

TEST_F(ReplyHookTest, TheEmptyIdHooksEveryRequestEvenWhereNoServerListens)
{
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	vto::http::hook({}, answering({}));
	const QUrl offline(QStringLiteral("http://127.0.0.1:%1/offline").arg(refusing.port()));
	for (const QString id : {"", "any-id"}) {
		SCOPED_TRACE(id.toStdString());
		const Reply reply = one(Request().url(offline).id(id));
		EXPECT_TRUE(reply.isOk());
		EXPECT_EQ(reply.error(), QNetworkReply::NoError);
	}
	vto::http::unhook({});
	EXPECT_FALSE(one(Request().url(offline)).isOk());
}

TEST_F(ReplyHookTest, ARequestsOwnIdsHookComesBeforeTheOneForAll)
{
	Answer own;
	own.data = QByteArray("own");
	Answer every;
	every.data = QByteArray("every");
	vto::http::hook({}, answering(every));
	vto::http::hook("mine", answering(own));
	EXPECT_EQ(one(Request().url(url("/real")).id("mine")).data(), "own");
	EXPECT_EQ(one(Request().url(url("/real")).id("theirs")).data(), "every");
	// A factory that leaves its own id's request alone hands it on.
	vto::http::hook("mine", [](const Request &) { return std::shared_ptr<IReplyHook>(); });
	EXPECT_EQ(one(Request().url(url("/real")).id("mine")).data(), "every");
	EXPECT_EQ(hits(), 0);
}

TEST_F(ReplyHookTest, TheHooksStatusDecidesHowTheRequestEnds)
{
	const struct {
		const char *name;
		int status;
		int statusCode;
		QNetworkReply::NetworkError given;
		bool ok, failed, timedOut, aborted;
		QNetworkReply::NetworkError error;
	} cases[] = {
		{"ok", 1, 200, QNetworkReply::NoError, true, false, false, false, QNetworkReply::NoError},
		{"ok with an error status", 1, 500, QNetworkReply::NoError, false, true, false, false,
		 QNetworkReply::NoError},
		{"failed with its error", 2, 200, QNetworkReply::ConnectionRefusedError, false, true, false, false,
		 QNetworkReply::ConnectionRefusedError},
		{"failed without an error", 2, 200, QNetworkReply::NoError, false, true, false, false,
		 QNetworkReply::UnknownNetworkError},
		{"timed out", 3, 200, QNetworkReply::NoError, false, false, true, false, QNetworkReply::TimeoutError},
		{"aborted", 4, 200, QNetworkReply::NoError, false, false, false, true,
		 QNetworkReply::OperationCanceledError},
		{"an unknown status fails", 9, 200, QNetworkReply::NoError, false, true, false, false,
		 QNetworkReply::UnknownNetworkError},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Answer answer;
		answer.status = c.status;
		answer.statusCode = c.statusCode;
		answer.error = c.given;
		vto::http::hook({}, answering(answer));
		auto calls = Calls::make();
		vto::http::request(Calls::track(calls, Request().url(url("/real"))));
		ASSERT_TRUE(calls->waitFinished());
		EXPECT_EQ(calls->ok().size(), c.ok ? 1 : 0);
		EXPECT_EQ(calls->fail().size(), c.ok ? 0 : 1);
		const Reply reply = calls->any().first();
		EXPECT_EQ(reply.isFailed(), c.failed);
		EXPECT_EQ(reply.isTimeout(), c.timedOut);
		EXPECT_EQ(reply.isAborted(), c.aborted);
		EXPECT_EQ(reply.error(), c.error);
		EXPECT_EQ(reply.errors().isEmpty(), c.error == QNetworkReply::NoError);
	}
	EXPECT_EQ(hits(), 0);
}

TEST_F(ReplyHookTest, TheDelayHoldsTheAnswerBackWithinTheRequestsTimeoutAndAbort)
{
	Answer slow;
	slow.delay = 300;
	vto::http::hook({}, answering(slow));
	QElapsedTimer clock;
	clock.start();
	const Reply late = one(Request().url(url("/real")));
	EXPECT_GE(clock.elapsed(), 300) << "no sooner than the delay";
	EXPECT_GE(late.elapsedMs(), 300);
	EXPECT_TRUE(late.isOk());

	// The request's own time-out ends it while the hook still waits.
	slow.delay = 5000;
	vto::http::hook({}, answering(slow));
	clock.restart();
	const Reply timedOut = one(Request().url(url("/real")).timeout(100));
	EXPECT_TRUE(timedOut.isTimeout());
	EXPECT_LT(clock.elapsed(), 4000);

	auto calls = Calls::make();
	const Request aborted = Calls::track(calls, Request().url(url("/real")));
	vto::http::request(aborted);
	aborted.abort();
	ASSERT_TRUE(calls->waitFinished());
	EXPECT_TRUE(calls->fail().first().isAborted());
}

TEST_F(ReplyHookTest, TextDataWinsOverAFileAndAnUnreadableFileFails)
{
	const QString file = vto::test::makeTempDir("hook-file") + "/body.json";
	ASSERT_TRUE(vto::test::writeFile(file, R"([1,2,3])"));
	const struct {
		const char *name;
		std::optional<QByteArray> data;
		std::optional<QString> filePath;
		bool ok;
		QByteArray body;
	} cases[] = {
		{"text only", QByteArray("text"), std::nullopt, true, "text"},
		{"file only", std::nullopt, file, true, "[1,2,3]"},
		{"both", QByteArray("text"), file, true, "text"},
		{"neither", std::nullopt, std::nullopt, true, ""},
		{"a missing file", std::nullopt, file + ".gone", false, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Answer answer;
		answer.data = c.data;
		answer.filePath = c.filePath;
		vto::http::hook({}, answering(answer));
		const Reply reply = one(Request().url(url("/real")));
		EXPECT_EQ(reply.isOk(), c.ok);
		EXPECT_EQ(reply.data(), c.body);
	}
	Answer fromFile;
	fromFile.data = std::nullopt;
	fromFile.filePath = file;
	vto::http::hook({}, answering(fromFile));
	const Reply parsed = one(Request().url(url("/real")));
	ASSERT_TRUE(parsed.array().has_value()) << "parsed from the file's bytes";
	EXPECT_EQ(parsed.array()->size(), 3);
}

TEST_F(ReplyHookTest, AHookedDownloadSavesTheHooksBody)
{
	vto::http::hook({}, answering({}));
	const QString target = vto::test::makeTempDir("hook-download") + "/saved.json";
	const Reply reply = one(Request().url(url("/real")).forDownload(true).saveFilePath(target));
	EXPECT_TRUE(reply.isOk());
	EXPECT_TRUE(reply.isDownloadOk());
	EXPECT_EQ(reply.downloadFilePath(), target);
	EXPECT_EQ(vto::test::readFile(target), R"({"mocked":true})");
	EXPECT_EQ(hits(), 0);
}

TEST_F(ReplyHookTest, TheFactorySeesTheRequestAndRequestIdsListsEachIdOnce)
{
	std::atomic<int> offered{0};
	QUrl seen;
	std::mutex mutex;
	vto::http::hook({}, [&](const Request &request) -> std::shared_ptr<IReplyHook> {
		++offered;
		std::lock_guard lock(mutex);
		seen = request.originalUrl();
		return nullptr;
	});
	one(Request().url(url("/real?x=1")).id("ids-first"));
	one(Request().url(url("/real")).id("ids-second"));
	one(Request().url(url("/real")).id("ids-first"));
	EXPECT_EQ(offered, 3);
	EXPECT_EQ(hits(), 3) << "a factory that returns no hook leaves the request to the network";
	{
		std::lock_guard lock(mutex);
		EXPECT_EQ(seen, url("/real"));
	}
	const QStringList ids = vto::http::requestIds();
	EXPECT_EQ(ids.count("ids-first"), 1);
	EXPECT_LT(ids.indexOf("ids-first"), ids.indexOf("ids-second"));
}

} // namespace
} // namespace webfetch_test
