// The module's entry points: the login object is registered from load to
// unload.

#include "VTOGavoLoginInfo.h"

#include <velto-plugin/module-frame.h>

VTO_PLUGIN_MODULE("Gavo-login", "Gavo-login")

bool obs_module_load(void)
{
	return vto_register_login_info(VTOGavoLoginInfo::instance());
}

void obs_module_unload(void)
{
	vto_unregister_login_info(VTOGavoLoginInfo::instance());
}
