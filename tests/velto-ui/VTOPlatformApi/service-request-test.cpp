// The services' request frame against a local server: where answers are
// delivered, what a gone receiver or owner hears, the failure line under the
// request's name, and the refresh-then-send order.

#include "journal-records.hpp"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/common/service-request.hpp"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/requests.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QHttpServerResponse>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

using namespace std::chrono_literals;

namespace service_request_test {
namespace {

using vto::http::Request;

class ServiceRequestTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		server.route("/ok", [](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", QByteArray(R"({"hello":1})"));
		});
		server.route("/fail", [](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", QByteArray(R"({"code":7})"),
						   QHttpServerResponse::StatusCode::ServiceUnavailable);
		});
		ASSERT_NE(server.start(), 0);
	}
	void TearDown() override { vto::http::unmonitor(k_gone_id); }

	Request requestTo(const QString &path) const
	{
		Request request(Request::ExcludeDefaultHeaders);
		request.url(QUrl(server.baseUrl() + path));
		return request;
	}

	// Sends a request to path whose answer lands after every answer of a
	// request that finished before; waits for it. Answers are handed to the
	// main thread in the order the network thread finished them.
	void waitBehindEarlierAnswers()
	{
		bool done = false;
		vto::service::Call call;
		call.ok = [&done](const QByteArray &) { done = true; };
		vto::service::send(requestTo("/ok"), call);
		ASSERT_TRUE(vto::test::waitUntil([&] { return done; }, 10s));
	}

	static constexpr const char *k_gone_id = "frame-gone";
	vto::test::LocalHttpServer server;
};

