#pragma once
// Lets a developer tool answer requests in place of the network: a factory
// sees each finished request and may return a hook whose answers the Reply
// then reports. The request still goes out; each answer the hook does not
// override is the real reply's.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace vto::http {

class Request;

// Tools built elsewhere implement this, so the order of the slots stays; the
// destructor comes after them. Every method gets the real value. json(),
// array() and object() get what the data the Reply reports parses to, so a
// hook that only replaces data() keeps them consistent. The methods run on
// the network thread, except json/array/object, which run where the Reply is read.
class IReplyHook {
public:
	virtual QUrl url(const QUrl &real) { return real; }
	virtual int statusCode(int real) { return real; }
	virtual QNetworkReply::NetworkError error(QNetworkReply::NetworkError real) { return real; }
	virtual QString errorString(const QString &real) { return real; }
	virtual QByteArray data(const QByteArray &real) { return real; }
	virtual std::optional<QJsonDocument> json(const std::optional<QJsonDocument> &real) { return real; }
	virtual std::optional<QJsonArray> array(const std::optional<QJsonArray> &real) { return real; }
	virtual std::optional<QJsonObject> object(const std::optional<QJsonObject> &real) { return real; }
	virtual ~IReplyHook() = default;
};

// Returns nullptr to leave a request alone. Runs on the network thread.
using ReplyHookFactory = std::function<std::shared_ptr<IReplyHook>(const Request &)>;

void hook(ReplyHookFactory factory);
void unhook();

} // namespace vto::http
