#include "libbasekit/basekit.h"

#include <atomic>

namespace {
std::atomic<bool> g_app_exiting{false};
} // namespace

void vto_set_app_exiting(bool exiting)
{
	g_app_exiting.store(exiting);
}

bool vto_get_app_exiting()
{
	return g_app_exiting.load();
}
