#pragma once
// Process-wide settings read by every request; safe from any thread.

#include "libwebfetch/webfetch.h"

namespace vto::http::detail {

QVariantMap defaultHeaders();
ReplyHookFactory hookFactory();
std::function<void(const MonitorRecord &)> monitorObserver();

} // namespace vto::http::detail
