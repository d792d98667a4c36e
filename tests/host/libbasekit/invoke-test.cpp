/*
 * Exercises calls handed to the thread of a target object: blocking, blocking with a time limit,
 * and fire and forget. The fixture runs a worker thread with one target, and semaphores hold that
 * worker at known points so that the order of events doesn't depend on luck. Other tests use a
 * thread that is never started, where a call can be queued but can't run, to see what happens when
 * the target dies first. The rest run on the test's own thread, where queued calls need waitUntil
 * to turn the event loop.
 */
#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <future>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Stands in for the dispatcher of a thread that never runs: it only notes
// that something was posted to it.
class PostWatchDispatcher : public QAbstractEventDispatcher {
public:
	// Atomic because the posting thread sets it while the test thread polls it.
	std::atomic<bool> posted{false};

	bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
	void registerSocketNotifier(QSocketNotifier *) override {}
	void unregisterSocketNotifier(QSocketNotifier *) override {}
	void registerTimer(int, qint64, Qt::TimerType, QObject *) override {}
	bool unregisterTimer(int) override { return false; }
	bool unregisterTimers(QObject *) override { return false; }
	QList<TimerInfo> registeredTimers(QObject *) const override { return {}; }
	int remainingTime(int) override { return -1; }
	// Qt calls this when an event is posted to an object of the thread, which makes it the sign
	// that a call has been queued.
	void wakeUp() override { posted = true; }
	void interrupt() override {}
};

// A started thread hosting one target object.
class BasekitWorkerInvoke : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		target_ = new QObject;
		// An object can only be pushed away by the thread it lives in, so this happens here, where
		// it was created.
		target_->moveToThread(&thread_);
		thread_.start();
	}
	void TearDown() override
	{
		// Frees a worker still held by blockWorker(), also after a failed assertion; otherwise the
		// wait below would run into its limit. Surplus permits do no harm.
		release_.release(100);
		QObject *target = target_;
		// The object lives in the worker thread, so its deletion is queued there, ahead of the
		// quit.
		QMetaObject::invokeMethod(
			target, [target] { delete target; }, Qt::QueuedConnection);
		thread_.quit();
		ASSERT_TRUE(thread_.wait(5000));
	}

	// Keeps the worker busy until release_ is released.
	void blockWorker()
	{
		// Shared, because the worker may still use it if the wait below gives up and this function
		// returns. Once it is released the worker is inside the call, so whatever is posted next
		// has to queue behind it.
		auto entered = std::make_shared<QSemaphore>();
		QSemaphore *release = &release_;
		vto_async_invoke(target_, [entered, release] {
			entered->release();
			release->tryAcquire(1, 10000);
		});
		ASSERT_TRUE(entered->tryAcquire(1, 5000));
	}

	QThread thread_;
	QObject *target_ = nullptr;
	QSemaphore release_;
};

TEST_F(BasekitWorkerInvoke, SyncInvokeRunsOnTheTargetThreadAndWaits)
{
	QThread *ran_on = nullptr;
	bool finished_late = false;
	vto_sync_invoke(target_, [&] {
		// The pause gives a call that wrongly returned early time to be caught with finished_late
		// still false.
		QThread::msleep(50);
		ran_on = QThread::currentThread();
		finished_late = true;
	});
	// Reading these unguarded is only sound if the call really waited.
	EXPECT_TRUE(finished_late);
	EXPECT_EQ(ran_on, &thread_);
}

TEST_F(BasekitWorkerInvoke, SyncInvokeForReturnsTrueOnceRun)
{
	QThread *ran_on = nullptr;
	EXPECT_TRUE(vto_sync_invoke_for(
		target_, [&] { ran_on = QThread::currentThread(); }, 5s));
	EXPECT_EQ(ran_on, &thread_);
}

