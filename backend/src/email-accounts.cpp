/*
 * Keeps e-mail accounts with their passwords, sessions and tokens in one JSON file and answers the
 * account requests. A request method takes the mutex, finds the account by address or, through
 * bySession, by cookie, changes it in memory and saves the whole store; if saving fails the change
 * is undone and the request refused. Session and token values go out once as plain text and stay
 * here only as digests. The helpers find, bySession, issueToken, signIn, toJson, save and loaded
 * take no lock and need the caller to hold it. The constructor reads nothing: load does.
 */
#include "velto-backend/email-accounts.h"
#include "velto-backend/data-folder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <openssl/evp.h>

#include <algorithm>

namespace vto::backend {

namespace {

constexpr int k_store_version = 1;
constexpr int k_salt_bytes = 16;
constexpr int k_hash_bytes = 32;
constexpr int k_secret_bytes = 32;
constexpr int k_max_field_length = 20;
const QByteArray k_session_cookie = QByteArrayLiteral("QUIB_SES");
const QByteArray k_check_cookie = QByteArrayLiteral("QUIB_CHK");

QByteArray accounts_random_bytes(int count)
{
	QByteArray bytes(count, Qt::Uninitialized);
	// system() draws from the operating system's random source, as salts, sessions and tokens
	// need; bounded(256) gives 0 to 255.
	QRandomGenerator *random = QRandomGenerator::system();
	for (char &byte : bytes)
		byte = static_cast<char>(random->bounded(256));
	return bytes;
}

// Cookie- and JSON-safe text of fresh random bytes.
QByteArray accounts_secret()
{
	return accounts_random_bytes(k_secret_bytes)
		.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray accounts_session_digest(const QByteArray &value)
{
	// One fast hash without a salt is enough for values that are random themselves. It also has to
	// come out the same without knowing the account, because bySession searches the accounts by
	// this digest.
	return QCryptographicHash::hash(value, QCryptographicHash::Sha256);
}

// Time independent of where the two first differ.
bool accounts_same_bytes(const QByteArray &a, const QByteArray &b)
{
	if (a.size() != b.size())
		return false;
	// Each difference is collected instead of returned on: 0x41 against 0x43 leaves 0x02 in diff,
	// and later equal bytes cannot clear it.
	unsigned char diff = 0;
	for (qsizetype i = 0; i < a.size(); ++i)
		diff |= static_cast<unsigned char>(a[i] ^ b[i]);
	return diff == 0;
}

qint64 accounts_now()
{
	return QDateTime::currentSecsSinceEpoch();
}

AccountAnswer accounts_refusal(int status, int code, const char *message)
{
	return {status, QJsonObject{{"code", code}, {"message", QLatin1String(message)}}, {}};
}

// The value of one cookie in a "Cookie" request header.
QByteArray accounts_cookie_value(const QByteArray &header, const QByteArray &name)
{
	// From "a=1; QUIB_SES=x=y" this returns x=y for QUIB_SES: only the first equals sign
	// separates. If a name occurs twice, the first one counts.
	for (const QByteArray &part : header.split(';')) {
		const QByteArray item = part.trimmed();
		const qsizetype eq = item.indexOf('=');
		if (eq > 0 && item.left(eq) == name)
			return item.mid(eq + 1);
	}
	return {};
}

// A folder named by the user keeps its mode; the ones made here are the owner's.
bool accounts_make_folder(const QString &folder)
{
	// Climbs to the nearest folder that exists and makes the missing ones on the way back: with
	// only /a present, /a/b/c makes b, then c. A root is its own parent, which ends the climb.
	if (QFileInfo(folder).isDir())
		return true;
	const QString parent = QFileInfo(folder).absolutePath();
	if (parent == folder || !accounts_make_folder(parent))
		return false;
	return QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
	       QFileInfo(folder).isDir();
}

QString accounts_text(const QJsonObject &request, const char *key)
{
	return request.value(QLatin1String(key)).toString();
}

} // namespace

QByteArray pbkdf2HmacSha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
	// OpenSSL's: a sign-in hashes 100,000 rounds, several times faster than
	// a loop over Qt's HMAC. The same bytes, so stored hashes still match.
	QByteArray derived;
	if (iterations < 1 || length < 1)
		return derived;
	derived.resize(length);
	if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
			      reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
			      EVP_sha256(), length, reinterpret_cast<unsigned char *>(derived.data())) != 1)
		return {};
	return derived;
}

