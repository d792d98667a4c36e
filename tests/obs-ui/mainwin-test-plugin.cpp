// A plug-in as third parties write them: it knows only the C front-end API,
// and the main-window tests look at the program through it.
#include <obs-frontend-api.h>

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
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

// A thread of the plug-in's own asking for the current scene in a loop.
struct SceneReader {
	std::thread thread;
	std::atomic<bool> stop = false;
	std::atomic<bool> marked = false;
	std::atomic<long> calls = 0;
	std::atomic<long> empty = 0;
	// Scenes answered by calls that began after the mark.
	std::atomic<long> scenesAfterMark = 0;
};
SceneReader g_reader;

void read_scenes()
{
	while (!g_reader.stop) {
		const bool marked = g_reader.marked;
		obs_source_t *scene = obs_frontend_get_current_scene();
		if (!scene)
			++g_reader.empty;
		else if (marked)
			++g_reader.scenesAfterMark;
		obs_source_release(scene);
		++g_reader.calls;
	}
}

// Collection data as a plug-in keeps it: its own member of "modules".
std::string g_value;
std::string g_watched;
std::vector<std::string> g_calls;

// "<call> <value or -> <watched source there or not>"
void record_call(const char *call, obs_data_t *modules)
{
	obs_data_t *own = obs_data_get_obj(modules, "mwtest");
	const char *value = own ? obs_data_get_string(own, "value") : nullptr;
	obs_source_t *watched = obs_get_source_by_name(g_watched.c_str());
	std::string line = std::string(call) + " " + (value && *value ? value : "-") + " " +
			   (watched ? "with" : "without") + " " + g_watched;
	obs_source_release(watched);
	obs_data_release(own);
	std::lock_guard lock(g_mutex);
	g_calls.push_back(std::move(line));
}

// Saves also go into the event list, as -1, so their place among the events shows.
std::atomic<bool> g_savesAsEvents = false;

void collection_save(obs_data_t *modules, bool saving, void *)
{
	if (!saving) {
		record_call("load", modules);
		return;
	}
	if (g_savesAsEvents) {
		std::lock_guard lock(g_mutex);
		g_events.push_back(-1);
	}
	obs_data_t *own = obs_data_create();
	obs_data_set_string(own, "value", g_value.c_str());
	obs_data_set_obj(modules, "mwtest", own);
	obs_data_release(own);
	record_call("save", modules);
}

void collection_preload(obs_data_t *modules, bool, void *)
{
	record_call("preload", modules);
}

} // namespace

extern "C" {

EXPORT void mwtest_start_scene_reader(void)
{
	if (g_reader.thread.joinable())
		return;
	g_reader.stop = false;
	g_reader.marked = false;
	g_reader.calls = g_reader.empty = g_reader.scenesAfterMark = 0;
	g_reader.thread = std::thread(read_scenes);
}

EXPORT void mwtest_mark_scene_reader(void)
{
	g_reader.marked = true;
}

EXPORT void mwtest_scene_reader_counts(long *calls, long *empty, long *scenes_after_mark)
{
	*calls = g_reader.calls;
	*empty = g_reader.empty;
	*scenes_after_mark = g_reader.scenesAfterMark;
}

EXPORT void mwtest_stop_scene_reader(void)
{
	g_reader.stop = true;
	if (g_reader.thread.joinable())
		g_reader.thread.join();
}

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

// Registers the save and preload callbacks (or removes them); saves write
// `value`, and every call records whether `watched` exists at that moment.
EXPORT void mwtest_collection_data(bool on, const char *value, const char *watched)
{
	{
		std::lock_guard lock(g_mutex);
		g_value = value ? value : "";
		g_watched = watched ? watched : "";
		g_calls.clear();
	}
	if (on) {
		obs_frontend_add_save_callback(collection_save, nullptr);
		obs_frontend_add_preload_callback(collection_preload, nullptr);
	} else {
		obs_frontend_remove_save_callback(collection_save, nullptr);
		obs_frontend_remove_preload_callback(collection_preload, nullptr);
	}
}

EXPORT void mwtest_saves_as_events(bool on)
{
	g_savesAsEvents = on;
}

EXPORT int mwtest_collection_call_count(void)
{
	std::lock_guard lock(g_mutex);
	return int(g_calls.size());
}

// Valid until the next registration.
EXPORT const char *mwtest_collection_call(int index)
{
	std::lock_guard lock(g_mutex);
	return index >= 0 && index < int(g_calls.size()) ? g_calls[size_t(index)].c_str() : nullptr;
}
}
