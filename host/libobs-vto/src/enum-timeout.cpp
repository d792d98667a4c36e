/*
 * Keeps one process-wide record of the device being enumerated and its time limit. A begin and an
 * end call bracket the work, and meanwhile another thread can ask whether the limit has passed;
 * one mutex guards the whole record.
 */
#include "libobs-vto/enum-timeout.h"

#include <util/platform.h>

#include <chrono>
#include <cwchar>
#include <mutex>
#include <string>

namespace {

struct Watch {
	std::mutex mutex;
	bool running = false;
	std::string device;
	uint64_t limitMs = 0;
	std::chrono::steady_clock::time_point since;
};

Watch &watch()
{
	static Watch *w = new Watch; // read from any thread until the process ends
	return *w;
}

} // namespace

void vto_enum_device_watch_begin(const char *deviceName, uint64_t limitMs)
{
	Watch &w = watch();
	std::lock_guard lock(w.mutex);
	w.running = true;
	w.device = deviceName ? deviceName : "";
	w.limitMs = limitMs;
	w.since = std::chrono::steady_clock::now();
}

void vto_enum_device_watch_end()
{
	Watch &w = watch();
	std::lock_guard lock(w.mutex);
	w.running = false;
	w.device.clear();
}

bool vto_get_enum_timeout_device(wchar_t *name, size_t capacity)
{
	Watch &w = watch();
	std::string device;
	{
		std::lock_guard lock(w.mutex);
		// A limit of 0 turns the report off, however long the device takes.
		if (!w.running || w.limitMs == 0)
			return false;
		const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
			std::chrono::steady_clock::now() - w.since);
		// Reaching the limit counts: with 500, an elapsed 499 is no timeout and 500 is.
		if (uint64_t(elapsed.count()) < w.limitMs)
			return false;
		device = w.device;
	}
	if (name && capacity > 0) {
		wchar_t *wide = nullptr;
		os_utf8_to_wcs_ptr(device.c_str(), device.size(), &wide);
		std::wcsncpy(name, wide ? wide : L"", capacity - 1);
		// wcsncpy writes no terminator when the text fills the space.
		name[capacity - 1] = L'\0';
		bfree(wide);
	}
	return true;
}
