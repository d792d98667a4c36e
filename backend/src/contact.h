#pragma once
// The back end's answer to the contact-us form.

#include "velto-backend/backend.h"

#include <optional>

namespace vto::backend {

// The answer to a POST of Backend::contactPath() (see there) by account
// (the request's signed-in user; empty: 401); nullopt for any other
// request. The signature is checked before.
std::optional<ScriptedReply> contactAnswer(const ReceivedRequest &request, const QString &account);

} // namespace vto::backend
