// The main window's save deferral: when a save request writes the project.

#include "window-basic-main.hpp"

#include <harness/events.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

class RecordingWindow : public OBSBasic {
public:
	using OBSBasic::EndStartupDeferral;

	std::atomic<int> writesOffMainThread = 0;

protected:
	void SaveProjectNow() override
	{
		if (QThread::currentThread() != thread())
			++writesOffMainThread;
		OBSBasic::SaveProjectNow();
	}
};

void drainEvents()
{
	EXPECT_TRUE(vto::test::drainEvents()) << "the UI thread's queue did not empty";
}

// B begins a deferral, E ends one, S asks for a save, I saves immediately.
void apply(RecordingWindow &window, const std::string &ops)
{
	for (char op : ops) {
		switch (op) {
		case 'B':
			window.DeferSaveBegin();
			break;
		case 'E':
			window.DeferSaveEnd();
			break;
		case 'S':
			window.SaveProject();
			break;
		case 'I':
			window.SaveProjectImmediately();
			break;
		}
	}
}

TEST(MainwinSaveDeferral, NothingIsWrittenBeforeStartUpEndsNorByItsEnd)
{
	vto::test::app();
	RecordingWindow window;
	EXPECT_TRUE(window.IsSaveDeferred());
	apply(window, "SIBSE");
	drainEvents();
	EXPECT_EQ(window.ProjectSaveCount(), 0);

	window.EndStartupDeferral();
	drainEvents();
	EXPECT_FALSE(window.IsSaveDeferred());
	EXPECT_EQ(window.ProjectSaveCount(), 0);
}

TEST(MainwinSaveDeferral, SavesFollowTheDeferralCounter)
{
	struct Case {
		const char *ops;
		int savedAtOnce; // before the event loop runs
		int savedAfterLoop;
	};
	const Case cases[] = {
		{"S", 0, 1},    // written on the next turn of the loop
		{"SSS", 0, 1},  // a burst writes once
		{"I", 1, 1},    // written before returning
		{"BE", 0, 1},   // the end of a pair saves
		{"BSE", 0, 1},  // a request inside a pair is covered by its end
		{"BIE", 0, 1},  // even an immediate one waits for the end
		{"BBE", 0, 0},  // the inner end of nested pairs does not save
		{"BBEE", 0, 1}, // the outer one does, once
		{"SB", 0, 0},   // a deferral begun before the queued save ran wins
		{"SBE", 0, 1},  // ... and its end writes the pending save once
		{"EBE", 0, 1},  // a stray end changes nothing
		{"BEBE", 0, 1}, // both saves in one turn collapse
	};
	vto::test::app();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.ops);
		RecordingWindow window;
		window.EndStartupDeferral();
		apply(window, c.ops);
		EXPECT_EQ(window.ProjectSaveCount(), c.savedAtOnce);
		drainEvents();
		EXPECT_EQ(window.ProjectSaveCount(), c.savedAfterLoop);
		EXPECT_EQ(window.writesOffMainThread, 0);
	}
}

TEST(MainwinSaveDeferral, CallsFromAnotherThreadAreQueuedInOrder)
{
	vto::test::app();
	RecordingWindow window;
	window.EndStartupDeferral();

	// Posted in order, the counter climbs to `depth` and falls back: only the
	// last end reaches 0, and the requests in between are covered by it.
	constexpr int depth = 200;
	std::thread([&] {
		for (int i = 0; i < depth; ++i) {
			window.DeferSaveBegin();
			window.SaveProject();
		}
	}).join();
	EXPECT_FALSE(window.IsSaveDeferred()) << "the counter changed off the main thread";
	drainEvents();
	EXPECT_TRUE(window.IsSaveDeferred());

	std::thread([&] {
		for (int i = 0; i < depth; ++i)
			window.DeferSaveEnd();
	}).join();
	EXPECT_TRUE(window.IsSaveDeferred()) << "the counter changed off the main thread";
	EXPECT_TRUE(vto::test::waitUntil([&] { return window.ProjectSaveCount() > 0; }, 5s));
	drainEvents();
	EXPECT_EQ(window.ProjectSaveCount(), 1);
	EXPECT_FALSE(window.IsSaveDeferred());
	EXPECT_EQ(window.writesOffMainThread, 0);
}

TEST(MainwinSaveDeferral, CounterStaysBalancedWhenBothThreadsDeferAtOnce)
{
	vto::test::app();
	RecordingWindow window;
	window.EndStartupDeferral();

	constexpr int pairs = 20000;
	std::atomic<bool> done = false;
	std::thread worker([&] {
		for (int i = 0; i < pairs; ++i) {
			window.DeferSaveBegin();
			window.DeferSaveEnd();
		}
		done = true;
	});
	// The main thread's own pairs interleave with the worker's queued ones.
	const auto deadline = std::chrono::steady_clock::now() + 20s;
	while (!done && std::chrono::steady_clock::now() < deadline) {
		for (int i = 0; i < 64; ++i) {
			window.DeferSaveBegin();
			window.DeferSaveEnd();
		}
		QCoreApplication::processEvents();
	}
	worker.join();
	ASSERT_TRUE(done);
	drainEvents();

	EXPECT_FALSE(window.IsSaveDeferred()) << "every begin met its end";
	EXPECT_GE(window.ProjectSaveCount(), 1);
	EXPECT_EQ(window.writesOffMainThread, 0);

	const int before = window.ProjectSaveCount();
	apply(window, "BE");
	drainEvents();
	EXPECT_EQ(window.ProjectSaveCount(), before + 1);
}

} // namespace
