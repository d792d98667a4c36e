// The studio's virtual-background source.

#include "background-template-source.h"

#include <velto-plugin/module-frame.h>

VTO_PLUGIN_MODULE_WITH_LOCALE("VELTO virtual background source", "VELTO virtual background source")

bool obs_module_load(void)
{
	register_background_template_source();
	return true;
}
