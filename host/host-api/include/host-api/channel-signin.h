#pragma once
// The host's own channel sign-in for the services no login plug-in serves:
// OAuth 2.0 in the studio's modal browser, each service described by its
// grant, scopes and the answer fields that become channel record values.
// Client ids and addresses are service settings ("[<group>] client_id",
// "authorize_url", "token_url", "redirect_url", "scopes").

#include "host-api/login-info.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace vto::signin {

// The services a channel can be added for, by the name logins are asked for.
QStringList services();
// Whether the host has a sign-in for the service at all.
bool isKnown(const QString &service);
// Whether the service's app registration (its client id and sign-in
// address) is configured, for the plug-in's sign-ins too.
bool isConfigured(const QString &service);
// The settings group of the service ("twitch"), empty when unknown.
QString settingsGroup(const QString &service);

// Runs the sign-in of a known service: the modal browser on its authorize
// page, the redirect checked (its address, its state), the token exchange
// or validation; the callback is answered once, on the main thread. A
// refusal or a failure is said to the user in an alert and answers false.
void run(const VTOLoginInfo::LoginCallback &callback, const QString &service, QWidget *parent);

} // namespace vto::signin
