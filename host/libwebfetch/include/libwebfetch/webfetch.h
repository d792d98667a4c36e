#pragma once
// Asynchronous HTTP for the studio.
//
// Requests run on one network thread owned by this library: a QThread with a
// QNetworkAccessManager, both made on first use and stopped by shutdown(),
// which also runs when the application object is destroyed and at process
// exit. Requests still running then are dropped without callbacks.
//
// Callbacks run on the receiver's thread when a receiver is given, else on
// the main thread with workInMainThread(), else on the network thread. Each
// crossing is a queued call.

#include "libwebfetch/reply-hook.h"
#include "libwebfetch/reply.h"
#include "libwebfetch/request.h"
#include "libwebfetch/requests.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace vto::http {

// Starts the request and returns at once. Success is a transfer without
// network error that ends in a 2xx status; anything else, a time-out
// included, is a failure.
void request(const Request &request);
// Starts every request of the batch; each runs its own callbacks, and the
// batch's results runs once after all have finished (after their own
// callbacks when both run on the same thread).
void requests(const Requests &batch);

// Headers added to every request not made with ExcludeDefaultHeaders. Called
// on the sending thread each time a request is sent.
void setDefaultRequestHeadersFactory(std::function<QVariantMap()> factory);

// The time-out of requests that set none, in milliseconds (15000 until set;
// 0 or less: no limit).
void setStandardTimeout(int ms);
int standardTimeout();

// The URL signed now for the API gateway ("msgpad" and "md" appended). The
// URL unchanged when the signer is not available.
QUrl buildHmacUrl(const QUrl &url, const QByteArray &key);

// Aborts running requests that allow it (all with includeNotAbortable):
// their failResult gets OperationCanceledError. Reaches every request started
// before the call from the same thread; returns before the aborts are done.
void abortAll(bool includeNotAbortable = false);

// Sees every finished request, on the network thread. The URL is as sent,
// signature included: mask it with maskedUrlForLog before showing it.
struct MonitorRecord {
	QString id;
	QUrl url;
	int statusCode = 0;
	qint64 elapsedMs = 0;
	QNetworkReply::NetworkError error = QNetworkReply::NoError;
};
void monitor(std::function<void(const MonitorRecord &)> observer);
void unmonitor();

// The URL for a log line: no user info or fragment, masked by the journal's
// URL masker (the signing parameters msgpad and md, tokens, keys, secrets).
QString maskedUrlForLog(const QUrl &url);

// Stops the network thread. Later requests start it again.
void shutdown();

} // namespace vto::http
