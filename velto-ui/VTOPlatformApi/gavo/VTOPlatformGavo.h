#pragma once
// The community service's platform, as far as the back-end token refresh
// uses it.

#include "VTOPlatformApi/VTOPlatformBase.h"

#include <functional>

class VTOPlatformGavo : public VTOPlatformBase {
	Q_OBJECT
public:
	using VTOPlatformBase::VTOPlatformBase;
	int getServiceType() const override { return 6; }

	// Refreshes the service's token and calls callback once with the result.
	void getGavoRefreshTokenInfo(const std::function<void(bool)> &callback, bool force);

	// Tests: what a refresh answers; empty restores this build's.
	static void setRefreshAnswerForTesting(std::function<bool(const VTOPlatformBase *)> answer);
};
