#pragma once
// The Facebook Graph API client. Each operation builds one Graph request,
// sends it and returns at once; its callback runs later on the main thread,
// at most once, with a RetData first: a default one (veltoCode 0) on
// success, else the error handler's record, whose veltoCode is then never 0
// (the table's code when a row matched, else -1). No callback runs while
// the application exits, nor for a request a newer one of its kind replaced.
// Tokens are read from the Facebook platform at each call; the client keeps
// only its requests in flight.

#include <host-api/host-api.h>
#include <libwebfetch/request.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

struct FacebookGroupInfo {
	QString groupId;
	QString groupName;
	QString groupPictureUrl;
};

struct FacebookPageInfo {
	QString pageId;
	QString pageName;
	// The page's own access token.
	QString pageAccessToken;
};

struct FacebookGameInfo {
	QString gameId;
	QString gameName;
};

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

	// The one client, made on the first call (on the main thread) and
	// deleted when the application is about to quit.
	static VTOAPIFacebook *instance();
	~VTOAPIFacebook() override;

	// The user's token for a long-lived one; the secret goes in a POST form,
	// never in the address.
	void getLongLiveUserAccessToken(const TokenCallback &callback);
	// The user's name, picture (downloaded into the image cache) and id.
	void getUserInfo(const UserInfoCallback &callback);
	// The name and picture of a destination ("me", a group or a page).
	void getFacebookItemUserInfo(const QString &itemId, const ItemInfoCallback &callback);
	// The first page of each list.
	void getMyGroupListRequest(const GroupListCallback &callback);
	void getMyPageListRequest(const PageListCallback &callback);
	void searchGameTagListByKeyword(const GameListCallback &callback, const QString &keyword);

	static const char *getApiName(VTOAPI api);
	// The Graph base address (version path included) + path.
	static QString graphUrl(const QString &path);

private:
	VTOAPIFacebook() = default;

	using SucceedHandler = std::function<void(QJsonObject)>;
	using FailHandler = std::function<void(const RetData &)>;

	// Aborts the older request of api, then sends request with the frame's
	// receiver, id, time-out, log and guarded handlers, and keeps it.
	void startRequestApi(VTOAPI api, const vto::http::Request &request, const SucceedHandler &onSucceed,
			     const FailHandler &onFail);
	static RetData makeFailRetData(VTOAPI api, int statusCode, const QByteArray &body,
				       QNetworkReply::NetworkError networkError);
	// The record of one of the table's own codes for Facebook.
	static RetData makeCodeRetData(int veltoCode, const QString &url);
	void printRequestStartLog(VTOAPI api, const QString &url, const QString &content = {}) const;
	void printRequestSuccessLog(VTOAPI api, const QString &content = {}) const;
	// Waits for the picture in a nested event loop; path is empty on failure.
	void downloadImage(const QString &url, QString &path);
	// Whether the handler's request is still the one in flight for api.
	bool isCurrent(VTOAPI api, quint64 serial) const;

	struct Pending {
		quint64 serial = 0;
		vto::http::Request request;
	};
	std::map<VTOAPI, Pending> m_pendingRequests;
	quint64 m_nextSerial = 1;
};
