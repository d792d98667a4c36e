#pragma once
// A fake of TORVU TV's live endpoints, on 127.0.0.1 in the test's process:
// a channel's stream information, the quick start of an immediate live, the
// open of a scheduled one, its close, its modification and its status.
//
// The addresses carry the API base the studio reads ("api") and the id in
// their query, so one path serves every channel and live:
//   GET  /torvutv/live/stream-info?api=<base>&channelId=<sub-channel id>
//   POST /torvutv/live/quick-start?api=<base>&channelId=<sub-channel id>
//   POST /torvutv/live/open?api=<base>&liveId=<id>
//   POST /torvutv/live/close?api=<base>&liveId=<id>
//   POST /torvutv/live/modify?api=<base>&liveId=<id>
//   GET  /torvutv/live/status?api=<base>&liveId=<id>
//
// "publishing" of the stream information is scripted per channel, or follows
// an ingest: true while the channel's stream key publishes there. Every
// route can be scripted to fail; every request is journaled.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>

#include <memory>

namespace vto::services {

class Ingest;

namespace torvu_live_route {
inline const QString streamInfo = QStringLiteral("streamInfo");
inline const QString quickStart = QStringLiteral("quickStart");
inline const QString open = QStringLiteral("open");
inline const QString close = QStringLiteral("close");
inline const QString modify = QStringLiteral("modify");
inline const QString status = QStringLiteral("status");
} // namespace torvu_live_route

struct TorvuLiveChannel {
	QString subChannelId;
	QString streamKey;
	QString serverUrl;
};

// A live the fake knows: made by a quick start, or a scheduled one the test
// adds (its id is the schedule's "oliveId").
struct TorvuLive {
	int id = -1;
	QString subChannelId;
	bool scheduled = false;
	// From the quick start's body.
	QString title;
	QString rehearsalYn;
	QString thumbnailImageUrl;
	// "OPEN" once quick-started or opened, "CLOSED" once closed; "READY"
	// for a scheduled live not opened yet. A test may set any text.
	QString status;
	qint64 pv = 0;
	qint64 likeCount = 0;
	qint64 commentCount = 0;
	int opens = 0;
	int closes = 0;
};

struct TorvuLiveFault {
	int status = 0;  // this status (200 when 0) ...
	QByteArray body; // ... with this body
	int times = 1;   // requests it takes; -1: all of them
};

struct TorvuLiveRequest {
	QString route;  // one of torvu_live_route, or "other"
	QString method; // "GET", "POST"
	QString path;
	QByteArray url; // as sent, signature included
	QUrlQuery query;
	QMap<QString, QByteArray> headers; // lower-case names
	QByteArray body;
	QJsonObject json; // the body, when it is a JSON object
	int status = 0;   // what the fake answered
};

class FakeTorvuTVLive {
public:
	// What the quick start's "liveCommentOptions" carry.
	static constexpr const char *k_group_id = "group-7";
	static constexpr const char *k_ticket_id = "ticket-torvutv";
	static constexpr const char *k_object_id = "object-live";
	static constexpr const char *k_template_id = "template-3";
	static constexpr const char *k_id_no = "idno-55";

	FakeTorvuTVLive();
	~FakeTorvuTVLive();

	bool start();
	void stop();
	QString baseUrl() const; // "http://127.0.0.1:<port>"

	void addChannel(const TorvuLiveChannel &channel);
	// A scheduled live the open route accepts, "READY", with this view count.
	void addScheduledLive(int liveId, const QString &subChannelId, qint64 pv = 0);
	// The ids quick starts give, from this one on (7001 at first).
	void setNextLiveId(int id);
	// The links the quick start and open answers give a live.
	QString pcLiveUrl(int liveId) const;
	QString mobileLiveUrl(int liveId) const;

	// A scripted "publishing" for a channel; it wins over the ingest.
	void setPublishing(const QString &subChannelId, bool publishing);
	// From now on a channel without a scripted flag publishes while its
	// key does at this ingest (null: never).
	void setIngest(Ingest *ingest);

	// The status answer of a live: its status text and counters.
	void setLiveStatus(int liveId, const QString &status, qint64 pv, qint64 likeCount, qint64 commentCount);
	TorvuLive live(int liveId) const;
	QList<TorvuLive> lives() const;

	// Faults of a route apply in the order given, before anything else.
	void fail(const QString &route, const TorvuLiveFault &fault);

	QList<TorvuLiveRequest> requests() const;
	QList<TorvuLiveRequest> requests(const QString &route) const;
	void clearRequests();

	// The [torvutv] keys of the live addresses, pointing here.
	QByteArray settingsText() const;
	// Writes settingsText into path, after what the file holds when append.
	bool writeSettings(const QString &path, bool append = false) const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