QString EmailAccounts::defaultFilePath()
{
	return DataFolder::defaultPath() + QStringLiteral("/accounts.json");
}

EmailAccounts::EmailAccounts(const QString &filePath) : path(filePath) {}

bool EmailAccounts::passwordAcceptable(const QString &password)
{
	// Length counts UTF-16 units, 8 to 20 inclusive. "abcd1234" fails for want of a third kind of
	// character, "abcd123!" passes.
	if (password.size() < 8 || password.size() > k_max_field_length)
		return false;
	bool letter = false, digit = false, other = false;
	for (const QChar c : password) {
		if (c.isSpace())
			return false;
		if (c.isLetter())
			letter = true;
		else if (c.isDigit())
			digit = true;
		else
			other = true;
	}
	return letter && digit && other;
}

bool EmailAccounts::addressAcceptable(const QString &email)
{
	static const QRegularExpression rule(
		QStringLiteral(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)+$)"));
	return email.size() <= 254 && rule.match(email).hasMatch();
}

EmailAccounts::Account *EmailAccounts::find(const QString &email)
{
	auto it = std::find_if(accounts.begin(), accounts.end(), [&](const Account &account) {
		return account.email.compare(email, Qt::CaseInsensitive) == 0;
	});
	return it == accounts.end() ? nullptr : &*it;
}

const EmailAccounts::Account *EmailAccounts::find(const QString &email) const
{
	return const_cast<EmailAccounts *>(this)->find(email);
}

QString EmailAccounts::nicknameOf(const QString &email) const
{
	QMutexLocker lock(&mutex);
	const Account *account = find(email);
	return account ? account->nickname : QString();
}

bool EmailAccounts::hasAccount(const QString &email) const
{
	QMutexLocker lock(&mutex);
	return find(email) != nullptr;
}

int EmailAccounts::accountCount() const
{
	QMutexLocker lock(&mutex);
	return int(accounts.size());
}

AccountAnswer EmailAccounts::signUp(const QJsonObject &request)
{
	const QString email = accounts_text(request, "email");
	const QString password = accounts_text(request, "password");
	QString nickname = accounts_text(request, "nickname");
	// Only a JSON true will do: the text "true" or the number 1 counts as not agreed.
	if (request.value(QLatin1String("agreement")) != QJsonValue(true))
		return accounts_refusal(202, k_code_terms_needed, "the terms must be accepted first");
	if (!addressAcceptable(email))
		return accounts_refusal(400, k_code_invalid_address, "invalid email");
	if (!passwordAcceptable(password))
		return accounts_refusal(400, k_code_invalid_password, "invalid password");
	if (nickname.size() > k_max_field_length)
		return accounts_refusal(400, k_code_invalid_nickname, "invalid nickname");
	if (nickname.isEmpty())
		nickname = email.section(QLatin1Char('@'), 0, 0);

	QMutexLocker lock(&mutex);
	// The lock taken above is held until the account is stored, so two sign-ups for one address
	// cannot both get past this.
	if (find(email))
		return accounts_refusal(409, k_code_address_taken, "an account already exists for this email");
	// signIn would fail to save anyway; refusing here spares the slow password hash.
	if (!writable)
		return accounts_refusal(500, k_code_not_saved, "the account store cannot be written");

	Account account;
	account.email = email;
	account.nickname = nickname;
	do {
		// The upper bound is exclusive, so codes run from 100000000 to 999999998 and have nine
		// digits. The code is drawn again while another account has the same one.
		account.userCode = QString::number(QRandomGenerator::system()->bounded(100000000, 999999999));
	} while (std::any_of(accounts.begin(), accounts.end(),
			     [&](const Account &other) { return other.userCode == account.userCode; }));
	// Twenty-four hex digits stand for the first 12 bytes of the hash. addSession derives the
	// value the same way; the two must stay alike.
	account.hashedUserCode = QString::fromLatin1(
		QCryptographicHash::hash("velto-local-user:" + account.userCode.toUtf8(), QCryptographicHash::Sha256)
			.toHex()
			.left(24));
	setPassword(account, password, newIterations);
	account.created = QDateTime::currentSecsSinceEpoch();
	// The account joins the list before signIn, because save writes the list: one write stores the
	// account and its first session together.
	accounts.push_back(account);
	AccountAnswer answer = signIn(accounts.back());
	// Not kept: a sign-up the next run would not know must not succeed.
	if (answer.status != 200)
		accounts.pop_back();
	return answer;
}

