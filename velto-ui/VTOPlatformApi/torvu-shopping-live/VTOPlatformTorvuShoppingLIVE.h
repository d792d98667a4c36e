#pragma once
// A shopping-live channel's platform: the signed-in broadcaster, the
// broadcast ("living") as the service last returned it, the broadcast the
// live-information dialog prepares, and the schedule lists of the dialog,
// the launcher and the schedule notice. While live it polls the living's
// status every 5 s.

#include "VTOPlatformApi/VTOPlatformBase.h"
#include "VTOTorvuShoppingLIVEAPI.h"

#include <host-api/host-api.h>

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QReadWriteLock>
#include <QString>
#include <QVariantMap>

#include <functional>

class QTimer;
struct config_data;
typedef struct config_data config_t;
class QWidget;

class VTOPlatformTorvuShoppingLIVE : public VTOPlatformBase {
	Q_OBJECT
public:
	using UserInfo = VTOTorvuShoppingLIVEAPI::TorvuShoppingUserInfo;
	using LivingInfo = VTOTorvuShoppingLIVEAPI::TorvuShoppingLivingInfo;
	using ScheduleInfo = VTOTorvuShoppingLIVEAPI::ScheduleInfo;
	using ProductInfo = VTOTorvuShoppingLIVEAPI::ProductInfo;
	using AliveCheck = VTOTorvuShoppingLIVEAPI::ReceiverCheck;

	// The broadcast as the live-information dialog shows and edits it.
	struct PrepareLiveInfo {
		QString title;
		QString thumbnailPath;
		QString standByImage;
		QList<ProductInfo> shoppingProducts;
		// False: one of the scheduled broadcasts.
		bool isNowLiving = true;
		QString scheduleId;
		QString shareUrl;
		// "REAL" or "TEST".
		QString releaseLevel;
		bool isPlanning = false;
		bool searchable = true;
		bool sendNotification = true;
		QDate startDate;
		QString startDateText;
		// 12-hour clock.
		QString startHour;
		QString startMinute;
		// 0 AM, 1 PM, -1 none; any non-zero value is sent as PM.
		int startAmPmIndex = -1;
		QString description;
		QString externalExposeAgreementStatus = QStringLiteral("NONE");
		// 0 none, 1 go live, 2 rehearsal.
		int liveType = 0;
		int productType = 0;
	};

	// Caller kinds of the schedule lists.
	static constexpr const char *k_kind_liveinfo = "LIVEINFO_GET_SCHEDULE_LIST";
	static constexpr const char *k_kind_launcher = "LAUNCHER_GET_SCHEDULE_LIST";
	static constexpr const char *k_kind_notice = "NOTICE_GET_SCHEDULE_LIST";

	using LivingCallback = std::function<void(int kind, const LivingInfo &living, const QByteArray &body)>;
	using LivingReadCallback = std::function<void(int kind, const LivingInfo &living)>;
	using BodyCallback = std::function<void(int kind, const QByteArray &body)>;
	using ScheduleListCallback = std::function<void(int kind, const QList<ScheduleInfo> &list, int page,
							int totalCount, const QByteArray &body)>;
	using ChannelsCallback = std::function<void(const QList<QVariantMap> &records)>;

	explicit VTOPlatformTorvuShoppingLIVE(QVariantMap channel = {});
	~VTOPlatformTorvuShoppingLIVE() override;

	// ---- Steps of the platform core ----
	int getServiceType() const override { return 8; }
	bool canSendWebChat() const override { return true; }
	void onActive() override;
	void onPrepareLive(bool value) override;
	void onAllPrepareLive(bool ok) override;
	void onAlLiveStarted(bool ok) override;
	void onPrepareFinish() override;
	void onLiveEnded() override;
	bool handleMqttMessage(int kind, const QJsonObject &message) override;
	QString getServiceLiveLink() const override { return {}; }
	QString getShareUrl() const override { return prepareLiveInfoData.shareUrl; }
	QJsonObject getWebChatInitParams() const override;
	QJsonObject getLiveStartParams() const override;
	void fillScheduleList() override;
	void updateScheduleList() override;

