#pragma once
// Readers of the services' JSON replies that say why a reply cannot be used.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

// The member key of a reply object; false with " doc is not object" or
// "<key> does not exist".
bool get_json_member(const QByteArray &body, const QString &key, QJsonValue &value, QString &error);

// The array under key of a reply object (a member that is no array reads
// as empty); false with " doc is not object" or "<key> does not exist".
bool get_json_array(const QByteArray &body, const QString &key, QJsonArray &array, QString &error);
