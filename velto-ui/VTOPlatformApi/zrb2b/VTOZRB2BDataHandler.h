#pragma once
// The channel store's handler of the cloud B2B service: it hands a
// channel's refresh to the service's platform on the platform's thread and
// lists the statistics of the live-end summary.

#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"

class VTOZRB2BDataHandler : public ChannelDataBaseHandler {
	Q_OBJECT
public:
	VTOZRB2BDataHandler();
	~VTOZRB2BDataHandler() override;

	QString getPlatformName() const override;
	bool isMultiChannelAccount() const override { return true; }
	bool tryToUpdate(const QVariantMap &info, const UpdateCallback &callback) override;
	bool isShowLiveEndData() const override { return true; }
	QList<QPair<QString, QPixmap>> getLiveEndData(const QVariantMap &record) override;
};
