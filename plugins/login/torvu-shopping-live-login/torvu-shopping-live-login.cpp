// The module's entry points: the login object is registered from load to
// unload; the choice dialog takes its texts from the module's locale.

#include "VTOTorvuShoppingLiveLoginInfo.h"

#include <velto-plugin/module-frame.h>

VTO_PLUGIN_MODULE_WITH_LOCALE("TorvuShoppingLive-login", "TorvuShoppingLive-login")

bool obs_module_load(void)
{
	return vto_register_login_info(VTOTorvuShoppingLiveLoginInfo::instance());
}

void obs_module_unload(void)
{
	vto_unregister_login_info(VTOTorvuShoppingLiveLoginInfo::instance());
}
