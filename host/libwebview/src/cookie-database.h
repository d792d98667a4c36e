#pragma once
// What a store kept on disk from an earlier run: Qt WebEngine reports only
// the changes of a running store, not the cookies it loads.

#include <QList>
#include <QNetworkCookie>
#include <QString>

namespace vto::webview {

// The persistent, unexpired cookies of a Chromium cookie database, read
// without changing it, after a commit under way; none when the file is
// missing or unreadable, or a commit does not end within a bound.
QList<QNetworkCookie> readPersistentCookies(const QString &databaseFile);

} // namespace vto::webview
