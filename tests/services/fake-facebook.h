#pragma once
// A fake of the Facebook Graph API v18.0 routes the studio's client uses,
// on 127.0.0.1 in the test's process.
//
// One user with a short-lived token (what the login hands over), which the
// exchange swaps for a long-lived one; either token is accepted by the
// other routes. Each page has its own token as well. A wrong token gets
// the Graph's OAuth error (400, code 190). Every route can be scripted to
// fail or to hold its answer until the test releases it, and every request
// is journaled with its method, path, query, content type and decoded form.
//
// Routes (paths below baseUrl()):
//   POST /v18.0/oauth/access_token   the long-lived token exchange (form or query)
//   GET  /v18.0/me                   the user's name, id and picture
//   GET  /v18.0/me/groups            the user's groups (first page)
//   GET  /v18.0/me/accounts          the user's pages with their tokens
//   GET  /v18.0/search               games whose name holds "q" ("type" game)
//   GET  /v18.0/<group or page id>   its name and picture
//   GET  /pictures/<name>.png        the pictures

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>

#include <memory>

namespace vto::services {

namespace facebook_route {
inline const QString exchange = QStringLiteral("exchange");
inline const QString me = QStringLiteral("me");
inline const QString groups = QStringLiteral("groups");
inline const QString accounts = QStringLiteral("accounts");
inline const QString search = QStringLiteral("search");
inline const QString item = QStringLiteral("item");
inline const QString picture = QStringLiteral("picture");
} // namespace facebook_route

struct FacebookGroup {
	QString id;
	QString name;
	bool hasPicture = true;
};

struct FacebookPage {
	QString id;
	QString name;
	QString accessToken; // empty: the page element carries none
};

struct FacebookUser {
	QString id = QStringLiteral("10221987654321");
	QString name = QStringLiteral("Mina Park");
	QString shortToken = QStringLiteral("EAAshort-user-7f3k");
	QString longToken = QStringLiteral("EAAlong-user-9q2z");
	bool hasPicture = true;
	QList<FacebookGroup> groups;
	QList<FacebookPage> pages;
};

struct FacebookApp {
	QString clientId = QStringLiteral("771234567890123");
	QString secret = QStringLiteral("app-secret-5d1e0c9b");
};

// A scripted answer for the next requests of one route.
struct FacebookFault {
	int status = 0;  // this status (200 when 0) ...
	QByteArray body; // ... with this body
	int times = 1;   // requests it takes; -1: all of them
};

struct FacebookSeenRequest {
	QString route; // one of facebook_route, or "other"
	QString method;
	QString path; // decoded
	QUrlQuery query;
	QByteArray contentType;
	QByteArray body;
	QMap<QString, QString> form; // the body decoded as a form
	int status = 0;              // what the fake answered; 0 while held
};

class FakeFacebook {
public:
	FakeFacebook();
	~FakeFacebook();

	bool start();
	void stop();
	QString baseUrl() const;      // "http://127.0.0.1:<port>"
	QString graphBaseUrl() const; // baseUrl() + "/v18.0/"

	void setApp(const FacebookApp &app);
	// Also adds the routes of its groups and pages.
	void setUser(const FacebookUser &user);
	FacebookUser user() const;
	void setGames(const QMap<QString, QString> &gamesById);
	// The picture address the fake names for a picture name.
	QString pictureUrl(const QString &name) const;

	void fail(const QString &route, const FacebookFault &fault);
	// The next request of the route is journaled, then answered only once
	// release() is called (or after ten seconds).
	void holdNext(const QString &route);
	void release();

	QList<FacebookSeenRequest> requests() const;
	QList<FacebookSeenRequest> requests(const QString &route) const;

	// The [facebook] settings group pointing the Graph API here, with the app's id and secret.
	QByteArray settingsText() const;
	bool writeSettings(const QString &path) const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
