// A stream's stop waits for the engine's RTMP connect threads to end.

#include "rtmp-connect-wait.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A thread under the name the engine gives its connect thread, for `life`.
class NamedThread {
public:
	explicit NamedThread(std::chrono::milliseconds life)
		: thread([this, life] {
			  pthread_setname_np(pthread_self(), "rtmp-stream: co");
			  named = true;
			  std::this_thread::sleep_for(life);
		  })
	{
		while (!named)
			std::this_thread::yield();
	}
	~NamedThread() { thread.join(); }

private:
	std::atomic<bool> named{false};
	std::thread thread;
};

double secondsOf(const std::function<void()> &work)
{
	const auto start = std::chrono::steady_clock::now();
	work();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(RtmpConnectWait, WithoutAConnectThreadTheStopGoesOnAtOnce)
{
	EXPECT_EQ(vto_rtmp_connect_threads(), 0);
	bool none = false;
	EXPECT_LT(secondsOf([&] { none = vto_wait_for_rtmp_connect_threads(2s); }), 0.5);
	EXPECT_TRUE(none);
}

TEST(RtmpConnectWait, AConnectThreadInItsLastStepsIsWaitedFor)
{
	NamedThread connect(300ms);
	EXPECT_EQ(vto_rtmp_connect_threads(), 1);
	bool none = false;
	const double waited = secondsOf([&] { none = vto_wait_for_rtmp_connect_threads(5s); });
	EXPECT_TRUE(none);
	EXPECT_GE(waited, 0.2);
	EXPECT_LT(waited, 4.0);
	EXPECT_EQ(vto_rtmp_connect_threads(), 0);
}

TEST(RtmpConnectWait, AConnectThreadThatGoesOnIsLeftAtTheBound)
{
	NamedThread connect(1500ms);
	bool none = true;
	const double waited = secondsOf([&] { none = vto_wait_for_rtmp_connect_threads(300ms); });
	EXPECT_FALSE(none);
	EXPECT_GE(waited, 0.29);
	EXPECT_LT(waited, 1.2);
}

} // namespace
