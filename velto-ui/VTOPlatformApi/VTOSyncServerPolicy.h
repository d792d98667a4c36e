#pragma once
// The policy files' sections parsed into the policy the sync server
// manager publishes. Apart from the manager so that the parsing can be
// driven alone: what it needs of the user and the program comes in as
// arguments. Each parse logs its start and its outcome and leaves the
// members of a section that is absent or of another type as they were.

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

// Everything the files' sections were parsed into.
struct VTOSyncServerPolicy {
	struct RtmpDestination {
		QString streamName;
		QString rtmpUrl;
		bool exposure = false;
		int order = 0;
	};

	QVariantMap platformFPSMap;
	QVariantList resolutionGuideList;
	QMap<QString, QVariantList> stickerReactionMap;
	QJsonArray productCategoryJsonArray;
	std::optional<int> iMultiplePlatformMaxBitrate;
	QStringList torvuPlatformWhiteList;
	QVariantMap streamService;
	QVariantMap platformLiveTimeLimit;
	QVariantMap remoteControlPlatformsInfo;
	QVariantMap platformVersionInfo;
	QMap<int, RtmpDestination> destinations;
	QVariantMap rtmpFPSMap;
	QString torvushoppingOperationPolicy;
	QString torvushoppingTermofUse;
	QString torvushoppingNotes;
	QString voluntaryReviewProducts;
	QString noticeOnAutomaticExtractionOfProductSections;
	QString openSourceLicense;
	QString twitchWhipServer;
	QVariantMap supportedPlatformsMap;
	QStringList supportedPlatforms;
	QJsonObject loginObject;
	QJsonObject channelJsonObject;
	QVariantList newResolutionGuide;
	QJsonObject watermarkObject;
	QJsonObject outroObject;
	QString strDiscordUrl;
};

namespace sync_policy {

struct SupportedPlatformsContext {
	// The global configuration's platform names, in its order.
	QStringList channelList;
	// The signed-in user's sign-in method and cloud-B2B service.
	QString loginName;
	QString serviceName;
	// The cloud-B2B service's icon set, for platforms the policy does not
	// describe.
	std::function<QVariantMap()> cloudServiceIcons;
};

// "Policy_Publish.json"
bool parseSupportedResolutionFPS(const QJsonObject &publish, VTOSyncServerPolicy &p);
void parseRtmpDestination(const QJsonObject &publish, VTOSyncServerPolicy &p);
void parseMultiplePlatformMaxBitrate(const QJsonObject &publish, VTOSyncServerPolicy &p);
void parseTorvuPlatformWhiteList(const QJsonObject &publish, VTOSyncServerPolicy &p);
void parseStreamService(const QJsonObject &publish, VTOSyncServerPolicy &p);
void parsePlatformLiveTimeLimit(const QJsonObject &publish, VTOSyncServerPolicy &p);
void parseRemoteControlInfo(const QJsonObject &publish, VTOSyncServerPolicy &p);
void parsePlatformRequiredVersion(const QJsonObject &publish, VTOSyncServerPolicy &p);
void parseSupportedPlatforms(const QJsonObject &publish, VTOSyncServerPolicy &p,
			     const SupportedPlatformsContext &context);
void parseDiscordInfo(const QJsonObject &publish, VTOSyncServerPolicy &p);
// "Policy_Platform.json"; country is the user's country code.
void parseTorvuShoppingInfo(const QJsonObject &platform, VTOSyncServerPolicy &p, const QString &country);
void parseTwitchWhipServer(const QJsonObject &platform, VTOSyncServerPolicy &p);
// "Policy_Watermark_Config.json" and "Policy_Outro_Config.json", kept whole.
void parseWatermarkInfo(const QJsonObject &watermark, VTOSyncServerPolicy &p);
void parseOutroPolicy(const QJsonObject &outro, VTOSyncServerPolicy &p);

} // namespace sync_policy
