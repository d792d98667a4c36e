// The auto-configuration tests' waits: a flag raised before its wait is not
// lost, a cancel ends any wait, and a wait nothing answers ends at its bound.
#include "window-basic-auto-config-test-wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace auto_config_wait_test {
namespace {

using namespace std::chrono_literals;
using auto_config::TestWaiter;

// The time scale is static and shared by every waiter in the process, so it goes back to 1.0 after
// each test, or a shortened scale would leak into the next one.
class TestWaits : public testing::Test {
protected:
	void TearDown() override { TestWaiter::setTimeScaleForTesting(1.0); }
};

TEST_F(TestWaits, AnEarlyDeactivateStillEndsTheStopWait)
{
	TestWaiter waiter;
	// The output callbacks are plain functions that receive the waiter as their first argument, so
	// a test can call them without an output.
	TestWaiter::onDeactivated(&waiter, nullptr);
	const auto begun = std::chrono::steady_clock::now();
	EXPECT_EQ(waiter.waitFor(TestWaiter::Stopped | TestWaiter::Deactivated, 10s), TestWaiter::Deactivated);
	EXPECT_LT(std::chrono::steady_clock::now() - begun, 1s);
}

TEST_F(TestWaits, ASignalFromAnotherThreadWakesTheWait)
{
	const struct {
		void (*signal)(void *, calldata *);
		int wanted;
		int got;
	} table[] = {
		{TestWaiter::onStarted, TestWaiter::Connected | TestWaiter::Stopped, TestWaiter::Connected},
		{TestWaiter::onStopped, TestWaiter::Connected | TestWaiter::Stopped, TestWaiter::Stopped},
	};
	for (const auto &row : table) {
		TestWaiter waiter;
		// The thread may signal before or after waitFor begins; both orders must give the same
		// flag. It is joined before the waiter it points to is destroyed.
		std::thread output([&] { row.signal(&waiter, nullptr); });
		EXPECT_EQ(waiter.waitFor(row.wanted, 10s), row.got);
		output.join();
	}
}

TEST_F(TestWaits, ACancelEndsAnyWaitAndStays)
{
	TestWaiter waiter;
	std::thread page([&] { waiter.raise(TestWaiter::Cancelled); });
	const auto begun = std::chrono::steady_clock::now();
	EXPECT_EQ(waiter.waitFor(TestWaiter::Stopped, 10s), TestWaiter::Cancelled);
	EXPECT_LT(std::chrono::steady_clock::now() - begun, 5s);
	page.join();
	// clear() is asked to drop both flags but keeps the cancel; it takes reset() to remove it.
	waiter.clear(TestWaiter::Cancelled | TestWaiter::Stopped);
	EXPECT_TRUE(waiter.has(TestWaiter::Cancelled)) << "a cancel is never cleared by an attempt";
	waiter.reset();
	EXPECT_FALSE(waiter.has(TestWaiter::Cancelled));
}

TEST_F(TestWaits, AnUnansweredWaitEndsAtItsScaledBound)
{
	TestWaiter::setTimeScaleForTesting(0.01);
	EXPECT_EQ(TestWaiter::scaled(10s), 100ms);
	TestWaiter waiter;
	const auto begun = std::chrono::steady_clock::now();
	EXPECT_EQ(waiter.waitFor(TestWaiter::Stopped, 5s), 0);
	const auto took = std::chrono::steady_clock::now() - begun;
	// 5 s at a scale of 0.01 is 50 ms. The lower bound leaves 5 ms for clock granularity and
	// proves that the wait did not return early.
	EXPECT_GE(took, 45ms);
	EXPECT_LT(took, 2s);
}

} // namespace
} // namespace auto_config_wait_test
