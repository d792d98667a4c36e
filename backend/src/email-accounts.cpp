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
	return QCryptographicHash::hash(value, QCryptographicHash::Sha256);
}

// Time independent of where the two first differ.
bool accounts_same_bytes(const QByteArray &a, const QByteArray &b)
{
	if (a.size() != b.size())
		return false;
	unsigned char diff = 0;
	for (qsizetype i = 0; i < a.size(); ++i)
		diff |= static_cast<unsigned char>(a[i] ^ b[i]);
	return diff == 0;
}

AccountAnswer accounts_refusal(int status, int code, const char *message)
{
	return {status, QJsonObject{{"code", code}, {"message", QLatin1String(message)}}, {}};
}

// The value of one cookie in a "Cookie" request header.
QByteArray accounts_cookie_value(const QByteArray &header, const QByteArray &name)
{
	for (const QByteArray &part : header.split(';')) {
		const QByteArray item = part.trimmed();
		const qsizetype eq = item.indexOf('=');
		if (eq > 0 && item.left(eq) == name)
			return item.mid(eq + 1);
	}
	return {};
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
	if (find(email))
		return accounts_refusal(409, k_code_address_taken, "an account already exists for this email");
	if (!writable)
		return accounts_refusal(500, k_code_not_saved, "the account store cannot be written");

	Account account;
	account.email = email;
	account.nickname = nickname;
	do {
		account.userCode = QString::number(QRandomGenerator::system()->bounded(100000000, 999999999));
	} while (std::any_of(accounts.begin(), accounts.end(),
			     [&](const Account &other) { return other.userCode == account.userCode; }));
	account.hashedUserCode = QString::fromLatin1(
		QCryptographicHash::hash("velto-local-user:" + account.userCode.toUtf8(), QCryptographicHash::Sha256)
			.toHex()
			.left(24));
	setPassword(account, password, newIterations);
	account.created = QDateTime::currentSecsSinceEpoch();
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

AccountAnswer EmailAccounts::signInVouched(const QString &email)
{
	QMutexLocker lock(&mutex);
	Account *account = find(email);
	if (!account)
		return accounts_refusal(400, k_code_unknown_address, "the email does not exist");
	return signIn(*account);
}

bool EmailAccounts::passwordValid(const QString &email, const QString &password) const
{
	QMutexLocker lock(&mutex);
	const Account *account = find(email);
	return account && passwordMatches(*account, password);
}

bool EmailAccounts::passwordMatches(const Account &account, const QString &password)
{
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

QString EmailAccounts::issueToken(Account &account)
{
	const QByteArray token = accounts_secret();
	account.tokens.append(accounts_session_digest(token));
	while (account.tokens.size() > k_sessions_per_account)
		account.tokens.removeFirst();
	return QString::fromLatin1(token);
}

AccountAnswer EmailAccounts::signIn(Account &account)
{
	const QByteArray session = accounts_secret();
	const QList<QByteArray> before = account.sessions;
	const QList<QByteArray> tokensBefore = account.tokens;
	account.sessions.append(accounts_session_digest(session));
	while (account.sessions.size() > k_sessions_per_account)
		account.sessions.removeFirst();
	const QString token = issueToken(account);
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

EmailAccounts::Account *EmailAccounts::bySession(const QByteArray &cookieHeader)
{
	const QByteArray session = accounts_cookie_value(cookieHeader, k_session_cookie);
	if (session.isEmpty())
		return nullptr;
	const QByteArray digest = accounts_session_digest(session);
	const auto known = [&digest](const QList<QByteArray> &digests) {
		return std::any_of(digests.begin(), digests.end(),
				   [&digest](const QByteArray &one) { return accounts_same_bytes(one, digest); });
	};
	for (Account &account : accounts)
		if (known(account.sessions) || known(account.tokens))
			return &account;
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
	Account *account = bySession(cookieHeader);
	if (!account)
		return accounts_refusal(401, k_code_no_session, "the session is not known");
	const QList<QByteArray> before = account->tokens;
	const QString token = issueToken(*account);
	// A token the next run would not know must not be handed out.
	if (!save()) {
		account->tokens = before;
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

QJsonObject EmailAccounts::toJson() const
{
	QJsonArray list;
	for (const Account &account : accounts) {
		QJsonArray sessions;
		for (const QByteArray &session : account.sessions)
			sessions.append(QString::fromLatin1(session.toHex()));
		QJsonArray tokens;
		for (const QByteArray &token : account.tokens)
			tokens.append(QString::fromLatin1(token.toHex()));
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
					{"tokenDigests", tokens}});
	}
	return QJsonObject{{"version", k_store_version}, {"accounts", list}};
}

bool EmailAccounts::save() const
{
	if (path.isEmpty())
		return true;
	if (!writable)
		return false;
	const QString folder = QFileInfo(path).absolutePath();
	if (!QDir().mkpath(folder))
		return false;
	QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
	return writeFileAtomically(path, QJsonDocument(toJson()).toJson(QJsonDocument::Indented));
}

bool EmailAccounts::loaded(const QJsonObject &document)
{
	if (document.value(QLatin1String("version")).toInt() != k_store_version ||
	    !document.value(QLatin1String("accounts")).isArray())
		return false;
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
		for (const QJsonValue &session : item.value(QLatin1String("sessionDigests")).toArray())
			account.sessions.append(QByteArray::fromHex(session.toString().toLatin1()));
		// Absent from a store written before tokens were remembered.
		for (const QJsonValue &token : item.value(QLatin1String("tokenDigests")).toArray())
			account.tokens.append(QByteArray::fromHex(token.toString().toLatin1()));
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
	writable = true;
	if (path.isEmpty() || !QFileInfo::exists(path))
		return true;
	QFile file(path);
	QJsonParseError error{};
	QJsonDocument document;
	if (file.open(QIODevice::ReadOnly))
		document = QJsonDocument::fromJson(file.readAll(), &error);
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
