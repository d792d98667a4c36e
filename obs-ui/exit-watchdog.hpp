#pragma once
// Ends the process when the shutdown it guards hangs: armed for a stretch of
// the shutdown, released when that stretch is done. A stretch that reports
// progress is not hung: its time-out counts from the latest progress, up to
// a limit.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class ExitWatchdog {
public:
	static constexpr std::chrono::milliseconds k_default_timeout{10000};
	// Even a stretch that keeps reporting progress ends this long after arming.
	static constexpr std::chrono::milliseconds k_default_progress_limit{120000};

	ExitWatchdog() = default;
	~ExitWatchdog() { release(); }
	ExitWatchdog(const ExitWatchdog &) = delete;
	ExitWatchdog &operator=(const ExitWatchdog &) = delete;

	// Waits while another stretch holds it, then starts the watcher.
	void arm(std::chrono::milliseconds timeout, std::chrono::milliseconds progressLimit = k_default_progress_limit);
	// With the default time-out, or the one a test set.
	void arm() { arm(defaultTimeout()); }
	// A test that runs the whole studio on a machine its suite loads: its
	// closes wait this long for a step (zero: the default again), and the
	// case's own bound ends a hang. Set before the studio starts.
	static void setDefaultTimeoutForTesting(std::chrono::milliseconds timeout);
	static std::chrono::milliseconds defaultTimeout();
	// Stops the watcher and joins it; nothing when not armed.
	void release();
	bool armed();
	// Any thread: the armed stretch has moved on, past `step` (a text that
	// lives as long as the program) when one is given: its time-out counts
	// from here, and a hang is told as one after that step. Progress from
	// before the stretch was armed counts for nothing.
	void proceed(const char *step = nullptr);

private:
	// On time-out: "VELTO exit timeout" with "exitTimeout" = "4353" in the
	// log, the log closed, then the exit time-out code (status 101).
	void watch(std::chrono::milliseconds timeout, std::chrono::milliseconds progressLimit, uint64_t stretch);

	std::mutex mutex;
	std::condition_variable changed;
	int32_t state = 0; // 0 free, -1 armed
	// A watcher waits for its own stretch: a later arm may take the state
	// before the watcher of a released one wakes.
	uint64_t armedStretch = 0;
	uint64_t releasedStretch = 0;
	std::chrono::steady_clock::time_point lastProgress{};
	const char *lastStep = nullptr;
	std::thread watcher;
};
