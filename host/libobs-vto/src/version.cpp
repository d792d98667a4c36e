#include "libobs-vto/vto-obs.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_version_mutex;
// A fixed buffer: callers keep the pointer, so it must never move.
char g_version_string[64] = "";
} // namespace

void vto_update_velto_version(int major, int minor, int patch, int build)
{
	std::lock_guard lock(g_version_mutex);
	snprintf(g_version_string, sizeof(g_version_string), "%d.%d.%d.%d", major, minor, patch, build);
}

const char *vto_get_velto_version_string()
{
	return g_version_string;
}
