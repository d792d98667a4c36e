#pragma once
// The log lines of requests made withLog(); URLs in them are masked.

#include "libwebfetch/reply.h"

#include <QNetworkRequest>

namespace vto::http::detail {

// What stands for the URL in the request's log lines.
QString logTextFor(const Request &request, const QNetworkRequest &sent);
void logSent(const Request &request, const QString &text);
void logFinished(const Request &request, const Reply &reply, const QString &text);
const char *errorName(QNetworkReply::NetworkError error);

} // namespace vto::http::detail
