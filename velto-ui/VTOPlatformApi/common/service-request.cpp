#include "service-request.hpp"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "log/log-wrappers.hpp"

#include <host-api/gpop-connection.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>

namespace vto::service {

namespace {

constexpr const char *k_module = "PlatformService";

void default_failure_log(const QString &name, const vto::http::Reply &reply)
{
	if (name.isEmpty())
		return;
	log_error(false, k_module, __FILE__, __LINE__, "%s failed. statusCode:%d networkError:%d",
		  name.toUtf8().constData(), reply.statusCode(), int(reply.error()));
}

// ---- Failures read whole ----

void tell_failure(const FailCallback &fail, const std::function<void(const vto::http::Reply &)> &failReply,
		  const vto::http::Reply &reply)
{
	if (failReply)
		failReply(reply);
	else if (fail)
		fail(reply.statusCode(), reply.data(), reply.error());
}

// ---- Answers on the library's worker thread ----

void deliver_on_its_thread(vto::http::Request &request, const Call &call)
{
	if (call.workerThread)
		request.workInNewThread();
	else
		request.workInMainThread();
}

void set_timeout(vto::http::Request &request, const Call &call)
{
	request.timeout(call.timeoutMs == 0 ? vto::settings::requestTimeoutMs() : std::max(call.timeoutMs, 0));
}

void log_failure(const Call &call, const vto::http::Reply &reply)
{
	if (call.log)
		call.log(call.name, reply);
	else
		default_failure_log(call.name, reply);
}

// Whether an answer may still be told: not once the owner or the bound
// receiver is gone, and, unless heard while exiting, not once the studio exits.
std::function<bool()> deliverable_check(const Call &call, bool heardWhileExiting)
{
	const bool hasOwner = call.owner != nullptr;
	const vto::QObjectPtr<QObject> owner(const_cast<QObject *>(call.owner));
	const bool hasBound = call.mainThread && call.receiver;
	const vto::QObjectPtr<QObject> bound(const_cast<QObject *>(call.receiver));
	return [hasOwner, owner, hasBound, bound, heardWhileExiting] {
		return (heardWhileExiting || !vto_get_app_exiting()) && (!hasOwner || owner) && (!hasBound || bound);
	};
}

// Both frames: the answers are dropped once the owner or the bound
// receiver is gone, and, unless heard while exiting, once the studio exits.
void frame_answers(vto::http::Request &request, const Call &call, bool heardWhileExiting)
{
	set_timeout(request, call);
	// libwebfetch drops the answers of a receiver that is gone; the owner is
	// checked here, on the thread the answer reaches.
	if (call.receiver && !call.mainThread)
		request.receiver(const_cast<QObject *>(call.receiver));
	deliver_on_its_thread(request, call);
	const auto deliverable = deliverable_check(call, heardWhileExiting);
	request.okResult([ok = call.ok, okReply = call.okReply, deliverable](const vto::http::Reply &reply) {
		if (!deliverable())
			return;
		if (okReply)
			okReply(reply);
		else if (ok)
			ok(reply.data());
	});
	request.failResult([call, deliverable](const vto::http::Reply &reply) {
		log_failure(call, reply);
		if (deliverable())
			tell_failure(call.fail, call.failReply, reply);
	});
}

} // namespace

void frame(vto::http::Request &request, const Call &call)
{
	frame_answers(request, call, false);
}

void send(vto::http::Request request, const Call &call)
{
	frame(request, call);
	vto::http::request(request);
}

void send(const vto::http::Request &framed)
{
	vto::http::request(framed);
}

void sendAll(const vto::http::Requests &batch, const Call &call)
{
	vto::http::Requests framed;
	for (vto::http::Request request : batch.list()) {
		set_timeout(request, call);
		request.failResult([call](const vto::http::Reply &reply) { log_failure(call, reply); });
		framed.add(request);
	}
	if (call.receiver && !call.mainThread)
		framed.receiver(const_cast<QObject *>(call.receiver));
	else
		framed.workInMainThread();
	const auto deliverable = deliverable_check(call, false);
	framed.results([done = call.okReplies, deliverable](const vto::http::Replies &replies) {
		if (done && deliverable())
			done(replies);
	});
	vto::http::requests(framed);
}

void failWithoutSending(const Call &call, QNetworkReply::NetworkError error)
{
	if (!call.fail)
		return;
	QObject *context =
		call.receiver && !call.mainThread ? const_cast<QObject *>(call.receiver) : QCoreApplication::instance();
	if (!context)
		return;
	// The context ends the queued call with it; the others are checked when it runs.
	QMetaObject::invokeMethod(
		context,
		[fail = call.fail, deliverable = deliverable_check(call, false), error] {
			if (deliverable())
				fail(0, QByteArray(), error);
		},
		Qt::QueuedConnection);
}

void sendAfterRefresh(int refreshType, const std::function<bool()> &tokenValid, const TokenRefresh &refresh,
		      const std::function<void()> &sendCall, const OkCallback &ok, const FailCallback &fail)
{
	if (vto_get_app_exiting())
		return;
	const auto proceed = [sendCall, ok](const QByteArray &body) {
		if (sendCall)
			sendCall();
		else if (ok)
			ok(body);
	};
	if (refreshType == VTOAPICommon::NotRefresh ||
	    (refreshType == VTOAPICommon::ValidRefresh && tokenValid && tokenValid())) {
		proceed(QByteArray());
		return;
	}
	if (!refresh) {
		if (fail)
			fail(0, QByteArray(), QNetworkReply::AuthenticationRequiredError);
		return;
	}
	refresh(proceed, fail);
}

QString backendApiBase()
{
	// A base set without the place marker is taken as it stands.
	const QString base = VTONetUrlValues::VELTO_API_BASE_ACT();
	return base.contains(QLatin1String("%1")) ? base.arg(vto_get_gpop_connection().apiBase) : base;
}

QString pathSegment(const QString &id)
{
	return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

VTOErrorHandler::NetworkData networkData(int statusCode, const QByteArray &body, int networkError)
{
	VTOErrorHandler::NetworkData net;
	net.statusCode = statusCode;
	net.networkError = networkError;
	net.body = body;
	return net;
}

VTOErrorHandler::RetData failureRecord(int statusCode, const QByteArray &body, int networkError,
				       const QString &platformName, const VTOErrorHandler::ExtraData &extra,
				       const QString &customErrName)
{
	return VTOErrorHandler::instance()->getAlertString(networkData(statusCode, body, networkError), platformName,
							   customErrName, extra);
}

// ---- Answers heard while the application exits ----

void frameThroughExit(vto::http::Request &request, const Call &call)
{
	frame_answers(request, call, true);
}

} // namespace vto::service
