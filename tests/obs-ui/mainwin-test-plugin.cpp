// A plug-in as third parties write them: it knows only the C front-end API,
// and the main-window tests look at the program through it.
#include <obs-frontend-api.h>

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::mutex g_mutex;
std::vector<int> g_events;
std::atomic<unsigned long> g_eventThread = 0;

void record_event(enum obs_frontend_event event, void *)
{
	std::lock_guard lock(g_mutex);
	g_events.push_back(int(event));
	g_eventThread = static_cast<unsigned long>(pthread_self());
}

} // namespace

extern "C" {

EXPORT void mwtest_listen(bool on)
{
	if (on)
		obs_frontend_add_event_callback(record_event, nullptr);
	else
		obs_frontend_remove_event_callback(record_event, nullptr);
	std::lock_guard lock(g_mutex);
	g_events.clear();
	g_eventThread = 0;
}

EXPORT int mwtest_events(int *out, int max)
{
	std::lock_guard lock(g_mutex);
	int copied = 0;
	for (; copied < int(g_events.size()) && copied < max; ++copied)
		out[copied] = g_events[size_t(copied)];
	return copied;
}

EXPORT unsigned long mwtest_last_event_thread(void)
{
	return g_eventThread;
}

EXPORT void *mwtest_main_window(void)
{
	return obs_frontend_get_main_window();
}

// A new reference, or null.
EXPORT obs_source_t *mwtest_current_scene(void)
{
	return obs_frontend_get_current_scene();
}

EXPORT void mwtest_save(void)
{
	obs_frontend_save();
}

EXPORT void mwtest_defer_save_begin(void)
{
	obs_frontend_defer_save_begin();
}

EXPORT void mwtest_defer_save_end(void)
{
	obs_frontend_defer_save_end();
}
}
