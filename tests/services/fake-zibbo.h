#pragma once
// A fake of ZIBBO's REST API as the studio's back end serves it, on
// 127.0.0.1 in the test's process.
//
// Every request must carry a valid gateway signature (made with the key the
// fake is given), the user's login session cookie as its "Cookie" header,
// and, as "X-velto-access-token", the token of the channel it concerns (the
// channel in its path, or the channel of the live in its path; for the list
// and the search, any channel's). A request failing one of these gets 401
// with {"code": 401, "message": <why>} and changes nothing. Every route can
// be scripted to fail, and every request is journaled.
//
// Routes (paths below baseUrl() + k_zibbo_prefix):
//   POST   /token                        the account's token (signature and session only)
//   GET    /channel/list                 the channels
//   GET    /channel/<channel id>         one channel
//   POST   /<channel id>/live            a new live: its id, stream path and link
//   GET    /live/<live id>               one live
//   PUT    /live/<live id>               the live's title, category and extra fields
//   POST   /live/<live id>/thumbnail     a multipart "thumbnailFile": {"thumbnailUrl": ...}
//   DELETE /live/<live id>/thumbnail     the thumbnail removed
//   GET    /search/categories?keyword=   the categories whose name holds the keyword
// A channel's id also names a live of its own (the live id the studio
// uses before it created one). A channel's picture is a 2x2 PNG at
// baseUrl() + "/avatar/<channel id>.png".

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>

#include <memory>

namespace vto::services {

inline constexpr const char k_zibbo_prefix[] = "/partner/torvu/service/zibbo";

namespace zibbo_route {
inline const QString channelList = QStringLiteral("channelList");
inline const QString channelInfo = QStringLiteral("channelInfo");
inline const QString createLive = QStringLiteral("createLive");
inline const QString liveInfo = QStringLiteral("liveInfo");
inline const QString updateLive = QStringLiteral("updateLive");
inline const QString uploadImage = QStringLiteral("uploadImage");
inline const QString deleteImage = QStringLiteral("deleteImage");
inline const QString search = QStringLiteral("search");
inline const QString token = QStringLiteral("token");
} // namespace zibbo_route

struct ZibboChannel {
	QString channelId;
	QString token; // its "X-velto-access-token"
	QString name;
	bool enabled = true;
	QString title; // "defaultLiveTitle"
	QString description;
	QString categoryId;
	QString categoryName;
	QString thumbnailUrl;
	QJsonObject extraFields;
};

struct ZibboLive {
	QString liveId;
	QString channelId;
	QString title;
	QString categoryId;
	QString categoryName;
	QJsonObject extraFields;
	QString streamKey;
	QString thumbnailUrl;
};

// A scripted answer for the next requests of one route.
struct ZibboFault {
	int status = 500;
	QByteArray body;
	int times = 1; // -1: all of them
};

struct ZibboSeenRequest {
	QString route; // one of zibbo_route, or "other"
	QString method;
	QString path; // below the prefix
	QUrlQuery query;
	QByteArray url;                    // as sent, signature included
	QMap<QString, QByteArray> headers; // lower-case names
	QByteArray body;
	QJsonObject json;
	// The checks, each on its own.
	bool signatureOk = false;
	bool sessionOk = false;
	// The channel whose token came; empty when none matched.
	QString tokenOf;
	// A multipart upload's part.
	QString partName;
	QString fileName;
	QByteArray fileData;
	int status = 0;
};

class FakeZibbo {
public:
	// key: the gateway key requests are signed with; sessionCookie: the
	// "Cookie" header every request must carry ("QUIB_SES=...").
	FakeZibbo(const QByteArray &key, const QByteArray &sessionCookie);
	~FakeZibbo();

	bool start();
	void stop();
	QString baseUrl() const;
	// Where created lives stream: rtmpPath is this, "/" and the key.
	void setRtmpBase(const QString &url);

	// In list order; a channel added again replaces the one of its id.
	void addChannel(const ZibboChannel &channel);
	// What the list answers instead of the channels (status 200).
	void setChannelListBody(const QByteArray &body);
	// What an upload answers instead of its thumbnail address (status 200).
	void setUploadBody(const QByteArray &body);
	void fail(const QString &route, const ZibboFault &fault);

	QList<ZibboLive> lives() const;
	ZibboLive live(const QString &liveId) const;
	QList<ZibboSeenRequest> requests() const;
	QList<ZibboSeenRequest> requests(const QString &route) const;
	// The address a thumbnail upload answers for a live.
	QString thumbnailUrlOf(const QString &liveId) const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
