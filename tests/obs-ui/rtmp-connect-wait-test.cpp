// A stream's stop waits for the engine's RTMP connect threads to end.

#include "rtmp-connect-wait.hpp"

#include <harness/test-env.h>

#include <QString>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A thread under the name the engine gives its connect thread, for `life`.
class NamedThread {
public:
	// Returns only once the thread carries its name, so a count taken right after construction
	// already includes it.
	explicit NamedThread(std::chrono::milliseconds life)
		: thread([this, life] {
			  // Linux allows 15 characters in a thread name, and this one uses all 15; a longer
			  // one would be refused.
			  pthread_setname_np(pthread_self(), "rtmp-stream: co");
			  named = true;
			  std::this_thread::sleep_for(life);
		  })
	{
		while (!named)
			std::this_thread::yield();
	}
	// Blocks until `life` is over, so no named thread leaks into the next test's count.
	~NamedThread() { thread.join(); }

private:
	// Declared before `thread`: members are built in declaration order, and the thread writes this
	// flag as soon as it starts.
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
	// Far below the 2 s bound, so a wait that always slept to its bound would fail.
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
	// The lower limit is under 300 ms because part of the thread's life passes before timing
	// starts. The upper one is under the 5 s bound, so the return came from the thread's end.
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
	// Less than the thread's 1.5 s life, so the wait gave up at its 300 ms bound.
	EXPECT_LT(waited, 1.2);
}

// A loopback listener that takes connections and never answers.
class SilentListener {
public:
	// The port is left at 0 for the kernel to choose, and getsockname writes the choice back into
	// `address` for clients. Nothing calls accept: the kernel completes connections into the
	// backlog, so a client connects and then waits for data.
	SilentListener()
	{
		fd = ::socket(AF_INET, SOCK_STREAM, 0);
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
		::listen(fd, 8);
		socklen_t length = sizeof(address);
		::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
	}
	~SilentListener() { ::close(fd); }
	sockaddr_in address{};

private:
	int fd = -1;
};

// A thread under the connect thread's name, waiting for the handshake's
// answer from the silent listener.
class WaitingConnect {
public:
	// Keeps a reference to the server, which must therefore outlive the thread; the tests declare
	// it first.
	explicit WaitingConnect(const SilentListener &server)
		: thread([this, &server] {
			  pthread_setname_np(pthread_self(), "rtmp-stream: co");
			  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
			  const sockaddr_in to = server.address;
			  ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof(to));
			  // Socket and thread id are published before `named`, so both are valid once the
			  // constructor returns.
			  socket = fd;
			  task = int(::gettid());
			  named = true;
			  char byte = 0;
			  received = ::recv(fd, &byte, 1, 0);
			  ::close(fd);
		  })
	{
		while (!named)
			std::this_thread::yield();
	}
	~WaitingConnect() { join(); }
	// May be called more than once, as the destructor calls it again. It waits for recv to return,
	// which needs the socket to be shut down first.
	void join()
	{
		if (thread.joinable())
			thread.join();
	}
	// -2 is a value recv never returns (0 on shutdown, -1 on error), so it marks a thread still
	// waiting.
	bool ended() const { return received.load() != -2; }
	std::atomic<int> socket{-1};
	std::atomic<int> task{0};

private:
	std::atomic<bool> named{false};
	std::atomic<ssize_t> received{-2};
	std::thread thread;
};

TEST(RtmpConnectWait, OnlyTheConnectsThatCameAfterAreEndedAndThenAtOnce)
{
	SilentListener server;
	WaitingConnect earlier(server);
	// Taken while only `earlier` runs; the ids in this list are the ones to be spared.
	const std::vector<int> before = vto_rtmp_connect_thread_ids();
	ASSERT_EQ(before.size(), 1u);
	WaitingConnect own(server);
	bool ended = false;
	const double waited = secondsOf([&] { ended = vto_end_rtmp_connects(before, 5s); });
	EXPECT_TRUE(ended);
	// The thread would wait in recv indefinitely, so a quick return means its connect was ended,
	// not waited out.
	EXPECT_LT(waited, 1.0);
	EXPECT_TRUE(own.ended());
	EXPECT_EQ(vto_rtmp_connect_thread_ids(), before);
	EXPECT_FALSE(earlier.ended()) << "a connect that was there before is not this output's";

	// With nothing before, every connect is ended.
	EXPECT_TRUE(vto_end_rtmp_connects({}, 5s));
	EXPECT_TRUE(earlier.ended());
}

// The thread ends and its socket's number goes to another socket between
// the read of what the thread waits on and the shutdown.
TEST(RtmpConnectWait, ASocketNumberTakenByAnotherMeanwhileIsLeftAlone)
{
	SilentListener server;
	WaitingConnect connect(server);
	// Blocked in its receive, as the kernel shows it.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const QByteArray call =
				vto::test::readFile(QString("/proc/self/task/%1/syscall").arg(connect.task));
			// The kernel's line starts with the system call's number. The added space keeps a
			// number such as 45 from matching 451.
			return call.startsWith(QByteArray::number(SYS_recvfrom) + " ");
		},
		5s));
	const int number = connect.socket;
	int other = -1;
	// The callback runs between reading the thread's socket and shutting it down. It wakes the
	// thread, joins it so that the number is free, and puts a new connection on that number.
	const bool shut = vto_shut_rtmp_connect_socket(connect.task, [&] {
		::shutdown(number, SHUT_RDWR);
		connect.join();
		const int fresh = ::socket(AF_INET, SOCK_STREAM, 0);
		::connect(fresh, reinterpret_cast<const sockaddr *>(&server.address), sizeof(server.address));
		// A new socket usually gets the lowest free number, which may already be the wanted one;
		// otherwise dup2 moves it there.
		other = fresh == number ? fresh : ::dup2(fresh, number);
		if (fresh != number)
			::close(fresh);
	});
	ASSERT_EQ(other, number);
	EXPECT_FALSE(shut);
	// Sending fails on a socket that was shut down, and MSG_NOSIGNAL makes that an error return
	// instead of a SIGPIPE that ends the test program.
	EXPECT_EQ(::send(other, "x", 1, MSG_NOSIGNAL), 1) << "the other socket still sends";
	::close(other);
}

} // namespace
