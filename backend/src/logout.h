#pragma once
// The back end's answer to the end of a session (log-out and sign-out).

#include "velto-backend/backend.h"
#include "velto-backend/email-accounts.h"

#include <optional>

namespace vto::backend {

// A POST ends the sign-in its "QUIB_SES" cookie names (see
// EmailAccounts::logOut): 200 {"code": 0}, 401 {"code": 11001} for a cookie
// that names no valid sign-in; nullopt for any other request. The signature
// is checked before.
std::optional<ScriptedReply> sessionEndAnswer(const ReceivedRequest &request, EmailAccounts &accounts);

} // namespace vto::backend