	// ---- Records ----
	UserInfo &userInfo() { return m_userInfo; }
	const UserInfo &userInfo() const { return m_userInfo; }
	LivingInfo &livingInfo() { return m_livingInfo; }
	const LivingInfo &livingInfo() const { return m_livingInfo; }
	PrepareLiveInfo &prepareLiveInfo() { return prepareLiveInfoData; }
	const PrepareLiveInfo &prepareLiveInfo() const { return prepareLiveInfoData; }
	const PrepareLiveInfo &backupPrepareLiveInfoData() const { return m_backupPrepareLiveInfo; }
	void setPrepareLiveInfo(const PrepareLiveInfo &info) { prepareLiveInfoData = info; }
	void backupPrepareLiveInfo() { m_backupPrepareLiveInfo = prepareLiveInfoData; }
	void setLivingInfo(const LivingInfo &info) { m_livingInfo = info; }
	const QString &getDeviceId() const { return m_deviceId; }
	// The channel record's token, read from the store each time.
	QString getAccessToken() const;
	// 1 for a selective store account, else 2.
	int getStoreAccountType() const;
	bool isRehearsal() const { return prepareLiveInfoData.liveType == 2; }
	static bool isScheduleLiveInfoChanged(const PrepareLiveInfo &prepared, const PrepareLiveInfo &backup);
	void clearLiveInfo();
	void setShareUrl(const QString &url);
	// The living's publish address as the output's server and key.
	void applyPublishUrl();
	bool isLivingCreated() const { return m_livingCreated; }
	bool isPollRunning() const;
	// True while the receiver lives (a receiver made later at the same address does not count).
	static AliveCheck aliveCheck(const QObject *receiver);
	// The status poll's interval (5 s; tests run it shorter, 0 restores it).
	static void setStatusPollIntervalMs(int ms);
	static int statusPollIntervalMs();

	// ---- Account and token ----
	void getUserInfo(const QString &platformName, const QVariantMap &source, const ChannelsCallback &callback,
			 bool refreshedByUser);
	void loadUserInfo();
	void saveUserInfo() const;
	void setUserInfo(const UserInfo &info);
	// The client renewed the token during another request.
	virtual void onTokenRefreshed(const QString &token);
	// Every failed request of this platform: its alert, or the expired login.
	virtual void handleRequestError(const VTOErrorHandler::RetData &error, VTOAPITorvuShoppingType kind,
					VTOTorvuShoppingLIVEAPI::VTOAPITorvuShoppingUrlType urlType,
					const VTOTorvuShoppingApiProperties &apiProperties);
	bool isTokenExpiredShown() const { return m_tokenExpiredShown; }

	// ---- Broadcasts and schedules ----
	void createLiving(const LivingCallback &callback, const QObject *receiver, const AliveCheck &alive);
	void getLivingInfo(bool suppressAlerts, const LivingReadCallback &callback, const QObject *receiver,
			   const AliveCheck &alive);
	void updateLivingRequest(const BodyCallback &callback, const QString &livingId, const QObject *receiver,
				 const AliveCheck &alive);
	void updateScheduleRequest(const BodyCallback &callback, const QString &scheduleId, const QObject *receiver,
				   const AliveCheck &alive);
	using VTOPlatformBase::getScheduleList;
	void getScheduleList(const ScheduleListCallback &callback, int page, quint64 requestId, const QString &kind,
			     const QObject *receiver, const AliveCheck &alive);
	void downloadScheduleListImage(const ScheduleListCallback &callback, int page, int totalCount,
				       const QObject *receiver, const AliveCheck &alive);
	ScheduleInfo findScheduleInfo(const QString &id) const;
	void updateScheduleStartDate(const QString &id, const QString &date);
	bool getScheduleImagePath(QString &scaled, const QString &image);
	void setScheduleImagePath(const QString &image, const QString &scaled);
	static QString getScaledImagePath(const QString &image);
	// The request body's "expectedStartDate" of a planned start: the UTC+9
	// wall-clock time without zone.
	static QString expectedStartDateText(const PrepareLiveInfo &info);
	const QList<ScheduleInfo> &liveInfoScheduleList() const { return m_liveInfoScheduleList; }
	void setLiveInfoScheduleList(const QList<ScheduleInfo> &list) { m_liveInfoScheduleList = list; }
	const QList<ScheduleInfo> &launcherScheduleList() const { return m_launcherScheduleList; }
	const QVariantMap &scheduleErrorRecord() const { return scheduleSelection; }
	// A failed launcher list: kind 3 (network) and 2 (expired login) become the error record.
	void applyLauncherScheduleFailure(int kind, const QByteArray &body);
	// Process-wide counters of the launcher's and the notice's requests.
	static quint64 nextLauncherRequestId();
	static quint64 nextNoticeRequestId();

