#pragma once
// A fake of TORVU TV on 127.0.0.1 in the test's process: the login pages of
// the authorization-code flow, the token exchange, the channel list with its
// emblems, the user information, the scheduled lives, the comment options
// and the image upload.
//
// The account is told by its login cookies: a request whose "Cookie" header
// is not the account's gets 401 (emblems and images excepted: they are
// served to anyone and only record the cookie they saw). Every request is
// journaled with its route, query, headers, body, and whether its URL
// carried a valid gateway signature (checked with libgatesign against the
// key of settingsText). Ids travel in the query, so one path serves every
// channel and live.
//
// Routes (paths below baseUrl()):
//   GET  /oauth/authorize        the first login page (see setPage)
//   GET  /oauth/callback         the registered redirect URL (a page too)
//   GET  /login/<name>           further login pages (setPage)
//   GET  /oauth/token            the exchange: code, grant_type, client_id, client_secret in the query
//   GET  /tv/channels            the account's channel list ("meta")
//   GET  /tv/user                the user information
//   GET  /emblems/<id>.png       a channel's emblem (a 1x1 PNG)
//   GET  /tv/lives               scheduled lives of ?channelId= between fromDate and toDate
//   GET  /tv/comment-options     of ?liveId=
//   POST /tv/images              upload of ?channelId=, multipart field "imageFile"
// The going-live routes are added with route() by the tests that use them;
// settingsText already points the going-live settings at /tv/stream-info,
// /tv/quick-start (?channelId=) and /tv/open, /tv/close, /tv/modify,
// /tv/status (?liveId=).

#include <QByteArray>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace vto::services {

namespace torvu_route {
inline const QString page = QStringLiteral("page");
inline const QString token = QStringLiteral("token");
inline const QString channels = QStringLiteral("channels");
inline const QString user = QStringLiteral("user");
inline const QString emblem = QStringLiteral("emblem");
inline const QString lives = QStringLiteral("lives");
inline const QString commentOptions = QStringLiteral("commentOptions");
inline const QString upload = QStringLiteral("upload");
} // namespace torvu_route

struct TorvuChannel {
	QString channelId;
	QString channelName;
	// "channelEmblem" of the list; empty: this fake's /emblems/<id>.png.
	QString emblemUrl;
};

// A scripted answer for the next requests of one route.
struct TorvuFault {
	int status = 0;  // this status (200 when 0) ...
	QByteArray body; // ... with this body
	int delayMs = 0; // after this wait
	int times = 1;   // requests it takes; -1: all of them
};

struct TorvuSeenRequest {
	QString route; // one of torvu_route, or the name given to route()
	QString method;
	QString path;
	QUrl url;                          // as received, signature included
	QUrlQuery query;                   // decoded
	QString rawQuery;                  // as received (fully encoded)
	QMap<QString, QByteArray> headers; // lower-case names
	QByteArray body;
	bool signatureOk = false; // msgpad and md present and matching the key
	bool accountCookie = false;
	int status = 0;
	// Multipart uploads: the part's file name and bytes.
	QString fileName;
	QByteArray fileData;
};

class FakeTorvuTV {
public:
	// Answers a request of an added route; runs on the server's thread.
	using Handler = std::function<QHttpServerResponse(const TorvuSeenRequest &request)>;

	FakeTorvuTV();
	~FakeTorvuTV();

	bool start();
	void stop();
	QString baseUrl() const; // "http://127.0.0.1:<port>"
	QString authorizeUrl() const;
	QString redirectUrl() const;
	QString defaultHeadImageUrl() const;

	// The account: its "Cookie" header as the studio sends it (pairs joined
	// with "; "), the code the login pages hand out, the OAuth client.
	QString cookieHeader() const;
	void setCookieHeader(const QString &header);
	QString code() const;
	void setCode(const QString &code);
	QString clientId() const;
	QString clientSecret() const;
	QByteArray hmacKey() const;

	// A login page at path ("/oauth/authorize", "/oauth/callback" or
	// "/login/<name>"): body with "{base}", "{redirect}" and "{code}"
	// replaced. The authorize page defaults to one that sends the browser
	// to the redirect URL with the code.
	void setPage(const QString &path, const QByteArray &body);
	// The token answer's body; the default is a token whose access token is accessToken().
	void setTokenReply(const QByteArray &body);
	QString accessToken() const;

	void setChannels(const QList<TorvuChannel> &channels);
	// The user information body; the default names "Mina Park" with an image of this fake.
	void setUserInfoReply(const QByteArray &body);
	// The schedule answer's body; the default is {"meta": []}.
	void setLivesReply(const QByteArray &body);
	void setCommentOptionsReply(const QByteArray &body);
	// The upload answer; the default is {"imageUrl": "<base>/images/1.png"}.
	void setUploadReply(const QByteArray &body);

	// Faults of a route apply in the order given, before anything else.
	void fail(const QString &route, const TorvuFault &fault);

	// A further route (exact path), journaled like the others under name;
	// the account's cookie is checked first unless open.
	void route(const QString &path, const QString &name, Handler handler, bool open = false);

	QList<TorvuSeenRequest> requests() const;
	QList<TorvuSeenRequest> requests(const QString &route) const;
	void clearRequests();

	// The [torvutv] settings group pointing every address here (the API
	// base, %1 of the patterns, is the back end's base_url: this fake's
	// baseUrl), and the [backend] group with base_url and pc_hmac_key.
	QByteArray settingsText() const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

// A 1x1 PNG.
QByteArray torvuPng();

} // namespace vto::services
