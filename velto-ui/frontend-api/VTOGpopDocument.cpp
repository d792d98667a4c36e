#include "VTOGpopDocument.h"

#include <libbasekit/basekit-files.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

namespace {

QVariantMap gpop_find_section(const QJsonObject &document, const QString &key)
{
	const std::optional<QJsonValue> found = vto_find_attr(document, key, true, QJsonValue::Object);
	return found ? found->toObject().toVariantMap() : QVariantMap();
}

QStringList gpop_string_list(const QVariant &value)
{
	QStringList list;
	for (const QVariant &entry : value.toList())
		list.append(entry.toString());
	return list;
}

} // namespace

VTOGpopDocument parseGpopDocument(const QByteArray &bytes)
{
	const QJsonObject document = QJsonDocument::fromJson(bytes).object();
	VTOGpopDocument parsed;
	const QVariantMap common =
		gpop_find_section(document, QStringLiteral("optional")).value(QStringLiteral("common")).toMap();
	parsed.common = {common.value(QStringLiteral("stage")).toString(),
			 common.value(QStringLiteral("regionCode")).toString(),
			 common.value(QStringLiteral("deviceType")).toString()};
	parsed.version = common.value(QStringLiteral("version")).toInt();
	const QVariantMap sns = gpop_find_section(document, QStringLiteral("snsCallbackUrls"));
	for (auto it = sns.constBegin(); it != sns.constEnd(); ++it)
		parsed.snsCallbackUrls.insert(it.key(), {it.key(), it.value().toString()});
	const QVariantMap platforms = gpop_find_section(document, QStringLiteral("supportedPlatforms"));
	parsed.channel = gpop_string_list(platforms.value(QStringLiteral("channel")));
	parsed.login = gpop_string_list(platforms.value(QStringLiteral("login")));
	parsed.resolutionGuide = gpop_string_list(platforms.value(QStringLiteral("resolutionGuide")));
	return parsed;
}