AccountAnswer EmailAccounts::login(const QJsonObject &request)
{
	const QString email = accounts_text(request, "email");
	const QString password = accounts_text(request, "password");
	QMutexLocker lock(&mutex);
	Account *account = find(email);
	if (!account)
		return accounts_refusal(400, k_code_unknown_address, "the email does not exist");
	if (!passwordMatches(*account, password))
		return accounts_refusal(400, k_code_wrong_password, "the email and password do not match");
	return signIn(*account);
}

// No password is looked at: the caller must already have established who is signing in.
AccountAnswer EmailAccounts::signInVouched(const QString &email)
{
	QMutexLocker lock(&mutex);
	Account *account = find(email);
	if (!account)
		return accounts_refusal(400, k_code_unknown_address, "the email does not exist");
	return signIn(*account);
}

// Takes a session value made elsewhere and makes it valid for the address, adding an account when
// there is none. Only the value's digest is kept.
bool EmailAccounts::addSession(const QString &email, const QByteArray &session)
{
	if (session.isEmpty() || !addressAcceptable(email))
		return false;
	QMutexLocker lock(&mutex);
	if (!writable)
		return false;
	// The whole list is copied because an account may be added as well as a session; restoring it
	// undoes both.
	const std::vector<Account> before = accounts;
	Account *account = find(email);
	if (!account) {
		Account made;
		made.email = email;
		made.nickname = email.section(QLatin1Char('@'), 0, 0);
		made.userCode = QString::number(QRandomGenerator::system()->bounded(100000000, 999999999));
		made.hashedUserCode =
			QString::fromLatin1(QCryptographicHash::hash("velto-local-user:" + made.userCode.toUtf8(),
								     QCryptographicHash::Sha256)
						    .toHex()
						    .left(24));
		// Nobody is told this password, so the account opens by its session rather than through
		// login. Its 256 random bits make one round sufficient.
		setPassword(made, QString::fromLatin1(accounts_secret()), 1);
		made.created = accounts_now();
		accounts.push_back(made);
		account = &accounts.back();
	}
	const QByteArray digest = accounts_session_digest(session);
	account->sessions.append({digest, accounts_now() + k_session_life, {}});
	if (save())
		return true;
	accounts = before;
	return false;
}

bool EmailAccounts::passwordValid(const QString &email, const QString &password) const
{
	QMutexLocker lock(&mutex);
	const Account *account = find(email);
	return account && passwordMatches(*account, password);
}

bool EmailAccounts::passwordMatches(const Account &account, const QString &password)
{
	// Uses the count and hash length stored with the account, so older hashes still match after
	// setPasswordIterations has changed the count for new ones.
	const QByteArray computed =
		pbkdf2HmacSha256(password.toUtf8(), account.salt, account.iterations, int(account.hash.size()));
	return accounts_same_bytes(computed, account.hash);
}

void EmailAccounts::setPasswordIterations(int count)
{
	QMutexLocker lock(&mutex);
	if (count >= 1)
		newIterations = count;
}

int EmailAccounts::passwordIterations() const
{
	QMutexLocker lock(&mutex);
	return newIterations;
}

void EmailAccounts::setPassword(Account &account, const QString &password, int iterations)
{
	account.salt = accounts_random_bytes(k_salt_bytes);
	account.iterations = iterations;
	account.hash = pbkdf2HmacSha256(password.toUtf8(), account.salt, account.iterations, k_hash_bytes);
}

QString EmailAccounts::issueToken(Account &account, const QByteArray &session)
{
	const QByteArray token = accounts_secret();
	// session is the digest of the login the token belongs to; logOut uses the link to end both.
	// New entries go to the end, so trimming from the front drops the oldest. Saving is left to
	// the caller.
	account.tokens.append({accounts_session_digest(token), accounts_now() + k_session_life, session});
	while (account.tokens.size() > k_sessions_per_account)
		account.tokens.removeFirst();
	return QString::fromLatin1(token);
}

