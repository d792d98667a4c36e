#pragma once
// The channel cache's bytes: the whole channel map as a Qt data stream of
// version 18 (Qt 5.12's layout). Apart from the store so that the reader
// can be driven alone.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantMap>

namespace channel_cache {

// The map in the file's layout, less the values the stream cannot write;
// empty when the stream failed.
QByteArray encode(const QMap<QString, QVariantMap> &channels);

// False, with an empty map, for a short, damaged or hostile file: whole or
// nothing. Counts are weighed against the bytes left before anything is
// kept, nesting is capped, and only value types that read without bound
// are accepted.
bool decode(const QByteArray &bytes, QMap<QString, QVariantMap> &channels);

} // namespace channel_cache
