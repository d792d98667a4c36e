#pragma once
// A fake of the live-commerce service's REST API on 127.0.0.1, in the
// test's process, serving from a thread of its own.
//
// Answers are set per method and path (the path below baseUrl(), without
// the query): a queue of replies taken in order, the last one staying, or a
// handler that builds the reply from the request. A path set with an image
// answers without a signature; every other request must carry a valid
// gateway signature made with the fake's key, or it gets 403 with
// {"errorCode": "INVALID_SIGNATURE"}. Unset paths get 404. Every request
// is recorded with its headers (lower-case names), query and body.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace vto::services {

struct TorvuShoppingReply {
	int status = 200;
	QByteArray body;
	// Response headers, e.g. "X-LIVE-COMMERCE-AUTH".
	QMap<QByteArray, QByteArray> headers;
	// Held back this long before answering.
	int delayMs = 0;
	QByteArray contentType = "application/json";

	static TorvuShoppingReply json(const QJsonObject &object, int status = 200);
};

struct TorvuShoppingSeenRequest {
	QString method;
	QString path;
	QUrlQuery query;
	QByteArray url; // as sent, signature included
	QMap<QString, QByteArray> headers;
	QByteArray body;
	QJsonObject json;
	bool signatureOk = false;
	int status = 0;

	QByteArray header(const char *name) const { return headers.value(QString::fromLatin1(name).toLower()); }
	bool hasHeader(const char *name) const { return headers.contains(QString::fromLatin1(name).toLower()); }
};

class FakeTorvuShopping {
public:
	using Handler = std::function<TorvuShoppingReply(const TorvuShoppingSeenRequest &)>;

	explicit FakeTorvuShopping(const QByteArray &key);
	~FakeTorvuShopping();

	bool start();
	void stop();
	QString baseUrl() const;

	// Replaces what the method and path answer.
	void setReply(const QString &method, const QString &path, const TorvuShoppingReply &reply);
	// Answers in turn; the last one answers every later request.
	void setReplies(const QString &method, const QString &path, const QList<TorvuShoppingReply> &replies);
	void setHandler(const QString &method, const QString &path, Handler handler);
	// A GET of the path answers the bytes without a signature check; its address.
	QString setImage(const QString &path, const QByteArray &bytes, const QByteArray &contentType = "image/png");

	QList<TorvuShoppingSeenRequest> requests() const;
	QList<TorvuShoppingSeenRequest> requests(const QString &method, const QString &path) const;
	void clearRequests();

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
