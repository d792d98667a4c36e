#pragma once
// The YouTube Data API v3 client. Each operation sends one request for one
// YouTube platform, after renewing that channel's token when asked to, and
// hands the raw reply body back; only the token and thumbnail replies are
// read here, the platform reads the rest. Callbacks run once, on the main
// thread, and not at all once their receiver is gone or the application
// is exiting.
//
// Every request is authorised with the calling platform's own channel
// record (its "access_token" as the bearer) and carries "key" only when the
// youtube/api_key setting is set. The OAuth client secret goes nowhere but
// the token form.

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"

#include <libwebfetch/reply.h>
#include <libwebfetch/request.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <functional>

class VTOPlatformBase;

// The names requests are logged and reported by: "YouTube ", a verb and a path.
namespace VTOYoutubeRequest {
inline const QString prefix = QStringLiteral("YouTube ");
inline const QString scheduleList = prefix + QStringLiteral("Get /liveBroadcasts?broadcastStatus=upcoming");
inline const QString currentSelectData = prefix + QStringLiteral("Get /liveBroadcasts?id=x");
inline const QString broadcastStatusInLoop = prefix + QStringLiteral("Get /liveBroadcasts in loop");
inline const QString broadcastsInsert = prefix + QStringLiteral("Post /liveBroadcasts");
inline const QString broadcastsUpdate = prefix + QStringLiteral("Put /liveBroadcasts");
inline const QString broadcastsBind = prefix + QStringLiteral("Post /liveBroadcasts/bind");
inline const QString transitionTesting =
	prefix + QStringLiteral("Post /liveBroadcasts/transition?broadcastStatus=testing");
inline const QString transitionComplete =
	prefix + QStringLiteral("Post /liveBroadcasts/transition?broadcastStatus=complete");
inline const QString liveStreams = prefix + QStringLiteral("Get /liveStreams");
inline const QString liveStreamsInLoop = liveStreams + QStringLiteral(" in loop");
inline const QString liveStreamsInsert = prefix + QStringLiteral("Post /liveStreams");
inline const QString liveStreamsDelete = prefix + QStringLiteral("Delete /liveStreams");
inline const QString videos = prefix + QStringLiteral("Get /videos");
inline const QString videosUpdate = prefix + QStringLiteral("Put /videos");
inline const QString videosInLoop = prefix + QStringLiteral("Get /videos in loop");
inline const QString videoCategories = prefix + QStringLiteral("Get /videoCategories");
inline const QString thumbnailsSet = prefix + QStringLiteral("Post /upload/youtube/v3/thumbnails/set");
inline const QString tokenRefresh = prefix + QStringLiteral("Post /token?grant_type=refresh_token");
inline const QString tokenAuthorizationCode = prefix + QStringLiteral("Post /token?grant_type=authorization_code");
inline const QString channels = prefix + QStringLiteral("Get /channels");
} // namespace VTOYoutubeRequest

class VTOAPIYoutube : public QObject {
public:
	using Latency = VTOYoutubeLiveinfoData::Latency;
	using SucceedCallback = std::function<void(const QByteArray &body)>;
	using FailedCallback =
		std::function<void(int statusCode, const QByteArray &body, QNetworkReply::NetworkError error)>;
	using UploadCallback = std::function<void(bool ok, const QString &url)>;
	using FinishedCallback = std::function<void()>;
	using StartStep = std::function<void()>;