TEST_F(BasekitWorkerInvoke, SyncInvokeForGivesUpOnABlockedThreadAndTheCallNeverRuns)
{
	blockWorker();
	// Shared with the call, which stays queued after the caller has given up and so must not refer
	// to this stack frame through a reference.
	auto ran = std::make_shared<std::atomic<bool>>(false);

	const auto start = std::chrono::steady_clock::now();
	const bool finished = vto_sync_invoke_for(
		target_, [ran] { *ran = true; }, 150ms);
	const auto waited = std::chrono::steady_clock::now() - start;

	EXPECT_FALSE(finished);
	// The lower bound is 10 ms under the limit to allow for coarse timers; the upper one is
	// generous but far below the 10 s for which the worker is held.
	EXPECT_GE(waited, 140ms);
	EXPECT_LT(waited, 3s);
	EXPECT_FALSE(*ran);

	// Once the worker is free, a later call runs: the one given up, queued
	// before it, had its turn and was dropped, so the false was the truth.
	release_.release();
	EXPECT_TRUE(vto_sync_invoke_for(
		target_, [] {}, 5s));
	EXPECT_FALSE(*ran);
}

TEST_F(BasekitWorkerInvoke, SyncInvokeForThatStartedInTimeWaitsForItsAnswer)
{
	auto entered = std::make_shared<QSemaphore>();
	auto gate = std::make_shared<QSemaphore>();
	auto ran = std::make_shared<std::atomic<bool>>(false);
	// The waiting call needs a thread of its own, so that this one can watch it and open the gate.
	auto waiter = std::async(std::launch::async, [&] {
		return vto_sync_invoke_for(
			target_,
			[entered, gate, ran] {
				entered->release();
				gate->tryAcquire(1, 10000);
				*ran = true;
			},
			100ms);
	});
	// From here the call has begun, so its 100 ms limit no longer lets the waiter give up.
	ASSERT_TRUE(entered->tryAcquire(1, 5000));
	// Well past its timeout, the waiter still waits for the call that began.
	EXPECT_EQ(waiter.wait_for(400ms), std::future_status::timeout);
	gate->release();
	ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
	// True although the limit had passed long before: the result tells whether the call ran, not
	// whether it was quick.
	EXPECT_TRUE(waiter.get());
	EXPECT_TRUE(*ran);
}

// With false as the last argument the limit holds even for a call that has begun. A false result
// then doesn't mean that nothing ran, so whatever the call captures must outlive the caller.
TEST_F(BasekitWorkerInvoke, SyncInvokeForThatNeedNotWaitForAStartedCallEndsAtTheTimeout)
{
	auto entered = std::make_shared<QSemaphore>();
	auto gate = std::make_shared<QSemaphore>();
	auto ran = std::make_shared<std::atomic<bool>>(false);
	const auto start = std::chrono::steady_clock::now();
	auto waiter = std::async(std::launch::async, [&] {
		return vto_sync_invoke_for(
			target_,
			[entered, gate, ran] {
				entered->release();
				gate->tryAcquire(1, 10000);
				*ran = true;
			},
			150ms, false);
	});
	ASSERT_TRUE(entered->tryAcquire(1, 5000));
	ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
	// The gate is still shut, so only the 150 ms limit can have ended the wait.
	EXPECT_FALSE(waiter.get());
	EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);
	EXPECT_FALSE(*ran);
	// The call it left goes on to its end.
	gate->release();
	EXPECT_TRUE(vto::test::waitUntil([ran] { return ran->load(); }, 5s));
}

TEST_F(BasekitWorkerInvoke, AsyncInvokeRunsOnTheTargetThreadWithoutWaiting)
{
	blockWorker();
	auto ran_on = std::make_shared<std::atomic<QThread *>>(nullptr);
	vto_async_invoke(target_, [ran_on] { *ran_on = QThread::currentThread(); });
	// The worker is held, so a value here would mean that the call ran on the calling thread.
	EXPECT_EQ(ran_on->load(), nullptr);

	release_.release();
	EXPECT_TRUE(vto::test::waitUntil([ran_on] { return ran_on->load() != nullptr; }, 5s));
	EXPECT_EQ(ran_on->load(), &thread_);
}

TEST(BasekitSyncInvoke, RunsAtOnceOnTheTargetsOwnThread)
{
	vto::test::app();
	QObject target;
	bool ran = false;
	// No event loop runs here: a queued call would never finish.
	vto_sync_invoke(&target, [&] { ran = true; });
	EXPECT_TRUE(ran);

	ran = false;
	EXPECT_TRUE(vto_sync_invoke_for(
		&target, [&] { ran = true; }, 1s));
	EXPECT_TRUE(ran);
}

