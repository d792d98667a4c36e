#pragma once
// A fake of Twitch's Helix API for the studio's tests, on 127.0.0.1 in the
// test's process.
//
// It answers the three routes the Twitch platform asks with bodies of the
// API's shapes, from the channels it is given: GET /helix/streams/key and
// GET /helix/channels with "broadcaster_id", GET /helix/videos with
// "user_id". Every request must carry the fake's client id as "Client-ID"
// and a channel's token as "Authorization: Bearer <token>" (401 otherwise,
// as Helix answers); the stream key is given only to the channel's own
// token. Any route can be scripted to fail. Every request is kept with its
// query and headers.
//
// Other pages (the dashboard page of the Twitch dialog's tests) are served
// by the same server: route() adds a handler for a path, before or after
// start(); baseUrl() is their host.

#include <harness/http-server.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <memory>

namespace vto::services {

struct TwitchChannel {
	QString broadcasterId; // Helix's user id, a number as text
	QString login;         // the lower-case login name
	QString accessToken;   // the bearer it is asked with
	QString streamKey;     // what /helix/streams/key answers
	QString gameName;      // the category /helix/channels names
	QString displayName;   // what /helix/users names it (its login when empty)
};

// What the fake's authorize page does once it has shown the account.
enum class TwitchSignIn {
	Authorize,   // back to the redirect with the token of the signed-in channel
	Deny,        // the user pressed Cancel: error=access_denied
	ForgedState, // a token, but under another state
	Wait,        // nothing: the page waits for its buttons
};

// A scripted answer for the next requests of one route.
struct TwitchFault {
	int status = 0;         // Helix's error body with this status
	QByteArray body;        // sent as is (with the status, 200 when 0) instead
	bool notJson = false;   // a 200 whose body is not JSON
	bool emptyData = false; // a 200 of {"data": []}
	int times = 1;          // requests it takes; -1: all of them
};

struct TwitchRequest {
	QString route; // "GET /helix/streams/key"
	QUrlQuery query;
	QMap<QString, QByteArray> headers; // lower-case names
	int status = 0;                    // what the fake answered
	QString param(const QString &name) const { return query.queryItemValue(name, QUrl::FullyDecoded); }
	// Whether the query names the item at all (an empty value counts).
	bool hasParam(const QString &name) const { return query.hasQueryItem(name); }
};

class FakeTwitch {
public:
	FakeTwitch();
	~FakeTwitch();

	bool start();
	void stop();
	QString baseUrl() const; // "http://127.0.0.1:<port>", the API base too

	// The app's client id every request must send ("test-client-id" by default).
	void setClientId(const QString &id);
	QString clientId() const;
	// The host written as the global ingest host ("127.0.0.1:1" by default).
	void setGlobalIngestHost(const QString &host);
	void addChannel(const TwitchChannel &channel);
	// The category /helix/channels names from now on.
	void setGameName(const QString &broadcasterId, const QString &gameName);
	// The channel's videos, newest first, by their ids; each answers with
	// the URL "https://www.twitch.tv/videos/<id>".
	void setVideos(const QString &broadcasterId, const QStringList &videoIds);
	static QString videoUrl(const QString &videoId);

	// The sign-in (Twitch's implicit grant): GET /oauth2/authorize shows a
	// page naming the channel signed in, with Authorize and Cancel; both go
	// to the registered redirect (/oauth2/done here), the token and the
	// state in its fragment, a refusal as error=access_denied in its query.
	// A wrong client id, redirect or response type gets Twitch's 400 page; a
	// missing scope an error=invalid_scope redirect. GET /oauth2/validate
	// answers for "Authorization: OAuth <token>". GET /helix/users names the
	// token's user and its picture (/profile-image.png?id=).
	void setSignIn(const QString &login, TwitchSignIn behaviour);
	QString redirectUrl() const;
	// The scopes the app asks for and Twitch would require of it.
	static QStringList requiredScopes();

	// route: "GET /helix/streams/key", "GET /helix/channels", "GET /helix/videos",
	// "GET /helix/users", "GET /oauth2/validate";
	// faults of a route apply in the order given.
	void fail(const QString &route, const TwitchFault &fault);

	QList<TwitchRequest> requests() const;
	QList<TwitchRequest> requestsTo(const QString &route) const;
	QStringList routes() const;

	// Another page on this server.
	void route(const QString &path, vto::test::LocalHttpServer::Handler handler);

	// The [twitch] settings group pointing the API and the sign-in here,
	// with the client id and the global ingest host.
	QByteArray settingsText() const;
	// Writes settingsText into path, after what the file holds when append.
	bool writeSettings(const QString &path, bool append = false) const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
