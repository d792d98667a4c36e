#pragma once
// Cookies of a completed login handed to the web pages of a page group
// ("TORVU Cloud B2B", ...), so that those pages open signed in.

#include <QString>
#include <QVariant>

#include <functional>

// cookies: a QList<QNetworkCookie> in a QVariant. Cookie values are secrets
// and are never logged. Without a receiver (no page stores in this process)
// nothing happens.
void vto_set_manual_cookies(const QString &pageGroup, const QVariant &cookies);

// The page stores live in the front end, which names here who puts the
// cookies into them; an empty function takes the receiver away.
using vto_page_cookie_receiver = std::function<void(const QString &pageGroup, const QVariant &cookies)>;
void vto_set_page_cookie_receiver(vto_page_cookie_receiver receiver);
