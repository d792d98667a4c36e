#pragma once
// A fake of the cloud B2B partner REST API and of the gateway's token
// refresh, as the studio's back end serves them, on 127.0.0.1 in the test's
// process.
//
// Partner requests must carry a valid gateway signature (made with the key
// the fake is given), the user's login session cookie as "Cookie" and the
// current cloud-platform access token as "X-velto-access-token"; the service
// id in the path must be the fake's. A request failing one of these gets 401
// with {"code": 401, "message": <why>} and changes nothing. The refresh must
// be signed, name the service in its query, send the current refresh token
// and carry no credentials; it hands out a new access and refresh token.
// Every route can be scripted to answer otherwise; every request is journaled.
//
// Routes (below baseUrl()):
//   POST /velto_pc/velto-auth-api/oauth/zorp/refresh?serviceId=   {"refreshToken"}
//   GET  /partner/zorp/service/<service>/channel/list             the channels
//   GET  /partner/zorp/service/<service>/<channel>/lives?status=  the channel's lives of that status
//   POST /partner/zorp/service/<service>/<channel>/live           a new live
//   GET  /partner/zorp/service/<service>/live/<live>              one live
//   PUT  /partner/zorp/service/<service>/live/<live>              its title, description, scope, time
//   GET  /avatar/<channel>.png                                    the channel's picture, 2x2

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>

#include <memory>

namespace vto::services {

namespace zrb2b_route {
inline const QString refresh = QStringLiteral("refresh");
inline const QString channelList = QStringLiteral("channelList");
inline const QString scheduleList = QStringLiteral("scheduleList");
inline const QString createLive = QStringLiteral("createLive");
inline const QString liveInfo = QStringLiteral("liveInfo");
inline const QString updateLive = QStringLiteral("updateLive");
} // namespace zrb2b_route

struct Zrb2bChannel {
	QString channelId;
	QString name;
	// Absent from the reply when false.
	bool hasEnabled = true;
	bool enabled = true;
};

struct Zrb2bLive {
	QString liveId;
	QString channelId;
	QString title;
	QString description;
	QString scope;
	QString reservedAt;
	QString status = QStringLiteral("RESERVED");
	QString streamKey;
};

// A scripted answer for the next requests of one route.
struct Zrb2bScript {
	int status = 200;
	QByteArray body;
	int times = 1; // -1: all of them
};

struct Zrb2bSeenRequest {
	QString route; // one of zrb2b_route, or "other"
	QString method;
	QString path;
	QUrlQuery query;
	QByteArray url;                    // as sent, signature included
	QMap<QString, QByteArray> headers; // lower-case names
	QByteArray body;
	QJsonObject json;
	bool signatureOk = false;
	int status = 0;
};

class FakeZrb2b {
public:
	FakeZrb2b(const QByteArray &key, const QByteArray &sessionCookie, const QString &serviceId);
	~FakeZrb2b();

	bool start();
	void stop();
	QString baseUrl() const;
	// Where lives stream: rtmpPath is this, "/" and the key.
	void setRtmpBase(const QString &url);

	// The tokens the fake takes now; a refresh replaces both.
	void setTokens(const QString &accessToken, const QString &refreshToken);
	QString accessToken() const;
	QString refreshToken() const;
	// What a refresh answers as "expires_in".
	void setExpiresIn(int seconds);

	void addChannel(const Zrb2bChannel &channel);
	void addLive(const Zrb2bLive &live);
	void script(const QString &route, const Zrb2bScript &answer);

	QList<Zrb2bLive> lives() const;
	Zrb2bLive live(const QString &liveId) const;
	QList<Zrb2bSeenRequest> requests() const;
	QList<Zrb2bSeenRequest> requests(const QString &route) const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
