#pragma once
// What the channel store asks of the refresh handler of one platform.

#include <QList>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QVariantMap>

// TODO(ChannelDataBaseHandler): the handlers' refreshes, web logins and
// update requests come with the platforms' handlers.
class ChannelDataBaseHandler : public QObject {
	Q_OBJECT
public:
	using QObject::QObject;
	~ChannelDataBaseHandler() override = default;

	// The platform's name as the records spell it.
	virtual QString getPlatformName() const = 0;
	virtual void initialize() {}
	// One login of the platform brings several channels.
	virtual bool isMultiChannelAccount() const { return false; }
	virtual bool isShowLiveEndData() const { return false; }
	virtual QList<QPair<QString, QPixmap>> getLiveEndData(const QVariantMap &record)
	{
		Q_UNUSED(record)
		return {};
	}
	// Drops what the handler keeps of a live or a login.
	virtual void resetData(int type) { Q_UNUSED(type) }
	// The launcher's fallback for names it has no dialog for; shows nothing
	// in every handler.
	virtual void showLiveInfo(const QString &uuid) { Q_UNUSED(uuid) }
};
