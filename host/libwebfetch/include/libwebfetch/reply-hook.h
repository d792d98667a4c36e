#pragma once
// Lets a developer tool answer requests in place of the network. A factory
// registered under a request id (the empty id: every request) is asked once
// for each request as it starts; a request it hooks is not sent. After the
// hook's delay the request ends as its status says: 1 answered, 2 failed
// with its error, 3 timed out, 4 aborted (any other value fails). Its own
// time-out and abort() still end it during the delay. The body is data()
// when given, else the file at filePath(); a download saves that body.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "libwebfetch/request.h"

namespace vto::http {

// Tools built elsewhere implement this, so the order of the slots stays.
// Every answer but json, array and object is read on the network thread,
// once, when the request ends; those three run where the Reply is read.
class IReplyHook {
public:
	explicit IReplyHook(const Request &request);
	virtual ~IReplyHook();

	// Milliseconds before the request ends; 0 or less: at once.
	virtual int delay() { return 0; }
	// The URL the reply reports; the request's URL (unsigned) by default.
	virtual QUrl url();
	virtual int statusCode() { return 200; }
	enum Status : int { Ok = 1, Failed = 2, Timeout = 3, Aborted = 4 };
	virtual int status() { return Ok; }
	virtual QNetworkReply::NetworkError error() { return QNetworkReply::NoError; }
	// Empty without an error, else a text naming the error.
	virtual QString errorString();
	virtual QVariant header(QNetworkRequest::KnownHeaders) { return {}; }
	virtual bool hasRawHeader(const QByteArray &) { return false; }
	virtual QByteArray rawHeader(const QByteArray &) { return {}; }
	virtual QList<QNetworkReply::RawHeaderPair> rawHeaders() { return {}; }
	virtual std::optional<QByteArray> data() { return std::nullopt; }
	// Parsed from the body the reply reports.
	virtual std::optional<QJsonDocument> json();
	virtual std::optional<QJsonArray> array();
	virtual std::optional<QJsonObject> object();
	virtual std::optional<QString> filePath() { return std::nullopt; }

	const Request &request() const { return m_request; }
	// data(), else the file's bytes; nullopt when the file cannot be read.
	std::optional<QByteArray> body();

private:
	Request m_request;
};

// Returns nullptr to leave a request alone. Runs on the network thread.
using ReplyHookFactory = std::function<std::shared_ptr<IReplyHook>(const Request &)>;

// One factory per id; a later one replaces the earlier. A request is offered
// to its own id's factory first, then to the empty id's.
void hook(const QString &id, ReplyHookFactory factory);
void unhook(const QString &id);

} // namespace vto::http
