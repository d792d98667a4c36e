#pragma once
// The shopping-live service's platform.

#include "VTOPlatformApi/VTOPlatformBase.h"

class VTOPlatformTorvuShoppingLIVE : public VTOPlatformBase {
	Q_OBJECT
public:
	using VTOPlatformBase::VTOPlatformBase;

	int getServiceType() const override { return 8; }
	// Whether the selected broadcast is still planned and may go out in high
	// quality.
	// TODO(VTOPlatformTorvuShoppingLIVE): the schedule list and prepared live information.
	bool isHighQualityAvailable() const { return false; }
};
