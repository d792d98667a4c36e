/*
 * Converts stickers to and from JSON and registers the records with Qt's type system. toJson and
 * fromJson share their key names by hand: a key changed in only one of them reads back as empty or
 * 0.
 */
#include "GiphyTypes.h"

#include <QJsonValue>

namespace {

int json_int(const QJsonObject &object, const char *key)
{
	const QJsonValue value = object.value(QLatin1String(key));
	// The number 200 reads as 200, the text "200" as 0. This is the reverse of Giphy's own
	// replies, where sizes come as text.
	return value.isDouble() ? value.toInt() : 0;
}

QString json_string(const QJsonObject &object, const char *key)
{
	return object.value(QLatin1String(key)).toString();
}

} // namespace

QJsonObject GiphyData::toJson() const
{
	return {
		{QStringLiteral("id"), id},
		{QStringLiteral("type"), type},
		{QStringLiteral("title"), title},
		{QStringLiteral("rating"), rating},
		{QStringLiteral("previewUrl"), previewUrl},
		{QStringLiteral("originalUrl"), originalUrl},
		{QStringLiteral("preview_width"), previewSize.width()},
		{QStringLiteral("preview_height"), previewSize.height()},
		{QStringLiteral("original_width"), originalSize.width()},
		{QStringLiteral("original_height"), originalSize.height()},
	};
}

GiphyData GiphyData::fromJson(const QJsonObject &object)
{
	GiphyData data;
	data.id = json_string(object, "id");
	data.type = json_string(object, "type");
	data.title = json_string(object, "title");
	data.rating = json_string(object, "rating");
	data.previewUrl = json_string(object, "previewUrl");
	data.originalUrl = json_string(object, "originalUrl");
	data.previewSize = QSize(json_int(object, "preview_width"), json_int(object, "preview_height"));
	data.originalSize = QSize(json_int(object, "original_width"), json_int(object, "original_height"));
	return data;
}

void vto_register_giphy_meta_types()
{
	// Queued calls copy their arguments and look the type up by name, as GiphyWebHandler does with
	// Q_ARG. The names must match the spelling used there. Registering again is harmless.
	qRegisterMetaType<GiphyData>("GiphyData");
	qRegisterMetaType<RequestTaskData>("RequestTaskData");
	qRegisterMetaType<RequestErrorInfo>("RequestErrorInfo");
	qRegisterMetaType<ResponData>("ResponData");
	qRegisterMetaType<DownloadTaskData>("DownloadTaskData");
	qRegisterMetaType<TaskResponData>("TaskResponData");
	qRegisterMetaType<QList<GiphyData>>("QList<GiphyData>");
}
