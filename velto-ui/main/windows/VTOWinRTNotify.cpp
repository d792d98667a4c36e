#include "VTOWinRTNotify.h"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>

#include <obs.h>
#include <util/platform.h>

#include <mutex>
#include <unordered_set>

namespace {

constexpr const char *k_module = "VTOWinRTNotify";
constexpr const char *k_library = "libobs-winrt";

std::atomic<bool> g_warn_load_failure{true};
std::atomic<uint64_t> g_tasks_queued{0};

// A queued notice may reach the graphics thread after its notifier went (a
// view closed right after a display change): the task only calls notifiers
// still alive, and a notifier waits for a call in progress before it goes.
std::mutex g_live_mutex;
std::unordered_set<const VTOWinRTNotify *> g_live;

} // namespace

VTOWinRTNotify::VTOWinRTNotify(QObject *owner) : QObject(owner)
{
	module = os_dlopen(k_library);
	if (module) {
		displayChangedFn = reinterpret_cast<void (*)()>(os_dlsym(module, "winrt_capture_on_display_changed"));
		if (!displayChangedFn)
			log_error(false, k_module, __FILE__, __LINE__,
				  "Failed to load winrt_capture_on_display_changed");
	} else if (g_warn_load_failure.exchange(false)) {
		log_warn(false, k_module, __FILE__, __LINE__, "load %s failed", k_library);
	}
	std::lock_guard lock(g_live_mutex);
	g_live.insert(this);
}

VTOWinRTNotify::~VTOWinRTNotify()
{
	{
		std::lock_guard lock(g_live_mutex);
		g_live.erase(this);
	}
	if (module)
		os_dlclose(module);
}

uint64_t VTOWinRTNotify::tasksQueued()
{
	return g_tasks_queued.load();
}

void VTOWinRTNotify::notifyDisplayChanged(VTOWinRTNotify *notifier)
{
	// The main view can see a display change before the engine started.
	if (vto_get_app_exiting() || !obs_initialized())
		return;
	++g_tasks_queued;
	obs_queue_task(OBS_TASK_GRAPHICS, display_changed_task, notifier, false);
}

void VTOWinRTNotify::displayChanged(QObject *owner, QPointer<VTOWinRTNotify> &notifier)
{
	if (!notifier)
		notifier = new VTOWinRTNotify(owner);
	notifyDisplayChanged(notifier);
}

void VTOWinRTNotify::callDisplayChanged() const
{
	if (displayChangedFn)
		displayChangedFn();
}

void display_changed_task(void *param)
{
	auto *notifier = static_cast<VTOWinRTNotify *>(param);
	std::lock_guard lock(g_live_mutex);
	if (notifier && g_live.count(notifier) && !vto_get_app_exiting())
		notifier->callDisplayChanged();
}
