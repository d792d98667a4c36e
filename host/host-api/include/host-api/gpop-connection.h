#pragma once
// The back end the studio talks to, as one record.

#include <QString>

struct Connection {
	// The back end's host; empty while no back end is known, and then
	// nothing is sent to it.
	QString host;
	// The API base URL without a trailing slash.
	QString apiBase;
	// Not part of the global configuration the studio reads: empty.
	QString webBase;
	QString mqttHost;
};

// From the service settings (host-api/settings.h).
Connection vto_get_gpop_connection();
