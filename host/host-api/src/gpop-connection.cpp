#include "host-api/gpop-connection.h"
#include "host-api/settings.h"

#include <QUrl>

Connection vto_get_gpop_connection()
{
	Connection connection;
	const QString base = vto::settings::backendBaseUrl();
	const QUrl url(base, QUrl::StrictMode);
	if (base.isEmpty() || !url.isValid() || url.host().isEmpty())
		return connection;
	connection.host = url.host();
	connection.apiBase = base;
	return connection;
}