TEST_F(ServiceRequestTest, AnswersReachTheMainThreadWithTheirBodyAndStatus)
{
	struct Seen {
		bool ok = false;
		int status = -1;
		QByteArray body;
		QThread *thread = nullptr;
	};
	const struct {
		const char *path;
		bool ok;
		int status;
		QByteArray body;
	} cases[] = {{"/ok", true, 200, R"({"hello":1})"}, {"/fail", false, 503, R"({"code":7})"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		std::optional<Seen> seen;
		vto::service::Call call;
		call.name = "Frame Get " + QString::fromLatin1(c.path);
		call.ok = [&seen](const QByteArray &body) { seen = Seen{true, 200, body, QThread::currentThread()}; };
		call.fail = [&seen](int status, const QByteArray &body, QNetworkReply::NetworkError) {
			seen = Seen{false, status, body, QThread::currentThread()};
		};
		vto::service::send(requestTo(c.path), call);
		ASSERT_TRUE(vto::test::waitUntil([&] { return seen.has_value(); }, 10s));
		EXPECT_EQ(seen->ok, c.ok);
		EXPECT_EQ(seen->status, c.status);
		EXPECT_EQ(seen->body, c.body);
		EXPECT_EQ(seen->thread, QCoreApplication::instance()->thread());
	}
	// Without a log of the service's own, the failure is told under its name.
	EXPECT_GE(vto::test::indexOfMessageStartingWith(vto::test::journalRecords(),
							"Frame Get /fail failed. statusCode:503"),
		  0);
	EXPECT_LT(vto::test::indexOfMessageStartingWith(vto::test::journalRecords(), "Frame Get /ok failed"), 0);
}

TEST_F(ServiceRequestTest, AServicesOwnFailureLogGetsTheNameAndTheReply)
{
	QString loggedName;
	int loggedStatus = 0;
	QByteArray loggedBody;
	vto::service::Call call;
	call.name = "Service Delete /thing";
	call.log = [&](const QString &name, const vto::http::Reply &reply) {
		loggedName = name;
		loggedStatus = reply.statusCode();
		loggedBody = reply.data();
	};
	bool failed = false;
	call.fail = [&failed](int, const QByteArray &, QNetworkReply::NetworkError) { failed = true; };
	vto::service::send(requestTo("/fail"), call);
	ASSERT_TRUE(vto::test::waitUntil([&] { return failed; }, 10s));
	EXPECT_EQ(loggedName, "Service Delete /thing");
	EXPECT_EQ(loggedStatus, 503);
	EXPECT_EQ(loggedBody, R"({"code":7})");
	EXPECT_LT(vto::test::indexOfMessageStartingWith(vto::test::journalRecords(), "Service Delete /thing failed"),
		  0);
}

TEST_F(ServiceRequestTest, AReceiverOrOwnerGoneBeforeTheAnswerHearsNothing)
{
	enum class Role { Receiver, MainThreadReceiver, Owner };
	for (const Role role : {Role::Receiver, Role::MainThreadReceiver, Role::Owner}) {
		for (const char *path : {"/ok", "/fail"}) {
			SCOPED_TRACE(testing::Message() << "role " << int(role) << " " << path);
			std::atomic<bool> finished{false};
			vto::http::monitor(k_gone_id,
					   [&finished](const Request &, const vto::http::Reply &) { finished = true; });
			auto gone = std::make_unique<QObject>();
			bool heard = false;
			vto::service::Call call;
			call.name = "Gone Get";
			(role == Role::Owner ? call.owner : call.receiver) = gone.get();
			call.mainThread = role == Role::MainThreadReceiver;
			call.ok = [&heard](const QByteArray &) { heard = true; };
			call.fail = [&heard](int, const QByteArray &, QNetworkReply::NetworkError) { heard = true; };
			Request request = requestTo(path);
			request.id(k_gone_id);
			vto::service::send(request, call);
			gone.reset();
			ASSERT_TRUE(vto::test::waitUntil([&] { return finished.load(); }, 10s));
			waitBehindEarlierAnswers();
			EXPECT_FALSE(heard);
			vto::http::unmonitor(k_gone_id);
		}
	}
	// A gone owner's failure is still told: the log is for whoever reads it, not the caller.
	EXPECT_GE(vto::test::indexOfMessageStartingWith(vto::test::journalRecords(), "Gone Get failed. statusCode:503"),
		  0);
}

TEST_F(ServiceRequestTest, WhileTheApplicationExitsOnlyACallFramedThroughTheExitIsAnswered)
{
	struct Exiting {
		Exiting() { vto_set_app_exiting(true); }
		~Exiting() { vto_set_app_exiting(false); }
	};
	for (const char *path : {"/ok", "/fail"}) {
		SCOPED_TRACE(path);
		std::atomic<bool> finished{false};
		vto::http::monitor(k_gone_id,
				   [&finished](const Request &, const vto::http::Reply &) { finished = true; });
		bool droppedHeard = false;
		std::optional<bool> okHeard;
		{
			const Exiting exiting;
			vto::service::Call dropped;
			dropped.ok = [&droppedHeard](const QByteArray &) { droppedHeard = true; };
			dropped.fail = [&droppedHeard](int, const QByteArray &, QNetworkReply::NetworkError) {
				droppedHeard = true;
			};
			Request first = requestTo(path);
			first.id(k_gone_id);
			vto::service::send(first, dropped);
			ASSERT_TRUE(vto::test::waitUntil([&] { return finished.load(); }, 10s));
			// Sent after the first finished, so answered after it.
			vto::service::Call through;
			through.ok = [&okHeard](const QByteArray &) { okHeard = true; };
			through.fail = [&okHeard](int, const QByteArray &, QNetworkReply::NetworkError) {
				okHeard = false;
			};
			Request second = requestTo(path);
			vto::service::frameThroughExit(second, through);
			vto::service::send(second);
			ASSERT_TRUE(vto::test::waitUntil([&] { return okHeard.has_value(); }, 10s));
		}
		vto::http::unmonitor(k_gone_id);
		EXPECT_EQ(*okHeard, std::string(path) == "/ok");
		EXPECT_FALSE(droppedHeard);
	}
}

TEST_F(ServiceRequestTest, AReceiverOfAnotherThreadGetsTheAnswerThereUnlessItIsToRunOnTheMainThread)
{
	QThread worker;
	worker.start();
	auto *receiver = new QObject;
	receiver->moveToThread(&worker);
	for (const bool mainThread : {false, true}) {
		SCOPED_TRACE(mainThread ? "main thread" : "receiver's thread");
		std::atomic<QThread *> ran{nullptr};
		vto::service::Call call;
		call.receiver = receiver;
		call.mainThread = mainThread;
		call.ok = [&ran](const QByteArray &) { ran = QThread::currentThread(); };
		vto::service::send(requestTo("/ok"), call);
		ASSERT_TRUE(vto::test::waitUntil([&] { return ran.load() != nullptr; }, 10s));
		EXPECT_EQ(ran.load(), mainThread ? QCoreApplication::instance()->thread() : &worker);
	}
	QMetaObject::invokeMethod(
		receiver, [receiver] { delete receiver; }, Qt::BlockingQueuedConnection);
	worker.quit();
	worker.wait();
}

TEST_F(ServiceRequestTest, AFailureReadWholeGetsTheRepliesHeadersInsteadOfTheShortFailure)
{
	server.route("/refused", [](const QHttpServerRequest &) {
		QHttpServerResponse response("application/json", QByteArray(R"({"code":401})"),
					     QHttpServerResponse::StatusCode::Unauthorized);
		response.addHeader("Set-Cookie", "SES=abc; Path=/");
		return response;
	});
	for (const bool throughExit : {false, true}) {
		SCOPED_TRACE(throughExit ? "framed through the exit" : "framed");
		std::optional<vto::http::Reply> seen;
		bool shortFailure = false;
		bool ok = false;
		vto::service::Call call;
		call.ok = [&ok](const QByteArray &) { ok = true; };
		call.fail = [&shortFailure](int, const QByteArray &, QNetworkReply::NetworkError) {
			shortFailure = true;
		};
		call.failReply = [&seen](const vto::http::Reply &reply) { seen = reply; };
		Request request = requestTo("/refused");
		if (throughExit)
			vto::service::frameThroughExit(request, call);
		else
			vto::service::frame(request, call);
		vto::service::send(request);
		ASSERT_TRUE(vto::test::waitUntil([&] { return seen.has_value(); }, 10s));
		waitBehindEarlierAnswers();
		EXPECT_EQ(seen->statusCode(), 401);
		EXPECT_EQ(seen->data(), R"({"code":401})");
		EXPECT_EQ(seen->rawHeader("Set-Cookie"), "SES=abc; Path=/");
		ASSERT_EQ(seen->cookies().size(), 1);
		EXPECT_EQ(seen->cookies().first().value(), "abc");
		EXPECT_FALSE(shortFailure);
		EXPECT_FALSE(ok);
	}
}

TEST_F(ServiceRequestTest, AnswersForTheWorkerThreadRunOffTheMainThreadAndStopWithTheReceiver)
{
	for (const char *path : {"/ok", "/fail"}) {
		SCOPED_TRACE(path);
		std::atomic<QThread *> ran{nullptr};
		std::atomic<bool> progressOnMain{false};
		vto::service::Call call;
		call.workerThread = true;
		call.ok = [&ran](const QByteArray &) { ran = QThread::currentThread(); };
		call.fail = [&ran](int, const QByteArray &, QNetworkReply::NetworkError) {
			ran = QThread::currentThread();
		};
		Request request = requestTo(path);
		request.progress([&progressOnMain](qint64, qint64) {
			if (QThread::currentThread() == QCoreApplication::instance()->thread())
				progressOnMain = true;
		});
		vto::service::send(request, call);
		ASSERT_TRUE(vto::test::waitUntil([&] { return ran.load() != nullptr; }, 10s));
		EXPECT_NE(ran.load(), QCoreApplication::instance()->thread());
		EXPECT_FALSE(progressOnMain.load());
	}
	std::atomic<bool> finished{false};
	vto::http::monitor(k_gone_id, [&finished](const Request &, const vto::http::Reply &) { finished = true; });
	auto gone = std::make_unique<QObject>();
	std::atomic<bool> heard{false};
	vto::service::Call call;
	call.workerThread = true;
	call.receiver = gone.get();
	call.ok = [&heard](const QByteArray &) { heard = true; };
	Request request = requestTo("/ok");
	request.id(k_gone_id);
	vto::service::send(request, call);
	gone.reset();
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished.load(); }, 10s));
	// The worker thread answers in order: this one comes after the first.
	std::atomic<bool> later{false};
	vto::service::Call behind;
	behind.workerThread = true;
	behind.ok = [&later](const QByteArray &) { later = true; };
	vto::service::send(requestTo("/ok"), behind);
	ASSERT_TRUE(vto::test::waitUntil([&] { return later.load(); }, 10s));
	EXPECT_FALSE(heard.load());
}

