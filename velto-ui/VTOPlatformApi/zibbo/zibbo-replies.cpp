#include "zibbo-replies.h"

#include "VTOPlatformApi/common/VTOJsonReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace VTOAPIZibbo {

bool parseErrorBody(const QByteArray &body, ErrorBody &error)
{
	error = ErrorBody();
	const QJsonDocument document = QJsonDocument::fromJson(body);
	if (!document.isObject()) {
		error.message = QString::fromUtf8(body.left(200));
		error.exception = QStringLiteral("-");
		return false;
	}
	const QJsonObject object = document.object();
	error.subCode = object.value(QStringLiteral("code")).toVariant().toInt();
	error.message = object.value(QStringLiteral("message")).toString();
	error.exception = object.value(QStringLiteral("exception")).toString();
	if (error.subCode == 0 && error.message.isEmpty() &&
	    object.value(QStringLiteral("errorCode")).toVariant().toString() == QLatin1String("025")) {
		error.subCode = 25;
		error.message = object.value(QStringLiteral("errorMessage")).toString();
	}
	return true;
}

} // namespace VTOAPIZibbo

namespace zibbo_replies {

LiveFields readLiveFields(const QJsonObject &object, bool isChannel)
{
	LiveFields live;
	QJsonObject category;
	if (isChannel) {
		live.title = object.value(QStringLiteral("defaultLiveTitle")).toString();
		live.description = object.value(QStringLiteral("channelDescription")).toString();
		category = object.value(QStringLiteral("defaultLiveCategory")).toObject();
		live.thumbnailUrl = object.value(QStringLiteral("defaultThumbnailImageUrl")).toString();
		live.link = object.value(QStringLiteral("channelLink")).toString();
	} else {
		live.liveId = object.value(QStringLiteral("liveId")).toString();
		live.title = object.value(QStringLiteral("title")).toString();
		const QString rtmpPath = object.value(QStringLiteral("rtmpPath")).toString();
		live.streamKey = rtmpPath.split(QLatin1Char('/')).last();
		live.streamUrl = rtmpPath;
		live.streamUrl.remove(QLatin1Char('/') + live.streamKey, Qt::CaseSensitive);
		live.link = object.value(QStringLiteral("liveLink")).toString();
		live.thumbnailUrl = object.value(QStringLiteral("liveThumbnailImageUrl")).toString();
		category = object.value(QStringLiteral("liveCategory")).toObject();
	}
	live.categoryId = category.value(QStringLiteral("id")).toVariant().toString();
	live.categoryName = category.value(QStringLiteral("name")).toString();
	live.categoryLogoUrl = category.value(QStringLiteral("logoUrl")).toString();
	live.extraFields = object.value(QStringLiteral("extraFields")).toObject();
	live.adult = live.extraFields.value(QStringLiteral("adult")).toBool(false);
	live.paidPromotion = live.extraFields.value(QStringLiteral("paidPromotion")).toBool(false);
	live.chatAvailableGroup = live.extraFields.value(QStringLiteral("chatAvailableGroup")).toString();
	live.clipActive = live.extraFields.value(QStringLiteral("clipActive")).toBool(false);
	return live;
}

bool readLiveOrChannel(const QByteArray &body, QJsonObject &object, bool &isChannel, QString &error)
{
	const QJsonDocument document = QJsonDocument::fromJson(body);
	if (!document.isObject()) {
		error = QStringLiteral("doc is not object");
		return false;
	}
	isChannel = false;
	object = document.object().value(QStringLiteral("live")).toObject();
	if (object.isEmpty()) {
		object = document.object().value(QStringLiteral("channel")).toObject();
		isChannel = true;
	}
	if (object.isEmpty()) {
		error = QStringLiteral("data is empty");
		return false;
	}
	return true;
}

bool readChannels(const QByteArray &body, QList<Channel> &channels, QString &error)
{
	QJsonArray array;
	if (!get_json_array(body, QStringLiteral("channels"), array, error))
		return false;
	for (const QJsonValue &value : std::as_const(array)) {
		const QJsonObject channel = value.toObject();
		channels.append({channel.value(QStringLiteral("channelId")).toVariant().toString(),
				 channel.value(QStringLiteral("channelEnabled")).toBool(true),
				 channel.value(QStringLiteral("channelName")).toString(),
				 channel.value(QStringLiteral("channelLink")).toString(),
				 channel.value(QStringLiteral("channelThumbnailUrl")).toString(),
				 channel.value(QStringLiteral("defaultLiveCategory"))
					 .toObject()
					 .value(QStringLiteral("name"))
					 .toString(),
				 channel.value(QStringLiteral("extraFields")).toObject()});
	}
	return true;
}

bool readCategories(const QByteArray &body, QList<Category> &categories, QString &error)
{
	QJsonArray array;
	if (!get_json_array(body, QStringLiteral("categories"), array, error))
		return false;
	for (const QJsonValue &value : std::as_const(array)) {
		const QJsonObject object = value.toObject();
		categories.append({object.value(QStringLiteral("id")).toVariant().toString(),
				   object.value(QStringLiteral("name")).toString(),
				   object.value(QStringLiteral("logoUrl")).toString()});
	}
	return true;
}

} // namespace zibbo_replies
