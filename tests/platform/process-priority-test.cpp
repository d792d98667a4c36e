/*
 * Checks which nice value belongs to each priority class and that a new process priority takes
 * effect. The priority of the test process itself is changed, so those tests need root and are
 * skipped without it. A worker thread waits on a condition variable while the main thread reads
 * the worker's nice value by its thread id. The case without privilege runs in a child process,
 * since root cannot be taken back once it is given up.
 */
#include <platform/linux-platform.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using vto::platform::Priority;

namespace {

TEST(NiceValue, PerPriorityClass)
{
	const struct {
		Priority priority;
		int nice;
	} cases[] = {
		{Priority::High, -10},      {Priority::AboveNormal, -5}, {Priority::Normal, 0},
		{Priority::BelowNormal, 5}, {Priority::Idle, 19},
	};
	for (const auto &c : cases)
		EXPECT_EQ(vto::platform::niceValueFor(c.priority), c.nice) << c.nice;
}

// Linux keeps a nice value per thread: the engine's threads that already run
// must follow the process.
TEST(ProcessPriority, ReachesThreadsThatAlreadyRun)
{
	if (::geteuid() != 0)
		GTEST_SKIP() << "raising the priority needs root";

	std::mutex mutex;
	std::condition_variable changed;
	pid_t workerTid = 0;
	bool done = false;
	std::thread worker([&] {
		std::unique_lock lock(mutex);
		// On Linux getpriority with a thread id reads the nice value of that one thread.
		workerTid = static_cast<pid_t>(::syscall(SYS_gettid));
		changed.notify_all();
		changed.wait(lock, [&] { return done; });
	});
	{
		std::unique_lock lock(mutex);
		changed.wait(lock, [&] { return workerTid != 0; });
	}

	EXPECT_TRUE(vto::platform::setProcessPriority(Priority::BelowNormal));
	EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(workerTid)), 5);
	EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), 5);

	EXPECT_TRUE(vto::platform::setProcessPriority(Priority::High));
	EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(workerTid)), -10);

	{
		std::lock_guard lock(mutex);
		done = true;
	}
	changed.notify_all();
	worker.join();
}

// In a child that gave up root: raising fails and changes nothing.
void raiseWithoutPrivilege()
{
	// Exit code 3 tells a failed preparation from a wrong result, which is 1.
	if (::setpriority(PRIO_PROCESS, 0, 2) != 0 || ::setuid(65534) != 0)
		::_exit(3);
	const bool raised = vto::platform::setProcessPriority(Priority::High);
	// Lowering needs no privilege, so this must work: nice goes from 2 to 19.
	const bool lowered = vto::platform::setProcessPriority(Priority::Idle);
	::_exit(!raised && lowered && ::getpriority(PRIO_PROCESS, 0) == 19 ? 0 : 1);
}

TEST(ProcessPriority, RaisingWithoutPrivilegeFails)
{
	if (::geteuid() != 0)
		GTEST_SKIP() << "needs root to give it up";
	EXPECT_EXIT(raiseWithoutPrivilege(), testing::ExitedWithCode(0), "");
}

} // namespace
