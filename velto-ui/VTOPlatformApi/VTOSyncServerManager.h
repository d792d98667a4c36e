#pragma once
// The policy files the server steers the studio with: a built-in copy of
// each and a downloaded one (the resource library's "library" item), the
// copy of the higher "version" winning. Their sections are parsed into the
// members below, which the getters answer from; a getter that finds its
// member empty reads the files again, then falls back to the built-in copy.
//
// Made and used on the main thread. The one exception is the shopping-live
// white list, which the channel store asks from its own thread: it answers
// from a copy of the patterns behind a lock, filled on the main thread.

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VTOSyncServerManager : public QObject {
	Q_OBJECT
public:
	struct RtmpDestination {
		QString streamName;
		QString rtmpUrl;
		bool exposure = false;
		int order = 0;
	};
	struct LiveTimeLimit {
		QStringList countdownReminderMinutesList;
		int maxLiveMinutes = 0;
	};

	static VTOSyncServerManager *instance();
	explicit VTOSyncServerManager(QObject *parent = nullptr);

	// ---- Files ----
	void updateJsonObjectData();
	void updateSupportedPlatforms();
	void copyChatTagIcons();
	void getPolicyJsonObject(const QString &fileName, QJsonObject &out);
	bool readDefaultPolicyFile(const QString &fileName, QJsonObject &out, int &version);
	bool readLibraryPolicyFile(const QString &fileName, QJsonObject &out, int &version);
	// The downloaded policy folder ("…/Library_Policy_PC"), no trailing slash.
	static QString libraryPolicyFolder();

	// ---- Parsing ----
	bool initSupportedResolutionFPS(const QJsonObject &publish);
	void initRtmpDestination(const QJsonObject &publish);
	void initMultiplePlatformMaxBitrate(const QJsonObject &publish);
	void initTorvuPlatformWhiteList(const QJsonObject &publish);
	void initStreamService(const QJsonObject &publish);
	void initPlatformLiveTimeLimit(const QJsonObject &publish);
	void initRemoteControlInfo(const QJsonObject &publish);
	void initPlatformRequiredVersion(const QJsonObject &publish);
	void initTorvuShoppingInfo(const QJsonObject &platform);
	void initTwitchWhipServer(const QJsonObject &platform);
	void initSupportedPlatforms(const QJsonObject &publish);
	void initDiscordInfo(const QJsonObject &publish);
	void initWatermarkInfo(const QJsonObject &watermark);
	void initOutroPolicy(const QJsonObject &outro);
	void initOpenSourceInfo();
	static int compareVersion(const QString &a, const QString &b);

	// ---- Queries ----
	QVariantMap getSupportedResolutionFPSMap();
	QVariantMap getPlatformFPSMap();
	const QVariantMap &getRtmpFPSMap();
	QMap<int, RtmpDestination> getRtmpDestinations();
	// 0 or less: the policy sets no limit.
	int getMultiplePlatformMaxBitrate();
	QStringList getTorvuPlatformWhiteList();
	// Any thread. Answers from the first non-empty pattern list, which only
	// the main thread fetches; elsewhere an unfilled list answers false.
	bool isTorvuPlatformWhiteListed(const QString &url);
	const QVariantMap &getStreamService();
	LiveTimeLimit getPlatformLiveTimeLimit(bool isDirectLive, const QString &platformName);
	QString getRemoteControlMobilePlatform(const QString &platformName);
	const QVariantMap &getPlatformVersionInfo();
	const QString &getTorvuShoppingTermOfUse();
	const QString &getTorvuShoppingOperationPolicy();
	const QString &getTorvuShoppingNotes();
	const QString &getVoluntaryReviewProducts();
	const QString &getNoticeOnAutomaticExtractionOfProductSections();
	const QJsonArray &getProductCategoryJsonArray();
	const QString &getOpenSourceLicense();
	const QString &getTwitchWhipServer();
	const QStringList &getSupportedPlatforms();
	const QVariantMap &getSupportedPlatformsMap();
	const QJsonObject &getLoginObject();
	const QVariantList &getNewResolutionGuide();
	const QVariantList &getResolutionGuide();
	const QJsonObject &getWatermarkObject();
	const QJsonObject &getOutroObject();
	const QString &getWaterMarkResLocalPath(const QString &platformName);
	const QVariantMap &getOutroResLocalPathAndText(const QString &platformName);
	QString getDiscordUrl();
	std::vector<std::string> getGpuModelBlacklist(const QString &fileName);
	const QMap<QString, QVariantList> &getStickerReactions();

	// Tests start from a fresh store: every parsed member empty again.
	void resetForTesting();

signals:
	void libraryNeedUpdate(bool isSuccess);

public slots:
	void onReceiveLibraryNeedUpdate(bool isSucceed);

private:
	friend class VTOSyncServerManagerTestPeer;

	QJsonObject m_defaultPublishObject;
	QJsonObject m_defaultPlatformObject;
	QJsonObject m_defaultWatermarkObject;
	QJsonObject m_defaultOutroObject;
	QVariantMap m_platformFPSMap;
	QVariantList m_resolutionGuideList;
	QMap<QString, QVariantList> m_stickerReactionMap;
	QJsonArray m_productCategoryJsonArray;
	std::optional<int> m_iMultiplePlatformMaxBitrate;
	QStringList m_torvuPlatformWhiteList;
	QVariantMap m_streamService;
	QVariantMap m_platformLiveTimeLimit;
	QVariantMap m_remoteControlPlatformsInfo;
	QVariantMap m_platformVersionInfo;
	QMap<int, RtmpDestination> m_destinations;
	QVariantMap m_rtmpFPSMap;
	QString m_torvushoppingOperationPolicy;
	QString m_torvushoppingTermofUse;
	QString m_torvushoppingNotes;
	QString m_voluntaryReviewProducts;
	QString m_noticeOnAutomaticExtractionOfProductSections;
	QString m_openSourceLicense;
	QString m_twitchWhipServer;
	QVariantMap m_supportedPlatformsMap;
	QStringList m_supportedPlatforms;
	QJsonObject m_loginObject;
	QJsonObject m_channelJsonObject;
	QVariantList m_newResolutionGuide;
	QJsonObject m_watermarkObject;
	QJsonObject m_outroObject;
	QString m_waterMarkResLocalPath;
	QVariantMap m_outroResMap;
	QString m_strDiscordUrl;

	// The shopping-live patterns other threads read; once filled, kept.
	std::mutex m_whiteListMutex;
	QStringList m_whiteListPatterns;
};
