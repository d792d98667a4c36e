// The studio's chat overlay source.

#include "chat-overlay-source.h"

#include <velto-plugin/module-frame.h>

VTO_PLUGIN_MODULE_WITH_LOCALE("VELTO chat overlay source", "VELTO live chat drawn with a chat theme")

bool obs_module_load(void)
{
	// Loading succeeds even without the theme list: the registration only logs a warning.
	register_chat_overlay_source();
	return true;
}
