#pragma once
// What GAVO's replies hold, read without the platform. The service nests its
// results ("result_data"): a key is looked for in the object, then in its
// nested objects.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace gavo_reply {

// Undefined when no object of the reply has key.
QJsonValue find(const QJsonObject &object, const QString &key);
// Empty unless the value found is text.
QString text(const QJsonObject &object, const QString &key);
// 0 unless the value found is a whole number in int's range.
int number(const QJsonObject &object, const QString &key);
QJsonObject parse(const QByteArray &body);

// "expires_in" less the margin, held to int's range: a hostile lifetime
// must not wrap round.
int expiresInLess(const QJsonObject &object, int marginSecs);

// One entry of a category reply's "gavos".
struct Group {
	QString cover;
	QString name;
	QString key;
};
QList<Group> groups(const QJsonObject &object);

} // namespace gavo_reply
