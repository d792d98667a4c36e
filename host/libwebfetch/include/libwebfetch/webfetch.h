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
#include <QJsonValue>
#include <QString>
#include <QStringList>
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

// The request ids the library has been given, in the order first sent.
QStringList requestIds();

// Sees every finished request of the id (the empty id: every request), on
// the network thread, before its callbacks are handed on. The request has
// its start and end time; its URL is unsigned, the reply's is as answered.
// Show neither unmasked: see the masks below.
using MonitorCallback = std::function<void(const Request &, const Reply &)>;
void monitor(const QString &id, MonitorCallback callback);
void unmonitor(const QString &id);

// The URL for a log line: no user info or fragment, masked by the journal's
// URL masker (the signing parameters msgpad and md, tokens, keys, secrets).
QString maskedUrlForLog(const QUrl &url);

// For showing a request to a person. A header value as masked for the log;
// Cookie, Set-Cookie, Authorization and headers with a secret name whole.
QString maskedHeaderValueForLog(const QByteArray &name, const QByteArray &value);
// A body as text, secrets masked (pairs whose key is secret, tokens, URLs).
QString maskedTextForLog(const QByteArray &text);
// A JSON value with every member of a secret name masked whole and every
// string masked as text.
QJsonValue maskedJsonForLog(const QJsonValue &value);

// Stops the network thread. Later requests start it again.
void shutdown();

} // namespace vto::http
