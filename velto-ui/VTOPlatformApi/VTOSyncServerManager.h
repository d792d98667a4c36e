#pragma once
// The policy files synchronised from the back end.

#include <QObject>

class VTOSyncServerManager : public QObject {
	Q_OBJECT
public:
	static VTOSyncServerManager *instance();

	// The platforms' chat and web tag icons, from the policy library.
	void copyPlatformTagIcons();
	// The supported platforms, from "Policy_Publish.json".
	void updateSupportPlatforms();

private:
	VTOSyncServerManager() = default;
};
