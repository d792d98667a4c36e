/*
 * Declares the handler with a fixed platform name and one channel per account; a refresh reports
 * through the callback passed to tryToUpdate, not through its bool.
 */
#pragma once
// The channel store's handler of Torvu Shopping LIVE.

#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"

class VTOTorvuShoppingLIVEDataHandler : public ChannelDataBaseHandler {
	Q_OBJECT
public:
	VTOTorvuShoppingLIVEDataHandler() = default;
	~VTOTorvuShoppingLIVEDataHandler() override;

	QString getPlatformName() const override { return QStringLiteral("Torvu Shopping LIVE"); }
	bool isMultiChannelAccount() const override { return false; }
	bool tryToUpdate(const QVariantMap &info, const UpdateCallback &callback) override;
};
