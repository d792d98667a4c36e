#include "host-api/gpop-connection.h"
#include "host-api/frontend-callbacks.h"
#include "host-api/settings.h"

#include <QUrl>

Connection vto_get_gpop_connection()
{
	// The studio's global configuration decides (it follows the development
	// switch); before its table exists, the service settings alone.
	if (vto_frontend_callbacks *table = vto_frontend_get_callbacks())
		return table->vto_get_gpop_connection();
	Connection connection;
	const QString base = vto::settings::backendBaseUrl();
	const QUrl url(base, QUrl::StrictMode);
	if (base.isEmpty() || !url.isValid() || url.host().isEmpty())
		return connection;
	connection.host = url.host();
	connection.apiBase = base;
	return connection;
}
