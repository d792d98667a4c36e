/*
 * Keeps a list of the active X11 monitors, primary first, and renews it after screen changes. Each
 * refresh queries RandR, orders the result and stores it under a mutex; readers take copies. A
 * separate watch with its own X connection notes change events, but they are only collected when
 * refresh_if_display_changed() is called, which does nothing until the hook is installed.
 */
#include "monitor-list.h"

#include <libjournal/journal.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <memory>

namespace {

// Rotation is a bit mask that can also carry reflection bits, hence the bit tests: 90 degrees with
// an X reflection (0x12) still gives 90.
int32_t rotation_degrees(Rotation rotation)
{
	if (rotation & RR_Rotate_90)
		return 90;
	if (rotation & RR_Rotate_180)
		return 180;
	if (rotation & RR_Rotate_270)
		return 270;
	return 0;
}

template<typename T> int index_of(const T *items, int count, T item)
{
	for (int i = 0; i < count; ++i)
		if (items[i] == item)
			return i;
	return -1;
}

std::vector<monitor_info> enumerate(Display *display)
{
	std::vector<monitor_info> found;
	if (!display)
		return found;
	const Window root = DefaultRootWindow(display);
	int count = 0;
	// True asks for active monitors only.
	XRRMonitorInfo *monitors = XRRGetMonitors(display, root, True, &count);
	if (!monitors)
		return found;
	// May be null; monitors are then still listed with their geometry, but without output details.
	XRRScreenResources *resources = XRRGetScreenResourcesCurrent(display, root);
	for (int i = 0; i < count; ++i) {
		const XRRMonitorInfo &m = monitors[i];
		monitor_info info;
		info.handle = m.name;
		info.is_primary = m.primary;
		info.left = m.x;
		info.top = m.y;
		info.width = m.width;
		info.height = m.height;
		// A virtual monitor (xrandr --setmonitor ... none) has no output:
		// like a display path that cannot be matched, it keeps no name.
		if (m.noutput > 0 && resources) {
			// A monitor spanning several outputs is described by its first one.
			const RROutput output = m.outputs[0];
			info.hardware_id = int32_t(output);
			info.output = index_of(resources->outputs, resources->noutput, output);
			if (XRROutputInfo *out = XRRGetOutputInfo(display, resources, output)) {
				info.name.assign(out->name, size_t(out->nameLen));
				// An output without a CRTC leaves adapter and rotation at their initial values.
				if (out->crtc) {
					info.adapter = index_of(resources->crtcs, resources->ncrtc, out->crtc);
					if (XRRCrtcInfo *crtc = XRRGetCrtcInfo(display, resources, out->crtc)) {
						info.rotation = rotation_degrees(crtc->rotation);
						XRRFreeCrtcInfo(crtc);
					}
				}
				XRRFreeOutputInfo(out);
			}
		}
		found.push_back(std::move(info));
	}
	if (resources)
		XRRFreeScreenResources(resources);
	XRRFreeMonitors(monitors);
	return found;
}

// argument_count must equal the number of values after the format.
void log_info(int argument_count, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vto_logvaex(false, VTO_LOG_INFO, MONITOR_LOG_MODULE, __FILE__, __LINE__, {}, argument_count, format, args);
	va_end(args);
}

std::unique_ptr<display_change_watch> g_watch;

} // namespace

// Puts the primary monitor at the front and keeps the others in order. If none is marked, the one
// at 0,0 is chosen, else the first: A, B (primary), C becomes B, A, C.
std::vector<monitor_info> order_monitors(std::vector<monitor_info> enumerated)
{
	const bool named = std::any_of(enumerated.begin(), enumerated.end(), [](auto &m) { return m.is_primary; });
	if (!named && !enumerated.empty()) {
		auto origin = std::find_if(enumerated.begin(), enumerated.end(),
					   [](auto &m) { return m.left == 0 && m.top == 0; });
		(origin != enumerated.end() ? *origin : enumerated.front()).is_primary = true;
	}
	std::vector<monitor_info> ordered;
	ordered.reserve(enumerated.size());
	for (monitor_info &m : enumerated) {
		if (m.is_primary)
			ordered.insert(ordered.begin(), std::move(m));
		else
			ordered.push_back(std::move(m));
	}
	return ordered;
}

