// The studio's background-music source.

#include "bgm-source.h"

#include <velto-plugin/module-frame.h>

// The macro supplies the module's libobs entry points; obs_module_load() then registers the
// source.
VTO_PLUGIN_MODULE_WITH_LOCALE("VELTO background music source", "VELTO background music source")

bool obs_module_load(void)
{
	register_bgm_source();
	return true;
}