TEST_F(ServiceRequestTest, ABatchIsAnsweredOnceWithItsRepliesInOrderAndEachFailureLogged)
{
	vto::http::Requests batch;
	for (const char *path : {"/ok", "/fail", "/ok"})
		batch.add(requestTo(path));
	int answers = 0;
	QList<int> statuses;
	QThread *thread = nullptr;
	vto::service::Call call;
	call.name = "Batch Get";
	call.okReplies = [&](const vto::http::Replies &replies) {
		++answers;
		thread = QThread::currentThread();
		for (const vto::http::Reply &reply : replies)
			statuses.append(reply.statusCode());
	};
	vto::service::sendAll(batch, call);
	ASSERT_TRUE(vto::test::waitUntil([&] { return answers > 0; }, 10s));
	waitBehindEarlierAnswers();
	EXPECT_EQ(answers, 1);
	EXPECT_EQ(statuses, (QList<int>{200, 503, 200}));
	EXPECT_EQ(thread, QCoreApplication::instance()->thread());
	EXPECT_GE(
		vto::test::indexOfMessageStartingWith(vto::test::journalRecords(), "Batch Get failed. statusCode:503"),
		0);

	// A receiver gone before the batch ends hears nothing of it.
	auto gone = std::make_unique<QObject>();
	std::atomic<bool> finished{false};
	vto::http::monitor(k_gone_id, [&finished](const Request &, const vto::http::Reply &) { finished = true; });
	vto::http::Requests late;
	Request request = requestTo("/ok");
	request.id(k_gone_id);
	late.add(request);
	bool heard = false;
	vto::service::Call bounded;
	bounded.receiver = gone.get();
	bounded.okReplies = [&heard](const vto::http::Replies &) { heard = true; };
	vto::service::sendAll(late, bounded);
	gone.reset();
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished.load(); }, 10s));
	waitBehindEarlierAnswers();
	EXPECT_FALSE(heard);
}