monitor_list &monitor_list::instance()
{
	// Created on first use; a null name selects the display from the environment.
	static monitor_list list(nullptr, true);
	return list;
}

monitor_list::monitor_list(const char *display_name, bool log_first) : display_(XOpenDisplay(display_name))
{
	refresh(log_first);
}

monitor_list::~monitor_list()
{
	if (display_)
		XCloseDisplay(display_);
}

void monitor_list::refresh(bool log)
{
	// Held through the X queries too, so snapshot() never sees a half-built list.
	std::lock_guard lock(mutex_);
	monitors_.clear();
	monitors_ = order_monitors(enumerate(display_));
	if (!log)
		return;
	log_info(1, "------------------- monitor list count : %d --------------------", int(monitors_.size()));
	for (const monitor_info &m : monitors_)
		log_info(7, "Monitor detail. [%s] %dx%d is_primary:%d hardware_id:%d adapter:%d output:%d",
			 m.name.empty() ? "no name" : m.name.c_str(), m.width, m.height, m.is_primary ? 1 : 0,
			 m.hardware_id, m.adapter, m.output);
}

std::vector<monitor_info> monitor_list::snapshot() const
{
	std::lock_guard lock(mutex_);
	return monitors_;
}

// Wraps after about 49.7 days, so only unsigned differences between ticks are meaningful.
uint32_t monitor_tick_count()
{
	using namespace std::chrono;
	return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

display_change_watch::display_change_watch(const char *display_name, monitor_list *list, tick_source ticks)
	: list_(list), ticks_(ticks ? ticks : monitor_tick_count)
{
	display_ = XOpenDisplay(display_name);
	int error_base = 0;
	if (display_ && XRRQueryExtension(display_, &event_base_, &error_base)) {
		XRRSelectInput(display_, DefaultRootWindow(display_), RRScreenChangeNotifyMask);
		// Sends the selection now; otherwise it would sit in Xlib's buffer and changes before the
		// first drain would go unreported.
		XFlush(display_);
		return;
	}
	// No server or no RandR: errno says the former, 0 the latter.
	const unsigned error = display_ ? 0u : unsigned(errno);
	if (display_)
		XCloseDisplay(display_);
	// A null display marks the watch as idle for drain() and the destructor.
	display_ = nullptr;
	vto_error(false, MONITOR_LOG_MODULE, __FILE__, __LINE__, 1, "Failed to hook display size change. error:%u",
		  error);
}

display_change_watch::~display_change_watch()
{
	if (display_)
		XCloseDisplay(display_);
}

void display_change_watch::drain()
{
	if (!display_)
		return;
	std::lock_guard lock(drain_mutex_);
	// Checking XPending() first keeps XNextEvent() from blocking. Several change events collapse
	// into one flag.
	while (XPending(display_) > 0) {
		XEvent event;
		XNextEvent(display_, &event);
		if (event.type == event_base_ + RRScreenChangeNotify)
			changed_ = true;
	}
}

void display_change_watch::refresh_if_display_changed()
{
	drain();
	if (!changed_.load())
		return;
	const uint32_t now = ticks_();
	// Within 2000 ms the flag stays set, so a later call does the refresh. Unsigned subtraction
	// survives the wrap: from 4294967000 to 1704 is 2000.
	if (uint32_t(now - last_refresh_) < 2000)
		return;
	// Cleared before refreshing, so a change noted meanwhile triggers another refresh.
	changed_ = false;
	last_refresh_ = now;
	(list_ ? *list_ : monitor_list::instance()).refresh(true);
}

void install_display_change_hook()
{
	// A repeated install keeps the existing watch.
	if (!g_watch)
		g_watch = std::make_unique<display_change_watch>(nullptr, nullptr, nullptr);
}

void remove_display_change_hook()
{
	g_watch.reset();
}

void refresh_if_display_changed()
{
	if (g_watch)
		g_watch->refresh_if_display_changed();
}
