#include "developer-tools.h"

#include "VTOErrorCodeTransformTool.h"
#include "VTONetworkHookTool.h"
#include "VTONetworkMonitorTool.h"

#include <libbasekit/basekit-process.h>
#include <obs-frontend-api.h>

namespace {

template<class Tool> void show_tool(void *)
{
	if (QPointer<Tool> tool = Tool::instance())
		tool->show();
}

} // namespace

void add_developer_tools()
{
	if (!vto_velto_get_qsetting_value(QStringLiteral("TestTools"), QVariant()).toBool())
		return;
	obs_frontend_add_tools_menu_item("Network Hook Tool", show_tool<VTONetworkHookTool>, nullptr);
	obs_frontend_add_tools_menu_item("Network Monitor Tool", show_tool<VTONetworkMonitorTool>, nullptr);
	obs_frontend_add_tools_menu_item("Error Code Transform Tool", show_tool<VTOErrorCodeTransformTool>, nullptr);
}
