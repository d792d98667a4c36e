#pragma once
// What happens when a sign-in can no longer be used, and the alerts that
// report channel errors without stacking the same one twice.

#include <host-api/host-api.h>

#include <QString>

// A channel's token expired: park it before the start-up refresh ends,
// mark it while a broadcast runs, else remove it and offer a new login.
void handleChannelExpired(const QString &uuid, bool toAsk);
// Main thread. The cloud-B2B service sends the application to its login
// view; any other service's login starts again unless the alert is declined.
void reloginChannel(const QString &channelName, bool showAlert, const VTOErrorHandler::RetData &retData);
// The back end refused the studio's own session: the alert, then the login view.
void handleVeltoTokenExpired(const VTOErrorHandler::RetData &retData);
// Main thread: the last queued error, once nothing runs.
void showPendingChannelError();
// Main thread: one alert a code at a time.
void showAlertOnlyOnce(const VTOErrorHandler::RetData &retData);
// Main thread: the set-up alert of a channel, once until it is valid again.
void showChannelInitAlert(const QString &uuid);
// Takes the application back to its login view: the studio, when one runs,
// ends its session and starts again there.
void vto_velto_change_over_login_view();
