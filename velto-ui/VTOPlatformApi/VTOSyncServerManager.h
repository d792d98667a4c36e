#pragma once
// The policy files synchronised from the back end.

#include <QObject>
#include <QStringList>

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
	// Where the synchronised copies live.
	static QString policyFolder();

private:
	VTOSyncServerManager() = default;
};
