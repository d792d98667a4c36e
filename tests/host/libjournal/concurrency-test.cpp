// Many threads logging at once: whole lines, nothing lost, each thread's
// records in its own order, also across the switch from buffer to file.

#include "journal-fixture.h"

#include <harness/test-env.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace {

void logFromThreads(int threads, int perThread, std::atomic<int> *started = nullptr)
{
	std::vector<std::thread> workers;
	for (int t = 0; t < threads; ++t) {
		workers.emplace_back([t, perThread, started] {
			const std::string name = "worker" + std::to_string(t);
			for (int i = 0; i < perThread; ++i) {
				const std::string index = std::to_string(i);
				vto_logex(false, VTO_LOG_INFO, "load", "concurrency-test.cpp", __LINE__,
					  {{"worker", name.c_str()}, {"index", index.c_str()}}, 2,
					  "%s record %d with some padding to make lines longer than a few bytes",
					  name.c_str(), i);
				if (started)
					++*started;
			}
		});
	}
	for (auto &worker : workers)
		worker.join();
}

// Every worker's indexes appear once each, in increasing order.
void expectCompleteAndOrdered(const std::vector<Record> &records, int threads, int perThread)
{
	std::map<std::string, int> next;
	for (const Record &record : records) {
		const std::string worker = record["fields"]["worker"];
		const int index = std::stoi(record["fields"]["index"].get<std::string>());
		ASSERT_EQ(index, next[worker]) << worker;
		++next[worker];
	}
	ASSERT_EQ(next.size(), size_t(threads));
	for (const auto &[worker, count] : next)
		EXPECT_EQ(count, perThread) << worker;
}

} // namespace

TEST_F(JournalTest, ConcurrentWritersNeverTearLines)
{
	openLog();
	logFromThreads(8, 2000);
	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), 16000u);
	expectCompleteAndOrdered(records, 8, 2000);
}

TEST_F(JournalTest, NothingIsLostWhileTheFileOpensAndClosesUnderLoad)
{
	std::atomic<int> logged = 0;
	std::thread load([&] { logFromThreads(8, 1000, &logged); });

	const auto waitFor = [&](int count) {
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (logged < count && std::chrono::steady_clock::now() < deadline)
			std::this_thread::yield();
	};
	waitFor(500);
	EXPECT_TRUE(vto_log_set_directory(folder().c_str()));
	waitFor(3000);
	vto_log_cleanup();
	waitFor(5000);
	EXPECT_TRUE(vto_log_set_directory(folder().c_str()));
	load.join();

	const auto records = readRecords(folder() + "/session.log");
	ASSERT_EQ(records.size(), 8000u);
	expectCompleteAndOrdered(records, 8, 1000);
}
