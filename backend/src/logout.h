#pragma once
// The back end's answer to the end of a session (log-out and sign-out).

#include "velto-backend/backend.h"

#include <optional>

namespace vto::backend {

// 200 {"code": 0} for a POST with a non-empty "QUIB_SES" cookie, 401
// {"code": 11001} without one; nullopt for any other request. The signature
// is checked before.
std::optional<ScriptedReply> sessionEndAnswer(const ReceivedRequest &request);

} // namespace vto::backend
