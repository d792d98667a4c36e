#include "libbasekit/basekit.h"

#include <atomic>

namespace {
std::atomic<bool> g_app_exiting{false};
std::atomic<bool> g_dev{false};
} // namespace

void vto_set_app_exiting(bool exiting)
{
	g_app_exiting.store(exiting);
}

bool vto_get_app_exiting()
{
	return g_app_exiting.load();
}

bool vto_velto_is_dev()
{
	return g_dev.load();
}

void vto_velto_set_dev(bool dev)
{
	g_dev.store(dev);
}
