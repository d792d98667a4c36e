/*
 * Turns the bytes and JSON objects of YouTube replies into plain records, using Qt's JSON classes
 * and nothing else. readItems parses a body and hands out its root object and item list; the item
 * readers then take one object each, while readCategories walks the list of a root itself. Errors
 * take a separate path: errorReason parses the body anew, and isExpiredLoginReply builds on it. No
 * state is shared, so results depend on the arguments alone. A missing key gives an undefined
 * QJsonValue that converts to an empty value, so presence is tested only where absence has a
 * meaning of its own.
 */
#include "youtube-replies.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace youtube_replies {

namespace {

// YouTube's start time of a broadcast that has none.
constexpr const char *k_ytr_no_start_time = "1970-01-01T00:00:00Z";

} // namespace

// The comparison is exact and case-sensitive: "ultraLow" gives UltraLow, while "ultralow", "low"
// and a missing key all end at Low.
Latency latencyOf(const QJsonObject &contentDetails)
{
	const QString text = contentDetails.value(QStringLiteral("latencyPreference")).toString();
	if (text == QLatin1String("normal"))
		return Latency::Normal;
	if (text == QLatin1String("ultraLow"))
		return Latency::UltraLow;
	return Latency::Low;
}

Broadcast readBroadcast(const QJsonObject &item)
{
	const QJsonObject snippet = item.value(QStringLiteral("snippet")).toObject();
	const QJsonObject details = item.value(QStringLiteral("contentDetails")).toObject();
	const QJsonObject status = item.value(QStringLiteral("status")).toObject();

	Broadcast b;
	b.boundStreamId = details.value(QStringLiteral("boundStreamId")).toString();
	b.id = item.value(QStringLiteral("id")).toString();
	b.title = snippet.value(QStringLiteral("title")).toString();
	b.description = snippet.value(QStringLiteral("description")).toString();
	// The key's presence decides, not its text: a "scheduledStartTime" that is there but empty
	// does not fall back to "publishedAt".
	b.startTimeOrigin = snippet.contains(QStringLiteral("scheduledStartTime"))
				    ? snippet.value(QStringLiteral("scheduledStartTime")).toString()
				    : snippet.value(QStringLiteral("publishedAt")).toString();
	// Runs after the choice, so the placeholder is cleared whichever key it came from. The match
	// is on the whole text; the same instant written in another form would stay.
	if (b.startTimeOrigin == QLatin1String(k_ytr_no_start_time))
		b.startTimeOrigin.clear();
	b.liveChatId = snippet.value(QStringLiteral("liveChatId")).toString();
	b.privacyStatus = status.value(QStringLiteral("privacyStatus")).toString();
	b.isForKids = status.value(QStringLiteral("madeForKids")).toBool();
	// Captions count as on unless they are switched off by name: a missing key or
	// "closedCaptionsEmbedded" gives true, only "closedCaptionsDisabled" gives false.
	b.isCaptionsOn = !details.contains(QStringLiteral("closedCaptionsType")) ||
			 details.value(QStringLiteral("closedCaptionsType")).toString() !=
				 QLatin1String("closedCaptionsDisabled");
	b.isDefaultBroadcast = snippet.value(QStringLiteral("isDefaultBroadcast")).toBool();
	b.enableAutoStart = details.value(QStringLiteral("enableAutoStart")).toBool();
	b.enableAutoStop = details.value(QStringLiteral("enableAutoStop")).toBool();
	b.enableMonitorStream = details.value(QStringLiteral("monitorStream"))
					.toObject()
					.value(QStringLiteral("enableMonitorStream"))
					.toBool();
	// The whole object is kept beside the fields read from it, so keys without a field of their
	// own are not lost.
	b.contentDetails = details;
	b.latency = latencyOf(details);
	// The result can be ignored: on false the url is not written and keeps its empty initial
	// value.
	readThumbnailUrl(snippet, b.thumbnailUrl);
	return b;
}

// On false the caller's url keeps its old value. On true it may still be empty, when "medium" has
// no "url" text.
bool readThumbnailUrl(const QJsonObject &snippet, QString &url)
{
	const QJsonObject thumbnails = snippet.value(QStringLiteral("thumbnails")).toObject();
	if (!snippet.contains(QStringLiteral("thumbnails")) || !thumbnails.contains(QStringLiteral("medium")))
		return false;
	url = thumbnails.value(QStringLiteral("medium")).toObject().value(QStringLiteral("url")).toString();
	return true;
}

