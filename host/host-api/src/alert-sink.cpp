#include "host-api/alert-sink.h"

#include <QDialogButtonBox>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace vto::alerts {

namespace {
std::mutex g_handler_mutex;
CheckBoxHandler g_handler;
// Between two test cases no handler is installed, yet an alert a case left
// queued may still come: it is answered and kept here instead of opening a
// dialog nobody closes.
bool g_between_cases = false;
std::vector<std::string> g_held;

int fallbackButton(const AlertRequest &request)
{
	if (request.defaultButton)
		return request.defaultButton;
	if (request.buttons & QDialogButtonBox::Cancel)
		return QDialogButtonBox::Cancel;
	return request.buttons & -request.buttons;
}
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
	if (!handler) {
		std::lock_guard lock(g_handler_mutex);
		if (!g_between_cases)
			return std::nullopt;
		g_held.push_back("alert \"" + request.title.toStdString() + "\": " + request.message.toStdString());
		return AlertAnswer{fallbackButton(request), request.checkBoxChecked};
	}
	return handler(request);
}

} // namespace vto::alerts

void vto_alerts_between_cases_for_testing(bool between)
{
	std::lock_guard lock(vto::alerts::g_handler_mutex);
	vto::alerts::g_between_cases = between;
}

char *vto_alerts_take_held_for_testing()
{
	std::lock_guard lock(vto::alerts::g_handler_mutex);
	std::string all;
	for (const std::string &held : vto::alerts::g_held)
		all += (all.empty() ? "" : "\n") + held;
	vto::alerts::g_held.clear();
	return all.empty() ? nullptr : strdup(all.c_str());
}
