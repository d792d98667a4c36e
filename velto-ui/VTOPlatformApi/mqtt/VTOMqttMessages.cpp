/*
 * Turns raw MQTT payloads into plain values without keeping any state. topicKind tells which
 * reader fits a message: readStat, readStatus or readChat. The service types readStat takes from
 * the key table are the ones statValues switches on to turn counters into channel values. Bytes
 * that are not the expected JSON give an empty result instead of an error.
 */
#include "VTOMqttMessages.h"

#include <libwidgetkit/ChannelDefines.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <iterator>

namespace mqtt_messages {

namespace {

struct StatKey {
	const char *key;
	int type;
};

// The names are compared exactly, case included. A service missing here is dropped by readStat, so
// a new one needs an entry here and a case in statValues.
constexpr StatKey k_stat_keys[] = {{"facebook", 3},     {"youtube", 2}, {"twitch", 1}, {"torvuTv", 5}, {"afreecatv", 7},
				   {"shoppingLive", 8}, {"twitter", 9}, {"zorp", 11},  {"zibbo", 10}};

} // namespace

Topic topicKind(const QString &topic)
{
	// The order of the tests is free: "status" ends in "tus", so it does not match "stat".
	if (topic.endsWith(QLatin1String("stat")))
		return Topic::Stat;
	if (topic.endsWith(QLatin1String("status")))
		return Topic::Status;
	if (topic.endsWith(QLatin1String("chat")))
		return Topic::Chat;
	return Topic::Other;
}

QList<Stat> readStat(const QByteArray &payload)
{
	QList<Stat> stats;
	const QJsonObject stat = QJsonDocument::fromJson(payload).object();
	for (auto it = stat.begin(); it != stat.end(); ++it) {
		const QByteArray key = it.key().toUtf8();
		const auto known = std::find_if(std::begin(k_stat_keys), std::end(k_stat_keys),
						[&](const StatKey &k) { return key == k.key; });
		// A known service whose value is not an object is still listed, with empty counters that
		// later read as 0.
		if (known != std::end(k_stat_keys))
			stats.append({known->type, it.value().toObject()});
	}
	return stats;
}

QList<QPair<QString, QVariant>> statValues(int serviceType, const QJsonObject &counters)
{
	using namespace channel_data;
	// A counter that is missing, not a number or not whole reads as 0, so a listed value is set in
	// any case.
	const auto count = [&](const char *name) { return QVariant(counters.value(QLatin1String(name)).toInteger(0)); };
	switch (serviceType) {
	case 3: {
		// All reactions count as likes: noneCount 1, likeCount 3 and loveCount 2 give 6.
		qint64 likes = 0;
		for (const char *reaction : {"noneCount", "likeCount", "loveCount", "wowCount", "hahaCount", "sadCount",
					     "angryCount", "thankfulCount", "careCount", "prideCount"})
			likes += counters.value(QLatin1String(reaction)).toInteger(0);
		return {{g_viewers, count("viewCount")},
			{g_likes, QVariant(likes)},
			{g_comments, count("commentCount")}};
	}
	case 2:
	case 8:
		return {{g_viewers, count("viewCount")}, {g_likes, count("likeCount")}};
	case 1:
	case 10:
		return {{g_viewers, count("viewCount")}};
	case 5:
		// This count is handed on as text and read as a double: 1234.7 becomes "1234", where count
		// would give 0.
		return {{g_viewers,
			 QVariant(QString::number(qint64(counters.value(QLatin1String("viewCount")).toDouble(0))))}};
	case 7:
		return {{g_viewers, count("viewCount")}, {g_totalViewers, count("accuViewCount")}};
	case 11:
		return {{g_viewers, count("viewCount")},
			{g_likes, count("likeCount")},
			{g_comments, count("chatCount")}};
	// Type 9 ends here too: the key table knows it, but its counters set no channel value.
	default:
		return {};
	}
}

Status readStatus(const QByteArray &payload)
{
	Status status;
	status.message = QJsonDocument::fromJson(payload).object();
	status.type = status.message.value(QLatin1String("statusType")).toString();
	status.notice = status.message.value(QLatin1String("notice")).toObject();
	status.leftMinutes = status.notice.value(QLatin1String("leftMinutes")).toInt(0);
	status.noticePlatform = status.notice.value(QLatin1String("livePlatform")).toString();
	status.reason = status.message.value(QLatin1String("reason")).toObject();
	status.reasonSeq = status.reason.value(QLatin1String("simulcastSeq")).toInt(0);
	status.reasonPlatform = status.reason.value(QLatin1String("livePlatform")).toString();
	for (const QJsonValue &value : status.message.value(QLatin1String("statusList")).toArray()) {
		const QJsonObject entry = value.toObject();
		// The whole entry is kept beside the two fields read from it, so a caller can look up
		// others.
		status.entries.append({entry.value(QLatin1String("simulcastSeq")).toInt(0),
				       entry.value(QLatin1String("broadcastStatus")).toString(), entry});
	}
	return status;
}

QList<ChatLine> readChat(const QByteArray &payload)
{
	QList<ChatLine> lines;
	for (const QJsonValue &value : QJsonDocument::fromJson(payload).array()) {
		const QJsonObject line = value.toObject();
		lines.append({line.value(QLatin1String("livePlatform")).toString(), line});
	}
	return lines;
}

} // namespace mqtt_messages
