// The module's entry points: the login object is registered from load to
// unload.

#include "VTOFacebookLoginInfo.h"

#include <velto-plugin/module-frame.h>

#include <obs-frontend-api.h>

VTO_PLUGIN_MODULE("facebook-signin", "facebook-signin")

namespace {

// Held only so that the front end keeps the module among its listeners.
void on_frontend_event(enum obs_frontend_event, void *) {}

} // namespace

bool obs_module_load(void)
{
	if (!vto_register_login_info(VTOFacebookLoginInfo::instance()))
		return false;
	obs_frontend_add_event_callback(on_frontend_event, nullptr);
	return true;
}

void obs_module_unload(void)
{
	obs_frontend_remove_event_callback(on_frontend_event, nullptr);
	vto_unregister_login_info(VTOFacebookLoginInfo::instance());
}
