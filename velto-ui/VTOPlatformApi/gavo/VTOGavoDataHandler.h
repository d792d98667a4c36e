#pragma once
// The channel store's handler of GAVO.

#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"

class VTOGavoDataHandler : public ChannelDataBaseHandler {
	Q_OBJECT
public:
	VTOGavoDataHandler() = default;
	~VTOGavoDataHandler() override;

	QString getPlatformName() const override { return QStringLiteral("GAVO"); }
	bool isMultiChannelAccount() const override { return true; }
	bool tryToUpdate(const QVariantMap &info, const UpdateCallback &callback) override;
};
