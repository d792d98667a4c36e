/*
 * Relays requests to show or hide the panel to the one registered observer, or logs them when
 * there is none.
 */
#include "host-api/bgm-panel.h"

#include <obs.h>

#include <mutex>

namespace {
std::mutex g_mutex;
vto_bgm_observer g_observer = nullptr;
void *g_param = nullptr;
} // namespace

void vto_set_bgm_visible(bool visible)
{
	// Copied as a pair under the lock, then called outside it.
	vto_bgm_observer observer;
	void *param;
	{
		std::lock_guard lock(g_mutex);
		observer = g_observer;
		param = g_param;
	}
	if (!observer) {
		blog(LOG_INFO, "Background-music panel %s requested; no main window to show it",
		     visible ? "show" : "hide");
		return;
	}
	observer(visible, param);
}

void vto_set_bgm_observer(vto_bgm_observer observer, void *param)
{
	std::lock_guard lock(g_mutex);
	g_observer = observer;
	g_param = param;
}
