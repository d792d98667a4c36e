// The calls the login code relies on: its own success rule, parsed-body
// callbacks, one request's abort, the worker thread, progress and byte
// counts, cookies of the answer, carried values and the standard time-out.

#include "webfetch-test-support.h"

#include <QHttpServerResponder>
#include <QNetworkCookie>

#include <algorithm>
#include <atomic>
#include <string>

namespace webfetch_test {
namespace {

using vto::http::Reply;
using vto::http::Request;

QByteArray big_body()
{
	return QByteArray(400000, 'x');
}

struct StatusCase {
	int status;
	bool ok;
};

class StatusCheckTest : public WebfetchTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(StatusCheckTest, OnlyStatus200PassesTheLoginRule)
{
	const int status = GetParam().status;
	server.route("/s", [status](const QHttpServerRequest &) {
		return QHttpServerResponse(status == 204 ? QByteArray() : QByteArray("{\"a\":1}"),
					   QHttpServerResponse::StatusCode(status));
	});
	auto calls = Calls::make();
	vto::http::request(Calls::track(
		calls, Request().url(url("/s")).checkResult([](const Reply &r) { return r.statusCode() == 200; })));
	ASSERT_TRUE(calls->waitFinished());
	EXPECT_EQ(calls->ok().size(), GetParam().ok ? 1 : 0);
	EXPECT_EQ(calls->any().first().isSuccess(), GetParam().ok);
	EXPECT_EQ(calls->any().first().statusCode(), status);
}

INSTANTIATE_TEST_SUITE_P(Statuses, StatusCheckTest,
			 testing::Values(StatusCase{200, true}, StatusCase{201, false}, StatusCase{204, false},
					 StatusCase{500, false}),
			 [](const testing::TestParamInfo<StatusCase> &info) {
				 return "Status" + std::to_string(info.param.status);
			 });

TEST_F(WebfetchTest, ACheckThatPassesStillFailsATransportError)
{
	SilentServer silent;
	auto calls = Calls::make();
	vto::http::request(Calls::track(
		calls,
		Request().url(silent.url("/never")).timeout(200).checkResult([](const Reply &) { return true; })));
	ASSERT_TRUE(calls->waitFinished());
	EXPECT_EQ(calls->fail().size(), 1);
	EXPECT_TRUE(calls->fail().first().isTimeout());
	EXPECT_TRUE(calls->fail().first().hasErrors());
	EXPECT_FALSE(calls->fail().first().errors().isEmpty());
}

TEST_F(WebfetchTest, ParsedBodyCallbacksGetTheDocumentOrAnEmptyOne)
{
	server.route("/obj", [](const QHttpServerRequest &) { return QHttpServerResponse(QJsonObject{{"v", 7}}); });
	server.route("/text", [](const QHttpServerRequest &) { return QHttpServerResponse("text/plain", "no json"); });
	server.route("/err", [](const QHttpServerRequest &) {
		return QHttpServerResponse(QJsonObject{{"code", 11505}}, QHttpServerResponse::StatusCode::BadRequest);
	});
	std::atomic<int> value{-1};
	std::atomic<bool> textEmpty{false};
	std::atomic<int> failCode{0};
	std::atomic<int> done{0};
	vto::http::request(Request().url(url("/obj")).objectOkResult([&](const Reply &, const QJsonObject &o) {
		value = o.value("v").toInt();
		++done;
	}));
	vto::http::request(Request().url(url("/text")).objectOkResult([&](const Reply &, const QJsonObject &o) {
		textEmpty = o.isEmpty();
		++done;
	}));
	vto::http::request(Request().url(url("/err")).jsonFailResult([&](const Reply &, const QJsonDocument &d) {
		failCode = d.object().value("code").toInt();
		++done;
	}));
	ASSERT_TRUE(vto::test::waitUntil([&] { return done == 3; }, 5s));
	EXPECT_EQ(value, 7);
	EXPECT_TRUE(textEmpty);
	EXPECT_EQ(failCode, 11505);
}

TEST_F(WebfetchTest, AbortEndsOnlyThatRequestAsAborted)
{
	SilentServer silent;
	auto aborted = Calls::make();
	auto other = Calls::make();
	const Request mine = Calls::track(aborted, Request().url(silent.url("/a")).timeout(5000));
	vto::http::request(mine);
	vto::http::request(Calls::track(other, Request().url(silent.url("/b")).timeout(1500)));
	ASSERT_TRUE(vto::test::waitUntil([&] { return silent.connections() >= 2; }, 5s));
	mine.abort();
	mine.abort();
	ASSERT_TRUE(aborted->waitFinished());
	EXPECT_EQ(aborted->fail().size(), 1);
	EXPECT_TRUE(aborted->fail().first().isAborted());
	EXPECT_FALSE(aborted->fail().first().isTimeout());
	EXPECT_EQ(aborted->fail().first().error(), QNetworkReply::OperationCanceledError);
	EXPECT_EQ(other->finished(), 0) << "the other request runs on";
	ASSERT_TRUE(other->waitFinished(1, 5s));
	EXPECT_TRUE(other->fail().first().isTimeout());
	EXPECT_FALSE(other->fail().first().isAborted());
	EXPECT_EQ(aborted->finished(), 1);
}

TEST_F(WebfetchTest, ARequestAbortedBeforeSendingFailsAtOnce)
{
	server.route("/x", [](const QHttpServerRequest &) { return QHttpServerResponse("ok"); });
	auto calls = Calls::make();
	const Request request = Calls::track(calls, Request().url(url("/x")));
	request.abort();
	vto::http::request(request);
	ASSERT_TRUE(calls->waitFinished());
	EXPECT_TRUE(calls->fail().first().isAborted());
}

TEST_F(WebfetchTest, NotAbortableRequestIgnoresAbort)
{
	server.route("/x", [](const QHttpServerRequest &) { return QHttpServerResponse("ok"); });
	auto calls = Calls::make();
	const Request request = Calls::track(calls, Request().url(url("/x")).allowAbort(false));
	request.abort();
	vto::http::request(request);
	ASSERT_TRUE(calls->waitFinished());
	EXPECT_EQ(calls->ok().size(), 1);
}

TEST_F(WebfetchTest, NewThreadRunsProgressAndResultInOrderOnAWorker)
{
	server.route("/big", [](const QHttpServerRequest &) {
		return QHttpServerResponse("application/octet-stream", big_body());
	});
	struct Seen {
		std::mutex mutex;
		QList<QThread *> threads;
		QList<qint64> received;
		qint64 total = 0;
		bool resultAfterProgress = false;
		Reply reply;
		std::atomic<bool> done{false};
	};
	auto seen = std::make_shared<Seen>();
	QObject receiver;
	vto::http::request(Request()
				   .url(url("/big"))
				   .receiver(&receiver)
				   .workInNewThread()
				   .progress([seen](qint64 received, qint64 total) {
					   std::lock_guard lock(seen->mutex);
					   seen->threads.append(QThread::currentThread());
					   seen->received.append(received);
					   seen->total = total;
				   })
				   .okResult([seen](const Reply &reply) {
					   std::lock_guard lock(seen->mutex);
					   seen->threads.append(QThread::currentThread());
					   seen->resultAfterProgress = !seen->received.isEmpty();
					   seen->reply = reply;
					   seen->done = true;
				   }));
	ASSERT_TRUE(vto::test::waitUntil([&] { return seen->done.load(); }, 5s));
	std::lock_guard lock(seen->mutex);
	EXPECT_TRUE(seen->resultAfterProgress);
	ASSERT_FALSE(seen->threads.isEmpty());
	for (QThread *thread : seen->threads) {
		EXPECT_NE(thread, QThread::currentThread()) << "not the main thread";
		EXPECT_EQ(thread, seen->threads.first()) << "one worker, in order";
		EXPECT_NE(thread->objectName(), QStringLiteral("webfetch-network"));
	}
	EXPECT_EQ(seen->received.last(), big_body().size());
	EXPECT_EQ(seen->total, big_body().size());
	EXPECT_TRUE(std::is_sorted(seen->received.begin(), seen->received.end()));
	EXPECT_EQ(seen->reply.downloadedBytes(), big_body().size());
	EXPECT_EQ(seen->reply.downloadTotalBytes(), big_body().size());
}

TEST_F(WebfetchTest, NewThreadDropsCallbacksOfADestroyedReceiver)
{
	SilentServer silent;
	std::atomic<int> called{0};
	auto receiver = std::make_unique<QObject>();
	vto::http::request(Request()
				   .url(silent.url("/late"))
				   .timeout(300)
				   .receiver(receiver.get())
				   .workInNewThread()
				   .result([&](const Reply &) { ++called; }));
	ASSERT_TRUE(vto::test::waitUntil([&] { return silent.connections() >= 1; }, 5s));
	receiver.reset();
	// A second request on the same worker shows when the first was handed on.
	auto calls = Calls::make();
	vto::http::request(Calls::track(calls, Request().url(silent.url("/after")).timeout(600).workInNewThread()));
	ASSERT_TRUE(calls->waitFinished());
	EXPECT_EQ(called, 0);
}

TEST_F(WebfetchTest, SetCookieHeadersComeAsACookieList)
{
	server.route("/login", [](const QHttpServerRequest &) {
		QHttpServerResponse response("ok");
		response.addHeader("Set-Cookie", "QUIB_SES=abc123; Path=/; HttpOnly");
		response.addHeader("Set-Cookie", "QUIB_CHK=zz9; Path=/");
		return response;
	});
	auto calls = Calls::make();
	vto::http::request(Calls::track(calls, Request().url(url("/login"))));
	ASSERT_TRUE(calls->waitFinished());
	const QList<QNetworkCookie> cookies = calls->any().first().cookies();
	ASSERT_EQ(cookies.size(), 2);
	QMap<QByteArray, QNetworkCookie> byName;
	for (const QNetworkCookie &cookie : cookies)
		byName.insert(cookie.name(), cookie);
	ASSERT_TRUE(byName.contains("QUIB_SES"));
	ASSERT_TRUE(byName.contains("QUIB_CHK"));
	EXPECT_EQ(byName["QUIB_SES"].value(), "abc123");
	EXPECT_TRUE(byName["QUIB_SES"].isHttpOnly());
	EXPECT_EQ(byName["QUIB_CHK"].value(), "zz9");
	EXPECT_EQ(calls->any().first().header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>().size(),
		  2);
}

TEST_F(WebfetchTest, AttrAdditionalAndCookieListTravelWithTheRequest)
{
	server.route("/h", [](const QHttpServerRequest &) { return QHttpServerResponse("ok"); });
	auto calls = Calls::make();
	vto::http::request(Calls::track(
		calls, Request()
			       .url(url("/h"))
			       .attr("kind", 3)
			       .cookie(QList<QNetworkCookie>{QNetworkCookie("A", "1"), QNetworkCookie("B", "2")})
			       .header(QNetworkRequest::UserAgentHeader, "agent/1")
			       .additional([](QNetworkRequest &r) { r.setRawHeader("X-Last", "yes"); })));
	ASSERT_TRUE(calls->waitFinished());
	EXPECT_EQ(calls->any().first().request().attr("kind").toInt(), 3);
	const auto recorded = server.requests();
	ASSERT_EQ(recorded.size(), 1);
	EXPECT_EQ(recorded[0].headers.value("cookie"), "A=1; B=2");
	EXPECT_EQ(recorded[0].headers.value("user-agent"), "agent/1");
	EXPECT_EQ(recorded[0].headers.value("x-last"), "yes");
}

TEST_F(WebfetchTest, ARequestWithoutATimeoutGetsTheStandardOne)
{
	const int saved = vto::http::standardTimeout();
	EXPECT_EQ(saved, 15000) << "the standard time-out before any change";
	vto::http::setStandardTimeout(300);
	SilentServer silent;
	auto calls = Calls::make();
	vto::http::request(Calls::track(calls, Request().url(silent.url("/slow"))));
	const bool finished = calls->waitFinished(1, 5s);
	vto::http::setStandardTimeout(saved);
	ASSERT_TRUE(finished);
	EXPECT_TRUE(calls->fail().first().isTimeout());
	EXPECT_EQ(Request().timeout(), saved);
	EXPECT_EQ(Request().timeout(0).timeout(), 0) << "an explicit 0 still waits without limit";
}

} // namespace
} // namespace webfetch_test
