#pragma once
// The host's own channel sign-in for the services no login plug-in serves:
// OAuth 2.0 in the studio's modal browser, each service described by its
// grant, scopes and the answer fields that become channel record values.
// Client ids and addresses are service settings ("[<group>] client_id",
// "authorize_url", "token_url", "redirect_url", "scopes").

#include "host-api/login-info.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace vto::signin {

// The services a channel can be added for, by the name logins are asked for.
QStringList services();
// Whether the host has a sign-in for the service at all.
bool isKnown(const QString &service);
// Whether the service's app registration (its client id and sign-in
// address) is configured, for the plug-in's sign-ins too.
bool isConfigured(const QString &service);
// The settings its sign-in needs and lacks, as the user writes them
// ("[twitch] client_id"); empty when it has them all.
QStringList missingSettings(const QString &service);
// What keeps the service's sign-in from running here, for the user to read
// under the name display: the settings it lacks, or the plug-in module that
// did not load. Empty when it can be signed in, and for an unknown service.
QString missingText(const QString &service, const QString &display);
// The settings group of the service ("twitch"), empty when unknown.
QString settingsGroup(const QString &service);

// The record value naming the cookie store of the channel's own pages: each
// sign-in in the modal browser gets a store of its own, so that signing in
// a second channel of a service leaves the first one's pages signed in. A
// channel without it (added before) uses the service's name.
inline constexpr const char *k_cookie_store_key = "cookieStore";

// The most a sign-in's reply may bring: a token or an account is a few
// hundred bytes.
inline constexpr qint64 k_max_reply_bytes = qint64(1) << 20;

// Whether a secret of the service's sign-in (a code, a token, a client
// secret, a login cookie) may go to url: https, or http to this computer
// only. If not, the user is told which address was refused and why.
bool isSafeForSecrets(const QString &service, const QUrl &url, QWidget *parent);

// Runs the sign-in of a known service: the modal browser on its authorize
// page, the redirect checked (its address, its state), the token exchange
// or validation; the callback is answered once, on the main thread. A
// refusal or a failure is said to the user in an alert and answers false.
void run(const VTOLoginInfo::LoginCallback &callback, const QString &service, QWidget *parent);

} // namespace vto::signin
