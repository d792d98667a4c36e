#pragma once
// What the fakes of the studio's own gateway check in each request.

#include <QByteArray>
#include <QHttpServerRequest>
#include <QString>

namespace vto::services {

// "GET", "POST", ... as a log and a test compare them.
QString http_method_text(QHttpServerRequest::Method method);

// The signature recomputed with the gateway's own library: the whole URL as
// received must be what the signer makes of its unsigned part and msgpad.
bool gateway_signature_ok(const QByteArray &key, const QByteArray &url);

} // namespace vto::services
