// A plug-in that only knows the C front-end API and makes and picks scene
// collections through it, from the calling thread or a thread of its own.
#include <obs-frontend-api.h>
#include <util/bmem.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex g_mutex;
std::vector<int> g_events;
std::thread g_adder;
// -1 while the thread's call runs, else its result.
std::atomic<int> g_threadResult = -1;

void record_event(enum obs_frontend_event event, void *)
{
	std::lock_guard lock(g_mutex);
	g_events.push_back(int(event));
}

} // namespace

extern "C" {

EXPORT void cftest_listen(bool on)
{
	if (on)
		obs_frontend_add_event_callback(record_event, nullptr);
	else
		obs_frontend_remove_event_callback(record_event, nullptr);
	std::lock_guard lock(g_mutex);
	g_events.clear();
}

EXPORT int cftest_events(int *out, int max)
{
	std::lock_guard lock(g_mutex);
	int copied = 0;
	for (; copied < int(g_events.size()) && copied < max; ++copied)
		out[copied] = g_events[size_t(copied)];
	return copied;
}

EXPORT bool cftest_add(const char *name)
{
	return obs_frontend_add_scene_collection(name);
}

EXPORT void cftest_add_from_thread(const char *name)
{
	if (g_adder.joinable())
		g_adder.join();
	g_threadResult = -1;
	g_adder = std::thread([copy = std::string(name)] {
		g_threadResult = obs_frontend_add_scene_collection(copy.c_str()) ? 1 : 0;
	});
}

EXPORT int cftest_thread_result(void)
{
	const int result = g_threadResult;
	if (result >= 0 && g_adder.joinable())
		g_adder.join();
	return result;
}

EXPORT void cftest_set_current(const char *name)
{
	obs_frontend_set_current_scene_collection(name);
}

// The current collection's name into `out`; its length.
EXPORT int cftest_current(char *out, int size)
{
	char *name = obs_frontend_get_current_scene_collection();
	const std::string text = name ? name : "";
	bfree(name);
	if (size > 0) {
		const size_t kept = std::min(text.size(), size_t(size - 1));
		text.copy(out, kept);
		out[kept] = '\0';
	}
	return int(text.size());
}
}
