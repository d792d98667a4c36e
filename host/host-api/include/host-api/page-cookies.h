#pragma once
// Cookies of a completed login handed to the web pages of a page group
// ("TORVU Cloud B2B", ...), so that those pages open signed in.

#include <QString>
#include <QVariant>

// cookies: a QList<QNetworkCookie> in a QVariant. Cookie values are secrets
// and are never logged.
void vto_set_manual_cookies(const QString &pageGroup, const QVariant &cookies);
