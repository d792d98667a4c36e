#include "host-api/alert-sink.h"

#include <mutex>

namespace vto::alerts {

namespace {
std::mutex g_handler_mutex;
CheckBoxHandler g_handler;
} // namespace

void setHandler(Handler handler)
{
	CheckBoxHandler wrapped;
	if (handler) {
		wrapped = [handler = std::move(handler)](const AlertRequest &request) {
			return AlertAnswer{handler(request), request.checkBoxChecked};
		};
	}
	setHandler(std::move(wrapped));
}

void setHandler(CheckBoxHandler handler)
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
	if (const std::optional<AlertAnswer> full = answerWithCheckBox(request))
		return full->button;
	return std::nullopt;
}

std::optional<AlertAnswer> answerWithCheckBox(const AlertRequest &request)
{
	CheckBoxHandler handler;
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
