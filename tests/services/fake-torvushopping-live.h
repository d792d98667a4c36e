#pragma once
// A fake of the live-commerce service's broadcaster, broadcast and schedule
// endpoints, on 127.0.0.1 from a thread of its own in the test's process.
//
// Routes (below baseUrl(); the settings of settingsText() point the client
// at them):
//   GET    /v1/broadcaster                  the user; the reply's "X-LIVE-COMMERCE-AUTH" is the rotated token
//   DELETE /v1/broadcaster/token            the token dropped
//   POST   /v1/broadcasts                   a new living (a "TEST" or "REAL" one as the body says)
//   GET    /v1/broadcasts/<id>              one living
//   PUT    /v1/broadcasts/<id>              a living's or a schedule's update (a schedule answers itself)
//   POST   /v1/broadcasts/<schedule>/onair  the living of a schedule
//   PATCH  /v1/broadcasts/<id>/end/<1|0>    the living ended
//   POST   /v1/broadcasts/notice           a notice on a living's chat ("notice")
//   GET    /v1/broadcasts/schedules         a page ("pageNum", "pageSize") of the schedules
//   POST   /v1/broadcasts/<id>/push         the followers notified of a living
//   GET    /v1/broadcaster/<id>/image-session an upload session: "sessionKey" "session-key-71", "kavrinInfo"
//   POST   /upload/session-key-71/simpleUpload/0 the picture taken; XML whose "url" is "stand-by/<n>.png"
//   GET    /img/<name>                      an image added with addImage
//   GET    /v1/categories                   the category tree (an array)
//   GET    /v1/stores/<channelNo>/products  a page ("page" from 1, "pageSize", "productName") of the products
//   GET    /v1/products/search              a page ("query", "page", "pageSize") of the products
//   GET    /v1/products/by-url              the product whose "productEndUrl" is "url", else {}
//   GET    /v1/products                     the products of "productNos" (","), keyed by number
//   GET    /login/account                   the account login page; its form posts itself
//   POST   /login/account                   the sign-in, as setSignIn says (see ShoppingSignIn)
//   GET    /login/done                      where a signed-in account lands
// The stores of a SELECTIVE account are the user's "quillBayInfo".
// Every request is journaled; routes can be scripted to fail or to wait.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>

#include <memory>

namespace vto::services {

struct ShoppingSeenRequest {
	QString method;
	QString path;
	QUrlQuery query;
	QMap<QString, QByteArray> headers; // lower-case names
	QByteArray body;
	QJsonObject json;
};

// What the account login page's form does.
enum class ShoppingSignIn {
	SignsIn,      // the ID service's three login cookies, then /login/done
	SendsNoToken, // back to the application with no token (the sign-in refused)
	ForeignPage,  // through a page of another host that hands the application a token
	Waits,        // the login page waits: the user closes the window
};

struct ShoppingFault {
	int status = 500;
	QByteArray body;
	int times = 1; // -1: all of them
};

class FakeShoppingLive {
public:
	FakeShoppingLive();
	~FakeShoppingLive();

	bool start();
	void stop();
	QString baseUrl() const;
	// The service settings pointing every path of the client here (the API
	// gateway is the fake).
	QByteArray settingsText() const;

	// The user of GET /v1/broadcaster and the token its reply rotates to.
	void setUser(const QJsonObject &user, const QString &rotatedToken);
	// The upload session's domains (an empty uploader: this fake's /upload).
	void setUploadDomains(const QString &uploader, const QString &delivery);
	// Where created livings stream: publishUrl is this, "/" and a key.
	void setPublishBase(const QString &rtmpUrl);
	// The schedules in list order; a schedule object as the service sends it ("id", "presetting", ...).
	void setSchedules(const QList<QJsonObject> &schedules);
	// Replaces every schedule reply's "page" (an undefined value leaves it out).
	void setSchedulePage(const QJsonValue &page);
	void clearSchedulePage();
	// The next schedule reply of page `page` waits ms before it answers.
	void delayNextSchedulePage(int page, int ms);
	// An image served at the returned URL.
	QString addImage(const QString &name, const QByteArray &bytes);
	// The catalogue, in list order: products as the service sends them ("productNo" a number).
	void setProducts(const QList<QJsonObject> &products);
	QList<QJsonObject> products() const;
	void setCategories(const QJsonArray &categories);
	// The stores of GET /v1/broadcaster ("quillBayInfo"); each store's product route answers.
	void setStores(const QJsonArray &stores);
	// A number the by-number route leaves out of its answers (the product was removed).
	void hideProduct(qint64 productNo);
	// The next by-number answer waits ms before it is sent.
	void delayNextProductsByNos(int ms);
	// The next answers of a route ("user", "create", "living", "update", "stop", "schedules", "onair",
	// "push", "notice", "session", "upload", "categories", "store-products", "search", "by-url", "by-nos").
	// A fault with status 200 answers its body as a success.
	void fail(const QString &route, const ShoppingFault &fault);

	// A living as the service holds it now; fields given overwrite it (the service's own edits).
	QJsonObject living(const QString &id) const;
	void editLiving(const QString &id, const QJsonObject &fields);
	QStringList livingIds() const;

	void setSignIn(ShoppingSignIn behaviour);
	// The account login page, for [torvushopping] torvu_login_url.
	QString loginPageUrl() const;
	// The three cookies SignsIn sets ("KVID_SES" ...).
	QMap<QString, QString> loginCookies() const;

	QList<ShoppingSeenRequest> seen() const;
	QList<ShoppingSeenRequest> seenOf(const QString &method, const QString &pathPrefix) const;
	void clearSeen();

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

// A small PNG, for the image routes.
QByteArray shopping_png();

// n products numbered 1001, 1002, ... ("Product 1" ...), on sale, each with
// its own image served by the fake; set as the fake's catalogue.
QList<QJsonObject> shopping_products_fixture(FakeShoppingLive &fake, int n = 45);

} // namespace vto::services