	// ---- Checks around login and going live ----
	void loginFinishedPopupAlert();
	// The resolution advice after login, once until the configuration is reset.
	void checkSupportResolution();
	// False stops going live: a landscape output, or a resolution or frame
	// rate the policy does not list for the broadcast.
	bool checkGoLiveShoppingResolution(const PrepareLiveInfo &info);
	bool isPortraitSupportResolution() const;
	// The precaution notice, when never shown (after login) or its URL changed (going live).
	void checkPrecautionNotice(bool isGoLive);
	// True when the user has confirmed the terms, asking again when needed.
	bool checkTorvuShoppingTermOfAgree(bool isGoLive);
	bool isClickConfirmUseTerm() const;
	// The push notification and the copyright warning before going live; callback runs once at the end.
	void checkPushNotification(const std::function<void()> &callback);
	void requestNotifyApi(const std::function<void()> &callback);
	// True when the recommended resolution was applied.
	bool showRecommendResolutionAlert(const QString &text);
	void showResolutionFpsAlert();
	// Tests: the shopping configuration in place of the application's (null restores it).
	static void setShoppingConfigForTesting(config_t *config);
	bool isHighResolutionSLV(const QString &scheduleId) const;
	bool isPrepareLiveHighResolutionSLV() const;
	bool isHighQualityAvailable() const { return isPrepareLiveHighResolutionSLV(); }
	bool isScheLiveNoticeShown() const { return m_scheLiveNoticeShown; }

signals:
	void showLiveinfoLoading();
	void closeDialogByExpired();
	void hiddenLiveinfoLoading();

public slots:
	void onCheckStatus();

private slots:
	void onShowScheLiveNotice();

protected:
	UserInfo m_userInfo;
	LivingInfo m_livingInfo;

private:
	void onChannelRemoved(const QVariantMap &info);
	void handleTokenExpired(const VTOErrorHandler::RetData &error, VTOAPITorvuShoppingType kind,
				const VTOTorvuShoppingApiProperties &apiProperties);
	void applyUserInfoResult(const QString &platformName, QVariantMap &record, int kind, const UserInfo &user,
				 const QByteArray &body, int statusCode, int networkError);
	void stopStatusPoll();
	void requestSchedulePage(const ScheduleListCallback &callback, int page, quint64 requestId, const QString &kind,
				 const QObject *receiver, const AliveCheck &alive);
	QJsonObject livingBody(bool forCreation) const;

	PrepareLiveInfo prepareLiveInfoData;
	PrepareLiveInfo m_backupPrepareLiveInfo;
	QList<ScheduleInfo> m_liveInfoScheduleList;
	QList<ScheduleInfo> m_launcherScheduleList;
	QMap<QString, QString> m_imagePathMap;
	QReadWriteLock m_imageLock{QReadWriteLock::Recursive};
	bool m_scheLiveNoticeShown = false;
	bool m_tokenExpiredShown = false;
	QTimer *m_statusTimer = nullptr;
	bool m_livingCreated = false;
	bool m_loginFinished = false;
	QString m_deviceId;
	QMap<QString, quint64> m_scheduleRequestIds;
	QMap<QString, QList<ScheduleInfo>> m_scheduleListPages;
};

// The shopping-live dialog of a platform, modal over parent: 1 when accepted.
int showLiveInfoDialog(VTOPlatformTorvuShoppingLIVE *platform, QWidget *parent);
