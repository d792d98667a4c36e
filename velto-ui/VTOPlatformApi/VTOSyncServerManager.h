#pragma once
// The policy files synchronised from the back end.

#include <QObject>

class VTOSyncServerManager : public QObject {
	Q_OBJECT
public:
	static VTOSyncServerManager *instance();

private:
	VTOSyncServerManager() = default;
};
