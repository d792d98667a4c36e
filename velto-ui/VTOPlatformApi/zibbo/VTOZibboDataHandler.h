#pragma once
// The channel store's handler of ZIBBO.

#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"

class VTOZibboDataHandler : public ChannelDataBaseHandler {
	Q_OBJECT
public:
	VTOZibboDataHandler();
	~VTOZibboDataHandler() override;

	QString getPlatformName() const override { return QStringLiteral("ZIBBO"); }
	bool isMultiChannelAccount() const override { return true; }
	bool tryToUpdate(const QVariantMap &info, const UpdateCallback &callback) override;
	bool isShowLiveEndData() const override { return true; }
	// The viewer count alone: the service reports no likes or comments.
	QList<QPair<QString, QPixmap>> getLiveEndData(const QVariantMap &record) override;
};
