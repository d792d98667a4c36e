#pragma once
// The local back end's e-mail accounts: sign-up, login, the session
// refresh that a stored login sends at start-up, and the password change.
//
// A password is kept only as PBKDF2-HMAC-SHA256 of it under a random salt of
// its own (k_password_iterations rounds unless set otherwise, recorded per
// account so that the count can change and older accounts still log in); a
// session only as the SHA-256 of its cookie value, and a
// token handed out by a login or a refresh only as the SHA-256 of it. Both
// last k_session_life seconds (a session again from each refresh), and a
// log-out ends the session and the tokens handed out with it. With a file
// the accounts outlive the process: it is written whole (temporary file,
// synced, then renamed), owner-only; a folder it has to make is made
// owner-only, one that exists is left as it is.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

#include <vector>

namespace vto::backend {

// PBKDF2 (RFC 8018) with HMAC-SHA256 as its pseudo-random function.
QByteArray pbkdf2HmacSha256(const QByteArray &password, const QByteArray &salt, int iterations, int length);

// One answer of the account endpoints.
struct AccountAnswer {
	int status = 200;
	QJsonObject body;
	// "Set-Cookie" values, each "name=value; attributes".
	QList<QByteArray> setCookies;
};

class EmailAccounts {
public:
	static constexpr int k_password_iterations = 100000;
	// A stored login keeps at most this many sessions; the oldest goes first.
	static constexpr int k_sessions_per_account = 20;
	// How long a session or a token is good for, in seconds.
	static constexpr qint64 k_session_life = 30 * 24 * 3600;
	// Codes of the answers, as the studio's error table knows them.
	static constexpr int k_code_unknown_address = 1110;
	static constexpr int k_code_wrong_password = 1210;
	static constexpr int k_code_address_taken = 2120;
	static constexpr int k_code_invalid_password = 2400;
	static constexpr int k_code_terms_needed = 10000;
	// The answers the table has no row for.
	static constexpr int k_code_invalid_address = 2100;
	static constexpr int k_code_invalid_nickname = 2300;
	static constexpr int k_code_not_saved = 500;
	static constexpr int k_code_no_session = 401;
	static constexpr int k_code_bad_body = 400;

	// "$XDG_DATA_HOME/VeltoCast/local-backend/accounts.json", with
	// "~/.local/share" when the variable is unset.
	static QString defaultFilePath();

	// Without a path the accounts live in memory only.
	explicit EmailAccounts(const QString &filePath = {});

	// Reads the file; a missing one is an empty store. False (with why) when
	// it exists but cannot be read as a store; the accounts are then empty
	// and nothing is written over the file.
	bool load(QString *why = nullptr);
	QString filePath() const { return path; }

	// The rounds of the passwords set from now on (sign-ups and changes);
	// a count below 1 is ignored. Passwords set before keep their own.
	void setPasswordIterations(int count);
	int passwordIterations() const;

	// {"email", "password", "nickname", "agreement"}: a new account, signed in.
	AccountAnswer signUp(const QJsonObject &request);
	// {"email", "password"}.
	AccountAnswer login(const QJsonObject &request);
	// The request's "Cookie" header: a new token for a known "QUIB_SES"
	// (a session or a token of the account), with a new "QUIB_CHK" cookie.
	AccountAnswer refresh(const QByteArray &cookieHeader);
	// The request's "Cookie" header and its body, {"oldPw", "newPw"}: the
	// account of the "QUIB_SES" session, which may be its session cookie or
	// a token the account was handed (the studio sends the latter), takes
	// the new password when the old one is its own and the new one passes
	// the sign-up rule. Its sessions stay valid.
	AccountAnswer changePassword(const QByteArray &cookieHeader, const QByteArray &body);
	// The request's "Cookie" header: the sign-in its "QUIB_SES" (a session
	// or a token) belongs to ends, its session and every token handed out
	// with it; {"code": 0}, or 401 for a cookie that names no valid sign-in.
	AccountAnswer logOut(const QByteArray &cookieHeader);

	// An account a partner sign-in has vouched for, signed in without its
	// password: the answer of a login.
	AccountAnswer signInVouched(const QString &email);
	// For a caller that names its own session value (tests): the account of
	// email (made with a random password when there is none) is signed in
	// under session as a login would have; false when it cannot be kept.
	bool addSession(const QString &email, const QByteArray &session);
	// Whether the address names an account whose password this is.
	bool passwordValid(const QString &email, const QString &password) const;

	// The address of the account one of whose valid sessions or tokens is
	// the "QUIB_SES" cookie of the header; empty when none is (never given
	// out, logged out or expired).
	QString accountOfSession(const QByteArray &cookieHeader);
	// The nickname the account signed up with; empty for an unknown one.
	QString nicknameOf(const QString &email) const;
	bool hasAccount(const QString &email) const;
	int accountCount() const;

	// The password rule of sign-up: 8 to 20 characters, with a letter, a
	// digit and a character that is neither (a blank does not count).
	static bool passwordAcceptable(const QString &password);
	static bool addressAcceptable(const QString &email);

private:
	struct Secret {
		QByteArray digest; // SHA-256 of the value
		qint64 expires = 0;
		QByteArray session;
	};
	struct Account {
		QString email;
		QString nickname;
		QString userCode;
		QString hashedUserCode;
		QByteArray salt;
		int iterations = 0;
		QByteArray hash;
		qint64 created = 0;
		// Each session cookie value, the newest last.
		QList<Secret> sessions;
		// Each token handed out, the newest last; its session is the
		// digest of the session it came with (empty when not known).
		QList<Secret> tokens;
	};

	Account *find(const QString &email);
	const Account *find(const QString &email) const;
	// Adds a session to the account and saves; the answer of a login.
	AccountAnswer signIn(Account &account);
	// The account one of whose valid sessions or tokens is the "QUIB_SES"
	// cookie of the header, and the digest of the session that cookie
	// belongs to (empty for a token of unknown session).
	Account *bySession(const QByteArray &cookieHeader, QByteArray *session = nullptr);
	// A new token of session, remembered by the account (not saved yet).
	QString issueToken(Account &account, const QByteArray &session);
	static bool passwordMatches(const Account &account, const QString &password);
	// A new salt and the hash of password under it, iterations rounds.
	static void setPassword(Account &account, const QString &password, int iterations);
	bool save() const;
	// The digests item keeps under digests, with their ends and sessions
	// (parallel lists) when it has them.
	static QList<Secret> secretsOf(const QJsonObject &item, const char *digests, const char *expiries,
				       const char *sessions);
	QJsonObject toJson() const;
	bool loaded(const QJsonObject &document);

	QString path;
	bool writable = true;
	int newIterations = k_password_iterations;
	mutable QMutex mutex;
	std::vector<Account> accounts;
};

} // namespace vto::backend
