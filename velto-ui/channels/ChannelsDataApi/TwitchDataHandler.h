#pragma once
// Twitch's channel handler: the account's identity, avatar, category and
// share address from Twitch's API, for a stored record holding its token.

#include "ChannelDataBaseHandler.h"

#include <QVariantMap>

class TwitchDataHandler : public ChannelDataBaseHandler {
	Q_OBJECT
public:
	TwitchDataHandler() = default;
	~TwitchDataHandler() override;

	QString getPlatformName() const override { return QStringLiteral("Twitch"); }
	void initialize() override;
	bool tryToUpdate(const QVariantMap &info, const UpdateCallback &callback) override;
	// Always true: the outcome arrives later in the stored record.
	virtual bool downloadHeaderImage(const QString &url);

protected:
	// The service member -> record key mapping of this handler's platform;
	// empty when none was loaded.
	QVariantMap getFieldMapping() const;
	// Every mapped member of object into m_info under its record key.
	void applyFieldMapping(const QVariantMap &object);

private:
	bool getChannelsInfo();
};

// Loaded once a platform, from the application's resources.
void loadPlatformFieldMapping(const QString &platformName);