// On false neither output is written. True means only that the body is a JSON object: {"error":{}}
// also gives true, with an empty item list.
bool readItems(const QByteArray &body, QJsonObject &root, QJsonArray &items)
{
	QJsonParseError error;
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	// A top-level array parses without error, so the object test is needed as well.
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return false;
	root = document.object();
	items = root.value(QStringLiteral("items")).toArray();
	return true;
}

std::vector<std::pair<QString, QString>> readCategories(const QJsonObject &root)
{
	std::vector<std::pair<QString, QString>> categories;
	for (const QJsonValue &value : root.value(QStringLiteral("items")).toArray()) {
		const QJsonObject item = value.toObject();
		const QJsonObject snippet = item.value(QStringLiteral("snippet")).toObject();
		// A category without the flag reads as not assignable and is skipped; the others keep the
		// reply's order.
		if (snippet.value(QStringLiteral("assignable")).toBool())
			categories.emplace_back(item.value(QStringLiteral("id")).toString(),
						snippet.value(QStringLiteral("title")).toString());
	}
	return categories;
}

VideoDetails readVideoDetails(const QJsonObject &item)
{
	VideoDetails details;
	const QJsonObject snippet = item.value(QStringLiteral("snippet")).toObject();
	details.categoryId = snippet.value(QStringLiteral("categoryId")).toString();
	details.status = item.value(QStringLiteral("status")).toObject();
	// Works on the record's own copy, so item keeps its full status. Removing an absent key does
	// nothing, and keys not named here stay.
	for (const char *key : {"uploadStatus", "privacyStatus", "madeForKids", "selfDeclaredMadeForKids"})
		details.status.remove(QLatin1String(key));
	details.defaultLanguage = snippet.value(QStringLiteral("defaultLanguage")).toString();
	details.tags = snippet.value(QStringLiteral("tags")).toArray();
	return details;
}

Stream readStream(const QJsonObject &item)
{
	Stream stream;
	stream.id = item.value(QStringLiteral("id")).toString();
	const QJsonObject cdn = item.value(QStringLiteral("cdn")).toObject();
	const QJsonObject info = cdn.value(QStringLiteral("ingestionInfo")).toObject();
	stream.streamKey = info.value(QStringLiteral("streamName")).toString();
	// The order of the list is the preference, and the first key present wins: with only the rtmps
	// and rtmp addresses in the reply, the rtmps one is taken.
	for (const char *key : {"ingestionAddress", "rtmpsIngestionAddress", "rtmpIngestionAddress"}) {
		if (info.contains(QLatin1String(key))) {
			stream.streamUrl = info.value(QLatin1String(key)).toString();
			break;
		}
	}
	stream.ingestionType = cdn.value(QStringLiteral("ingestionType")).toString();
	const QJsonObject status = item.value(QStringLiteral("status")).toObject();
	stream.streamStatus = status.value(QStringLiteral("streamStatus")).toString();
	// "healthStatus" is itself an object, and the text wanted is the "status" inside it.
	stream.healthStatus =
		status.value(QStringLiteral("healthStatus")).toObject().value(QStringLiteral("status")).toString();
	return stream;
}

// Handles two shapes: {"error":"invalid_grant"} gives "invalid_grant", and
// {"error":{"errors":[{"reason":"quotaExceeded"}]}} gives "quotaExceeded". A body that is not JSON
// parses to a null document, whose object is empty, so the result is empty.
QString errorReason(const QByteArray &body)
{
	const QJsonObject root = QJsonDocument::fromJson(body).object();
	const QJsonValue error = root.value(QStringLiteral("error"));
	if (error.isString())
		return error.toString();
	const QJsonArray errors = error.toObject().value(QStringLiteral("errors")).toArray();
	return errors.isEmpty() ? QString() : errors.first().toObject().value(QStringLiteral("reason")).toString();
}

// OAuth token endpoints report a refused grant with status 400, so the status alone does not tell;
// the body is parsed only when the status is not 401.
bool isExpiredLoginReply(int statusCode, const QByteArray &body)
{
	return statusCode == 401 || errorReason(body) == QLatin1String("invalid_grant");
}

} // namespace youtube_replies