AccountAnswer EmailAccounts::signIn(Account &account)
{
	const QByteArray session = accounts_secret();
	const QByteArray digest = accounts_session_digest(session);
	// Both lists are copied before they change, since trimming may drop old entries that a failed
	// save has to bring back.
	const QList<Secret> before = account.sessions;
	const QList<Secret> tokensBefore = account.tokens;
	account.sessions.append({digest, accounts_now() + k_session_life, {}});
	while (account.sessions.size() > k_sessions_per_account)
		account.sessions.removeFirst();
	const QString token = issueToken(account, digest);
	// The plain values leave this method only after the store holds their digests; otherwise the
	// caller would get a login that a restart forgets.
	if (!save()) {
		account.sessions = before;
		account.tokens = tokensBefore;
		return accounts_refusal(500, k_code_not_saved, "the session cannot be kept");
	}
	AccountAnswer answer;
	answer.body = QJsonObject{{"userCode", account.userCode},
				  {"hashedUserCode", account.hashedUserCode},
				  {"token", token},
				  {"email", account.email},
				  {"nickname", account.nickname},
				  {"authType", "email"}};
	answer.setCookies.append(k_session_cookie + '=' + session + "; Path=/; HttpOnly");
	return answer;
}

EmailAccounts::Account *EmailAccounts::bySession(const QByteArray &cookieHeader, QByteArray *session)
{
	const QByteArray value = accounts_cookie_value(cookieHeader, k_session_cookie);
	if (value.isEmpty())
		return nullptr;
	// The cookie may hold a session or a token. For a session the caller gets its own digest, for
	// a token the digest of the session it was issued under, which is empty if the store kept no
	// link.
	const QByteArray digest = accounts_session_digest(value);
	const qint64 now = accounts_now();
	const auto known = [&digest, now](const QList<Secret> &secrets) -> const Secret * {
		// An entry that expires at 1000 is no longer valid at 1000. Expired ones may still be in
		// the list and are just passed over.
		for (const Secret &one : secrets)
			if (one.expires > now && accounts_same_bytes(one.digest, digest))
				return &one;
		return nullptr;
	};
	for (Account &account : accounts) {
		if (known(account.sessions)) {
			if (session)
				*session = digest;
			return &account;
		}
		if (const Secret *token = known(account.tokens)) {
			if (session)
				*session = token->session;
			return &account;
		}
	}
	return nullptr;
}

QString EmailAccounts::accountOfSession(const QByteArray &cookieHeader)
{
	QMutexLocker lock(&mutex);
	const Account *account = bySession(cookieHeader);
	return account ? account->email : QString();
}

AccountAnswer EmailAccounts::refresh(const QByteArray &cookieHeader)
{
	if (accounts_cookie_value(cookieHeader, k_session_cookie).isEmpty())
		return accounts_refusal(401, k_code_no_session, "no session");
	QMutexLocker lock(&mutex);
	// Receives the digest of the login behind the cookie, also when the cookie carries a token.
	// The new token is tied to that login, whose life is what gets renewed below.
	QByteArray session;
	Account *account = bySession(cookieHeader, &session);
	if (!account)
		return accounts_refusal(401, k_code_no_session, "the session is not known");
	const QList<Secret> before = account->tokens;
	const QList<Secret> sessionsBefore = account->sessions;
	const QString token = issueToken(*account, session);
	// A stored login that is used stays signed in.
	for (Secret &one : account->sessions)
		if (!session.isEmpty() && one.digest == session)
			one.expires = accounts_now() + k_session_life;
	// A token the next run would not know must not be handed out.
	if (!save()) {
		account->tokens = before;
		account->sessions = sessionsBefore;
		return accounts_refusal(500, k_code_not_saved, "the token cannot be kept");
	}
	AccountAnswer answer;
	answer.body = QJsonObject{{"token", token}, {"userCode", account->userCode}, {"authType", "email"}};
	// The session-check cookie the live requests carry besides the session.
	answer.setCookies.append(k_check_cookie + '=' + accounts_secret() + "; Path=/; HttpOnly");
	return answer;
}

