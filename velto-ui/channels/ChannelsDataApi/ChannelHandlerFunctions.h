#pragma once
// What the service handlers share: their registration with the channel
// store, readers of a YouTube channel list, and the token freshness rule.

#include <QString>
#include <QVariantMap>

// One handler a service, owned by the store from then on.
void registerChannelHandlers();

// The first item of a YouTube channel list; empty texts when there is none.
QString getYoutubeChannelId(const QVariantMap &reply);
QString getYoutubeChannelThumbnail(const QVariantMap &reply);
QString getYoutubeChannelTitle(const QVariantMap &reply);
bool hasYoutubeItems(const QVariantMap &reply);
bool isYoutubeItemsEmpty(const QVariantMap &reply);

// True while the token, stored at g_createTime for g_expires_in seconds
// (g_defaultExpiresSeconds when the record has none), has more than three
// minutes left; false without a stored time.
bool isTokenValid(const QVariantMap &record);
// The same for the stored record; false for an unknown channel.
bool isTokenValid(const QString &uuid);
