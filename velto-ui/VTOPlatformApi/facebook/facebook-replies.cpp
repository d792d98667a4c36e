#include "facebook-replies.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"

#include <libbasekit/basekit-files.h>

#include <QJsonArray>
#include <QJsonValue>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace facebook_replies {

namespace {

QList<QJsonObject> fbr_data_elements(const QJsonObject &object)
{
	QList<QJsonObject> elements;
	for (const QJsonValue &value : object.value(QStringLiteral("data")).toArray())
		elements.append(value.toObject());
	return elements;
}

} // namespace

QString text(const QJsonObject &object, const QString &key)
{
	return VTOTorvuShoppingLIVEAPI::json_string_value(object, key);
}

QString pictureUrl(const QJsonObject &object)
{
	const std::optional<QJsonValue> url = vto_find_attr(object, QStringLiteral("url"));
	return url ? url->toString() : QString();
}

QList<FacebookGroupInfo> groups(const QJsonObject &object)
{
	QList<FacebookGroupInfo> list;
	for (const QJsonObject &element : fbr_data_elements(object))
		list.append({text(element, QStringLiteral("id")), text(element, QStringLiteral("name")),
			     pictureUrl(element)});
	return list;
}

QList<FacebookPageInfo> pages(const QJsonObject &object)
{
	QList<FacebookPageInfo> list;
	for (const QJsonObject &element : fbr_data_elements(object))
		list.append({text(element, QStringLiteral("id")), text(element, QStringLiteral("name")),
			     text(element, QStringLiteral("access_token"))});
	return list;
}

QList<FacebookGameInfo> games(const QJsonObject &object)
{
	QList<FacebookGameInfo> list;
	for (const QJsonObject &element : fbr_data_elements(object))
		list.append({text(element, QStringLiteral("id")), text(element, QStringLiteral("name"))});
	return list;
}

Permissions permissions(const QJsonObject &object)
{
	Permissions result;
	for (const QJsonObject &element : fbr_data_elements(object)) {
		const QString name = text(element, QStringLiteral("permission"));
		result.all.append(name);
		if (text(element, QStringLiteral("status")) == QLatin1String("granted"))
			result.granted.append(name);
	}
	return result;
}

LiveVideo liveVideo(const QJsonObject &object)
{
	LiveVideo video;
	video.streamUrl = text(object, QStringLiteral("secure_stream_url"));
	video.liveId = text(object, QStringLiteral("id"));
	video.videoId = text(object.value(QStringLiteral("video")).toObject(), QStringLiteral("id"));
	video.missing = video.streamUrl.isEmpty() ? "secure_stream_url"
			: video.liveId.isEmpty()  ? "id"
			: video.videoId.isEmpty() ? "video"
						  : nullptr;
	return video;
}

QString shareLink(const QJsonObject &object)
{
	// The embed code's player address carries the video's page in "href".
	const QStringList parts = text(object, QStringLiteral("embed_html")).split(QLatin1Char(' '));
	QString link;
	for (const QString &part : parts) {
		if (!part.startsWith(QLatin1String("src=")))
			continue;
		QString decoded = QUrl::fromPercentEncoding(part.toUtf8());
		decoded.remove(QStringLiteral("src="));
		const QUrl player(decoded, QUrl::TolerantMode);
		const QUrlQuery query(player.query(QUrl::PrettyDecoded));
		for (const auto &[key, value] : query.queryItems(QUrl::PrettyDecoded)) {
			// The attribute's closing quote sticks to the last item.
			if (key.compare(QLatin1String("href"), Qt::CaseInsensitive) == 0) {
				link = QString(value).remove(QLatin1Char('"'));
				break;
			}
		}
	}
	return link;
}

QString privacyValue(const QJsonObject &object, bool *hasPrivacy)
{
	*hasPrivacy = object.contains(QStringLiteral("privacy"));
	return text(object.value(QStringLiteral("privacy")).toObject(), QStringLiteral("value"));
}

} // namespace facebook_replies
