#pragma once
// The global configuration document the back end delivers with the
// application-init data ("gpop"): deployment stage and region, the social
// sign-in callback addresses, and the services offered for sign-in, as
// channels and in the resolution guide. Where the document is silent the
// built-in values stand. Main thread only.

#include <host-api/gpop-connection.h>
#include <host-api/gpop-types.h>

#include <QByteArray>
#include <QObject>
#include <QStringList>

class VTOGpopData : public QObject {
	Q_OBJECT
public:
	static VTOGpopData *instance();
	// As before the first document: the built-in lists, made from the
	// settings as they are now. For test programs whose cases share a process.
	static void resetForTesting();

	using Common = vto_gpop_common;
	using SnsCallbackUrl = vto_sns_callback_url;

	// Takes the document and parses it; empty bytes load the built-in one.
	// Every call replaces all parsed values.
	void initGpopData(const QByteArray &data);

	// The channel services in display order, the signed-in cloud-B2B service
	// first when the list lacks it; the built-in list when the document has
	// none. A copy: the next call builds the list anew.
	QStringList getChannelList();
	const QStringList &getResolutionGuidePlatforms() const;
	const QStringList &getLoginPlatforms() const;

	Common getCommon();
	// Keyed by the lower-case service name; may be empty, and an entry's URL
	// may be empty: callers then look in the default map.
	vto_sns_callback_urls getSnsCallbackUrls();
	vto_sns_callback_urls getDefaultSnsCallbackUrls() const;
	// apiBase is the API gateway from the service settings (the development
	// one on the dev server), never the document's "connection".
	Connection getConnection() const;

	int getUIBlockingTimeS() const { return uiBlockingTimeS; }
	int getYoutubeStatusIntervalS() const { return 10; }

public slots:
	// Parses the kept document: built-in values, common record, callback
	// addresses, service lists.
	void initGpopData();

private:
	VTOGpopData();

	void initDefaultValues();
	void parseCommon();
	void parseSnsCallbackUrls();
	void parseSupportedPlatforms();

	QByteArray data;
	QString stage;
	QString regionCode;
	QString deviceType;
	vto_sns_callback_urls snsCallbackUrls;
	vto_sns_callback_urls defaultSnsCallbackUrls;
	QStringList channelList;
	QStringList resolutionGuideList;
	QStringList loginList;
	QStringList defaultChannelList;
	QStringList defaultResolutionGuideList;
	QStringList defaultLoginList;
	const int uiBlockingTimeS = 10;
};
