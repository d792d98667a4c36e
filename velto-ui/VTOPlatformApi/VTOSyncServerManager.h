#pragma once
// The policy files the server steers the studio with: a built-in copy of
// each and a downloaded one (the resource library's "library" item), the
// copy of the higher "version" winning. Their sections are parsed into the
// policy below, which the getters answer from; a getter that finds its
// section empty reads the files again, then falls back to the built-in copy.
//
// Made on the main thread; the getters may be called from any thread: the
// parsed policy is published whole as an immutable copy and each getter
// answers by value from the copy it took. The shopping-live white list's
// patterns are filled on the main thread only, behind their own lock.

#include "VTOSyncServerPolicy.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VTOSyncServerManager : public QObject {
	Q_OBJECT
public:
	using RtmpDestination = VTOSyncServerPolicy::RtmpDestination;
	struct LiveTimeLimit {
		QStringList countdownReminderMinutesList;
		int maxLiveMinutes = 0;
	};
	// Everything the files' sections were parsed into.
	using Policy = VTOSyncServerPolicy;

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
	QVariantMap getRtmpFPSMap();
	QMap<int, RtmpDestination> getRtmpDestinations();
	// 0 or less: the policy sets no limit.
	int getMultiplePlatformMaxBitrate();
	QStringList getTorvuPlatformWhiteList();
	// Any thread. Answers from the first non-empty pattern list, which only
	// the main thread fetches; elsewhere an unfilled list answers false.
	bool isTorvuPlatformWhiteListed(const QString &url);
	QVariantMap getStreamService();
	LiveTimeLimit getPlatformLiveTimeLimit(bool isDirectLive, const QString &platformName);
	QString getRemoteControlMobilePlatform(const QString &platformName);
	QVariantMap getPlatformVersionInfo();
	QString getTorvuShoppingTermOfUse();
	QString getTorvuShoppingOperationPolicy();
	QString getTorvuShoppingNotes();
	QString getVoluntaryReviewProducts();
	QString getNoticeOnAutomaticExtractionOfProductSections();
	QJsonArray getProductCategoryJsonArray();
	QString getOpenSourceLicense();
	QString getTwitchWhipServer();
	QStringList getSupportedPlatforms();
	QVariantMap getSupportedPlatformsMap();
	QJsonObject getLoginObject();
	QVariantList getNewResolutionGuide();
	QVariantList getResolutionGuide();
	QJsonObject getWatermarkObject();
	QJsonObject getOutroObject();
	QString getWaterMarkResLocalPath(const QString &platformName);
	QVariantMap getOutroResLocalPathAndText(const QString &platformName);
	QString getDiscordUrl();
	std::vector<std::string> getGpuModelBlacklist(const QString &fileName);
	QMap<QString, QVariantList> getStickerReactions();

	// Tests start from a fresh store: every parsed member empty again.
	void resetForTesting();

	// The policy as last published; any thread.
	std::shared_ptr<const Policy> policy() const;

signals:
	void libraryNeedUpdate(bool isSuccess);

public slots:
	void onReceiveLibraryNeedUpdate(bool isSucceed);

private:
	friend class VTOSyncServerManagerTestPeer;

	// Runs edit on a copy of the published policy and publishes the copy.
	// Called again from within an edit on the same thread, it edits that
	// copy: a reload of every section is published once, whole.
	void publishPolicy(const std::function<void(Policy &)> &edit);
	// What the supported-platform list needs of the user and the program.
	static sync_policy::SupportedPlatformsContext supportedPlatformsContext();

	QJsonObject m_defaultPublishObject;
	QJsonObject m_defaultPlatformObject;
	QJsonObject m_defaultWatermarkObject;
	QJsonObject m_defaultOutroObject;
	// The published policy: swapped whole under m_policyMutex, never changed
	// once published, so a reader on any thread holds a consistent copy.
	mutable std::mutex m_policyMutex;
	std::shared_ptr<const Policy> m_policy = std::make_shared<Policy>();
	// One edit at a time; an edit's parse steps join it (see publishPolicy).
	std::recursive_mutex m_publishMutex;

	// The shopping-live patterns other threads read, compiled once: a store
	// of many channels asks about each of them. Once filled, kept.
	std::mutex m_whiteListMutex;
	QList<QRegularExpression> m_whiteListPatterns;
};
