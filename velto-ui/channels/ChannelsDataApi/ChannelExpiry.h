#pragma once
// What happens when a sign-in can no longer be used.

#include <host-api/host-api.h>

// The back end refused the studio's own session: the alert, then the login view.
void handleVeltoTokenExpired(const VTOErrorHandler::RetData &retData);
// Takes the application back to its login view.
void vto_velto_change_over_login_view();
