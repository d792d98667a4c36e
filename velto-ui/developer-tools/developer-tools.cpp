#include "developer-tools.h"

#include "VTOErrorCodeTransformTool.h"
#include "log/log-wrappers.hpp"

#include <libbasekit/basekit-process.h>
#include <obs-frontend-api.h>

namespace {

constexpr const char *k_module = "developer-tools";

template<class Tool> void show_tool(void *)
{
	if (QPointer<Tool> tool = Tool::instance())
		tool->show();
}

void not_here(const char *name)
{
	log_info(false, k_module, __FILE__, __LINE__, "%s is not available yet", name);
}

} // namespace

void add_developer_tools()
{
	if (!vto_velto_get_qsetting_value(QStringLiteral("TestTools"), QVariant()).toBool())
		return;
	// TODO(VTONetworkHookTool): the hook tool's window.
	obs_frontend_add_tools_menu_item(
		"Network Hook Tool", [](void *) { not_here("Network Hook Tool"); }, nullptr);
	// TODO(VTONetworkMonitorTool): the monitor tool's window.
	obs_frontend_add_tools_menu_item(
		"Network Monitor Tool", [](void *) { not_here("Network Monitor Tool"); }, nullptr);
	obs_frontend_add_tools_menu_item("Error Code Transform Tool", show_tool<VTOErrorCodeTransformTool>, nullptr);
}
