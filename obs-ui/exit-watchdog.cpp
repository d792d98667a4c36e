#include "exit-watchdog.hpp"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <string>

namespace {

constexpr const char *k_module = "main/main-frame";

} // namespace

void ExitWatchdog::arm(std::chrono::milliseconds timeout)
{
	std::thread previous;
	{
		std::unique_lock lock(mutex);
		changed.wait(lock, [this] { return state == 0; });
		state = -1;
		const uint64_t stretch = ++armedStretch;
		previous = std::move(watcher);
		watcher = std::thread([this, timeout, stretch] { watch(timeout, stretch); });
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

void ExitWatchdog::watch(std::chrono::milliseconds timeout, uint64_t stretch)
{
	std::unique_lock lock(mutex);
	if (changed.wait_until(lock, std::chrono::steady_clock::now() + timeout,
			       [this, stretch] { return releasedStretch >= stretch; }))
		return;
	const std::string code = std::to_string(static_cast<unsigned>(VTOCode::exit_timeout));
	vto_logex(false, VTO_LOG_ERROR, k_module, __FILE__, __LINE__, {{"exitTimeout", code.c_str()}}, 0,
		  "VELTO exit timeout");
	vto_log_cleanup();
	// A zero status would read as a clean exit to the watchdog daemon.
	vto_process_terminate(VTOCode::exit_timeout);
}
