#pragma once
// A back end whose address changes from run to run (the local one picks a
// free port when its last one is taken) names the addresses it had before
// as "[backend] former_base_urls", separated by blanks. What the studio
// stored with one of them in it (a downloaded catalogue, a play list's
// songs, a list of recent stickers) is read with the back end's current
// address in its place, so that nothing stored depends on an old port.
// Without the setting (an outside back end) every address stays as it is.

#include <QJsonValue>
#include <QString>
#include <QUrl>

namespace vto::settings {

inline constexpr const char *k_backend_former_base_urls = "backend/former_base_urls";

// url with the current base URL in place of a former one it starts with;
// any other url as it is.
QString withCurrentAddress(const QString &url);
QUrl withCurrentAddress(const QUrl &url);
// Every string of value (objects and arrays walked) changed as above.
QJsonValue withCurrentAddresses(const QJsonValue &value);

} // namespace vto::settings
