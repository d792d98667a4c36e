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
		previous = std::move(watcher);
		// It waits for the lock, so it sees the state armed.
		watcher = std::thread([this, timeout] { watch(timeout); });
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

void ExitWatchdog::watch(std::chrono::milliseconds timeout)
{
	std::unique_lock lock(mutex);
	if (changed.wait_until(lock, std::chrono::steady_clock::now() + timeout, [this] { return state == 0; }))
		return;
	const std::string code = std::to_string(static_cast<unsigned>(VTOCode::exit_timeout));
	vto_logex(false, VTO_LOG_ERROR, k_module, __FILE__, __LINE__, {{"exitTimeout", code.c_str()}}, 0,
		  "VELTO exit timeout");
	vto_log_cleanup();
	// A zero status would read as a clean exit to the watchdog daemon.
	vto_process_terminate(VTOCode::exit_timeout);
}
