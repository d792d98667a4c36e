/*
 * Lets a test hold back the answers of cookie reads and run them later in the order they came.
 */
#include "libwebview/webview-testing.h"
#include "webview-seams-internal.h"

#include <QList>

namespace {
bool g_hold = false;
QList<std::function<void()>> g_held;
} // namespace

namespace vto::webview {

bool heldCookieRead(const std::function<void()> &answer)
{
	if (!g_hold)
		return false;
	g_held.append(answer);
	return true;
}

} // namespace vto::webview

void vto_webview_hold_cookie_reads(bool hold)
{
	g_hold = hold;
}

int vto_webview_held_cookie_reads()
{
	return static_cast<int>(g_held.size());
}

void vto_webview_release_cookie_reads()
{
	// Emptied first, so an answer held while these run joins a new list, not the one being walked.
	const auto held = std::exchange(g_held, {});
	for (const auto &answer : held)
		answer();
}
