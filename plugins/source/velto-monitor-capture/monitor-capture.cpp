// The module of the region capture source and its monitor list.

#include "monitor-list.h"
#include "region-source.h"

#include <velto-plugin/module-frame.h>

VTO_PLUGIN_MODULE_WITH_LOCALE("Velto monitor capture", "Velto monitor capture")

bool obs_module_load(void)
{
	install_display_change_hook();
	register_region_source();
	return true;
}

void obs_module_unload(void)
{
	// libobs closes the library after this: its X connection goes first.
	remove_display_change_hook();
}
