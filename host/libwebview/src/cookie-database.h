#pragma once
// What a store kept on disk from an earlier run: Qt WebEngine reports only
// the changes of a running store, not the cookies it loads.

#include <QList>
#include <QNetworkCookie>
#include <QString>

namespace vto::webview {

// The persistent, unexpired cookies of a Chromium cookie database, read
// without changing it; none when the file is missing or unreadable.
QList<QNetworkCookie> readPersistentCookies(const QString &databaseFile);

} // namespace vto::webview
