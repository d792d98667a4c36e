/*
 * Shares one process-wide exiting flag between threads through an atomic, without a lock.
 */
#include "libobs-vto/vto-obs.h"

#include <atomic>

namespace {
std::atomic<bool> g_obs_exiting{false};
} // namespace

void vto_set_obs_exiting(bool exiting)
{
	g_obs_exiting.store(exiting);
}

bool vto_get_obs_exiting()
{
	return g_obs_exiting.load();
}
