// Web pages as sources, drawn by Qt WebEngine on the UI thread.

#include "browser-source.h"

#include <velto-plugin/module-frame.h>

VTO_PLUGIN_MODULE_WITH_LOCALE("VELTO browser source", "Web pages as sources")

bool obs_module_load(void)
{
	return vto_browser::register_browser_source();
}

void obs_module_unload(void)
{
	vto_browser::delete_released_pages();
}
