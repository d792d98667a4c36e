// The module's entry points: the login object is registered from load to
// unload.

#include "VTOGavoLoginInfo.h"

#include <host-api/channel-signin.h>
#include <libjournal/journal.h>
#include <velto-plugin/module-frame.h>

VTO_PLUGIN_MODULE("Gavo-login", "Gavo-login")

bool obs_module_load(void)
{
	// Without its app registration the sign-in page would be an empty one:
	// the host says what is missing instead.
	if (!vto::signin::isConfigured(VTOGavoLoginInfo::instance()->name())) {
		vto_info(false, "Gavo-login", __FILE__, __LINE__, 0,
			 "gavo login not registered: no [gavo] client_id and authorize_url are configured");
		return true;
	}
	return vto_register_login_info(VTOGavoLoginInfo::instance());
}

void obs_module_unload(void)
{
	vto_unregister_login_info(VTOGavoLoginInfo::instance());
}
