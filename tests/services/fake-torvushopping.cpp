#include "fake-torvushopping.h"
#include "gateway-request.h"
#include "server-thread.h"

#include <libgatesign/sign-manager.h>

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QSet>
#include <QThread>
#include <QUrl>

#include <mutex>
#include <string>

namespace vto::services {

namespace {

QString route_key(const QString &method, const QString &path)
{
	return method.toUpper() + QLatin1Char(' ') + path;
}

QHttpServerResponse respond(const TorvuShoppingReply &reply)
{
	QHttpServerResponse response(reply.contentType, reply.body, QHttpServerResponse::StatusCode(reply.status));
	for (auto it = reply.headers.cbegin(); it != reply.headers.cend(); ++it)
		response.setHeader(QByteArray(it.key()), QByteArray(it.value()));
	return response;
}

} // namespace

TorvuShoppingReply TorvuShoppingReply::json(const QJsonObject &object, int status)
{
	TorvuShoppingReply reply;
	reply.status = status;
	reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
	return reply;
}

struct FakeTorvuShopping::Impl {
	QByteArray key;
	ServerThread server;
	mutable std::mutex mutex;
	QMap<QString, QList<TorvuShoppingReply>> replies;
	QMap<QString, Handler> handlers;
	QMap<QString, TorvuShoppingReply> images;
	QSet<QString> routed;
	QList<TorvuShoppingSeenRequest> seen;

	void routePath(const QString &path)
	{
		{
			std::lock_guard lock(mutex);
			if (routed.contains(path))
				return;
			routed.insert(path);
		}
		server.route(path, [this](const QHttpServerRequest &request) { return handle(request); });
	}

	QHttpServerResponse handle(const QHttpServerRequest &request)
	{
		TorvuShoppingSeenRequest seenRequest;
		seenRequest.method = http_method_text(request.method());
		seenRequest.path = request.url().path();
		seenRequest.query = QUrlQuery(request.url());
		seenRequest.url = request.url().toString(QUrl::FullyEncoded).toUtf8();
		for (const auto &[name, value] : request.headers())
			seenRequest.headers.insert(QString::fromLatin1(name).toLower(), value);
		seenRequest.body = request.body();
		seenRequest.json = QJsonDocument::fromJson(seenRequest.body).object();
		seenRequest.signatureOk = gateway_signature_ok(key, seenRequest.url);

		const QString routeKey = route_key(seenRequest.method, seenRequest.path);
		TorvuShoppingReply reply;
		Handler handler;
		{
			std::lock_guard lock(mutex);
			if (seenRequest.method == QLatin1String("GET") && images.contains(seenRequest.path)) {
				reply = images.value(seenRequest.path);
			} else if (!seenRequest.signatureOk) {
				reply = TorvuShoppingReply::json({{"errorCode", "INVALID_SIGNATURE"}}, 403);
			} else if (handlers.contains(routeKey)) {
				handler = handlers.value(routeKey);
			} else if (auto it = replies.find(routeKey); it != replies.end() && !it->isEmpty()) {
				reply = it->first();
				if (it->size() > 1)
					it->removeFirst();
			} else {
				reply = TorvuShoppingReply::json({{"errorCode", "NOT_FOUND"}}, 404);
			}
		}
		if (handler)
			reply = handler(seenRequest);
		seenRequest.status = reply.status;
		{
			std::lock_guard lock(mutex);
			seen << seenRequest;
		}
		if (reply.delayMs > 0)
			QThread::msleep(reply.delayMs);
		return respond(reply);
	}
};

FakeTorvuShopping::FakeTorvuShopping(const QByteArray &key) : d(std::make_unique<Impl>())
{
	d->key = key;
}

FakeTorvuShopping::~FakeTorvuShopping()
{
	stop();
}

bool FakeTorvuShopping::start()
{
	return d->server.start();
}

void FakeTorvuShopping::stop()
{
	d->server.stop();
}

QString FakeTorvuShopping::baseUrl() const
{
	return d->server.baseUrl();
}

void FakeTorvuShopping::setReply(const QString &method, const QString &path, const TorvuShoppingReply &reply)
{
	setReplies(method, path, {reply});
}

void FakeTorvuShopping::setReplies(const QString &method, const QString &path, const QList<TorvuShoppingReply> &replies)
{
	{
		std::lock_guard lock(d->mutex);
		d->handlers.remove(route_key(method, path));
		d->replies.insert(route_key(method, path), replies);
	}
	d->routePath(path);
}

void FakeTorvuShopping::setHandler(const QString &method, const QString &path, Handler handler)
{
	{
		std::lock_guard lock(d->mutex);
		d->handlers.insert(route_key(method, path), std::move(handler));
	}
	d->routePath(path);
}

QString FakeTorvuShopping::setImage(const QString &path, const QByteArray &bytes, const QByteArray &contentType)
{
	TorvuShoppingReply reply;
	reply.body = bytes;
	reply.contentType = contentType;
	{
		std::lock_guard lock(d->mutex);
		d->images.insert(path, reply);
	}
	d->routePath(path);
	return d->server.baseUrl() + path;
}

QList<TorvuShoppingSeenRequest> FakeTorvuShopping::requests() const
{
	std::lock_guard lock(d->mutex);
	return d->seen;
}

QList<TorvuShoppingSeenRequest> FakeTorvuShopping::requests(const QString &method, const QString &path) const
{
	std::lock_guard lock(d->mutex);
	QList<TorvuShoppingSeenRequest> matching;
	for (const TorvuShoppingSeenRequest &request : std::as_const(d->seen))
		if (request.method == method.toUpper() && request.path == path)
			matching << request;
	return matching;
}

void FakeTorvuShopping::clearRequests()
{
	std::lock_guard lock(d->mutex);
	d->seen.clear();
}

} // namespace vto::services
