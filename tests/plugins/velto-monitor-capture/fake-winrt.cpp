// A stand-in for the graphics-capture library the region source prefers
// where it exists: records what the source asks of it. Its name is the real
// library's, so that a process that loaded it first hands it to the source.

#include "fake-winrt.h"

#include <mutex>

namespace {

std::mutex g_mutex;
fake_winrt_state g_state;

} // namespace

extern "C" {

FAKE_WINRT_EXPORT void fake_winrt_read(fake_winrt_state *out)
{
	std::lock_guard lock(g_mutex);
	*out = g_state;
}

FAKE_WINRT_EXPORT void fake_winrt_behave(bool fail_init, bool active)
{
	std::lock_guard lock(g_mutex);
	g_state.fail_init = fail_init;
	g_state.active = active;
}

FAKE_WINRT_EXPORT bool winrt_capture_supported()
{
	return true;
}
FAKE_WINRT_EXPORT bool winrt_capture_cursor_toggle_supported()
{
	return true;
}
FAKE_WINRT_EXPORT void *winrt_capture_init_window()
{
	return nullptr;
}

FAKE_WINRT_EXPORT void *winrt_capture_init_desktop(bool cursor, void *monitor, uint32_t flags, fake_winrt_crop crop)
{
	std::lock_guard lock(g_mutex);
	++g_state.init_calls;
	g_state.cursor = cursor;
	g_state.monitor = monitor;
	g_state.flags = flags;
	g_state.crop = crop;
	if (g_state.fail_init)
		return nullptr;
	++g_state.live;
	return new int(g_state.init_calls);
}

FAKE_WINRT_EXPORT void winrt_capture_free(void *capture)
{
	std::lock_guard lock(g_mutex);
	++g_state.free_calls;
	--g_state.live;
	delete static_cast<int *>(capture);
}

FAKE_WINRT_EXPORT bool winrt_capture_active(const void *)
{
	std::lock_guard lock(g_mutex);
	return g_state.active;
}

FAKE_WINRT_EXPORT void winrt_capture_show_cursor() {}
FAKE_WINRT_EXPORT int winrt_capture_get_color_space()
{
	return 0;
}

FAKE_WINRT_EXPORT void winrt_capture_render(void *)
{
	std::lock_guard lock(g_mutex);
	++g_state.render_calls;
}

FAKE_WINRT_EXPORT uint32_t winrt_capture_width()
{
	return 0;
}
FAKE_WINRT_EXPORT uint32_t winrt_capture_height()
{
	return 0;
}
}
