#pragma once
// What Twitch's Helix replies hold, read without the platform: each answer
// is an object whose "data" array carries the record first.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace twitch_replies {

// False unless the body is a JSON object.
bool readObject(const QByteArray &body, QJsonObject &object);
// The first element of "data"; empty when there is none.
QJsonObject firstData(const QJsonObject &root);
// The channel's game name of a channels reply; empty when it has none.
QString gameName(const QByteArray &body);
// The first record's field of a streams/key or videos reply.
QString streamKey(const QJsonObject &root);
QString latestVideoUrl(const QJsonObject &root);

} // namespace twitch_replies
