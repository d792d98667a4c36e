#pragma once
// The frame every service's web call goes through: time-out, where the
// answer is delivered, the exit check, the failure log under the request's
// name, and the token refresh before a send. The services keep their own
// addresses, headers and bodies; the frame keeps how a call is answered.
//
// Answers run on the receiver's thread, else on the main thread, and not at
// all once the receiver or the owner is gone or the application is exiting.
// A failure is logged even once the owner is gone or the application exits:
// the log is for the maintainer, not the caller.

#include <host-api/host-api.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/request.h>
#include <libwebfetch/requests.h>

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <functional>

namespace vto::service {

using OkCallback = std::function<void(const QByteArray &body)>;
using FailCallback = std::function<void(int statusCode, const QByteArray &body, QNetworkReply::NetworkError error)>;
// The service's own failure line (its error body read its own way).
using FailureLog = std::function<void(const QString &requestName, const vto::http::Reply &reply)>;

struct Call {
	// Logged with a failure, e.g. "ZIBBO Get /channel/list".
	QString name;
	// Answers go to its thread and stop with it; null: the main thread.
	const QObject *receiver = nullptr;
	// Answers run on the main thread even for a receiver of another thread,
	// which then only bounds them.
	bool mainThread = false;
	// A second object the answer needs (the calling platform): none once it is gone.
	const QObject *owner = nullptr;
	OkCallback ok;
	// Instead of ok: the whole reply, for a service that reads a 2xx answer's status.
	std::function<void(const vto::http::Reply &reply)> okReply;
	FailCallback fail;
	// Empty: "<name> failed" with the status.
	FailureLog log;
	// 0: the configured request time-out; below 0: none (an upload).
	int timeoutMs = 0;

	// ---- Failures read whole ----

	// Instead of fail: the whole failed reply (its headers, a time-out), for a
	// service that reads more than status and body. failWithoutSending tells fail only.
	std::function<void(const vto::http::Reply &reply)> failReply;

	// ---- Answers on the library's worker thread ----

	// Answers (and progress) run on the library's worker thread instead, and
	// stop with the receiver: for a download whose progress must not wait for
	// the UI. Takes no owner and no main thread.
	bool workerThread = false;

	// ---- Batches ----

	std::function<void(const vto::http::Replies &replies)> okReplies;
};

// Frames request for call; sends nothing.
void frame(vto::http::Request &request, const Call &call);
// Frames request and sends it. It goes while the application exits too: a
// live's end must still reach its service.
void send(vto::http::Request request, const Call &call);
// Sends a request framed before.
void send(const vto::http::Request &framed);
// Sends a batch whose one answer, call.okReplies with the replies in the
// order of the batch, comes once every request has ended, failed ones
// included; each failure is logged as call.log says. call.ok, okReply, fail
// and failReply are not used.
void sendAll(const vto::http::Requests &batch, const Call &call);
// Tells call's fail of a request that could not be sent, later and where an
// answer would have gone, as if it had failed on the network.
void failWithoutSending(const Call &call, QNetworkReply::NetworkError error);

// The service's refresh: asks for a token, keeps it, then calls exactly one of its callbacks.
using TokenRefresh = std::function<void(const OkCallback &refreshed, const FailCallback &failed)>;
// Runs sendCall after the refresh refreshType (VTOAPICommon::RefreshType) asks for (tokenValid says
// whether the token still holds). Without sendCall, ok gets the refresh's
// body, or an empty one when nothing was refreshed. A failed refresh goes
// to fail and nothing is sent. Nothing runs while the application exits.
void sendAfterRefresh(int refreshType, const std::function<bool()> &tokenValid, const TokenRefresh &refresh,
		      const std::function<void()> &sendCall, const OkCallback &ok, const FailCallback &fail);

// The studio's back-end API base the partner services' paths follow: the
// configured base, with the connection's API base in its place marker.
QString backendApiBase();
// An id as one path segment: a "/", "?" or "#" in it cannot reach another address.
QString pathSegment(const QString &id);

// What the error handler reads of a failed call.
VTOErrorHandler::NetworkData networkData(int statusCode, const QByteArray &body, int networkError);
// The error handler's record of a failed call, shown nowhere.
VTOErrorHandler::RetData failureRecord(int statusCode, const QByteArray &body, int networkError,
				       const QString &platformName, const VTOErrorHandler::ExtraData &extra = {},
				       const QString &customErrName = {});

// ---- Answers heard while the application exits ----

// As frame, but ok and fail still run while the application exits: for a
// caller that counts what is in flight and waits for it on the way out.
void frameThroughExit(vto::http::Request &request, const Call &call);

} // namespace vto::service
