// A plug-in that knows only the C front-end API: it hears the profile
// events and asks for the profile operations, as third parties do.
#include <obs-frontend-api.h>
#include <util/bmem.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_profile_plugin_mutex;
std::vector<int> g_profile_plugin_events;

void record_profile_event(enum obs_frontend_event event, void *)
{
	std::lock_guard lock(g_profile_plugin_mutex);
	g_profile_plugin_events.push_back(int(event));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void prtest_listen(bool on)
{
	if (on)
		obs_frontend_add_event_callback(record_profile_event, nullptr);
	else
		obs_frontend_remove_event_callback(record_profile_event, nullptr);
	std::lock_guard lock(g_profile_plugin_mutex);
	g_profile_plugin_events.clear();
}

// Copies the events heard so far (at most `size`) and forgets them.
__attribute__((visibility("default"))) int prtest_take_events(int *out, int size)
{
	std::lock_guard lock(g_profile_plugin_mutex);
	int count = 0;
	for (int event : g_profile_plugin_events) {
		if (count == size)
			break;
		out[count++] = event;
	}
	g_profile_plugin_events.clear();
	return count;
}

// The profile names joined by "\n".
__attribute__((visibility("default"))) int prtest_profiles(char *out, int size)
{
	char **names = obs_frontend_get_profiles();
	std::string joined;
	for (char **it = names; it && *it; ++it) {
		if (!joined.empty())
			joined += '\n';
		joined += *it;
	}
	bfree(names);
	std::strncpy(out, joined.c_str(), size_t(size));
	out[size - 1] = '\0';
	return int(joined.size());
}

__attribute__((visibility("default"))) int prtest_current_profile(char *out, int size)
{
	char *name = obs_frontend_get_current_profile();
	std::strncpy(out, name ? name : "", size_t(size));
	out[size - 1] = '\0';
	bfree(name);
	return int(std::strlen(out));
}

__attribute__((visibility("default"))) void prtest_set_current_profile(const char *name)
{
	obs_frontend_set_current_profile(name);
}

__attribute__((visibility("default"))) void prtest_create_profile(const char *name)
{
	obs_frontend_create_profile(name);
}

__attribute__((visibility("default"))) void prtest_duplicate_profile(const char *name)
{
	obs_frontend_duplicate_profile(name);
}

__attribute__((visibility("default"))) void prtest_delete_profile(const char *name)
{
	obs_frontend_delete_profile(name);
}
}
