#pragma once
// The platform core: going live, the back-end session, messaging and policy
// sync hang off this object.

#include <QObject>

class VTOPlatformApi : public QObject {
	Q_OBJECT
public:
	// Made on first use, on the calling thread.
	static VTOPlatformApi *instance();

private:
	VTOPlatformApi();
};
