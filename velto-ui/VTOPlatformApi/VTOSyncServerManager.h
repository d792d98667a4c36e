#pragma once
// The policy files synchronised from the back end.

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class VTOSyncServerManager : public QObject {
	Q_OBJECT
public:
	static VTOSyncServerManager *instance();

	// The platforms' chat and web tag icons, from the policy library.
	void copyPlatformTagIcons();
	// The supported platforms, from "Policy_Publish.json".
	void updateSupportPlatforms();
	// The strings of "blacklist"/"gpuModels" in a policy file: the user's
	// synchronised copy when there is one, else the copy that ships. Empty
	// when neither can be read.
	QStringList getPolicyList(const QString &fileName) const;
	// TODO(VTOSyncServerManager): the policy queries answer from the
	// synchronised policy files; until then every answer is empty.
	// Whether an RTMP address is one of the shopping-live presets.
	bool isTorvuPlatformWhiteListed(const QString &rtmpUrl) const;
	// {streamName, rtmpUrl, exposure, order} in ascending "order".
	QVariantList getRtmpDestinations() const;
	// Platform id -> {"version", "needForceUpdate"}.
	QVariantMap getPlatformVersionInfo() const;
	// Platform or service name -> its policy entry.
	QVariantMap getSupportedPlatformsMap() const;
	QStringList getSupportedPlatforms() const;

	// Where the synchronised copies live.
	static QString policyFolder();

private:
	VTOSyncServerManager() = default;
};
