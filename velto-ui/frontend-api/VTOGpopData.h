#pragma once
// The global configuration the back end delivers at login ("gpop"): the
// services offered as channels and in the resolution guide.

#include <host-api/gpop-connection.h>
#include <host-api/gpop-types.h>

#include <QObject>
#include <QStringList>

class VTOGpopData : public QObject {
	Q_OBJECT
public:
	static VTOGpopData *instance();

	// The channel services in display order; the signed-in cloud-B2B service
	// first when the list lacks it.
	// TODO(VTOGpopData): the delivered document's "supportedPlatforms" lists; the built-in lists until then.
	const QStringList &getChannelList();
	const QStringList &getResolutionGuidePlatforms();

	using Common = vto_gpop_common;
	using SnsCallbackUrl = vto_sns_callback_url;
	// TODO(VTOGpopData): the delivered document's common record, callback addresses and gateway; built-in values until then.
	Common getCommon();
	vto_sns_callback_urls getSnsCallbackUrls();
	Connection getConnection();

private:
	VTOGpopData() = default;

	QStringList channelList;
	QStringList resolutionGuideList;
};
