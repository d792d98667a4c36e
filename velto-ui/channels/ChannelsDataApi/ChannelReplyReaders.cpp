/*
 * Turns raw JSON bodies into maps and lists without touching the channel store. The list reader
 * alone reports a body it cannot read; the other body readers return empty values for one, so
 * their callers have to check for those.
 */
#include "ChannelReplyReaders.h"

#include <libwidgetkit/ChannelDefines.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <utility>

using namespace channel_data;

std::optional<QVariantList> channelRtmpListItems(const QByteArray &body)
{
	QJsonParseError error{};
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	// An object such as {} parses without error, hence the second check. The body [] passes both
	// and gives an empty list, which is a real answer.
	if (error.error != QJsonParseError::NoError || !document.isArray())
		return std::nullopt;
	return document.array().toVariantList();
}

ChannelRtmpEcho channelRtmpEcho(const QByteArray &body)
{
	const QVariantMap answer = QJsonDocument::fromJson(body).object().toVariantMap();
	return {answer.value(g_customUserDataSeq).toString(), answer.value(g_customData).toMap()};
}

QVariantMap channelOldApiRtmpRecord(const QVariantMap &item, const QVariantMap &mapper)
{
	// The mapper runs first and drops the keys it does not know, so the renames below see only
	// names that the mapper gave out.
	QVariantMap record = channelMappedFields(item, mapper);
	const std::pair<QString, QString> renames[] = {{QStringLiteral("rtmp_url"), g_channelRtmpUrl},
						       {QStringLiteral("stream_key"), g_streamKey},
						       {QStringLiteral("display_name"), g_nickName}};
	for (const auto &[from, to] : renames)
		if (record.contains(from))
			record.insert(to, record.take(from));
	return record;
}

QVariantMap channelFirstDataItem(const QByteArray &body)
{
	const QJsonArray data = QJsonDocument::fromJson(body).object().value(QStringLiteral("data")).toArray();
	return data.isEmpty() ? QVariantMap() : data.first().toObject().toVariantMap();
}

// With {a: 1, b: 2} and the mapping {a: x} the result is {x: 1}. If two keys map to one name, the
// later key in sort order wins.
QVariantMap channelMappedFields(const QVariantMap &object, const QVariantMap &mapping)
{
	QVariantMap mapped;
	for (auto it = object.cbegin(); it != object.cend(); ++it) {
		const auto target = mapping.constFind(it.key());
		if (target != mapping.cend())
			mapped.insert(target->toString(), it.value());
	}
	return mapped;
}
