#pragma once
// The Facebook Graph API client. Each operation builds one Graph request,
// sends it and returns at once; its callback runs later on the main thread,
// at most once, with a RetData first: a default one (veltoCode 0) on
// success, else the error handler's record, whose veltoCode is then never 0
// (the table's code when a row matched, else -1). No callback runs while
// the application exits, nor for a request a newer one of its kind and of
// the same channel replaced. Each operation works for the channel's platform
// it is given: its tokens and live information are read from it at the
// call, its dialog receives the reply; the client keeps only its requests
// in flight.

#include "VTOPlatformApi/facebook/facebook-replies.h"

#include <host-api/host-api.h>
#include <libwebfetch/request.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <map>
#include <utility>

class QWidget;
class VTOPlatformFacebook;

class VTOAPIFacebook : public QObject {
	Q_OBJECT
public:
	// A request's kind: its key in the table of requests in flight, the name
	// in its log lines and in its failure record.
	enum VTOAPI {
		VTOAPIGetLongLiveUserAccessToken = 0,
		VTOAPIGetUserInfo,
		VTOAPIGetMyGroupListRequest,
		VTOAPIGetMyPageListRequest,
		VTOAPIGetMyGameListRequest,
		VTOAPICheckMyGroupListPermission,
		VTOAPICheckMyPageListPermission,
		VTOAPICheckTimelineLivingPermission,
		VTOAPICheckGroupLivingPermission,
		VTOAPICheckGroupGetInfoPermission,
		VTOAPICheckPageLivingPermission,
		VTOAPICheckPageGetInfoPermission,
		VTOAPIStartTimelineLiving,
		VTOAPIStartGroupLiving,
		VTOAPIStartPageLiving,
		VTOAPIGetFacebookItemUserInfo,
		VTOAPIGetLiveVideoStatisticRequest,
		VTOAPIGetLiveVideoTitleDescRequest,
		VTOAPIGetLiveVideoPrivacyRequest,
		VTOAPIUpdateFacebookLiving,
		VTOAPIStopFacebookLiving,
	};
	Q_ENUM(VTOAPI)

	using RetData = VTOErrorHandler::RetData;
	using TokenCallback = std::function<void(const RetData &, const QString &token)>;
	using UserInfoCallback = std::function<void(const RetData &, const QString &name, const QString &avatarPath,
						    const QString &userId)>;
	using ItemInfoCallback = std::function<void(const RetData &, QString name, QString imagePath)>;
	using GroupListCallback = std::function<void(const RetData &, const QList<FacebookGroupInfo> &)>;
	using PageListCallback = std::function<void(const RetData &, const QList<FacebookPageInfo> &)>;
	using GameListCallback = std::function<void(const RetData &, const QList<FacebookGameInfo> &)>;
	using ResultCallback = std::function<void(const VTOErrorHandler::RetData &)>;
	using StartLivingCallback =
		std::function<void(const RetData &, const QString &streamUrl, const QString &liveVideoId,
				   const QString &videoId, const QString &shareLink)>;
	using TitleDescCallback =
		std::function<void(const RetData &, const QString &title, const QString &description)>;
	using PrivacyCallback = std::function<void(const RetData &, QString privacy)>;

	// The one client, made on the first call (on the main thread) and
	// deleted when the application is about to quit.
	static VTOAPIFacebook *instance();
	~VTOAPIFacebook() override;

	// The user's token for a long-lived one; the secret goes in a POST form,
	// never in the address.
	void getLongLiveUserAccessToken(const VTOPlatformFacebook *platform, const TokenCallback &callback);
	// The user's name, picture (downloaded into the image cache) and id.
	void getUserInfo(const VTOPlatformFacebook *platform, const UserInfoCallback &callback);
	// The name and picture of a destination ("me", a group or a page).
	void getFacebookItemUserInfo(const VTOPlatformFacebook *platform, const QString &itemId,
				     const ItemInfoCallback &callback);
	// The first page of each list.
	void getMyGroupListRequest(const VTOPlatformFacebook *platform, const GroupListCallback &callback);
	void getMyPageListRequest(const VTOPlatformFacebook *platform, const PageListCallback &callback);
	void searchGameTagListByKeyword(const VTOPlatformFacebook *platform, const GameListCallback &callback,
					const QString &keyword);

