#pragma once
// A JSON object kept as CBOR: the form of the user caches shared with the
// camera app.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// False when the file is missing or unreadable, or holds anything but one
// CBOR map (out is then left empty).
bool vto_read_json_cbor(QJsonObject &out, const QString &path);
// The same for bytes read elsewhere (vto_read_private_file).
bool vto_json_from_cbor(QJsonObject &out, const QByteArray &data);
QByteArray vto_json_to_cbor(const QJsonObject &object);
// Such files carry tokens and cookies: written as vto_write_secret_file
// writes.
bool vto_write_json_cbor(const QString &path, const QJsonObject &object);
