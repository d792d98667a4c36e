#pragma once
// The back end's own answers to what the studio asks at start-up besides
// its session: the launch wizard's banners, the notices, the global
// configuration and the application-init record. Where the content folder
// holds a document for one (see content.h), that document is the answer.

#include "content.h"

#include <velto-backend/backend.h>

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace vto::backend {

// A GET of the banner list (production or development path): the content
// folder's banners, or 404 when it has none; nullopt for another request.
std::optional<ScriptedReply> banner_answer(const ReceivedRequest &r, const ContentStore &content,
					   const QString &baseUrl);

// The application-init record for the studio that asks: its country is
// the region of the language it sends (Accept-Language "ko-KR" is "KR"),
// else this machine's, as the one user of this back end is on it.
QJsonObject app_init_for(const ReceivedRequest &r);

// The content folder's global configuration and notice list, when it has them.
std::optional<QJsonObject> content_gpop(const ContentStore &content, const QString &baseUrl);
std::optional<QJsonArray> content_notices(const ContentStore &content, const QString &baseUrl);

} // namespace vto::backend
