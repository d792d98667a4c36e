#pragma once
// The channel sign-in of services that refuse embedded browsers (Google):
// the system browser on the authorize page, the redirect to a one-shot
// listener on 127.0.0.1, PKCE, the code exchange and the account's profile.
// The studio shows a waiting dialog meanwhile; its Cancel and a time-out
// end the sign-in.

#include "host-api/login-info.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>

class QWidget;

namespace vto::signin::loopback {

QStringList services();
bool handles(const QString &service);
// Its client id and sign-in addresses are configured.
bool isConfigured(const QString &service);
// Those of them it lacks ("[youtube] client_id").
QStringList missingSettings(const QString &service);
QString settingsGroup(const QString &service);

// The callback is answered once, on the main thread; a failure is told to
// the user in an alert (a Cancel of the user's is not).
void run(const VTOLoginInfo::LoginCallback &callback, const QString &service, QWidget *parent);

// Hands the authorize address to a browser; false when none took it.
using Browser = std::function<bool(const QUrl &url)>;
// Tests' seam; an empty one puts the system browser back.
void setBrowser(Browser browser);
// How long the browser's answer is waited for; zero puts the default back.
void setAnswerTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds answerTimeout();

// The waiting dialog's object name, for tests and style sheets.
inline constexpr const char *k_waiting_dialog_name = "channelSignInWaiting";

} // namespace vto::signin::loopback
