#pragma once
// The chat line a studio page writes to the services of a live.

#include <velto-backend/backend.h>

#include <optional>

namespace vto::backend {

// PUT /chat/<seq>/write by account (the request's signed-in user, empty
// for none): its answer; nullopt for any other request.
std::optional<ScriptedReply> web_chat_answer(const ReceivedRequest &r, const QString &account);

} // namespace vto::backend
