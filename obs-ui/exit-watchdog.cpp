#include "exit-watchdog.hpp"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

namespace {

constexpr const char *k_module = "main/main-frame";

std::atomic<int64_t> g_timeout_for_testing_ms{0};

} // namespace

void ExitWatchdog::setDefaultTimeoutForTesting(std::chrono::milliseconds timeout)
{
	g_timeout_for_testing_ms = timeout.count();
}

std::chrono::milliseconds ExitWatchdog::defaultTimeout()
{
	const int64_t set = g_timeout_for_testing_ms;
	return set > 0 ? std::chrono::milliseconds(set) : k_default_timeout;
}

void ExitWatchdog::arm(std::chrono::milliseconds timeout, std::chrono::milliseconds progressLimit)
{
	std::thread previous;
	{
		std::unique_lock lock(mutex);
		changed.wait(lock, [this] { return state == 0; });
		state = -1;
		lastStep = nullptr;
		const uint64_t stretch = ++armedStretch;
		previous = std::move(watcher);
		watcher = std::thread(
			[this, timeout, progressLimit, stretch] { watch(timeout, progressLimit, stretch); });
	}
	if (previous.joinable())
		previous.join();
}

void ExitWatchdog::release()
{
	std::thread released;
	{
		std::lock_guard lock(mutex);
		state = 0;
		releasedStretch = armedStretch;
		released = std::move(watcher);
	}
	changed.notify_all();
	if (released.joinable()) {
		// The watcher ends the process itself; it never releases.
		if (released.get_id() == std::this_thread::get_id())
			released.detach();
		else
			released.join();
	}
}

bool ExitWatchdog::armed()
{
	std::lock_guard lock(mutex);
	return state != 0;
}

void ExitWatchdog::proceed(const char *step)
{
	std::lock_guard lock(mutex);
	lastProgress = std::chrono::steady_clock::now();
	if (step)
		lastStep = step;
}

void ExitWatchdog::watch(std::chrono::milliseconds timeout, std::chrono::milliseconds progressLimit, uint64_t stretch)
{
	using clock = std::chrono::steady_clock;
	std::unique_lock lock(mutex);
	const clock::time_point armedAt = clock::now();
	const clock::time_point end = armedAt + std::max(timeout, progressLimit);
	clock::time_point deadline = armedAt + timeout;
	for (;;) {
		if (changed.wait_until(lock, deadline, [this, stretch] { return releasedStretch >= stretch; }))
			return;
		// Progress made before this stretch was armed ends before the first deadline.
		const clock::time_point next = std::min(lastProgress + timeout, end);
		if (next <= clock::now())
			break;
		deadline = next;
	}
	const std::string code = std::to_string(static_cast<unsigned>(VTOCode::exit_timeout));
	vto_logex(false, VTO_LOG_ERROR, k_module, __FILE__, __LINE__, {{"exitTimeout", code.c_str()}}, 0,
		  "VELTO exit timeout");
	// The journal may be a case's or a user's file nobody looks at: a process
	// that ends itself says so where its output goes, too.
	if (lastStep)
		std::fprintf(stderr, "VeltoCast: the shutdown hung after \"%s\"; the exit watchdog ends the process\n",
			     lastStep);
	else
		std::fputs("VeltoCast: the shutdown hung; the exit watchdog ends the process\n", stderr);
	vto_log_cleanup();
	// A zero status would read as a clean exit to the watchdog daemon.
	vto_process_terminate(VTOCode::exit_timeout);
}
