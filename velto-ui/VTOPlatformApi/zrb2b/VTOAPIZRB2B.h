#pragma once
// The cloud B2B service's partner REST client, and its broadcast record.
// The service is reached through the studio's API gateway: every request is
// signed with the studio's key and carries the login session cookie and the
// cloud-platform access token, refreshed first when the caller's policy asks.
// One function a call; each returns at once and answers through at most one
// of its callbacks, later, on the main thread, and not at all once the
// receiver is gone or the application is exiting.

#include "VTOPlatformApi/zrb2b/zrb2b-replies.h"

#include <libwebfetch/request.h>

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <functional>

class VTOPlatformZRB2B;

namespace VTOAPIZRB2B {

using RequestFunction = std::function<void()>;
using OkCallback = std::function<void(const QByteArray &body)>;
using FailCallback = std::function<void(int statusCode, const QByteArray &body, QNetworkReply::NetworkError error)>;

// Values of a call's refresh policy: 0 never, 1 within 180 s of expiry, else always.
enum RefreshType : int { NotRefresh = 0, ValidRefresh = 1, ForceRefresh = 2 };

// The gateway's authentication base.
QString authBase();

void requestChannelList(const QObject *receiver, const VTOPlatformZRB2B *platform, const OkCallback &ok,
			const FailCallback &fail, int refreshType);
void requestScheduleList(const QObject *receiver, const QString &channelId, const VTOPlatformZRB2B *platform,
			 const OkCallback &ok, const FailCallback &fail, int refreshType);
void requestCreateLive(const QObject *receiver, const VTOZRB2BLiveinfoData &data, const VTOPlatformZRB2B *platform,
		       const OkCallback &ok, const FailCallback &fail, int refreshType);
void requestUpdateLive(const QObject *receiver, const VTOZRB2BLiveinfoData &data, const VTOPlatformZRB2B *platform,
		       const OkCallback &ok, const FailCallback &fail, int refreshType);
void requestGetLiveInfo(const QObject *receiver, const QString &liveId, const VTOPlatformZRB2B *platform,
			const OkCallback &ok, const FailCallback &fail, int refreshType);

// Runs request (or, without one, ok with the refresh's reply, or an empty
// body when none was needed) once the token is fresh enough for refreshType.
// A failed refresh drops request and calls fail.
void refreshTokenBeforeRequest(const VTOPlatformZRB2B *platform, int refreshType, const RequestFunction &request,
			       const QObject *receiver, const OkCallback &ok, const FailCallback &fail);

// Content type, time-out, receiver and the guarded callbacks; with
// credentials the session cookie and the access token as they are now. Does
// not send.
void configDefaultRequest(vto::http::Request &request, const QObject *receiver, const VTOPlatformZRB2B *platform,
			  const OkCallback &ok, const FailCallback &fail, const QByteArray &logName,
			  bool withCredentials);
void logRequestFailed(const QByteArray &logName, int statusCode, const QByteArray &body);

} // namespace VTOAPIZRB2B
