#pragma once
// Records of the global configuration document as the host library hands
// them to plug-ins; the front end's store fills them.

#include <QMap>
#include <QString>

struct vto_gpop_common {
	QString stage;
	QString regionCode;
	QString deviceType;
};

struct vto_sns_callback_url {
	QString name;
	QString url;
};

// Keyed by the lower-case social-service name; implicitly shared, so a copy
// handed out is cheap and never changes under its holder.
using vto_sns_callback_urls = QMap<QString, vto_sns_callback_url>;