	// ---- Permissions ----
	// Reads the token's permissions; when one asked for is missing, asks the
	// user to grant them all again in the browser view (parent may be null).
	// Success only when every one is granted, before or after.
	void checkPermission(const VTOPlatformFacebook *platform, VTOAPI api, QStringList permissions,
			     const std::function<void(const VTOErrorHandler::RetData &)> &callback, QWidget *parent);
	// The list after its permissions are granted; on a refused check the
	// callback gets that record and an empty list, and no list is requested.
	void getMyGroupListRequestAndCheckPermission(const VTOPlatformFacebook *platform,
						     const GroupListCallback &callback, QWidget *parent);
	void getMyPageListRequestAndCheckPermission(const VTOPlatformFacebook *platform,
						    const PageListCallback &callback, QWidget *parent);

	// ---- The live video ----
	// Creates it on targetId ("me", a group or a page) with the platform's
	// title, description and game; accessToken is the caller's choice.
	void startLiving(const VTOPlatformFacebook *platform, VTOAPI api, const QString &targetId,
			 const QString &privacy, const QString &accessToken, const StartLivingCallback &callback);
	// Title, description, privacy and game from the platform, with the
	// destination's token.
	void updateFacebookLiving(const VTOPlatformFacebook *platform, const QString &liveVideoId,
				  const QString &privacy, const ResultCallback &callback);
	// Ends it on Facebook. Never cancelled by a newer request; the callback
	// runs on the main thread (also for an empty id, which sends nothing),
	// except while the application exits.
	void stopFacebookLiving(const VTOPlatformFacebook *platform, const QString &liveVideoId,
				const ResultCallback &callback) const;
	void getLiveVideoTitleDesRequest(const VTOPlatformFacebook *platform, const QString &liveVideoId,
					 const TitleDescCallback &callback);
	// A timeline video's privacy as one of the three privacy ids; "SELF"
	// when Facebook names another.
	void getTimelinePrivacyRequest(const VTOPlatformFacebook *platform, const QString &videoId,
				       const PrivacyCallback &callback);

	static const char *getApiName(VTOAPI api);
	// The Graph base address (version path included) + path.
	static QString graphUrl(const QString &path);

private:
	VTOAPIFacebook() = default;

	using SucceedHandler = std::function<void(QJsonObject)>;
	using FailHandler = std::function<void(const RetData &)>;

	// Aborts the older request of api for the same platform, then sends
	// request with the frame's receiver (the platform's dialog, else the
	// main view), id, time-out, log and guarded handlers, and keeps it.
	void startRequestApi(const VTOPlatformFacebook *platform, VTOAPI api, const vto::http::Request &request,
			     const SucceedHandler &onSucceed, const FailHandler &onFail);
	// A logged read of a Graph path, sent as startRequestApi sends.
	void getGraph(const VTOPlatformFacebook *platform, VTOAPI api, const QString &path, const QVariantMap &params,
		      const SucceedHandler &onSucceed, const FailHandler &onFail);
	static RetData makeFailRetData(VTOAPI api, int statusCode, const QByteArray &body,
				       QNetworkReply::NetworkError networkError);
	// The record of one of the table's own codes for Facebook.
	static RetData makeCodeRetData(int veltoCode, const QString &url);
	void printRequestStartLog(VTOAPI api, const QString &url, const QString &content = {}) const;
	void printRequestSuccessLog(VTOAPI api, const QString &content = {}) const;
	// Waits for the picture in a nested event loop; path is empty on failure.
	void downloadImage(const QString &url, QString &path);
	// A Graph object's name and its downloaded picture; false when the
	// program is ending or the client went away meanwhile.
	static bool nameAndPicture(const QPointer<VTOAPIFacebook> &client, const QJsonObject &object, QString &name,
				   QString &path);
	RetData checkPermissionResult(QJsonObject object, QStringList permissions, VTOAPI api, QWidget *parent);
	// True only when the browser view ended on our redirect carrying every
	// permission and this request's state.
	bool goFacebookRequestPermission(const QStringList &permissions, QWidget *parent) const;
	static QUrl getReauthorizeUrl(const QString &scope, const QString &state);
	static bool hasGrantedScopes(const QString &url, const QStringList &permissions);
	static void parseShareLink(QJsonObject object, QString &shareLink);
	// A request in flight: one of each kind for each channel's platform.
	using PendingKey = std::pair<const VTOPlatformFacebook *, VTOAPI>;
	// Whether the handler's request is still the one in flight for its key.
	bool isCurrent(const PendingKey &key, quint64 serial) const;

	struct Pending {
		quint64 serial = 0;
		vto::http::Request request;
	};
	std::map<PendingKey, Pending> m_pendingRequests;
	quint64 m_nextSerial = 1;
};
