/*
 * Ends the session by putting the backend's base address into a log-out or sign-out template and
 * handing the result to the front-end table. Before that table exists, the request is logged and
 * dropped.
 */
#include "host-api/logout.h"
#include "host-api/frontend-callbacks.h"
#include "host-api/gpop-connection.h"
#include "host-api/net-url-values.h"

#include <libjournal/journal.h>

namespace {

constexpr const char *k_module = "logout";

void end_session(const QString &urlTemplate, const char *what)
{
	vto_frontend_callbacks *table = vto_frontend_get_callbacks();
	if (!table) {
		vto_warn(false, k_module, __FILE__, __LINE__, 0, "%s asked for before the front end runs", what);
		return;
	}
	table->vto_velto_logout(urlTemplate.arg(vto_get_gpop_connection().apiBase));
}

} // namespace

void vto_velto_logout()
{
	end_session(VTONetUrlValues::VTO_LOGOUT_URL_ACT(), "log-out");
}

void vto_velto_signout()
{
	end_session(VTONetUrlValues::VTO_SIGNOUT_URL_ACT(), "sign-out");
}
