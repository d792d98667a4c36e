/*
 * Parses the reply body anew on each call and hands out one member of its top-level object; the
 * array reader goes through the member reader and passes its error texts on.
 */
#include "VTOJsonReaders.h"

#include <QJsonDocument>
#include <QJsonObject>

bool get_json_member(const QByteArray &body, const QString &key, QJsonValue &value, QString &error)
{
	const QJsonDocument document = QJsonDocument::fromJson(body);
	// A body that does not parse gives a null document, so it ends here as well.
	if (!document.isObject()) {
		error = QStringLiteral(" doc is not object");
		return false;
	}
	const QJsonObject object = document.object();
	if (!object.contains(key)) {
		error = key + QStringLiteral(" does not exist");
		return false;
	}
	value = object.value(key);
	return true;
}

bool get_json_array(const QByteArray &body, const QString &key, QJsonArray &array, QString &error)
{
	QJsonValue value;
	if (!get_json_member(body, key, value, error))
		return false;
	array = value.toArray();
	return true;
}
