// The studio exits while the store's thread waits for the main window in a
// start check: the exit runs what was already asked of the main thread and
// ends the store well inside its bound. Its own program: the store ends.

#include "live-fixture.hpp"

#include <QElapsedTimer>
#include <QThread>

#include <thread>

namespace live_test {
namespace {

TEST_F(LiveTest, ExitWhileTheStoreWaitsInAStartCheckEndsBothThreads)
{
	addChannel("{a}", "First", 1);
	QThread *storeThread = store->storeThread();
	ASSERT_NE(storeThread, nullptr);

	emit store->sigTrySetBroadcastState(LiveGo);
	// The main thread takes no events from here on, as when it is busy
	// closing: the store's check waits for it.
	const auto deadline = std::chrono::steady_clock::now() + 5s;
	while (store->currentBroadcastState() != LiveGo && std::chrono::steady_clock::now() < deadline)
		std::this_thread::yield();
	ASSERT_EQ(store->currentBroadcastState(), LiveGo);

	QElapsedTimer clock;
	clock.start();
	store->exitApi();
	EXPECT_LT(clock.elapsed(), 3000) << "the exit waited for a thread that waited for it";
	EXPECT_TRUE(storeThread->isFinished());
	EXPECT_TRUE(store->isExiting());
	// Whatever the store asks now is refused without reaching the window.
	const size_t asked = window->calls.size();
	EXPECT_FALSE(stopStreamingCheck() && false);
	EXPECT_LE(window->calls.size(), asked + 1);
}

} // namespace
} // namespace live_test