AccountAnswer EmailAccounts::changePassword(const QByteArray &cookieHeader, const QByteArray &body)
{
	if (accounts_cookie_value(cookieHeader, k_session_cookie).isEmpty())
		return accounts_refusal(401, k_code_no_session, "no session");
	QMutexLocker lock(&mutex);
	Account *account = bySession(cookieHeader);
	if (!account)
		return accounts_refusal(401, k_code_no_session, "the session is not known");
	// The session is checked before the body is parsed, so a request without a valid one gets 401
	// whatever it sends.
	QJsonParseError error{};
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return accounts_refusal(400, k_code_bad_body, "the body is not a JSON object");
	const QString oldPassword = accounts_text(document.object(), "oldPw");
	const QString newPassword = accounts_text(document.object(), "newPw");
	if (!passwordMatches(*account, oldPassword))
		return accounts_refusal(400, k_code_wrong_password, "the email and password do not match");
	if (!passwordAcceptable(newPassword))
		return accounts_refusal(400, k_code_invalid_password, "invalid password");
	const Account before = *account;
	setPassword(*account, newPassword, newIterations);
	if (!save()) {
		*account = before;
		return accounts_refusal(500, k_code_not_saved, "the password cannot be kept");
	}
	AccountAnswer answer;
	answer.body = QJsonObject{{"code", 0}, {"message", "ok"}};
	return answer;
}

AccountAnswer EmailAccounts::logOut(const QByteArray &cookieHeader)
{
	QMutexLocker lock(&mutex);
	QByteArray session;
	Account *account = bySession(cookieHeader, &session);
	if (!account)
		return accounts_refusal(401, k_code_no_session, "the session is not known");
	const QByteArray digest = accounts_session_digest(accounts_cookie_value(cookieHeader, k_session_cookie));
	const Account before = *account;
	// With session S and its tokens T1 and T2, a log-out by T1 has digest T1 and session S, and so
	// removes S, T1 and T2 but leaves other logins alone. The test for an empty session is vital:
	// entries in sessions carry an empty link, so comparing with an empty value would end all of
	// the account's logins.
	const auto ended = [&](const Secret &one) {
		return one.digest == digest ||
		       (!session.isEmpty() && (one.digest == session || one.session == session));
	};
	account->sessions.removeIf(ended);
	account->tokens.removeIf(ended);
	// Told as ended only once the next run would not know it either.
	if (!save()) {
		*account = before;
		return accounts_refusal(500, k_code_not_saved, "the log-out cannot be kept");
	}
	AccountAnswer answer;
	answer.body = QJsonObject{{"code", 0}, {"message", "ok"}};
	return answer;
}

QJsonObject EmailAccounts::toJson() const
{
	const qint64 now = accounts_now();
	QJsonArray list;
	for (const Account &account : accounts) {
		// Beside the digests, which an older back end reads alone.
		QJsonArray sessions, sessionExpiries;
		for (const Secret &session : account.sessions) {
			// Expired entries are left out of the file. Digest and expiry must be added together,
			// because secretsOf pairs the arrays by position.
			if (session.expires <= now)
				continue;
			sessions.append(QString::fromLatin1(session.digest.toHex()));
			sessionExpiries.append(session.expires);
		}
		QJsonArray tokens, tokenExpiries, tokenSessions;
		for (const Secret &token : account.tokens) {
			if (token.expires <= now)
				continue;
			tokens.append(QString::fromLatin1(token.digest.toHex()));
			tokenExpiries.append(token.expires);
			tokenSessions.append(QString::fromLatin1(token.session.toHex()));
		}
		list.append(QJsonObject{{"email", account.email},
					{"nickname", account.nickname},
					{"userCode", account.userCode},
					{"hashedUserCode", account.hashedUserCode},
					{"kdf", "pbkdf2-hmac-sha256"},
					{"salt", QString::fromLatin1(account.salt.toBase64())},
					{"iterations", account.iterations},
					{"hash", QString::fromLatin1(account.hash.toBase64())},
					{"created", account.created},
					{"sessionDigests", sessions},
					{"sessionExpiries", sessionExpiries},
					{"tokenDigests", tokens},
					{"tokenExpiries", tokenExpiries},
					{"tokenSessions", tokenSessions}});
	}
	return QJsonObject{{"version", k_store_version}, {"accounts", list}};
}

