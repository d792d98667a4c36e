#pragma once
// What the studio reads from the live's MQTT messages: the counters of each
// service, the status orders (long-broadcast notices, lives a service
// ended, end and token requests, broadcast states) and the chat lines. Any
// bytes give a result; what is missing reads as empty or 0.

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace mqtt_messages {

enum class Topic { Stat, Status, Chat, Other };
// By the topic's last word.
Topic topicKind(const QString &topic);

// One known service's counters of a "stat" message, in message order.
struct Stat {
	int serviceType = 0;
	QJsonObject counters;
};
QList<Stat> readStat(const QByteArray &payload);
// The channel values a service's counters set (key, value), by service type.
QList<QPair<QString, QVariant>> statValues(int serviceType, const QJsonObject &counters);

// One entry of a status order's "statusList".
struct StatusEntry {
	int simulcastSeq = 0;
	QString broadcastStatus;
	QJsonObject entry;
};
struct Status {
	QString type;
	QJsonObject message;
	// NOTICE_LONG_BROADCAST.
	QJsonObject notice;
	int leftMinutes = 0;
	QString noticePlatform;
	// LIVE_FINISHED_BY_PLATFORM and REQUEST_BROADCAST_END.
	QJsonObject reason;
	int reasonSeq = 0;
	QString reasonPlatform;
	QList<StatusEntry> entries;
};
Status readStatus(const QByteArray &payload);

// The chat lines of a "chat" message, each with the service code it names.
struct ChatLine {
	QString livePlatform;
	QJsonObject line;
};
QList<ChatLine> readChat(const QByteArray &payload);

} // namespace mqtt_messages
