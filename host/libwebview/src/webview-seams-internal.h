#pragma once

#include <functional>

namespace vto::webview {

// True when the answer was kept for a later release.
bool heldCookieRead(const std::function<void()> &answer);

} // namespace vto::webview
