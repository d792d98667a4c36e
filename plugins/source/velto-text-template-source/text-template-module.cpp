// The studio's text-motion source: animated text drawn by a web page.

#include "text-template-source.h"

#include <velto-plugin/module-frame.h>

VTO_PLUGIN_MODULE_WITH_LOCALE("VELTO text template source", "VELTO text motion source drawn by a web page")

bool obs_module_load(void)
{
	register_text_template_source();
	return true;
}
