/*
 * Passes analytics records on to the callback table registered at the moment, and drops them while
 * none is.
 */
#include "host-api/analog.h"

#include <obs.h>

#include <atomic>
#include <mutex>

namespace {

std::mutex g_mutex;
vto_frontend_general_callbacks *g_callbacks = nullptr;
// Set by the first dropped record and not reset, so later drops are silent.
std::atomic<bool> g_dropped_logged{false};

} // namespace

void vto_frontend_set_general_callbacks_internal(vto_frontend_general_callbacks *callbacks)
{
	std::lock_guard lock(g_mutex);
	g_callbacks = callbacks;
}

void vto_frontend_clear_general_callbacks(vto_frontend_general_callbacks *callbacks)
{
	std::lock_guard lock(g_mutex);
	// A late clear for a table already replaced leaves the newer one registered.
	if (g_callbacks == callbacks)
		g_callbacks = nullptr;
}

void vto_send_analog(AnalogType type, const QVariantMap &fields)
{
	vto_frontend_general_callbacks *callbacks = nullptr;
	{
		std::lock_guard lock(g_mutex);
		callbacks = g_callbacks;
	}
	// Called unlocked, so a receiver may change the registration.
	if (callbacks) {
		callbacks->vto_send_analog(type, fields);
		return;
	}
	if (!g_dropped_logged.exchange(true))
		blog(LOG_INFO, "Analytics record of type %d dropped: no receiver registered yet", int(type));
}

QString vto_get_analog_filter_id(const char *filterTypeId)
{
	return filterTypeId ? QString::fromUtf8(filterTypeId) : QString();
}
