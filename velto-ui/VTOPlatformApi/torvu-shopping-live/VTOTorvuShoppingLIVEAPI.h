#pragma once
// The shopping-live service's REST calls.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

class QWidget;

class VTOTorvuShoppingLIVEAPI {
public:
	// The store-login page's address: ok gets it, fail the error reply's body.
	// TODO(VTOTorvuShoppingLIVEAPI): the store-login request; only the request is logged until then.
	static void getStoreLoginUrl(QWidget *parent, const std::function<void(const QString &)> &ok,
				     const std::function<void(const QByteArray &)> &fail);
	// An error reply's code ("errorCode", else "code") and "message"; each
	// left alone when the reply lacks it.
	static void getErrorCodeMessage(const QByteArray &body, QString &code, QString &message);
	// The key's value as text, whichever JSON type the service sent: a
	// number in %g form with 6 significant digits, a bool as "true" or
	// "false"; null, arrays, objects and a missing key give the default.
	static QString json_string_value(const QJsonObject &object, const QString &key,
					 const QString &defaultValue = QString());
};
