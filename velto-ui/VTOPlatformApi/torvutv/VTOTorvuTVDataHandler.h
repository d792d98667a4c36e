/*
 * Declares the handler that gives its platform's name as TORVU TV, allows several channels per
 * account and refreshes one channel through tryToUpdate.
 */
#pragma once
// The channel store's handler of TORVU TV.

#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"

class VTOTorvuTVDataHandler : public ChannelDataBaseHandler {
	Q_OBJECT
public:
	VTOTorvuTVDataHandler() = default;
	~VTOTorvuTVDataHandler() override;

	QString getPlatformName() const override { return QStringLiteral("TORVU TV"); }
	bool isMultiChannelAccount() const override { return true; }
	bool tryToUpdate(const QVariantMap &info, const UpdateCallback &callback) override;
};
