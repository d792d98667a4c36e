// The engine's UI tasks reach the application's thread.

#include "obs-app-engine.hpp"
#include "obs-app.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QThread>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct TaskRecord {
	std::atomic<int> runs{0};
	std::atomic<bool> onMainThread{false};
	QThread *mainThread = nullptr;
};

void record_task(void *param)
{
	auto *record = static_cast<TaskRecord *>(param);
	record->onMainThread = QThread::currentThread() == record->mainThread;
	record->runs.fetch_add(1);
}

// Whether a thread of this process is asleep (blocked), from its /proc state.
bool threadSleeps(pid_t thread)
{
	if (thread == 0)
		return false;
	std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
	std::string line;
	std::getline(stat, line);
	// The state follows the parenthesised command name.
	const auto close = line.rfind(')');
	return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

class UiTaskHandlerTest : public testing::Test {
protected:
	void SetUp() override
	{
		static int argc = 1;
		static char name[] = "obsui-engine-test";
		static char *argv[] = {name, nullptr};
		vto::test::releaseApp();
		app = std::make_unique<OBSApp>(argc, argv, nullptr);
		record.mainThread = app->thread();
	}

	std::unique_ptr<OBSApp> app;
	TaskRecord record;
};

TEST_F(UiTaskHandlerTest, WaitingFromTheMainThreadRunsTheTaskBeforeReturning)
{
	ui_task_handler(record_task, &record, true);
	EXPECT_EQ(record.runs.load(), 1);
	EXPECT_TRUE(record.onMainThread.load());
}

TEST_F(UiTaskHandlerTest, WithoutWaitingAnotherThreadGoesOnAndTheLoopRunsTheTask)
{
	std::thread engine([this] { ui_task_handler(record_task, &record, false); });
	engine.join();
	EXPECT_EQ(record.runs.load(), 0) << "queued, not run on the engine thread";

	EXPECT_TRUE(vto::test::waitUntil([this] { return record.runs.load() == 1; }, 5s));
	EXPECT_TRUE(record.onMainThread.load());
}

TEST_F(UiTaskHandlerTest, WaitingFromAnotherThreadBlocksUntilTheMainThreadRanIt)
{
	std::atomic<bool> returned{false};
	std::atomic<int> runsSeenOnReturn{-1};
	std::atomic<pid_t> engineThread{0};
	std::thread engine([&] {
		engineThread = static_cast<pid_t>(syscall(SYS_gettid));
		ui_task_handler(record_task, &record, true);
		runsSeenOnReturn = record.runs.load();
		returned = true;
	});

	// Nothing runs the task while the main thread is not processing events:
	// the engine thread goes to sleep in the handler, or returns at once if
	// the handler does not wait. This thread runs no events meanwhile.
	const auto deadline = std::chrono::steady_clock::now() + 5s;
	while (!returned && !threadSleeps(engineThread) && std::chrono::steady_clock::now() < deadline)
		std::this_thread::yield();
	EXPECT_FALSE(returned.load());
	EXPECT_EQ(record.runs.load(), 0);

	const bool ran = vto::test::waitUntil([&] { return returned.load(); }, 5s);
	EXPECT_TRUE(ran);
	if (!ran) {
		// Still blocked on the main thread: joining would never end.
		engine.detach();
		return;
	}
	engine.join();
	EXPECT_EQ(runsSeenOnReturn.load(), 1);
	EXPECT_TRUE(record.onMainThread.load());
}

} // namespace
