#pragma once
// A Twitch channel's platform: the stream key, ingest and category over the
// Helix API while going live, the latest video after a direct live, and its
// items of the back end's start and chat parameters.

#include "VTOPlatformApi/VTOPlatformBase.h"

class VTOPlatformTwitch : public VTOPlatformBase {
	Q_OBJECT
public:
	using VTOPlatformBase::VTOPlatformBase;
	int getServiceType() const override { return 1; }
	// TODO(VTOPlatformTwitch): the Helix requests, the dialog step and the overrides.

signals:
	// The user confirmed an expired-login alert: the open dialog rejects itself.
	void closeDialogByExpired();
};
