/*
 * Declares a handler that names its platform, reports that it doesn't hold several accounts, and
 * hands refresh requests to the platform object through tryToUpdate.
 */
#pragma once
// The channel store's handler of afreecaTV.

#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"

class VTOAfreecaTVDataHandler : public ChannelDataBaseHandler {
	Q_OBJECT
public:
	VTOAfreecaTVDataHandler() = default;
	~VTOAfreecaTVDataHandler() override;

	QString getPlatformName() const override { return QStringLiteral("afreecaTV"); }
	bool isMultiChannelAccount() const override { return false; }
	bool tryToUpdate(const QVariantMap &info, const UpdateCallback &callback) override;
};
