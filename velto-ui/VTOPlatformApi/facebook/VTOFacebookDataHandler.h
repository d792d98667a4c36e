/*
 * Plugs Facebook into the channel store as a platform without multi-channel accounts, whose
 * refreshes run through tryToUpdate and are answered by callback.
 */
#pragma once
// The channel store's handler of Facebook.

#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"

class VTOFacebookDataHandler : public ChannelDataBaseHandler {
	Q_OBJECT
public:
	VTOFacebookDataHandler() = default;
	~VTOFacebookDataHandler() override;

	QString getPlatformName() const override { return QStringLiteral("Facebook"); }
	bool isMultiChannelAccount() const override { return false; }
	bool tryToUpdate(const QVariantMap &info, const UpdateCallback &callback) override;
};
