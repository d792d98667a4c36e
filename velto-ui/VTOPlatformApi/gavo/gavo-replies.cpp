/*
 * Reads a reply's values so that callers need no error handling for its shape. parse turns the
 * body into an object, and the readers reach their keys through the recursive search of find.
 * Broken JSON, a missing key or a wrong type therefore ends as empty text, 0 or an empty list.
 */
#include "gavo-replies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>
#include <QVariantMap>

#include <limits>

namespace gavo_reply {

QJsonValue find(const QJsonObject &object, const QString &key)
{
	const auto it = object.constFind(key);
	if (it != object.constEnd())
		return *it;
	// Depth first, in key order, and the first match wins; arrays are not entered.
	for (const QJsonValue &value : object)
		if (value.isObject()) {
			const QJsonValue found = find(value.toObject(), key);
			if (!found.isUndefined())
				return found;
		}
	return QJsonValue(QJsonValue::Undefined);
}

QString text(const QJsonObject &object, const QString &key)
{
	const QJsonValue value = find(object, key);
	return value.isString() ? value.toString() : QString();
}

int number(const QJsonObject &object, const QString &key)
{
	const QJsonValue value = find(object, key);
	return value.isDouble() ? value.toInt() : 0;
}

QJsonObject parse(const QByteArray &body)
{
	return QJsonDocument::fromJson(body).object();
}

int expiresInLess(const QJsonObject &object, int marginSecs)
{
	// Subtracted in 64 bits: -2147483648 less 180 would overflow int, so it is held at int's
	// minimum. A missing key counts as 0 and gives minus the margin.
	const qint64 left = qint64(number(object, QStringLiteral("expires_in"))) - marginSecs;
	if (left < std::numeric_limits<int>::min())
		return std::numeric_limits<int>::min();
	if (left > std::numeric_limits<int>::max())
		return std::numeric_limits<int>::max();
	return int(left);
}

QList<Group> groups(const QJsonObject &object)
{
	QList<Group> list;
	for (const QVariant &value : find(object, QStringLiteral("gavos")).toArray().toVariantList()) {
		const QVariantMap group = value.toMap();
		list.append({group.value(QStringLiteral("cover")).toString(),
			     group.value(QStringLiteral("name")).toString(),
			     group.value(QStringLiteral("gavo_key")).toString()});
	}
	return list;
}

} // namespace gavo_reply
