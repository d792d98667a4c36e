#pragma once
// The global configuration the back end delivers at login ("gpop"): the
// services offered as channels and in the resolution guide.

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

private:
	VTOGpopData() = default;

	QStringList channelList;
	QStringList resolutionGuideList;
};
