#pragma once
// What YouTube's Data API replies hold, read without the platform: a
// broadcast's fields, the assignable categories, a video's extras, a
// stream's ingestion and health, and a failure's reason. Any bytes give a
// record; what is missing or of the wrong kind reads as empty or false.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <utility>
#include <vector>

namespace youtube_replies {

// The numbers of VTOYoutubeLiveinfoData::Latency.
enum class Latency { Low = 0, Normal = 1, UltraLow = 2 };
// "normal" and "ultraLow" as such, anything else low.
Latency latencyOf(const QJsonObject &contentDetails);

// One item of a liveBroadcasts reply, as the service sends it: what needs
// the clock (the times shown) is the caller's.
struct Broadcast {
	QString id;
	QString boundStreamId;
	QString title;
	QString description;
	// "scheduledStartTime", else "publishedAt"; empty for YouTube's "no time".
	QString startTimeOrigin;
	QString liveChatId;
	QString privacyStatus;
	bool isForKids = false;
	bool isCaptionsOn = true;
	bool isDefaultBroadcast = false;
	bool enableAutoStart = false;
	bool enableAutoStop = false;
	bool enableMonitorStream = false;
	QJsonObject contentDetails;
	Latency latency = Latency::Low;
	// "thumbnails" / "medium" / "url" of the snippet; empty when it has none.
	QString thumbnailUrl;
};
Broadcast readBroadcast(const QJsonObject &item);
// The snippet's "thumbnails" / "medium" / "url"; false when it has no medium one.
bool readThumbnailUrl(const QJsonObject &snippet, QString &url);

// The object of a reply and its "items"; false when the body is no object.
bool readItems(const QByteArray &body, QJsonObject &root, QJsonArray &items);

// The assignable categories of a videoCategories reply: id and title.
std::vector<std::pair<QString, QString>> readCategories(const QJsonObject &root);

// The extras of one item of a videos reply that its update sends back.
struct VideoDetails {
	QString categoryId;
	// The status without the fields the update may not send.
	QJsonObject status;
	// Empty when the video has no default language.
	QString defaultLanguage;
	QJsonArray tags;
};
VideoDetails readVideoDetails(const QJsonObject &item);

// One item of a liveStreams reply.
struct Stream {
	QString id;
	QString streamKey;
	// "ingestionAddress", else the rtmps one, else the rtmp one.
	QString streamUrl;
	QString ingestionType;
	QString streamStatus;
	QString healthStatus;
};
Stream readStream(const QJsonObject &item);

// "error" as text, else the first "reason" of its "errors"; empty when none.
QString errorReason(const QByteArray &body);
bool isExpiredLoginReply(int statusCode, const QByteArray &body);

} // namespace youtube_replies
