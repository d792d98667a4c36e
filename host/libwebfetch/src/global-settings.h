#pragma once
// Process-wide settings read by every request; safe from any thread.

#include "libwebfetch/webfetch.h"

#include <memory>
#include <vector>

namespace vto::http::detail {

QVariantMap defaultHeaders();
// The hook of the request's own id, else of every request; null for none.
std::shared_ptr<IReplyHook> hookFor(const Request &request);
// The callbacks of the id and of every request, copied.
std::vector<MonitorCallback> monitorsFor(const QString &id);
// Adds an id to requestIds() when it is new.
void noteRequestId(const QString &id);

} // namespace vto::http::detail
