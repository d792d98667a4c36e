#pragma once
// Reading the global configuration document the app-init answer brings,
// apart from the store that keeps it.

#include <host-api/gpop-types.h>

#include <QByteArray>
#include <QStringList>

struct VTOGpopDocument {
	vto_gpop_common common;
	int version = 0;
	vto_sns_callback_urls snsCallbackUrls;
	QStringList channel;
	QStringList login;
	QStringList resolutionGuide;
};

// Each section is looked for anywhere in the document and counts only as an
// object; a broken document reads as an empty one.
VTOGpopDocument parseGpopDocument(const QByteArray &bytes);
