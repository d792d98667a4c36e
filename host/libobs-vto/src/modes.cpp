/*
 * Holds three independent process-wide switches, all off at the start, as atomics so that threads
 * may read and set them without a lock.
 */
#include "libobs-vto/vto-obs.h"

#include <atomic>

namespace {
std::atomic<bool> g_dev_mode{false};
std::atomic<bool> g_local_log{false};
std::atomic<bool> g_design_mode{false};
} // namespace

void vto_set_dev_mode(bool dev)
{
	g_dev_mode.store(dev);
}

bool vto_get_dev_mode()
{
	return g_dev_mode.load();
}

void vto_set_local_log(bool local)
{
	g_local_log.store(local);
}

bool vto_get_local_log()
{
	return g_local_log.load();
}

void vto_set_design_mode(bool design)
{
	g_design_mode.store(design);
}

bool vto_get_design_mode()
{
	return g_design_mode.load();
}
