#pragma once
// Where a secret (a password, a token, a login cookie, a session key) may
// travel: the one rule every caller asks, so that no two of them differ.

#include <QString>
#include <QUrl>

// Whether host names this machine: "localhost" (any case) or a loopback
// address (127.0.0.0/8, ::1), as QUrl::host() gives it (IPv6 without brackets).
bool vto_is_loopback_host(const QString &host);
// https to any host, or plain http to this machine only (the local back end,
// a test's fake); nothing else, and nothing without a host.
bool vto_is_safe_for_secrets(const QUrl &url);
