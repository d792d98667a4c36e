#include "VTOJsonReaders.h"

#include <QJsonDocument>
#include <QJsonObject>

bool get_json_array(const QByteArray &body, const QString &key, QJsonArray &array, QString &error)
{
	const QJsonDocument document = QJsonDocument::fromJson(body);
	if (!document.isObject()) {
		error = QStringLiteral(" doc is not object");
		return false;
	}
	const QJsonObject object = document.object();
	if (!object.contains(key)) {
		error = key + QStringLiteral(" does not exist");
		return false;
	}
	array = object.value(key).toArray();
	return true;
}
