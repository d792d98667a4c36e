#pragma once
// What the sign-in and user-info answers hold, read without the network:
// the code-for-token exchange, the gateway's sign-in and join answers, the
// user's record, the token refresh, a failure's code and text, and the cloud
// B2B service's token. Any bytes give a record or a reason.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace login_replies {

// A sign-in answer: 200 and an object whose "token" is a non-empty text.
struct SignIn {
	std::optional<QJsonObject> record;
	QString reason;
};
SignIn readSignIn(int status, const QByteArray &body);

// The OAuth exchange's answer: 200 and a non-empty "access_token".
struct AccessToken {
	QString token;
	QString reason;
};
AccessToken readAccessToken(int status, const QByteArray &body);

// The gateway's join answer: signed in, the terms still to agree to (202
// with the code 10000), or neither.
enum class Join { SignedIn, TermsNeeded, Failed };
struct JoinAnswer {
	Join outcome = Join::Failed;
	std::optional<QJsonObject> record;
	QString reason;
};
JoinAnswer readJoin(int status, const QByteArray &body);

// The user's record: any JSON object, with its user codes as text.
struct UserInfo {
	std::optional<QJsonObject> record;
	QString userCode;
	QString hashedUserCode;
	QString reason;
};
UserInfo readUserInfo(const QByteArray &body);
// A field as text; a numeric code reads as its digits, not as "1e+06".
QString recordText(const QJsonObject &record, const char *key);

// The token refresh: an object whose "token" is a text (even empty).
struct Refresh {
	std::optional<QJsonObject> record;
	QString reason;
};
Refresh readRefresh(const QByteArray &body);

// A failed answer's "code", "error" and "message" (0 and empty when absent).
struct Failure {
	qint64 code = 0;
	QString error;
	QString message;
};
Failure readFailure(const QByteArray &body);

// The cloud B2B service's token answer, and where its sign-in page is.
struct ServiceToken {
	QJsonObject object;
	QString accessToken;
	QString refreshToken;
	qint64 expiresIn = 0;
};
ServiceToken readServiceToken(const QByteArray &body);
QString readAuthorizeUrl(const QByteArray &body);
// The service's configuration: the answer's object, empty when it is none.
QJsonObject readServiceConfig(const QByteArray &body);

} // namespace login_replies
