#pragma once
// A fake of the community service (GAVO) on 127.0.0.1 in the test's
// process: its OAuth pages and API as the studio uses them.
//
// Routes (below baseUrl()):
//   GET  /oauth/authorize?client_id=&redirect_uri=&state=  a sign-in page that
//        goes to redirect_uri?code=<code>&state=<state> (or, in look-alike
//        mode, to a look-alike of it first), or answers as setSignIn says
//   GET  /oauth/token?code=          the code for a token (Basic client id:secret)
//   GET  /oauth/refresh?refresh_token=  a new token (Basic client id:secret)
//   GET  /v1/gavos?filter=create_live&access_token=  the user's groups
//   POST /v1/live/create?gavo_key=&description=&access_token=  a new live
//   POST /v1/live/off?gavo_key=&live_id=&access_token=  the live ended
//   GET  /covers/<name>.png           a group's cover
// A token request without the client's Basic credentials gets 401, an API
// request with a token the fake did not hand out 401 too. Every request is
// journaled; the next requests of a route can be scripted to fail.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>

#include <memory>

namespace vto::services {

namespace gavo_route {
inline const QString authorize = QStringLiteral("authorize");
inline const QString token = QStringLiteral("token");
inline const QString refresh = QStringLiteral("refresh");
inline const QString groups = QStringLiteral("groups");
inline const QString liveCreate = QStringLiteral("liveCreate");
inline const QString liveOff = QStringLiteral("liveOff");
inline const QString cover = QStringLiteral("cover");
} // namespace gavo_route

struct GavoGroup {
	QString key; // "gavo_key"
	QString name;
	// The cover's file below /covers/; empty: the group has none.
	QString cover;
};

// What the next requests of a route answer instead.
struct GavoFault {
	enum Kind {
		// HTTP status with {"result_code": code} (status 200 and a code:
		// the service's way of refusing, e.g. 60903 or 60106).
		Answer,
		// 200 without "access_token" (token and refresh routes).
		NoToken,
		// A token reply without "expires_in".
		NoExpiry,
	};
	Kind kind = Answer;
	int status = 500;
	int resultCode = 0;
	int times = 1; // -1: all of them
};

struct GavoSeenRequest {
	QString route; // one of gavo_route, or "other"
	QString method;
	QString path;
	QUrlQuery query;
	QByteArray url;                    // as sent
	QMap<QString, QByteArray> headers; // lower-case names
	bool basicOk = false;
	int status = 0;
};

class FakeCommunity {
public:
	FakeCommunity(const QString &clientId, const QByteArray &clientSecret);
	~FakeCommunity();

	bool start();
	void stop();
	QString baseUrl() const;
	// The [gavo] settings pointing at this fake (and the redirect URL the
	// sign-in page goes to); appended to the file when append.
	bool writeSettings(const QString &path, const QString &redirectUrl, bool append = true) const;
	// Where created lives stream: publish URL = this; the stream key is the live's.
	void setRtmpBase(const QString &url);
	// The code the sign-in page hands out.
	void setLoginCode(const QString &code);
	// The sign-in page goes to a look-alike of the redirect (same text in
	// another host's query) before the real one.
	void setLookAlikeFirst(bool on);
	// What the sign-in page answers.
	enum class SignIn {
		Consent,
		// error=access_denied, with the state.
		Deny,
		// A code with another sign-in's state.
		ForgedState,
		// A code without a state.
		NoState,
		// The state without a code.
		NoCode,
		// The page stays: the user closes the window.
		Stay,
	};
	void setSignIn(SignIn answer);
	// Token lifetime ("expires_in") the token routes answer.
	void setExpiresIn(int seconds);

	void setGroups(const QList<GavoGroup> &groups);
	void fail(const QString &route, const GavoFault &fault);

	// A token as the exchange would hand it out, for a seeded channel:
	// {access token, refresh token}.
	QStringList issueToken();
	// The token handed out last (by the exchange or a renewal) and its refresh token.
	QString currentToken() const;
	QString currentRefreshToken() const;
	// Live ids created and not yet ended, in creation order.
	QStringList openLives() const;
	QList<GavoSeenRequest> requests() const;
	QList<GavoSeenRequest> requests(const QString &route) const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
