#pragma once
// The REST client of ZIBBO, the maker's live-streaming service. ZIBBO is
// reached through the studio's own back end, below
// "/partner/torvu/service/zibbo/": every request is signed with the
// studio's key and carries the user's login session cookie and the calling
// channel's access token. One function a call; each returns at once and
// answers through exactly one of its callbacks, later, on the main thread,
// or not at all once the receiver is gone or the application is exiting.

#include "VTOPlatformApi/zibbo/zibbo-replies.h"

#include <libwebfetch/request.h>

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <functional>

class VTOPlatformZibbo;
struct VTOZibboLiveinfoData;

namespace VTOAPIZibbo {

using OkCallback = std::function<void(const QByteArray &body)>;
using FailCallback = std::function<void(int statusCode, const QByteArray &body, QNetworkReply::NetworkError error)>;

// The names failure logs and alerts give the requests: "ZIBBO " and the label.
QString requestName(const char *label);
inline constexpr const char k_label_channel_list[] = "Get /partner/torvu/service/zibbo/channel/list";
inline constexpr const char k_label_channel_info[] = "Get /partner/torvu/service/zibbo/channel/{id}";
inline constexpr const char k_label_live_info[] = "Get /partner/torvu/service/zibbo/live/{id}";
inline constexpr const char k_label_create_live[] = "Post /partner/torvu/service/zibbo/{id}/live";
inline constexpr const char k_label_update_live[] = "Put /partner/torvu/service/zibbo/live/{id}";
inline constexpr const char k_label_search[] = "Get /partner/torvu/service/zibbo/search/categories";
inline constexpr const char k_label_upload_image[] = "Post /partner/torvu/service/zibbo/live/{id}/thumbnail";
inline constexpr const char k_label_delete_image[] = "Delete /partner/torvu/service/zibbo/live/{id}/thumbnail";

void requestChannelList(const QObject *receiver, const VTOPlatformZibbo *platform, const OkCallback &ok,
			const FailCallback &fail);
// isChannel: the platform's channel; else its committed live.
void requestChannelOrLiveInfo(const QObject *receiver, bool isChannel, const VTOPlatformZibbo *platform,
			      const OkCallback &ok, const FailCallback &fail);
void requestCreateLive(const QObject *receiver, const VTOZibboLiveinfoData &data, const VTOPlatformZibbo *platform,
		       const OkCallback &ok, const FailCallback &fail);
void requestUpdateLiveInfo(const QObject *receiver, const VTOZibboLiveinfoData &data, const VTOPlatformZibbo *platform,
			   const OkCallback &ok, const FailCallback &fail);
void requestSearchCategory(const QObject *receiver, const QString &keyword, const VTOPlatformZibbo *platform,
			   const OkCallback &ok, const FailCallback &fail);
// A multipart form with the file as its part "thumbnailFile".
void uploadImage(const QObject *receiver, const VTOZibboLiveinfoData &data, const QString &imagePath,
		 const VTOPlatformZibbo *platform, const OkCallback &ok, const FailCallback &fail);
void deleteImage(const QObject *receiver, const VTOZibboLiveinfoData &data, const VTOPlatformZibbo *platform,
		 const OkCallback &ok, const FailCallback &fail);

// The session cookie and the platform's own channel token; without a
// channel record of the platform neither goes.
void addCommonHeaders(vto::http::Request &request, const VTOPlatformZibbo *platform);
// Common headers, content type, time-out, receiver and the guarded callbacks. Does not send.
void configDefaultRequest(vto::http::Request &request, const VTOPlatformZibbo *platform, const QObject *receiver,
			  const OkCallback &ok, const FailCallback &fail, const QByteArray &requestName,
			  bool setJsonContentType);

void logRequestFailed(const QByteArray &requestName, int statusCode, const QByteArray &body);

} // namespace VTOAPIZibbo
