#pragma once
// The login record's bytes: the signed-in user's JSON object as CBOR, in
// the user cache and in the camera app's. Apart from the user-info store so
// that the reader can be driven alone.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace login_record {

// The record the bytes hold, its tokens and cookies masked in every log from
// now on; false, with an empty record, for anything but one CBOR map.
bool read(const QByteArray &bytes, QJsonObject &record);

// Masks the record's tokens and cookies in every log.
void maskSecrets(const QJsonObject &record);

// A key's value as text: a number as its digits, empty when absent.
QString text(const QJsonObject &record, const char *key);

} // namespace login_record
