/*
 * Turns the body of a sticker list reply into a ResponData. The envelope is checked first; after
 * that a missing or mistyped field reads as empty or 0 and does not fail the parse. Stickers are
 * appended to data, so the caller passes a fresh record.
 */
#include "GiphyStickerReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

int giphy_size_part(const QJsonObject &object, const char *key)
{
	// Giphy gives sizes as text; anything else reads 0.
	const QJsonValue value = object.value(QLatin1String(key));
	// "200" gives 200; the number 200 and the text "200px" both give 0.
	return value.isString() ? value.toString().toInt() : 0;
}

void giphy_parse_images(const QJsonObject &images, GiphyData &data)
{
	// The first rendition that is a non-empty object wins, even if it has no URL. URL and size are
	// then read from that same object, so they describe the same picture.
	QJsonObject preview = images.value(QLatin1String("fixed_width_downsampled")).toObject();
	if (preview.isEmpty())
		preview = images.value(QLatin1String("preview_gif")).toObject();
	if (preview.isEmpty())
		preview = images.value(QLatin1String("fixed_width_still")).toObject();
	data.previewUrl = preview.value(QLatin1String("url")).toString();
	data.previewSize = QSize(giphy_size_part(preview, "width"), giphy_size_part(preview, "height"));
	const QJsonObject original = images.value(QLatin1String("original")).toObject();
	data.originalUrl = original.value(QLatin1String("url")).toString();
	data.originalSize = QSize(giphy_size_part(original, "width"), giphy_size_part(original, "height"));
}

} // namespace

bool parseGiphyStickerList(const QByteArray &body, ResponData &data)
{
	QJsonParseError error{};
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return false;
	const QJsonObject root = document.object();
	const QJsonObject meta = root.value(QLatin1String("meta")).toObject();
	if (!root.contains(QLatin1String("meta")) || !meta.contains(QLatin1String("status")))
		return false;
	data.status = meta.value(QLatin1String("status")).toInt();
	data.msg = meta.value(QLatin1String("msg")).toString();
	data.responseId = meta.value(QLatin1String("response_id")).toString();
	// True here means only that the reply was well formed. RequestFinished therefore emits
	// FetchResult for such a reply, and its receiver has to look at status.
	if (data.status != 200)
		return true;
	// Without this block the three counters keep the values the caller passed in.
	if (root.contains(QLatin1String("pagination"))) {
		const QJsonObject pagination = root.value(QLatin1String("pagination")).toObject();
		data.totalCount = pagination.value(QLatin1String("total_count")).toInt();
		data.count = pagination.value(QLatin1String("count")).toInt();
		data.offset = pagination.value(QLatin1String("offset")).toInt();
	}
	for (const QJsonValue &value : root.value(QLatin1String("data")).toArray()) {
		const QJsonObject item = value.toObject();
		GiphyData sticker;
		sticker.id = item.value(QLatin1String("id")).toString();
		sticker.type = item.value(QLatin1String("type")).toString();
		sticker.title = item.value(QLatin1String("title")).toString();
		sticker.rating = item.value(QLatin1String("rating")).toString();
		giphy_parse_images(item.value(QLatin1String("images")).toObject(), sticker);
		data.data.append(sticker);
	}
	return true;
}
