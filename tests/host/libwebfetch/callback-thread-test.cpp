// Where callbacks run, when they are dropped, batches and aborting.

#include "webfetch-test-support.h"

#include <QCoreApplication>

#include <atomic>
#include <string>

namespace webfetch_test {
namespace {

using vto::http::Replies;
using vto::http::Reply;
using vto::http::Request;
using vto::http::Requests;

// A thread with a running event loop and an object living on it.
class WorkerThread {
public:
	WorkerThread()
	{
		thread.start();
		// Only the object moves. The QThread itself still belongs to the thread that created it,
		// while callbacks for the object run on the new one.
		object.moveToThread(&thread);
	}
	~WorkerThread()
	{
		// Ends the event loop and then blocks until the thread has finished, since a QThread must
		// not be destroyed while running. The object is destroyed after that, when nothing can run
		// on it any more.
		thread.quit();
		thread.wait();
	}
	QThread thread;
	QObject object;
};

enum class Route { NetworkThread, MainThread, ReceiverThread };

class CallbackThreadTest : public WebfetchTest, public testing::WithParamInterface<Route> {};

TEST_P(CallbackThreadTest, CallbacksRunWhereAsked)
{
	server.route("/t", [](const QHttpServerRequest &) { return QHttpServerResponse("t"); });
	WorkerThread worker;
	auto calls = Calls::make();
	Request request = Calls::track(calls, Request().url(url("/t")));
	if (GetParam() == Route::MainThread)
		request.workInMainThread();
	if (GetParam() == Route::ReceiverThread)
		request.receiver(&worker.object).workInMainThread(); // the receiver wins
	vto::http::request(request);
	ASSERT_TRUE(calls->waitFinished());

	ASSERT_EQ(calls->ok().size(), 1);
	// One request that succeeds makes one callback, so the first recorded thread is the one to
	// judge.
	QThread *ran = calls->threads().first();
	switch (GetParam()) {
	case Route::NetworkThread:
		// The network thread is not known by address here, so it is recognised by being neither of
		// the other two.
		EXPECT_NE(ran, QCoreApplication::instance()->thread());
		EXPECT_NE(ran, &worker.thread);
		break;
	case Route::MainThread:
		EXPECT_EQ(ran, QCoreApplication::instance()->thread());
		break;
	case Route::ReceiverThread:
		EXPECT_EQ(ran, &worker.thread);
		break;
	}
}

// Indexed by the enumerator's value, so the names must keep the order of Route.
const char *const kRouteNames[] = {"NetworkThread", "MainThread", "ReceiverThread"};

void PrintTo(Route route, std::ostream *out)
{
	*out << kRouteNames[int(route)];
}

std::string routeName(const testing::TestParamInfo<Route> &info)
{
	return kRouteNames[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Routes, CallbackThreadTest,
			 testing::Values(Route::NetworkThread, Route::MainThread, Route::ReceiverThread), routeName);

enum class ReceiverState { DestroyedBeforeReply, CheckRefuses, CheckAccepts };

class ReceiverTest : public WebfetchTest, public testing::WithParamInterface<ReceiverState> {};

TEST_P(ReceiverTest, CallbacksOnlyReachALiveAcceptingReceiver)
{
	server.route("/r", [](const QHttpServerRequest &) { return QHttpServerResponse("r"); });
	// Atomic because the monitor's callback may run on a different thread from the one that waits
	// on the count.
	std::atomic<int> finishedOnNetwork{0};
	vto::http::monitor({}, [&finishedOnNetwork](const Request &, const Reply &) { ++finishedOnNetwork; });

	auto receiver = std::make_unique<QObject>();
	auto calls = Calls::make();
	const bool accept = GetParam() == ReceiverState::CheckAccepts;
	QObject *seenByCheck = nullptr;
	vto::http::request(Calls::track(calls, Request().url(url("/r")).receiver(receiver.get(), [&](QObject *o) {
		seenByCheck = o;
		return accept;
	})));
	// Destroyed right after the request is handed over, on the thread the receiver lives on.
	if (GetParam() == ReceiverState::DestroyedBeforeReply)
		receiver.reset();
	// Comes before the marker request, whose own reply would raise the count past 1.
	ASSERT_TRUE(vto::test::waitUntil([&] { return finishedOnNetwork == 1; }, 5s));

	// A later callback to the same thread: once it has run, an earlier one would have too.
	auto marker = Calls::make();
	QObject markerReceiver;
	vto::http::request(Calls::track(marker, Request().url(url("/r")).receiver(&markerReceiver)));
	ASSERT_TRUE(marker->waitFinished());

	if (accept) {
		EXPECT_EQ(calls->finished(), 1);
		EXPECT_EQ(seenByCheck, receiver.get());
	} else {
		EXPECT_EQ(calls->finished(), 0);
	}
	// The monitor's lambda refers to a local counter, so it has to be removed before the test
	// returns.
	vto::http::unmonitor({});
}

// Follows the order of ReceiverState, whose value is the index.
const char *const kReceiverStateNames[] = {"DestroyedBeforeReply", "CheckRefuses", "CheckAccepts"};

void PrintTo(ReceiverState state, std::ostream *out)
{
	*out << kReceiverStateNames[int(state)];
}

std::string receiverStateName(const testing::TestParamInfo<ReceiverState> &info)
{
	return kReceiverStateNames[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(States, ReceiverTest,
			 testing::Values(ReceiverState::DestroyedBeforeReply, ReceiverState::CheckRefuses,
					 ReceiverState::CheckAccepts),
			 receiverStateName);

TEST_F(WebfetchTest, BatchResultsRunOnceAfterEveryRequestsOwnCallbacks)
{
	server.route("/one", [](const QHttpServerRequest &) { return QHttpServerResponse("1"); });
	// One failing reply in the middle shows that an error neither ends the batch nor drops out of
	// its results.
	server.route("/two", [](const QHttpServerRequest &) {
		return QHttpServerResponse("2", QHttpServerResponder::StatusCode::InternalServerError);
	});
	server.route("/three", [](const QHttpServerRequest &) { return QHttpServerResponse("3"); });

	auto calls = Calls::make();
	int resultsRuns = 0;
	// Starts at -1 so that results never having run differs from results having run before any
	// callback.
	int ownCallbacksBeforeResults = -1;
	Replies replies;
	Requests batch;
	for (const char *path : {"/one", "/two", "/three"})
		batch.add(Calls::track(calls, Request().url(url(path)).workInMainThread()));
	// The results and the requests' own callbacks all run on the main thread, so plain counters
	// are enough and their order can be compared.
	batch.workInMainThread().results([&](const Replies &all) {
		++resultsRuns;
		ownCallbacksBeforeResults = calls->finished();
		replies = all;
	});
	ASSERT_EQ(batch.count(), 3);
	vto::http::requests(batch);
	ASSERT_TRUE(vto::test::waitUntil([&] { return resultsRuns > 0; }, 5s));
	// Nothing else may arrive later.
	vto::test::waitUntil([] { return false; }, 200ms);

	EXPECT_EQ(resultsRuns, 1);
	EXPECT_EQ(ownCallbacksBeforeResults, 3);
	EXPECT_EQ(calls->ok().size(), 2);
	EXPECT_EQ(calls->fail().size(), 1);
	ASSERT_EQ(replies.size(), 3);
	// Replies keep the order in which the requests were added: index 1 is the failed /two.
	EXPECT_EQ(replies[0].data(), "1");
	EXPECT_EQ(replies[1].statusCode(), 500);
	EXPECT_FALSE(replies[1].isSuccess());
	EXPECT_EQ(replies[2].data(), "3");
}

TEST_F(WebfetchTest, EmptyBatchStillReportsOnce)
{
	int runs = 0;
	// -1 cannot be a real size, so 0 afterwards proves that the callback received an empty list.
	qsizetype size = -1;
	vto::http::requests(Requests().workInMainThread().results([&](const Replies &all) {
		++runs;
		size = all.size();
	}));
	ASSERT_TRUE(vto::test::waitUntil([&] { return runs > 0; }, 5s));
	EXPECT_EQ(runs, 1);
	EXPECT_EQ(size, 0);
}

TEST_F(WebfetchTest, AbortAllSparesRequestsThatRefuseIt)
{
	SilentServer silent;
	auto abortable = Calls::make();
	auto kept = Calls::make();
	// The 10 second timeout is longer than the 5 second wait for connections, so the expected end
	// is the abort and not a timeout.
	vto::http::request(Calls::track(abortable, Request().url(silent.url("/a")).timeout(10000)));
	vto::http::request(Calls::track(kept, Request().url(silent.url("/b")).timeout(10000).allowAbort(false)));
	// Both requests must be connected before the abort, so that it meets them in flight.
	ASSERT_TRUE(vto::test::waitUntil([&] { return silent.connections() == 2; }, 5s));

	vto::http::abortAll();
	ASSERT_TRUE(abortable->waitFinished());
	ASSERT_EQ(abortable->fail().size(), 1);
	EXPECT_EQ(abortable->fail().first().error(), QNetworkReply::OperationCanceledError);
	EXPECT_FALSE(abortable->fail().first().isTimeout());
	// The predicate never holds, so this waits the full 200 ms and gives a wrongly aborted request
	// time to report.
	vto::test::waitUntil([] { return false; }, 200ms);
	EXPECT_EQ(kept->finished(), 0);

	// With true, requests that refused the abort are cancelled as well.
	vto::http::abortAll(true);
	ASSERT_TRUE(kept->waitFinished());
	ASSERT_EQ(kept->fail().size(), 1);
	EXPECT_EQ(kept->fail().first().error(), QNetworkReply::OperationCanceledError);
}

TEST_F(WebfetchTest, ShutdownWithARequestInFlightEndsCleanlyAndRestarts)
{
	SilentServer silent;
	auto dropped = Calls::make();
	vto::http::request(Calls::track(dropped, Request().url(silent.url("/hang")).timeout(10000)));
	// Shutting down before the connection exists would not test a request in flight.
	ASSERT_TRUE(vto::test::waitUntil([&] { return silent.connections() == 1; }, 5s));
	vto::http::shutdown();
	// Shutdown drops the request without calling back, neither as success nor as failure.
	EXPECT_EQ(dropped->finished(), 0);

	server.route("/after", [](const QHttpServerRequest &) { return QHttpServerResponse("again"); });
	auto calls = Calls::make();
	// No explicit start is needed: the next request after a shutdown brings the library up again.
	vto::http::request(Calls::track(calls, Request().url(url("/after"))));
	ASSERT_TRUE(calls->waitFinished());
	ASSERT_EQ(calls->ok().size(), 1);
	EXPECT_EQ(calls->ok().first().data(), "again");
}

} // namespace
} // namespace webfetch_test
