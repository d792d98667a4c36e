#pragma once
// A fake of the Facebook Graph API v18.0 routes the studio's client uses,
// on 127.0.0.1 in the test's process.
//
// One user with a short-lived token (what the login hands over), which the
// exchange swaps for a long-lived one; either token is accepted by the
// other routes. More accounts can be added: each route answers with the
// account whose token it was asked with, and a page or group of one
// account is not reached with another's. Each page has its own token as
// well. A wrong token gets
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
//   GET  /v18.0/me/permissions       the token's permissions and their status
//   POST /v18.0/<me, group or page>/live_videos   a new live video (a page
//                                    wants its own token)
//   GET  /v18.0/<live video id>      its "fields" (title, description)
//   POST /v18.0/<live video id>      an update from the form; "end_live_video"
//                                    "true" in the query ends it
//   GET  /v18.0/<video id>           the video's privacy (none off the timeline)
//   GET  /v18.0/dialog/oauth         the re-authorisation page: sends the
//                                    browser to its redirect_uri with the
//                                    answer in the fragment (FacebookOAuthScript)
//   GET  /cb                         the redirect's page (redirectUrl())
//   GET  /CB                         sends the browser on to /cb, fragment kept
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
inline const QString permissions = QStringLiteral("permissions");
inline const QString liveVideos = QStringLiteral("live_videos");
inline const QString liveVideo = QStringLiteral("live_video");
inline const QString video = QStringLiteral("video");
inline const QString dialog = QStringLiteral("dialog");
inline const QString redirect = QStringLiteral("redirect");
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

struct FacebookPermission {
	QString name;
	QString status = QStringLiteral("granted");
};

struct FacebookUser {
	QString id = QStringLiteral("10221987654321");
	QString name = QStringLiteral("Mina Park");
	QString shortToken = QStringLiteral("EAAshort-user-7f3k");
	QString longToken = QStringLiteral("EAAlong-user-9q2z");
	bool hasPicture = true;
	QList<FacebookGroup> groups;
	QList<FacebookPage> pages;
	QList<FacebookPermission> permissions{{"public_profile"},    {"publish_video"},       {"publish_to_groups"},
					      {"pages_show_list"},   {"business_management"}, {"pages_read_engagement"},
					      {"pages_manage_posts"}};
};

// A live video the fake made.
struct FacebookLiveVideo {
	QString id;
	QString videoId;
	QString targetId; // "me", a group or a page id
	QString title;
	QString description;
	QString privacy; // as the start or the last update sent it
	QString gameId;
	QString status; // "LIVE", "VOD" once ended
};

// What the re-authorisation page answers. A null text takes what the
// page's request brought (its "scope", "state", "redirect_uri").
struct FacebookOAuthScript {
	QString grantedScopes;
	QString state;
	QString redirect;
	bool redirects = true; // false: the page stays until the test closes it
	// The user's short-lived token, as a first sign-in gets it (else the long one).
	bool shortLived = false;
	// Not empty: the refusal Facebook sends instead, in the query
	// ("access_denied" with error_reason=user_denied), the state beside it.
	QString error;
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
	// Another account beside the user, with its own tokens, groups and pages.
	void addUser(const FacebookUser &user);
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

	void setOAuthScript(const FacebookOAuthScript &script);
	// The page the re-authorisation ends on ("/cb" here).
	QString redirectUrl() const;
	// The share link the fake's embed code carries for a video on a target.
	QString shareLinkFor(const QString &targetId, const QString &videoId) const;
	QList<FacebookLiveVideo> liveVideos() const;

	// The [facebook] settings group pointing the Graph API, the dialog host
	// and the redirect here, with the app's id and secret.
	QByteArray settingsText() const;
	bool writeSettings(const QString &path) const;

private:
	void routeUser(const FacebookUser &user);

	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
