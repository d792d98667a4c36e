#pragma once
// The shopping-live service's REST calls.

#include <QByteArray>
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
};