TEST(ServiceFrame, TheTimeOutIsTheCallsTheConfiguredOneOrNoneForAnUpload)
{
	vto::test::app();
	const struct {
		int callMs;
		int expected;
	} cases[] = {{0, vto::settings::requestTimeoutMs()}, {1234, 1234}, {-1, 0}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.callMs);
		Request request(Request::ExcludeDefaultHeaders);
		request.url(QUrl(QStringLiteral("http://127.0.0.1:9/")));
		vto::service::Call call;
		call.timeoutMs = c.callMs;
		vto::service::frame(request, call);
		EXPECT_EQ(request.timeout(), c.expected);
	}
}

TEST(ServiceRefresh, TheCallGoesAfterTheRefreshItsTypeAsksForAndNotAfterAFailedOne)
{
	enum class Refresh { Ok, Fails };
	const struct {
		int type;
		bool tokenValid;
		Refresh refresh;
		bool refreshed;
		bool sent;
		int failStatus; // -1: no failure
	} cases[] = {
		{VTOAPICommon::NotRefresh, false, Refresh::Ok, false, true, -1},
		{VTOAPICommon::ValidRefresh, true, Refresh::Ok, false, true, -1},
		{VTOAPICommon::ValidRefresh, false, Refresh::Ok, true, true, -1},
		{VTOAPICommon::ValidRefresh, false, Refresh::Fails, true, false, 401},
		{VTOAPICommon::ForceRefresh, true, Refresh::Ok, true, true, -1},
		{VTOAPICommon::ForceRefresh, true, Refresh::Fails, true, false, 401},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "type " << c.type << " valid " << c.tokenValid << " refresh "
						<< (c.refresh == Refresh::Ok ? "ok" : "fails"));
		std::string order;
		int failStatus = -1;
		const auto refresh = [&](const vto::service::OkCallback &refreshed,
					 const vto::service::FailCallback &failed) {
			order += "refresh;";
			if (c.refresh == Refresh::Ok)
				refreshed("token-body");
			else
				failed(401, "denied", QNetworkReply::AuthenticationRequiredError);
		};
		vto::service::sendAfterRefresh(
			c.type, [&] { return c.tokenValid; }, refresh, [&] { order += "send;"; },
			[&](const QByteArray &) { order += "ok;"; },
			[&](int status, const QByteArray &, QNetworkReply::NetworkError) { failStatus = status; });
		EXPECT_EQ(order, std::string(c.refreshed ? "refresh;" : "") + (c.sent ? "send;" : ""));
		EXPECT_EQ(failStatus, c.failStatus);
	}
}

TEST(ServiceRefresh, WithoutACallOkGetsTheRefreshsBodyOrNoneAndWithoutARefreshItFails)
{
	QByteArray body = "unset";
	const auto refresh = [](const vto::service::OkCallback &refreshed, const vto::service::FailCallback &) {
		refreshed("token-body");
	};
	const auto ok = [&body](const QByteArray &b) { body = b; };
	vto::service::sendAfterRefresh(VTOAPICommon::ForceRefresh, {}, refresh, {}, ok, {});
	EXPECT_EQ(body, "token-body");
	vto::service::sendAfterRefresh(VTOAPICommon::NotRefresh, {}, refresh, {}, ok, {});
	EXPECT_EQ(body, QByteArray());

	bool sent = false;
	int failStatus = -1;
	vto::service::sendAfterRefresh(
		VTOAPICommon::ForceRefresh, {}, {}, [&sent] { sent = true; }, ok,
		[&failStatus](int status, const QByteArray &, QNetworkReply::NetworkError) { failStatus = status; });
	EXPECT_FALSE(sent);
	EXPECT_EQ(failStatus, 0);
}

} // namespace
} // namespace service_request_test
