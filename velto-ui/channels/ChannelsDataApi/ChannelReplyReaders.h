#pragma once
// What the channel code takes from the back end's and a service's answers,
// apart from the store it goes into.

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// A destination list body as items; nullopt when it is no JSON array (an
// error page is no list: applying it as an empty one would delete every
// destination).
std::optional<QVariantList> channelRtmpListItems(const QByteArray &body);

// What the back end echoes of a destination it added or changed: its
// sequence id and its values.
struct ChannelRtmpEcho {
	QString seq;
	QVariantMap values;
};
ChannelRtmpEcho channelRtmpEcho(const QByteArray &body);

// An item of the older destination list in the record's own names: keys
// the mapper knows, renamed, then address, key and name by their own texts.
QVariantMap channelOldApiRtmpRecord(const QVariantMap &item, const QVariantMap &mapper);

// The first object of a "data" array, empty when there is none.
QVariantMap channelFirstDataItem(const QByteArray &body);

// The values of object whose keys mapping names, under the names it gives.
QVariantMap channelMappedFields(const QVariantMap &object, const QVariantMap &mapping);
