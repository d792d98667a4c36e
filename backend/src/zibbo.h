#pragma once
// ZIBBO as the studio's back end answers it for the signed-in account: the
// account's ZIBBO token and its one channel. This back end streams nowhere,
// so a broadcast is refused and says so.

#include <velto-backend/backend.h>
#include <velto-backend/email-accounts.h>

#include <optional>

namespace vto::backend {

// A 32x32 PNG of one colour: a channel's picture until its user sets one.
QByteArray zibbo_picture_png();

// The channel's picture and the pages its links and chat panel open,
// unsigned as a browser asks for them; nullopt for any other request.
std::optional<ScriptedReply> zibbo_page_answer(const ReceivedRequest &r);
// The answer of a signed request below /partner/torvu/service/zibbo;
// nullopt for any other request. key makes the tokens.
std::optional<ScriptedReply> zibbo_answer(const ReceivedRequest &r, EmailAccounts &accounts, const QByteArray &key,
					  const QString &baseUrl);

} // namespace vto::backend
