#pragma once
// A TORVU TV channel's platform. The service authenticates every request by
// the account's login cookies; the OAuth token only travels in the channel
// records. One object signs in (the primary one) and the others of the
// account copy its token and user data. Broadcasts are either an immediate
// live created by a quick start or a scheduled one opened once the stream
// publishes.

#include "VTOPlatformApi/VTOPlatformBase.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "VTOPlatformApi/torvutv/torvutv-replies.h"

#include <host-api/host-api.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QTimer;

namespace vto::http {
struct Url;
}

class VTOPlatformTorvuTV : public VTOPlatformBase {
	Q_OBJECT
public:
	using LiveInfo = torvutv::LiveInfo;

	using CurrentLiveInfo = torvutv::CurrentLiveInfo;

	using Token = torvutv::Token;

	// Only picks the default error name of a failure.
	enum class ApiId : int { LiveOpen = 0, Common = 1 };

	using ChannelsCallback = std::function<void(const QList<QVariantMap> &records)>;
	// ok, the network error, the failed step's text (or the code of getCode),
	// the HTTP status and the error record.
	using TokenCallback = std::function<void(bool ok, QNetworkReply::NetworkError error, const QString &text,
						 int statusCode, const VTOErrorHandler::RetData &record)>;
	using Auth2Callback = std::function<void(bool ok, QNetworkReply::NetworkError error, const QByteArray &body,
						 int statusCode, const VTOErrorHandler::RetData &record)>;
	using JsonCallback = std::function<void(const QJsonDocument &document)>;
	using FailCallback = std::function<void(bool tokenExpired, int code, const VTOErrorHandler::RetData &record)>;
	using OkCallback = std::function<void(bool ok)>;
	using CodeCallback = std::function<void(bool ok, int code)>;
	using StreamInfoCallback = std::function<void(bool ok, bool publishing, int code)>;
	using LiveStatusCallback =
		std::function<void(bool ok, qint64 pv, qint64 likeCount, qint64 commentCount, bool closed)>;
	using EmblemCallback = std::function<void(const QList<QPair<bool, QString>> &files)>;
	using ScheLivesCallback = std::function<void(bool ok, const QList<LiveInfo> &lives)>;
	using ScheLivesCodeCallback = std::function<void(bool ok, int code, const QList<LiveInfo> &lives)>;
	using CheckScheLiveCallback = std::function<void(bool ok, bool exists)>;
	using UploadCallback = std::function<void(bool ok, const QString &imageUrl)>;

	explicit VTOPlatformTorvuTV(QVariantMap channel = {});
	~VTOPlatformTorvuTV() override;

	// ---- Overrides of the platform core's steps ----
	int getServiceType() const override { return 5; }
	bool canSendWebChat() const override { return true; }
	// The token is the user's own TORVU TV login.
	bool tokenNeedsSafeBackend() const override { return true; }
	void onActive() override;
	void onPrepareLive(bool value) override;
	void onAllPrepareLive(bool value) override;
	void onLiveStarted() override;
	void onAlLiveStarted(bool value) override;
	void onLiveEnded() override;
	bool handleMqttMessage(int kind, const QJsonObject &message) override;
	QString getShareUrl() const override;
	QJsonObject getWebChatInitParams() const override;
	QJsonObject getLiveStartParams() const override;
	QVariantMap getLiveLinkInfo() const override;
	// Takes the primary object's token and user data.
	void onChannelInfoUpdated() override;
	bool isChatAvailable() const override;
	void fillScheduleList() override;
	void updateScheduleList() override;

	// ---- Sign-in and the channel list ----
	// One record per channel of the account, or one copy of srcInfo carrying the failure.
	void getAuth(const QString &platformName, const QVariantMap &srcInfo, const ChannelsCallback &callback,
		     bool clearLiveInfo);
	// The code flow, then the exchange.
	void getToken(const TokenCallback &callback);
	// The exchange of a code alone.
	void getToken(const QString &code, const TokenCallback &callback);
	// One step of the code flow; on success the callback's text is the code.
	void getCode(const TokenCallback &callback, const QString &url, bool followUp);
	// One signed GET with the login cookies.
	void getAuth2(const QString &url, const char *logName, const Auth2Callback &callback,
		      const QVariantMap &params) const;

	// ---- Channel records, user information, emblems ----
	void processGetChannelListResult(const QString &platformName, const QVariantMap &srcInfo,
					 const ChannelsCallback &callback, const QJsonDocument &document);
	void getUserInfo(const OkCallback &callback);
	// One (ok, file) per URL, in order; an empty list answers at once.
	void getChannelEmblem(const QStringList &urls, const QObject *receiver, const EmblemCallback &callback) const;
	static QString getJsonString(const QJsonObject &object, const QString &key, const QString &defaultValue);

	// ---- Going live ----
	void updateLiveInfo(const QList<LiveInfo> &lives, int oliveId, bool isRehearsal, const QString &title,
			    const QString &thumbnailPath, const CodeCallback &callback, const QString &customErrName);
	void getStreamInfo(const StreamInfoCallback &callback, const char *logName, bool useDefaultErrName,
			   const QString &customErrName);
	void checkStreamPublishing(const StreamInfoCallback &callback);
	void immediateStart(const CodeCallback &callback);
	void quickStart(const CodeCallback &callback);
	void scheduleStartWithCheck(const CodeCallback &callback);
	void liveOpen(const CodeCallback &callback);
	void liveClose(const OkCallback &callback);
	void liveModify(const QString &title, const QString &thumbnailImageUrl, const OkCallback &callback);
	void liveStatus(const LiveStatusCallback &callback);
	// The pause between two publishing checks (5 s; tests run it shorter, 0 restores it).
	static void setCheckPublishingPauseMs(int ms);
	static int checkPublishingPauseMs();

