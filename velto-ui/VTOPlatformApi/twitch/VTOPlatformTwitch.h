#pragma once
// A Twitch channel's platform: the stream key, ingest and category over the
// Helix API while going live, the latest video after a direct live, and its
// items of the back end's start and chat parameters.

#include "VTOPlatformApi/VTOPlatformBase.h"

#include <functional>

class VTOPlatformTwitch : public VTOPlatformBase {
	Q_OBJECT
public:
	using VTOPlatformBase::VTOPlatformBase;
	int getServiceType() const override { return 1; }
	// TODO(VTOPlatformTwitch): the Helix requests, the dialog step and the overrides.

	// The channel's category from Helix into its record; callback(true) after
	// a good answer, (false) after a failed one, on the main thread.
	void getChannelInfo(const std::function<void(bool)> &callback);
	// The stream key, then the ingest and the category (getChannelInfo);
	// callback with the whole result. showFailure: a failed request alerts.
	void requestStreamKey(bool showFailure, const std::function<void(bool)> &callback);

signals:
	// The user confirmed an expired-login alert: the open dialog rejects itself.
	void closeDialogByExpired();
};