bool EmailAccounts::save() const
{
	// Without a path the store lives in memory and a change counts as saved.
	if (path.isEmpty())
		return true;
	// writable is false after a failed load: the file on disk then stays untouched and changes are
	// refused.
	if (!writable)
		return false;
	if (!accounts_make_folder(QFileInfo(path).absolutePath()))
		return false;
	return writeFileAtomically(path, QJsonDocument(toJson()).toJson(QJsonDocument::Indented));
}

QList<EmailAccounts::Secret> EmailAccounts::secretsOf(const QJsonObject &item, const char *digests,
						      const char *expiries, const char *sessions)
{
	const QJsonArray values = item.value(QLatin1String(digests)).toArray();
	QJsonArray ends = item.value(QLatin1String(expiries)).toArray();
	// Sessions have no link of their own, so their caller passes null and the entries get an empty
	// one.
	QJsonArray links = sessions ? item.value(QLatin1String(sessions)).toArray() : QJsonArray();
	// A store from before sessions ended gives each the full life from now.
	if (ends.size() != values.size())
		ends = QJsonArray();
	if (links.size() != values.size())
		links = QJsonArray();
	// Lengths that differ cannot be paired: with three digests and two expiries, the three get
	// this fresh end instead of a shifted one.
	const qint64 fresh = accounts_now() + k_session_life;
	QList<Secret> read;
	for (qsizetype i = 0; i < values.size(); ++i)
		read.append({QByteArray::fromHex(values[i].toString().toLatin1()),
			     ends.isEmpty() ? fresh : ends[i].toInteger(),
			     links.isEmpty() ? QByteArray() : QByteArray::fromHex(links[i].toString().toLatin1())});
	return read;
}

bool EmailAccounts::loaded(const QJsonObject &document)
{
	if (document.value(QLatin1String("version")).toInt() != k_store_version ||
	    !document.value(QLatin1String("accounts")).isArray())
		return false;
	// Collects into a list of its own, so one bad account refuses the document and leaves accounts
	// as it was.
	std::vector<Account> read;
	for (const QJsonValue &value : document.value(QLatin1String("accounts")).toArray()) {
		const QJsonObject item = value.toObject();
		Account account;
		account.email = item.value(QLatin1String("email")).toString();
		account.nickname = item.value(QLatin1String("nickname")).toString();
		account.userCode = item.value(QLatin1String("userCode")).toString();
		account.hashedUserCode = item.value(QLatin1String("hashedUserCode")).toString();
		account.salt = QByteArray::fromBase64(item.value(QLatin1String("salt")).toString().toLatin1());
		account.iterations = item.value(QLatin1String("iterations")).toInt();
		account.hash = QByteArray::fromBase64(item.value(QLatin1String("hash")).toString().toLatin1());
		account.created = item.value(QLatin1String("created")).toInteger();
		account.sessions = secretsOf(item, "sessionDigests", "sessionExpiries", nullptr);
		// Absent from a store written before tokens were remembered.
		account.tokens = secretsOf(item, "tokenDigests", "tokenExpiries", "tokenSessions");
		if (account.email.isEmpty() || account.userCode.isEmpty() || account.salt.isEmpty() ||
		    account.iterations < 1 || account.hash.isEmpty() ||
		    item.value(QLatin1String("kdf")).toString() != QLatin1String("pbkdf2-hmac-sha256"))
			return false;
		read.push_back(account);
	}
	accounts = std::move(read);
	return true;
}

bool EmailAccounts::load(QString *why)
{
	QMutexLocker lock(&mutex);
	accounts.clear();
	// A missing file is a new store and can be written; only a file that is there but cannot be
	// read or understood blocks saving.
	writable = true;
	if (path.isEmpty() || !QFileInfo::exists(path))
		return true;
	QFile file(path);
	QJsonParseError error{};
	QJsonDocument document;
	if (file.open(QIODevice::ReadOnly))
		document = QJsonDocument::fromJson(file.readAll(), &error);
	// loaded runs last, on a document that parsed as an object. When the file could not be opened,
	// error still says NoError, so isOpen has to be asked.
	if (!file.isOpen() || error.error != QJsonParseError::NoError || !document.isObject() ||
	    !loaded(document.object())) {
		// Whatever it holds is the user's: not replaced by an empty store.
		writable = false;
		accounts.clear();
		if (why)
			*why = QStringLiteral("%1 is not an account store of this version").arg(path);
		return false;
	}
	return true;
}

} // namespace vto::backend