	// ---- The broadcast records ----
	const LiveInfo *findScheLiveInfo(int oliveId) const;
	const LiveInfo &getSelectedLiveInfo();
	const LiveInfo &getImmediateLiveInfo();
	void initImmediateLiveTitle();
	LiveInfo *resetPrepareLiveInfo();
	LiveInfo *getPrepareLiveInfo();
	bool isRehearsing() const;
	CurrentLiveInfo *getCurrentLive();
	int getLiveId() const;
	void clearLive();
	void clearLiveInfo();
	bool isSelectedScheLiveChanged(int oliveId);
	bool isLiveInfoModified(int oliveId, const QString &title, const QString &thumbnailPath);

	// ---- Schedules, comment options, images ----
	// Default window: from 30 minutes ago to three days ahead.
	void getScheLives(const ScheLivesCallback &callback, const QObject *receiver, bool showAlert,
			  bool useDefaultErrName, bool notifyExpired);
	void getScheLives(const ScheLivesCodeCallback &callback, const QObject *receiver, bool showAlert,
			  bool useDefaultErrName, bool notifyExpired);
	void getScheLives(int secondsBefore, int secondsAfter, const ScheLivesCallback &callback,
			  const QObject *receiver, bool showAlert, bool useDefaultErrName, bool notifyExpired);
	void getScheLives(int secondsBefore, int secondsAfter, const ScheLivesCodeCallback &callback,
			  const QObject *receiver, bool showAlert, bool useDefaultErrName, bool notifyExpired);
	void getScheLives(const QString &fromDate, const QString &toDate, const ScheLivesCodeCallback &callback,
			  const QObject *receiver, bool showAlert, bool useDefaultErrName, bool notifyExpired);
	void checkScheLive(int oliveId, const CheckScheLiveCallback &callback);
	void getCommentOptions(const CodeCallback &callback);
	void uploadImage(const QString &imagePath, const UploadCallback &callback) const;

	QString getLogChannelName() const;

	// ---- State ----
	bool isPrimary = false;
	Token token;
	QString nickName;
	QString profileImageUrl;
	// "oliveId" of the schedule chosen for going live; -1: an immediate live.
	int selectedScheLiveId = -1;
	LiveInfo immediateLiveInfo;
	QList<LiveInfo> scheLiveInfos;
	bool scheLiveNoticeShown = false;
	std::unique_ptr<LiveInfo> prepareLiveInfo;
	std::unique_ptr<CurrentLiveInfo> currentLive;
	int checkPublishingCount = 0;
	QPointer<QTimer> checkPublishingTimer;
	// A schedule's id alone is no live on the service: only an opened one is closed.
	bool scheLiveOpened = false;
	// The live a close request is out for; -1 when none.
	int closingLiveId = -1;

signals:
	void closeDialogByExpired();
	void apiRequestFailed(bool tokenExpired);

public slots:
	void onCheckStatus();

private slots:
	void onShowScheLiveNotice();

private:
	// Tests reach the frame through it.
	friend struct TorvuTVTestAccess;

	// ---- The request frame ----
	void getJson(const vto::http::Url &url, const char *logName, const JsonCallback &onOk,
		     const FailCallback &onFail, QObject *receiver, ApiId apiId, const QVariantMap &headers,
		     bool notifyExpired, bool showAlert, bool useDefaultErrName, bool afterLog,
		     const QString &customErrName);
	void getOrPostJson(int method, const vto::http::Url &url, const QJsonObject &body, const char *logName,
			   const JsonCallback &onOk, const FailCallback &onFail, QObject *receiver, ApiId apiId,
			   const QVariantMap &headers, bool notifyExpired, bool showAlert, bool useDefaultErrName,
			   const QString &customErrName);
	void postJson(const vto::http::Url &url, const QJsonObject &body, const char *logName, const JsonCallback &onOk,
		      const FailCallback &onFail, QObject *receiver, ApiId apiId, const QVariantMap &headers,
		      bool notifyExpired, bool showAlert, bool useDefaultErrName);
	void handleRequestFailed(const QByteArray &body, const QString &customErrName, const FailCallback &onFail,
				 QObject *receiver, QNetworkReply::NetworkError error, int statusCode,
				 bool notifyExpired, bool showAlert, bool useDefaultErrName, ApiId apiId,
				 const QString &urlPath);
	// The shared frame's failure, told through the service's one mapping.
	vto::service::FailCallback failFrame(const FailCallback &onFail, const QPointer<QObject> &caller, ApiId apiId,
					     bool notifyExpired, bool showAlert, bool useDefaultErrName,
					     const QString &customErrName, const QString &path);
	void onTokenExpired(bool notifyExpired, bool showAlert, const VTOErrorHandler::RetData &record);

	// ---- Sign-in steps ----
	void getCodeStep(const TokenCallback &callback, const QString &url, bool followUp, int hops);
	bool loadLatestSavedToken(const QString &text, const VTOErrorHandler::RetData &record,
				  const QVariantMap &srcInfo, const ChannelsCallback &callback);
	void onChannelListFailed(bool tokenExpired, int code, const VTOErrorHandler::RetData &record,
				 const QVariantMap &srcInfo, const ChannelsCallback &callback);

	// ---- Going live ----
	void scheduleCheckStep(const CodeCallback &callback);
};
