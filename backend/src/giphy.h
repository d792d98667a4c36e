#pragma once
// GIF stickers answered in the shape of Giphy's sticker API, from the
// stickers the build made for the local back end: the catalogue
// giphy/stickers.json of the content folder, whose GIFs it serves below
// /content/. Unsigned, and any api_key does: the studio sends no request
// without one, and the settings name a placeholder.
//
//   GET /v1/stickers/trending?limit=&offset=        the catalogue in its order
//   GET /v1/stickers/search?q=&limit=&offset=       the stickers whose title or
//       tags hold every word of q (any case); "@name" keeps those of that user

#include <velto-backend/backend.h>

#include <QString>

#include <optional>

namespace vto::backend {

// The answer to a Giphy sticker route; nullopt for any other request, or
// when there is no content folder.
std::optional<ScriptedReply> giphy_answer(const ReceivedRequest &r, const QString &contentRoot, const QString &baseUrl);

} // namespace vto::backend
