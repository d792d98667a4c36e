// A plug-in as third parties write them: it knows only the C front-end API.
#include <obs-frontend-api.h>

namespace {
constexpr int kMaxEvents = 64;
int g_events[kMaxEvents];
int g_eventCount = 0;

void recordEvent(enum obs_frontend_event event, void *)
{
	if (g_eventCount < kMaxEvents)
		g_events[g_eventCount++] = int(event);
}
} // namespace

extern "C" {

EXPORT void test_plugin_register(void)
{
	obs_frontend_add_event_callback(recordEvent, nullptr);
}

// As a module's unload does: nothing of the plug-in is called once it is gone.
EXPORT void test_plugin_unload(void)
{
	obs_frontend_remove_event_callback(recordEvent, nullptr);
}

EXPORT int test_plugin_events(int *out, int max)
{
	int copied = 0;
	for (; copied < g_eventCount && copied < max; ++copied)
		out[copied] = g_events[copied];
	return copied;
}

EXPORT void *test_plugin_main_window(void)
{
	return obs_frontend_get_main_window();
}
}
