#include "VTOWinRTNotify.h"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>

#include <obs.h>
#include <util/platform.h>

namespace {

constexpr const char *k_module = "VTOWinRTNotify";
constexpr const char *k_library = "libobs-winrt";

std::atomic<bool> g_warn_load_failure{true};
std::atomic<uint64_t> g_tasks_queued{0};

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
}

VTOWinRTNotify::~VTOWinRTNotify()
{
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
	// The notifier goes only with the main view at shutdown, when exiting
	// is already set.
	auto *notifier = static_cast<VTOWinRTNotify *>(param);
	if (notifier && !vto_get_app_exiting())
		notifier->callDisplayChanged();
}