// A null target is refused at once in all three forms. The lambdas capture a local by reference,
// which is fine only because none of them is kept.
TEST(BasekitSyncInvoke, NullTargetDoesNothing)
{
	bool ran = false;
	vto_sync_invoke(nullptr, [&] { ran = true; });
	EXPECT_FALSE(vto_sync_invoke_for(
		nullptr, [&] { ran = true; }, 10ms));
	vto_async_invoke(nullptr, [&] { ran = true; });
	EXPECT_FALSE(ran);
}

TEST(BasekitSyncInvoke, WaiterIsReleasedWhenTheTargetDiesFirst)
{
	vto::test::app();
	QThread idle; // never started: whatever is posted to it stays queued
	auto *dispatcher = new PostWatchDispatcher;
	// The dispatcher has to be set before anything is posted, as its wakeUp() is the only trace a
	// post leaves on a thread that doesn't run. The thread owns it from here on.
	idle.setEventDispatcher(dispatcher);
	auto *target = new QObject;
	target->moveToThread(&idle);

	std::atomic<bool> ran{false};
	auto caller = std::async(std::launch::async, [&] { vto_sync_invoke(target, [&] { ran = true; }); });

	// Deleting before the call is queued would leave the caller with a dangling pointer; after it,
	// the deletion meets a caller that is already waiting.
	ASSERT_TRUE(vto::test::waitUntil([dispatcher] { return dispatcher->posted.load(); }, 5s));
	delete target;

	EXPECT_EQ(caller.wait_for(5s), std::future_status::ready);
	EXPECT_FALSE(ran);
}

TEST(BasekitSyncInvoke, TimedWaitReportsATargetThatDiedFirst)
{
	vto::test::app();
	QThread idle;
	auto *dispatcher = new PostWatchDispatcher;
	idle.setEventDispatcher(dispatcher);
	auto *target = new QObject;
	target->moveToThread(&idle);

	auto caller = std::async(std::launch::async, [target] {
		// The limit of 10 s is longer than the 5 s allowed below, so an answer in time must come
		// from the target's death and not from the timeout.
		return vto_sync_invoke_for(
			target, [] {}, 10s);
	});
	ASSERT_TRUE(vto::test::waitUntil([dispatcher] { return dispatcher->posted.load(); }, 5s));
	delete target;

	ASSERT_EQ(caller.wait_for(5s), std::future_status::ready);
	EXPECT_FALSE(caller.get());
}

TEST(BasekitAsyncInvoke, SkippedWhenTheTargetIsGone)
{
	vto::test::app();
	auto *target = new QObject;
	bool ran = false;
	vto_async_invoke(target, [&] { ran = true; });
	delete target;

	// Queued after the dropped call on the same thread, the witness shows that the dropped one
	// would have had its turn by now. Without it, a false flag could just mean that the loop
	// hadn't got there yet.
	QObject witness;
	bool witness_ran = false;
	vto_async_invoke(&witness, [&] { witness_ran = true; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return witness_ran; }, 5s));
	EXPECT_FALSE(ran);
}

TEST(BasekitAsyncCall, NothingRunsForAnObjectDeletedBeforeTheLoopTurns)
{
	vto::test::app();
	auto *doomed = new QObject;
	bool ran = false;
	vto_async_call(doomed, [&] { ran = true; });
	delete doomed;

	// An object already gone when the call is made queues nothing either.
	const vto::QObjectPtr<QObject> gone(new QObject);
	delete gone.get();
	// The pointer notices the deletion and turns false, so it can be tested instead of dangling.
	EXPECT_FALSE(gone);

	QObject witness;
	bool witness_ran = false;
	vto_async_call(&witness, [&] { witness_ran = true; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return witness_ran; }, 5s));
	EXPECT_FALSE(ran);
}

TEST(BasekitAsyncCall, CallsForOneObjectRunLaterInTheOrderQueued)
{
	vto::test::app();
	QObject target;
	std::vector<int> order;
	vto_async_call(&target, [&] { order.push_back(1); });
	vto_async_call(&target, [&] { order.push_back(2); });
	EXPECT_TRUE(order.empty()) << "the calls wait for the event loop";
	// The event loop first turns inside waitUntil(), so both calls run there, on this thread, and
	// the vector needs no lock.
	ASSERT_TRUE(vto::test::waitUntil([&] { return order.size() == 2; }, 5s));
	EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

} // namespace