	// ---- Data operations (platform: whose record authorises, whose values are sent) ----
	static void requestScheduleList(VTOPlatformYoutube *platform, const QObject *receiver,
					const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					int refreshType);
	static void requestCurrentSelectData(VTOPlatformYoutube *platform, const QObject *receiver,
					     const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					     int refreshType);
	static void requestLiveBroadcastStatus(VTOPlatformYoutube *platform, const QObject *receiver,
					       const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					       int refreshType);
	static void requestLiveBroadcastsInsert(VTOPlatformYoutube *platform, const QObject *receiver,
						const SucceedCallback &onSucceed, const FailedCallback &onFailed,
						int refreshType);
	static void requestLiveBroadcastsUpdate(VTOPlatformYoutube *platform, const QObject *receiver,
						const VTOYoutubeStart &start, const SucceedCallback &onSucceed,
						const FailedCallback &onFailed, int refreshType);
	static void requestLiveBroadcastsBindOrUnbind(VTOPlatformYoutube *platform, const QObject *receiver,
						      const VTOYoutubeLiveinfoData &data, bool isBind,
						      const SucceedCallback &onSucceed, const FailedCallback &onFailed,
						      int refreshType);
	static void requestTestLive(VTOPlatformYoutube *platform, const QObject *receiver,
				    const SucceedCallback &onSucceed, const FailedCallback &onFailed, int refreshType);
	// No token step and no abort: onFinished runs once, on success and on
	// failure; onFailed, when given, runs first on a failure.
	// Ends the selected broadcast unless broadcastId names another.
	static void requestStopLive(VTOPlatformYoutube *platform, const QObject *receiver,
				    const FinishedCallback &onFinished, const QString &broadcastId = {},
				    const FailedCallback &onFailed = {});
	static void requestLiveStream(VTOPlatformYoutube *platform, const QList<QString> &streamIds,
				      const QObject *receiver, const SucceedCallback &onSucceed,
				      const FailedCallback &onFailed, int refreshType, const QString &part,
				      const QString &requestName);
	static void requestLiveStreamsInsert(VTOPlatformYoutube *platform, const QObject *receiver,
					     const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					     int refreshType);
	static void requestDeleteStream(VTOPlatformYoutube *platform, const QObject *receiver, const QString &streamId,
					const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					int refreshType);
	// An empty id asks for every scheduled broadcast's.
	static void requestCategoryID(VTOPlatformYoutube *platform, const QObject *receiver,
				      const SucceedCallback &onSucceed, const FailedCallback &onFailed, int refreshType,
				      const QString &id);
	static void requestUpdateVideoData(VTOPlatformYoutube *platform, const QObject *receiver,
					   const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					   int refreshType, const VTOYoutubeLiveinfoData &data);
	static void requestVideoStatus(VTOPlatformYoutube *platform, const QObject *receiver,
				       const SucceedCallback &onSucceed, const FailedCallback &onFailed,
				       int refreshType);
	static void requestCategoryList(VTOPlatformYoutube *platform, const QObject *receiver,
					const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					int refreshType);
	// The picture as the selected-for-saving broadcast's thumbnail; no token step.
	static void uploadImage(VTOPlatformYoutube *platform, const QObject *receiver, const QString &imagePath,
				const UploadCallback &onSucceed, const FailedCallback &onFailed);

	// ---- Building blocks ----
	// Runs startStep (else onSucceed with an empty body, or with the token
	// reply after a refresh) once the platform's token is fresh enough for
	// refreshType (VTOAPICommon::RefreshType); a failed refresh reaches
	// onFailed and nothing else is sent. NotRefresh and a still valid token
	// under CheckRefresh call at once, before returning.
	static void refreshYoutubeTokenBeforeRequest(VTOPlatformBase *platform, int refreshType,
						     const StartStep &startStep, const QObject *receiver,
						     const SucceedCallback &onSucceed, const FailedCallback &onFailed);
	// Stores a token reply in the channel's record (lifetime: "expires_in"
	// less 180 s) and tells the platform core, the store and the platform.
	static void saveTokenToChannel(const QString &channelUuid, const QJsonObject &reply,
				       VTOPlatformBase *platform = nullptr);
	// The credentials of channelUuid's record, the content type, the
	// time-out, the receiver and the callbacks of every Data API request.
	static void configDefaultRequest(const QString &channelUuid, vto::http::Request &request,
					 const QObject *receiver, const SucceedCallback &onSucceed,
					 const FailedCallback &onFailed, const QString &requestName,
					 bool setJsonContentType);

	// "latencyPreference" of a contentDetails object; Low when missing or unknown.
	static void getLatency(const QJsonObject &contentDetails, Latency &latency);
	// Writes "latencyPreference" and drops the outdated "enableLowLatency".
	static void setLatency(QJsonObject &contentDetails, Latency latency);

	// errors[0].reason of a Data API error reply, or the token endpoint's
	// "error"; empty when the body has neither.
	static QString errorReason(const QByteArray &body);
	// The reply of a login that is no longer valid: a 401 of the Data API,
	// or a refresh token the token endpoint refused.
	static bool isExpiredLoginReply(int statusCode, const QByteArray &body);

	// One error line for a failed reply (nothing for an empty name).
	static void parseErrorReply(const QString &requestName, const vto::http::Reply &reply);
};
