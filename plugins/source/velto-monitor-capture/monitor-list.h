#pragma once
// The monitors of the desktop as RandR reports them, one list a process, and
// the display-change watch that rebuilds it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#define MONITOR_LOG_MODULE "monitor capture"

struct monitor_info {
	uintptr_t handle = 0; // the RandR monitor's name atom
	std::string name;     // the output's name; empty when the monitor has none
	bool is_primary = false;
	int32_t rotation = 0;
	int32_t hardware_id = 0; // the output's id, 0 without one
	int32_t adapter = -1;    // index of the output's CRTC
	int32_t output = -1;     // index of the output
	int32_t left = 0;
	int32_t top = 0;
	int32_t width = 0;
	int32_t height = 0;
};

// Primary first, the others in enumeration order. RandR names no primary
// when nobody set one: then the monitor at the desktop's origin is it, as on
// a desktop whose primary always sits at (0, 0), else the first.
std::vector<monitor_info> order_monitors(std::vector<monitor_info> enumerated);

class monitor_list {
public:
	// The list of the process's display; the first call builds it, logged.
	static monitor_list &instance();

	// A list of a given X display (null: $DISPLAY), built at once with
	// logging when log_first is set.
	explicit monitor_list(const char *display_name, bool log_first = true);
	~monitor_list();
	monitor_list(const monitor_list &) = delete;
	monitor_list &operator=(const monitor_list &) = delete;

	void refresh(bool log);
	std::vector<monitor_info> snapshot() const;

private:
	mutable std::mutex mutex_;
	std::vector<monitor_info> monitors_;
	struct _XDisplay *display_ = nullptr;
};

// Notices display changes (RRScreenChangeNotify on a connection of its own)
// and rebuilds a list for them, at most once every 2000 ms.
class display_change_watch {
public:
	using tick_source = uint32_t (*)();

	// Null list: monitor_list::instance(), taken when first needed.
	display_change_watch(const char *display_name, monitor_list *list, tick_source ticks);
	~display_change_watch();
	display_change_watch(const display_change_watch &) = delete;
	display_change_watch &operator=(const display_change_watch &) = delete;

	bool hooked() const { return display_ != nullptr; }
	// Reads the pending change events; sets the flag for a screen change.
	void drain();
	void refresh_if_display_changed();
	bool changed() const { return changed_.load(); }

private:
	struct _XDisplay *display_ = nullptr;
	int event_base_ = 0;
	std::mutex drain_mutex_;
	std::atomic<bool> changed_{false};
	uint32_t last_refresh_ = 0;
	monitor_list *list_;
	tick_source ticks_;
};

// Milliseconds of a monotonic clock, wrapping at 2^32.
uint32_t monitor_tick_count();

// The module's watch, made at load.
void install_display_change_hook();
void remove_display_change_hook();
void refresh_if_display_changed();
