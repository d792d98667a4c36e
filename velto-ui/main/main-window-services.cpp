#include "main-window-services.hpp"

#include "host-info.hpp"

#include <libwidgetkit/VTOViews.h>

#include <QWidget>

#include <mutex>

namespace {

std::mutex g_adapter_mutex;
std::string g_adapter_name;

} // namespace

QString get_windows_version_string()
{
	const auto v = kernel_version_numbers();
	return QStringLiteral("Linux %1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

std::string current_adapter_name()
{
	std::lock_guard lock(g_adapter_mutex);
	return g_adapter_name;
}

void set_current_adapter_name(const std::string &name)
{
	std::lock_guard lock(g_adapter_mutex);
	g_adapter_name = name;
}

bool main_window_closing()
{
	return vto_is_main_window_closing();
}

bool close_main_view(QWidget *view)
{
	if (vto_is_main_window_closing())
		return true;
	vto_set_main_window_closing(true);
	return view ? view->close() : false;
}
