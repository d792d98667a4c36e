#include "host-api/alert-sink.h"

#include <mutex>

namespace vto::alerts {

namespace {
std::mutex g_handler_mutex;
Handler g_handler;
} // namespace

void setHandler(Handler handler)
{
	std::lock_guard lock(g_handler_mutex);
	g_handler = std::move(handler);
}

void clearHandler()
{
	std::lock_guard lock(g_handler_mutex);
	g_handler = nullptr;
}

bool hasHandler()
{
	std::lock_guard lock(g_handler_mutex);
	return static_cast<bool>(g_handler);
}

std::optional<int> answer(const AlertRequest &request)
{
	Handler handler;
	{
		std::lock_guard lock(g_handler_mutex);
		handler = g_handler;
	}
	// Called unlocked: a handler may replace itself or raise a nested alert.
	if (!handler)
		return std::nullopt;
	return handler(request);
}

} // namespace vto::alerts
