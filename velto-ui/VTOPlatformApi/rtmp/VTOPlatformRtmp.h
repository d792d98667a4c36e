#pragma once
// A channel the user entered by address: pushes to its own URL and key.

#include "VTOPlatformApi/VTOPlatformBase.h"

class VTOPlatformRtmp : public VTOPlatformBase {
public:
	using VTOPlatformBase::VTOPlatformBase;

	int getServiceType() const override { return 0; }
	void onPrepareLive(bool value) override;
	void onAlLiveStarted(bool ok) override;
	QString getShareUrlMasked() const override;
	QJsonObject getLiveStartParams() const override;
};
