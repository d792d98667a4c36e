/*
 * Parses Helix bodies and reads single fields from the first record of "data"; a missing level
 * falls through as an empty value instead of an error.
 */
#include "twitch-replies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QVariantMap>

namespace twitch_replies {

bool readObject(const QByteArray &body, QJsonObject &object)
{
	QJsonParseError error;
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	// On failure object keeps what it held before.
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return false;
	object = document.object();
	return true;
}

QJsonObject firstData(const QJsonObject &root)
{
	// first() of an empty array gives an undefined value, whose toObject() is empty.
	return root.value(QStringLiteral("data")).toArray().first().toObject();
}

QString gameName(const QByteArray &body)
{
	return firstData(QJsonDocument::fromJson(body).object())
		.toVariantMap()
		.value(QStringLiteral("game_name"))
		.toString();
}

QString streamKey(const QJsonObject &root)
{
	return firstData(root).value(QStringLiteral("stream_key")).toString();
}

QString latestVideoUrl(const QJsonObject &root)
{
	return firstData(root).value(QStringLiteral("url")).toString();
}

} // namespace twitch_replies
