// The local back end's e-mail accounts, seen from a client that signs as the
// studio does: sign-up, login, the session refresh, and the file they live in.

#include "velto-backend/backend.h"
#include "velto-backend/email-accounts.h"

#include <libwebfetch/webfetch.h>

#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;
using vto::backend::Backend;
using vto::backend::EmailAccounts;

namespace {

// What a reply comes down to for these tests. A body that is not a JSON object parses to an empty
// object, so its "code" reads as 0 and its strings as empty. Cookies are those the reply set, not
// those the request carried.
struct AccountExchange {
	int status = -1;
	QJsonObject body;
	QList<QNetworkCookie> cookies;
};

// Manual load keeps the cookie jar from adding cookies to the request, and manual save keeps the
// reply's cookies out of the jar. Without the pair, a session set by an earlier sign-up could go
// out with a case that is meant to carry none, and its 401 would not be seen.
void accounts_own_cookies_only(QNetworkRequest &sent)
{
	sent.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
	sent.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
}

// One request signed with key (none: unsigned), the library's cookie jar
// left out; bounded.
std::optional<AccountExchange> accounts_send(vto::http::Request request,
					     const std::optional<QByteArray> &key = vto::backend::testGatewayKey(),
					     std::chrono::milliseconds bound = 10s)
{
	// Held by shared pointer because the callback may outlive this function: a reply that comes
	// after the wait below has given up still writes to living storage.
	auto outcome = std::make_shared<std::optional<AccountExchange>>();
	if (key)
		request.hmacKey(*key);
	request.additional(accounts_own_cookies_only)
		.workInMainThread()
		.timeout(int(bound.count()))
		.result([outcome](const vto::http::Reply &reply) {
			*outcome = AccountExchange{
				reply.statusCode(), QJsonDocument::fromJson(reply.data()).object(),
				reply.header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>()};
		});
	vto::http::request(request);
	// The wait outlasts the request's own timeout by five seconds, so a request that times out can
	// still report that as its result. With the default bound the request has 10 s and the wait 15
	// s.
	vto::test::waitUntil([&] { return outcome->has_value(); }, bound + 5s);
	// Empty when no result came in time, which is why callers check has_value() before they look
	// at the status.
	return *outcome;
}

// Posts a JSON object signed with the test gateway key. A longer bound is for back ends that hash
// at full strength; the quick ones get by with the default.
std::optional<AccountExchange> accounts_post(const QString &base, const QString &path, const QJsonObject &body,
					     std::chrono::milliseconds bound = 10s)
{
	vto::http::Request request;
	request.method(vto::http::Request::Post).url(QUrl(base + path)).body(body);
	return accounts_send(request, vto::backend::testGatewayKey(), bound);
}

// The cookie argument is the whole Cookie header, name included, so a case can send several
// cookies, a wrong name or an empty value. An empty argument sends no header at all.
std::optional<AccountExchange> accounts_refresh(const QString &base, const QByteArray &cookie)
{
	vto::http::Request request;
	request.method(vto::http::Request::Get).url(QUrl(base + Backend::sessionPath()));
	if (!cookie.isEmpty())
		request.rawHeader("Cookie", cookie);
	return accounts_send(request);
}

// The password change as the studio sends it: PUT, the session in a
// "QUIB_SES" cookie (none without one), a JSON body.
std::optional<AccountExchange>
accounts_change_password(const QString &base, const QByteArray &session, const QByteArray &body, bool dev = false,
			 const std::optional<QByteArray> &key = vto::backend::testGatewayKey())
{
	// The body is raw bytes, not a JSON object, so that cases can send cut-off JSON, an array or
	// nothing. The content type says JSON even then, which leaves the body itself as the reason
	// for a refusal.
	vto::http::Request request;
	request.method(vto::http::Request::Put).url(QUrl(base + Backend::emailPasswordPath(dev))).body(body);
	request.jsonContentType();
	// Null and empty differ here: QByteArray() sends no cookie, while "" sends "QUIB_SES=" with no
	// value. Testing isEmpty() instead would merge the two cases.
	if (!session.isNull())
		request.cookie(QStringLiteral("QUIB_SES=") + QString::fromLatin1(session));
	return accounts_send(request, key);
}

// Both fields are present in what this builds; cases that leave one out write their JSON by hand.
QByteArray accounts_pw_body(const QString &oldPassword, const QString &newPassword)
{
	return QJsonDocument(QJsonObject{{"oldPw", oldPassword}, {"newPw", newPassword}})
		.toJson(QJsonDocument::Compact);
}

// Gives -1 when no answer came, so a comparison with an expected status fails plainly instead of
// reading an empty optional.
int accounts_login_status(const QString &base, const QString &email, const QString &password)
{
	const auto answer = accounts_post(base, Backend::emailLoginPath(), {{"email", email}, {"password", password}});
	return answer ? answer->status : -1;
}

// The value of the first "QUIB_SES" cookie the reply set. A missing cookie and one with an empty
// value both come back empty, so a check for isEmpty() covers both.
QByteArray accounts_session_of(const AccountExchange &answer)
{
	for (const QNetworkCookie &cookie : answer.cookies)
		if (cookie.name() == "QUIB_SES")
			return cookie.value();
	return {};
}

// The mask drops the file type and keeps the permission, set-id and sticky bits: a regular file
// with st_mode 0100600 gives 0600. A path that cannot be examined gives -1, which equals no
// expected mode.
int accounts_mode(const QString &path)
{
	struct stat st {};
	if (::stat(QFile::encodeName(path).constData(), &st) != 0)
		return -1;
	return int(st.st_mode & 07777);
}

// A sign-up with the terms agreed. Cases about the agreement itself build their own body.
QJsonObject accounts_signup_body(const QString &email, const QString &password, const QString &nickname = "neo")
{
	return {{"email", email}, {"password", password}, {"nickname", nickname}, {"agreement", true}};
}

// Rounds of the back ends below: the default's hashing would take most of
// the cases' time. A case that checks the default strength runs a back end
// of its own.
constexpr int k_test_rounds = 3;

// Gives each test a running back end on an accounts file in a temporary folder of its own. The
// file is the only thing that joins one run to the next: a test stops this back end, may read or
// edit the file, and then opens it with another one.
class EmailAccountsTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		// Nothing here creates the "store" folder, so making it, with its mode, is left to the
		// store.
		file = vto::test::makeTempDir("accounts") + "/store/accounts.json";
		backend.setPasswordIterations(k_test_rounds);
		// A fatal failure in SetUp keeps the test body from running, so the tests can take a
		// loaded store and a listening back end for granted.
		ASSERT_TRUE(backend.useAccountsFile(file));
		ASSERT_GT(backend.start(), 0);
	}

	// A second back end on the same file, as the next run starts it.
	std::unique_ptr<Backend> nextRun()
	{
		// Call it after backend.stop(), as the tests here do, so that two running back ends do not
		// share the file. The new one has its own address: requests must go to its baseUrl(), not
		// to base().
		auto next = std::make_unique<Backend>();
		next->setPasswordIterations(k_test_rounds);
		// EXPECT and not ASSERT, because a fatal assertion returns without a value and this
		// function has one to return. After a failure the caller still gets the back end.
		EXPECT_TRUE(next->useAccountsFile(file));
		EXPECT_GT(next->start(), 0);
		return next;
	}

	QString base() const { return backend.baseUrl(); }

	// Set in SetUp, then used for later back ends and for reading or editing the store directly.
	QString file;
	Backend backend;
};

// Checks the derivation by itself, with a single round and with a long chain of them. The tests
// further down recompute stored hashes with this same function, so they rest on it being right.
TEST(EmailAccountsKdf, MatchesThePublishedPbkdf2HmacSha256Vectors)
{
	// RFC 7914, section 11.
	struct Case {
		QByteArray password, salt;
		int iterations;
		QByteArray hex;
	};
	const Case cases[] = {
		{"passwd", "salt", 1,
		 "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
		 "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
		{"Password", "NaCl", 80000,
		 "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
		 "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.password.toStdString());
		EXPECT_EQ(vto::backend::pbkdf2HmacSha256(c.password, c.salt, c.iterations, 64).toHex(), c.hex);
		// PBKDF2 makes its output in blocks of 32 bytes for SHA-256, each computed on its own. The
		// 64-byte result therefore takes two blocks, and asking for 32 bytes must give exactly the
		// first: 64 of the 128 hex digits.
		EXPECT_EQ(vto::backend::pbkdf2HmacSha256(c.password, c.salt, c.iterations, 32).toHex(), c.hex.left(64));
	}
}

// The user code from the sign-up is the measure for what follows: each accepted login must return
// the same code, under a session that differs from the sign-up's.
TEST_F(EmailAccountsTest, ASignUpSignsInAndItsAddressAndPasswordLogInAgain)
{
	const auto joined = accounts_post(base(), Backend::emailSignupPath(),
					  accounts_signup_body("mina@example.com", "Velto#2024", "Mina"));
	ASSERT_TRUE(joined.has_value());
	ASSERT_EQ(joined->status, 200) << QJsonDocument(joined->body).toJson().toStdString();
	EXPECT_EQ(joined->body.value("authType").toString(), "email");
	EXPECT_EQ(joined->body.value("email").toString(), "mina@example.com");
	EXPECT_EQ(joined->body.value("nickname").toString(), "Mina");
	const QString userCode = joined->body.value("userCode").toString();
	EXPECT_FALSE(userCode.isEmpty());
	EXPECT_FALSE(joined->body.value("hashedUserCode").toString().isEmpty());
	EXPECT_FALSE(joined->body.value("token").toString().isEmpty());
	const QByteArray joinSession = accounts_session_of(*joined);
	EXPECT_GE(joinSession.size(), 32);

	struct Case {
		const char *what;
		QString email, password;
		int status, code;
	};
	// The address is matched without regard to case, the password with it. A known address with a
	// wrong or empty password gives 1210, an unknown address 1110. The code 0 of the accepted rows
	// is a filler that is not compared.
	const Case cases[] = {
		{"the password it was given", "mina@example.com", "Velto#2024", 200, 0},
		{"the address in other letters", "Mina@Example.COM", "Velto#2024", 200, 0},
		{"a wrong password", "mina@example.com", "Velto#2025", 400, 1210},
		{"the password in other letters", "mina@example.com", "velto#2024", 400, 1210},
		{"no password", "mina@example.com", "", 400, 1210},
		{"an address nobody signed up with", "nobody@example.com", "Velto#2024", 400, 1110},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const auto answer = accounts_post(base(), Backend::emailLoginPath(),
						  {{"email", c.email}, {"password", c.password}});
		ASSERT_TRUE(answer.has_value());
		EXPECT_EQ(answer->status, c.status);
		// A refused login must not set a session either, so the status alone is not enough.
		if (c.status != 200) {
			EXPECT_EQ(answer->body.value("code").toInt(), c.code);
			EXPECT_TRUE(accounts_session_of(*answer).isEmpty());
			continue;
		}
		EXPECT_EQ(answer->body.value("authType").toString(), "email");
		EXPECT_EQ(answer->body.value("userCode").toString(), userCode);
		const QByteArray session = accounts_session_of(*answer);
		EXPECT_FALSE(session.isEmpty());
		EXPECT_NE(session, joinSession) << "each login is a session of its own";
	}
	// The development gateway's paths are the same accounts.
	const auto dev = accounts_post(base(), Backend::emailLoginPath(true),
				       {{"email", "mina@example.com"}, {"password", "Velto#2024"}});
	ASSERT_TRUE(dev.has_value());
	EXPECT_EQ(dev->status, 200);
}

// One address is signed up first, so that the duplicate rows have something to collide with. It is
// also the single account that may exist once the refusals are through.
TEST_F(EmailAccountsTest, SignUpsThatCannotBeAcceptedAnswerTheirCodes)
{
	ASSERT_EQ(accounts_post(base(), Backend::emailSignupPath(),
				accounts_signup_body("taken@example.com", "Velto#2024"))
			  ->status,
		  200);
	struct Case {
		const char *what;
		QJsonObject body;
		int status, code;
	};
	// Ten letters, nine digits and a symbol: exactly twenty characters. With "x" added it is one
	// too long, both as a password and as a nickname.
	const QString twenty = "Abcdefghij123456789!";
	// Each password row breaks one rule and keeps the others: "Abc123!" has a letter, a digit and
	// a symbol but only seven characters, and "Abc 1234!" fails for its blank alone. Apart from
	// the duplicates, each row with an address uses a new one, so 2120 cannot hide the code under
	// test. Terms not agreed answer 202, a success status, so there the code and the missing
	// session show the refusal.
	const Case cases[] = {
		{"an address already signed up", accounts_signup_body("taken@example.com", "Other#2024"), 409, 2120},
		{"the same address in capitals", accounts_signup_body("TAKEN@example.com", "Other#2024"), 409, 2120},
		{"seven characters", accounts_signup_body("a@example.com", "Abc123!"), 400, 2400},
		{"twenty-one characters", accounts_signup_body("b@example.com", twenty + "x"), 400, 2400},
		{"no digit", accounts_signup_body("c@example.com", "Abcdefg!"), 400, 2400},
		{"no letter", accounts_signup_body("d@example.com", "1234567!"), 400, 2400},
		{"no symbol", accounts_signup_body("e@example.com", "Abcdefg1"), 400, 2400},
		{"a blank inside", accounts_signup_body("f@example.com", "Abc 1234!"), 400, 2400},
		{"no address", accounts_signup_body("", "Velto#2024"), 400, 2100},
		{"an address without a domain", accounts_signup_body("g@", "Velto#2024"), 400, 2100},
		{"a 21-character nickname", accounts_signup_body("h@example.com", "Velto#2024", twenty + "x"), 400,
		 2300},
		{"the terms not agreed",
		 {{"email", "i@example.com"}, {"password", "Velto#2024"}, {"nickname", "i"}, {"agreement", false}},
		 202,
		 10000},
		{"no agreement at all", {{"email", "j@example.com"}, {"password", "Velto#2024"}}, 202, 10000},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const auto answer = accounts_post(base(), Backend::emailSignupPath(), c.body);
		ASSERT_TRUE(answer.has_value());
		EXPECT_EQ(answer->status, c.status);
		EXPECT_EQ(answer->body.value("code").toInt(), c.code);
		EXPECT_TRUE(accounts_session_of(*answer).isEmpty());
	}
	// Counted before the accepted sign-ups below add theirs. A higher number would mean that a
	// refused sign-up had still stored an account.
	EXPECT_EQ(backend.accounts().accountCount(), 1);

	// The limits themselves are accepted; an empty nickname takes the address's name.
	const auto limits = accounts_post(base(), Backend::emailSignupPath(),
					  accounts_signup_body("k@example.com", twenty, twenty));
	ASSERT_TRUE(limits.has_value());
	EXPECT_EQ(limits->status, 200);
	// Eight characters, the shortest password accepted, and all its letters are small: no capital
	// is required.
	const auto eight = accounts_post(base(), Backend::emailSignupPath(),
					 accounts_signup_body("lee@example.com", "abcd123!", ""));
	ASSERT_TRUE(eight.has_value());
	EXPECT_EQ(eight->status, 200);
	EXPECT_EQ(eight->body.value("nickname").toString(), "lee");
}

// Takes two sessions of one account, one from the sign-up and one from the login, into a second
// back end. Both must still work there, so a later login does not end an earlier session and both
// are found again through the file.
TEST_F(EmailAccountsTest, AStoredSessionRefreshesInTheNextRunAndAnUnknownOneIsRefused)
{
	const auto joined =
		accounts_post(base(), Backend::emailSignupPath(), accounts_signup_body("ko@example.com", "Velto#2024"));
	ASSERT_TRUE(joined.has_value());
	ASSERT_EQ(joined->status, 200);
	const QByteArray session = accounts_session_of(*joined);
	ASSERT_FALSE(session.isEmpty());
	const auto login = accounts_post(base(), Backend::emailLoginPath(),
					 {{"email", "ko@example.com"}, {"password", "Velto#2024"}});
	ASSERT_TRUE(login.has_value());
	const QByteArray loginSession = accounts_session_of(*login);
	backend.stop();

	auto next = nextRun();
	struct Case {
		const char *what;
		QByteArray cookie;
		int status;
	};
	// The cookie has to be picked out by name from among others. The right value under another
	// name is refused just like a missing or empty one.
	const Case cases[] = {
		{"the sign-up's session", "QUIB_SES=" + session, 200},
		{"the login's session among other cookies", "a=1; QUIB_SES=" + loginSession + "; b=2", 200},
		{"a session never issued", "QUIB_SES=" + session.left(session.size() - 1) + "x", 401},
		{"an empty session", "QUIB_SES=", 401},
		{"another cookie only", "QUIB_CHK=" + session, 401},
		{"no cookie", {}, 401},
	};
	// Collects the token of each accepted refresh. The two accepted rows must add two different
	// entries, so a refresh that hands out a fixed token is caught at the end.
	QSet<QString> tokens;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const auto answer = accounts_refresh(next->baseUrl(), c.cookie);
		ASSERT_TRUE(answer.has_value());
		EXPECT_EQ(answer->status, c.status);
		if (c.status != 200)
			continue;
		const QString token = answer->body.value("token").toString();
		EXPECT_FALSE(token.isEmpty());
		EXPECT_NE(token, joined->body.value("token").toString()) << "a new token";
		tokens.insert(token);
		EXPECT_EQ(answer->body.value("userCode").toString(), joined->body.value("userCode").toString());
	}
	EXPECT_EQ(tokens.size(), 2);

	// Its accounts came along too.
	const auto again = accounts_post(next->baseUrl(), Backend::emailSignupPath(),
					 accounts_signup_body("ko@example.com", "Velto#2024"));
	ASSERT_TRUE(again.has_value());
	EXPECT_EQ(again->body.value("code").toInt(), 2120);
	// The code tells more than the status, which is 400 either way: 1210 means that the account
	// was found and its password compared, where a lost account would give 1110.
	const auto wrong = accounts_post(next->baseUrl(), Backend::emailLoginPath(),
					 {{"email", "ko@example.com"}, {"password", "Velto#2023"}});
	ASSERT_TRUE(wrong.has_value());
	EXPECT_EQ(wrong->body.value("code").toInt(), 1210);
}

// The two accounts share one password on purpose. If salts were reused or left out, their stored
// entries would match, and the count of different salts at the end would be 1.
TEST_F(EmailAccountsTest, TheFileIsOwnerOnlyAndHoldsOnlyASaltedHashOfThePassword)
{
	// A back end as a run starts it, with the default strength.
	backend.stop();
	// No setPasswordIterations() here: the number of rounds is part of what is checked below.
	Backend strong;
	ASSERT_TRUE(strong.useAccountsFile(file));
	ASSERT_GT(strong.start(), 0);
	const QString password = "Plain#Text99";
	// Half a second of hashing alone takes far longer on a machine a suite
	// loads; the bound is not what this case is about.
	const auto first = accounts_post(strong.baseUrl(), Backend::emailSignupPath(),
					 accounts_signup_body("one@example.com", password), 60s);
	const auto second = accounts_post(strong.baseUrl(), Backend::emailSignupPath(),
					  accounts_signup_body("two@example.com", password), 60s);
	ASSERT_TRUE(first.has_value() && second.has_value());
	ASSERT_EQ(first->status, 200);
	ASSERT_EQ(second->status, 200);

	EXPECT_EQ(accounts_mode(file), 0600);
	EXPECT_EQ(accounts_mode(QFileInfo(file).absolutePath()), 0700);
	EXPECT_TRUE(
		QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden).contains("accounts.json"));
	// QDir::Hidden makes names that start with a dot count too, so a leftover temporary file is
	// noticed under such a name as well.
	EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1)
		<< "no temporary file left";

	const QByteArray text = vto::test::readFile(file);
	ASSERT_FALSE(text.isEmpty());
	// The password is also looked for as base64 and hex, since a store could hold it in either
	// form without the plain text showing up.
	for (const QByteArray &secret :
	     {password.toUtf8(), password.toUtf8().toBase64(), password.toUtf8().toHex(), accounts_session_of(*first),
	      accounts_session_of(*second), first->body.value("token").toString().toUtf8()}) {
		SCOPED_TRACE(secret.toStdString());
		EXPECT_FALSE(text.contains(secret));
	}

	// Each account: its own salt, and the PBKDF2 of the password under it.
	const QJsonArray stored = QJsonDocument::fromJson(text).object().value("accounts").toArray();
	ASSERT_EQ(stored.size(), 2);
	QSet<QString> salts;
	for (const QJsonValue &value : stored) {
		const QJsonObject account = value.toObject();
		const QByteArray salt = QByteArray::fromBase64(account.value("salt").toString().toLatin1());
		const QByteArray hash = QByteArray::fromBase64(account.value("hash").toString().toLatin1());
		EXPECT_EQ(account.value("kdf").toString(), "pbkdf2-hmac-sha256");
		EXPECT_GE(salt.size(), 16);
		EXPECT_GE(account.value("iterations").toInt(), 100000);
		// Recomputed from the stored salt, rounds and hash length alone, as a later run has to do
		// it. A mismatch would mean that the entry cannot verify its own password.
		EXPECT_EQ(hash, vto::backend::pbkdf2HmacSha256(password.toUtf8(), salt,
							       account.value("iterations").toInt(), int(hash.size())));
		salts.insert(account.value("salt").toString());
	}
	EXPECT_EQ(salts.size(), 2);
}

// A folder the user named for the store keeps its mode; only one the store
// has to make is made owner-only.
TEST_F(EmailAccountsTest, AnExistingFolderOfTheStoreKeepsItsMode)
{
	backend.stop();
	const QString shared = vto::test::makeTempDir("named");
	// Set explicitly, so the starting mode depends neither on the umask nor on how the temporary
	// folder was made. It has to differ from 0700, or a change by the store would go unseen.
	ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0755), 0);
	Backend named;
	named.setPasswordIterations(k_test_rounds);
	// The file goes straight into the existing folder, with no missing folder in between as in the
	// fixture's path.
	ASSERT_TRUE(named.useAccountsFile(shared + "/accounts.json"));
	ASSERT_GT(named.start(), 0);
	const auto joined = accounts_post(named.baseUrl(), Backend::emailSignupPath(),
					  accounts_signup_body("kim@example.com", "Velto#2024"));
	ASSERT_TRUE(joined.has_value());
	ASSERT_EQ(joined->status, 200);
	EXPECT_EQ(accounts_mode(shared + "/accounts.json"), 0600);
	EXPECT_EQ(accounts_mode(shared), 0755) << "the user's folder was changed";
}

TEST_F(EmailAccountsTest, AnUnreadableStoreIsLeftAsItIsAndSignUpsAreRefused)
{
	backend.stop();
	// Written only after the fixture's back end has stopped, so that it cannot write over the
	// damaged text.
	ASSERT_TRUE(vto::test::writeFile(file, "{ not an account store"));
	Backend broken;
	QString why;
	// A failed load reports false and a reason that names the file, yet the back end can still be
	// started. It then answers sign-ups with 500 instead of beginning an empty store over the old
	// one.
	EXPECT_FALSE(broken.useAccountsFile(file, &why));
	EXPECT_TRUE(why.contains(file)) << why.toStdString();
	ASSERT_GT(broken.start(), 0);
	const auto answer = accounts_post(broken.baseUrl(), Backend::emailSignupPath(),
					  accounts_signup_body("new@example.com", "Velto#2024"));
	ASSERT_TRUE(answer.has_value());
	EXPECT_EQ(answer->status, 500);
	EXPECT_TRUE(accounts_session_of(*answer).isEmpty());
	// Compared after the refused sign-up, so this covers the request as well as the load: neither
	// may have touched the file.
	EXPECT_EQ(vto::test::readFile(file), "{ not an account store");
}

TEST_F(EmailAccountsTest, AScriptStillAnswersBeforeTheAccountsWithItsCookies)
{
	// The reply carries two Set-Cookie headers with the same name. Both must reach the client as
	// separate cookies; a map of headers with one value per name would lose one.
	backend.script(Backend::emailSignupPath(),
		       {{200,
			 R"({"userCode":"5","token":"t"})",
			 0,
			 false,
			 {{"Set-Cookie", "QUIB_SES=scripted-1; Path=/"}, {"Set-Cookie", "QUIB_CHK=scripted-2"}}}});
	const auto answer =
		accounts_post(base(), Backend::emailSignupPath(), accounts_signup_body("s@example.com", "Velto#2024"));
	ASSERT_TRUE(answer.has_value());
	EXPECT_EQ(answer->status, 200);
	EXPECT_EQ(answer->body.value("userCode").toString(), "5");
	ASSERT_EQ(answer->cookies.size(), 2);
	EXPECT_EQ(accounts_session_of(*answer), "scripted-1");
	EXPECT_EQ(backend.accounts().accountCount(), 0) << "the script answered, not the accounts";
}

// Runs a chain of changes in which each new password is the next one's old password: Velto#2024,
// Second#2025, Third#2026, Fourth#2027. The order of the rows therefore matters, and one failed
// change would break those after it.
TEST_F(EmailAccountsTest, APasswordChangeTakesEffectForLoginsNowAndInTheNextRun)
{
	const auto joined = accounts_post(base(), Backend::emailSignupPath(),
					  accounts_signup_body("ana@example.com", "Velto#2024"));
	ASSERT_TRUE(joined.has_value());
	ASSERT_EQ(joined->status, 200);

	// The studio sends the token of its stored login; the session cookie,
	// a refreshed token and the development path serve as well.
	const QByteArray joinToken = joined->body.value("token").toString().toUtf8();
	// Fetched before the first change but used in the third, so it also shows that a password
	// change does not end the tokens already given out.
	const auto refreshed = accounts_refresh(base(), "QUIB_SES=" + accounts_session_of(*joined));
	ASSERT_TRUE(refreshed.has_value());
	ASSERT_EQ(refreshed->status, 200);
	struct Change {
		const char *what;
		QByteArray session;
		bool dev;
		QString from, to;
	};
	const Change changes[] = {
		{"the sign-up's token", joinToken, false, "Velto#2024", "Second#2025"},
		{"the sign-up's session cookie", accounts_session_of(*joined), false, "Second#2025", "Third#2026"},
		{"a refreshed token, development path", refreshed->body.value("token").toString().toUtf8(), true,
		 "Third#2026", "Fourth#2027"},
	};
	for (const Change &c : changes) {
		SCOPED_TRACE(c.what);
		ASSERT_FALSE(c.session.isEmpty());
		const auto answer = accounts_change_password(base(), c.session, accounts_pw_body(c.from, c.to), c.dev);
		ASSERT_TRUE(answer.has_value());
		ASSERT_EQ(answer->status, 200) << QJsonDocument(answer->body).toJson().toStdString();
		// The default of -1 tells a reply without "code" from one whose code is 0; plain toInt()
		// gives 0 for both.
		EXPECT_EQ(answer->body.value("code").toInt(-1), 0);
		EXPECT_EQ(accounts_login_status(base(), "ana@example.com", c.to), 200);
		// The replaced password must stop working at once, in the same run, not just after a
		// reload.
		EXPECT_EQ(accounts_login_status(base(), "ana@example.com", c.from), 400);
	}
	backend.stop();

	auto next = nextRun();
	EXPECT_EQ(accounts_login_status(next->baseUrl(), "ana@example.com", "Fourth#2027"), 200);
	for (const char *old : {"Velto#2024", "Second#2025", "Third#2026"}) {
		SCOPED_TRACE(old);
		EXPECT_EQ(accounts_login_status(next->baseUrl(), "ana@example.com", old), 400);
	}
	// The tokens were remembered, the new password was not kept in the clear.
	const auto again =
		accounts_change_password(next->baseUrl(), joinToken, accounts_pw_body("Fourth#2027", "Fifth#2028"));
	ASSERT_TRUE(again.has_value());
	EXPECT_EQ(again->status, 200);
	const QByteArray text = vto::test::readFile(file);
	for (const QByteArray &secret : {QByteArray("Fifth#2028"), QByteArray("Fourth#2027"), joinToken})
		EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
}

// Each row sends one change that must be refused. Afterwards both accounts are checked, since the
// rows with the other session act on the second account and not on the first.
TEST_F(EmailAccountsTest, APasswordChangeThatCannotBeAcceptedLeavesThePasswordAsItWas)
{
	const auto joined = accounts_post(base(), Backend::emailSignupPath(),
					  accounts_signup_body("ben@example.com", "Velto#2024"));
	const auto other =
		accounts_post(base(), Backend::emailSignupPath(), accounts_signup_body("cy@example.com", "Other#2024"));
	ASSERT_TRUE(joined.has_value() && other.has_value());
	ASSERT_EQ(joined->status, 200);
	ASSERT_EQ(other->status, 200);
	const QByteArray token = joined->body.value("token").toString().toUtf8();
	const QByteArray otherToken = other->body.value("token").toString().toUtf8();

	struct Case {
		const char *what;
		QByteArray session; // null: no cookie
		QByteArray body;
		std::optional<QByteArray> key;
		int status, code;
	};
	const QByteArray key = vto::backend::testGatewayKey();
	const QString twenty = "Abcdefghij123456789!";
	// The codes name the layer that refused: 401 for the signature or session, 400 for a body that
	// is not a JSON object, 1210 for the old password, 2400 for the new one. The other account's
	// session is valid, so its row fails at the old password: that account's is "Other#2024". The
	// session never issued differs from the real one in its last character, "x", or "y" where the
	// real one already ends in "x".
	const Case cases[] = {
		{"a wrong old password", token, accounts_pw_body("Velto#2025", "Newer#2030"), key, 400, 1210},
		{"the old password in other letters", token, accounts_pw_body("velto#2024", "Newer#2030"), key, 400,
		 1210},
		{"no old password", token, R"({"newPw":"Newer#2030"})", key, 400, 1210},
		{"another account's session", otherToken, accounts_pw_body("Velto#2024", "Newer#2030"), key, 400, 1210},
		{"a new password of seven", token, accounts_pw_body("Velto#2024", "Abc123!"), key, 400, 2400},
		{"a new password of twenty-one", token, accounts_pw_body("Velto#2024", twenty + "x"), key, 400, 2400},
		{"a new password without a digit", token, accounts_pw_body("Velto#2024", "Abcdefg!"), key, 400, 2400},
		{"a new password without a symbol", token, accounts_pw_body("Velto#2024", "Abcdefg1"), key, 400, 2400},
		{"a new password with a blank", token, accounts_pw_body("Velto#2024", "Abc 1234!"), key, 400, 2400},
		{"no new password", token, R"({"oldPw":"Velto#2024"})", key, 400, 2400},
		{"a form body", token, "oldPw=Velto%232024&newPw=Newer%232030", key, 400, 400},
		{"a JSON array", token, R"(["Velto#2024","Newer#2030"])", key, 400, 400},
		{"cut-off JSON", token, R"({"oldPw":"Velto#2024","newPw":"Newer#20)", key, 400, 400},
		{"an empty body", token, "", key, 400, 400},
		{"no cookie", QByteArray(), accounts_pw_body("Velto#2024", "Newer#2030"), key, 401, 401},
		{"an empty session", "", accounts_pw_body("Velto#2024", "Newer#2030"), key, 401, 401},
		{"a session never issued", token.left(token.size() - 1) + (token.endsWith('x') ? "y" : "x"),
		 accounts_pw_body("Velto#2024", "Newer#2030"), key, 401, 401},
		{"signed with another key", token, accounts_pw_body("Velto#2024", "Newer#2030"), "not-the-" + key, 401,
		 401},
		{"unsigned", token, accounts_pw_body("Velto#2024", "Newer#2030"), std::nullopt, 401, 401},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const auto answer = accounts_change_password(base(), c.session, c.body, false, c.key);
		ASSERT_TRUE(answer.has_value());
		EXPECT_EQ(answer->status, c.status);
		EXPECT_EQ(answer->body.value("code").toInt(), c.code);
		EXPECT_FALSE(answer->body.value("message").toString().isEmpty());
	}

	EXPECT_EQ(accounts_login_status(base(), "ben@example.com", "Velto#2024"), 200);
	EXPECT_EQ(accounts_login_status(base(), "cy@example.com", "Other#2024"), 200);
	// Passwords that the refused rows tried to set. A change that was stored in spite of its error
	// answer would let one of them log in.
	for (const QString &tried : {QString("Newer#2030"), QString("Abc123!"), QString("Abcdefg!"), twenty + "x"}) {
		SCOPED_TRACE(tried.toStdString());
		EXPECT_EQ(accounts_login_status(base(), "ben@example.com", tried), 400);
		EXPECT_EQ(accounts_login_status(base(), "cy@example.com", tried), 400);
	}
	// The session is still good for a change that can be accepted.
	const auto accepted = accounts_change_password(base(), token, accounts_pw_body("Velto#2024", twenty));
	ASSERT_TRUE(accepted.has_value());
	EXPECT_EQ(accepted->status, 200);
}

// Makes an older store out of a current one: it signs up, stops the back end, takes one field out
// of the file and loads it again.
TEST_F(EmailAccountsTest, AStoreFromBeforeTokensWereKeptStillLoadsItsAccountsAndSessions)
{
	const auto joined = accounts_post(base(), Backend::emailSignupPath(),
					  accounts_signup_body("dee@example.com", "Velto#2024"));
	ASSERT_TRUE(joined.has_value());
	ASSERT_EQ(joined->status, 200);
	backend.stop();
	QJsonObject store = QJsonDocument::fromJson(vto::test::readFile(file)).object();
	QJsonArray list = store.value("accounts").toArray();
	ASSERT_EQ(list.size(), 1);
	QJsonObject account = list[0].toObject();
	// If the field had another name, the removal below would do nothing and the rest would test an
	// ordinary store.
	ASSERT_TRUE(account.contains("tokenDigests"));
	account.remove("tokenDigests");
	// Qt's JSON values are copies, so the edit has to be put back level by level: the account into
	// the list, then the list into the store.
	list[0] = account;
	store["accounts"] = list;
	ASSERT_TRUE(vto::test::writeFile(file, QJsonDocument(store).toJson()));

	auto next = nextRun();
	EXPECT_EQ(accounts_login_status(next->baseUrl(), "dee@example.com", "Velto#2024"), 200);
	const QByteArray token = joined->body.value("token").toString().toUtf8();
	// Tried before the session on purpose. Being refused, it leaves "Velto#2024" in force, which
	// the next change needs as its old password.
	const auto byToken =
		accounts_change_password(next->baseUrl(), token, accounts_pw_body("Velto#2024", "Newer#2030"));
	ASSERT_TRUE(byToken.has_value());
	EXPECT_EQ(byToken->status, 401) << "its tokens were not kept";
	const auto bySession = accounts_change_password(next->baseUrl(), accounts_session_of(*joined),
							accounts_pw_body("Velto#2024", "Newer#2030"));
	ASSERT_TRUE(bySession.has_value());
	EXPECT_EQ(bySession->status, 200);
}

// The rounds are kept with each account, so changing the setting does not lock out those hashed
// earlier. Here an account made with 3 rounds is used by a run set to 7.
TEST_F(EmailAccountsTest, EachStoredPasswordKeepsTheRoundsItWasHashedWith)
{
	const auto joined = accounts_post(base(), Backend::emailSignupPath(),
					  accounts_signup_body("eve@example.com", "Velto#2024"));
	ASSERT_TRUE(joined.has_value());
	ASSERT_EQ(joined->status, 200);
	backend.stop();
	// Reads the file anew on each call, so the same helper shows the entry before and after the
	// change. Unless there is exactly one account it gives an empty object, whose rounds read as
	// 0.
	const auto stored = [this] {
		const QJsonArray list =
			QJsonDocument::fromJson(vto::test::readFile(file)).object().value("accounts").toArray();
		return list.size() == 1 ? list[0].toObject() : QJsonObject{};
	};
	// The rounds come from the caller, not from the entry, so this proves what the hash was really
	// made with and not just what the file claims. The check for an empty hash matters: a
	// derivation of length 0 would equal it.
	const auto hashedWith = [](const QJsonObject &account, const QString &password, int rounds) {
		const QByteArray salt = QByteArray::fromBase64(account.value("salt").toString().toLatin1());
		const QByteArray hash = QByteArray::fromBase64(account.value("hash").toString().toLatin1());
		return !hash.isEmpty() &&
		       hash == vto::backend::pbkdf2HmacSha256(password.toUtf8(), salt, rounds, int(hash.size()));
	};
	EXPECT_EQ(stored().value("iterations").toInt(), k_test_rounds);
	EXPECT_TRUE(hashedWith(stored(), "Velto#2024", k_test_rounds));

	// A run with another count still checks the stored password with its
	// own; a password set in that run takes the run's count.
	Backend later;
	later.setPasswordIterations(k_test_rounds + 4);
	ASSERT_TRUE(later.useAccountsFile(file));
	ASSERT_GT(later.start(), 0);
	// A wrong password is tried as well, to show that the stored entry is really compared in this
	// run and not just waved through.
	EXPECT_EQ(accounts_login_status(later.baseUrl(), "eve@example.com", "Velto#2025"), 400);
	EXPECT_EQ(accounts_login_status(later.baseUrl(), "eve@example.com", "Velto#2024"), 200);
	const auto changed = accounts_change_password(later.baseUrl(), accounts_session_of(*joined),
						      accounts_pw_body("Velto#2024", "Later#2030"));
	ASSERT_TRUE(changed.has_value());
	EXPECT_EQ(changed->status, 200);
	// Read while the back end is still running: the change must be in the file by the time it has
	// been answered, not only after a stop.
	EXPECT_EQ(stored().value("iterations").toInt(), k_test_rounds + 4);
	EXPECT_TRUE(hashedWith(stored(), "Later#2030", k_test_rounds + 4));
	EXPECT_EQ(accounts_login_status(later.baseUrl(), "eve@example.com", "Later#2030"), 200);
	EXPECT_EQ(accounts_login_status(later.baseUrl(), "eve@example.com", "Velto#2024"), 400);
}

// Runs the back end as a separate process and follows it through its output. All that it prints is
// gathered in one buffer and searched for secrets at the end.
TEST(EmailAccountsProgram, KeepsAccountsInTheUsersDataFolderAndPrintsNoSecret)
{
	vto::test::app();
	const QString settings = vto::test::makeTempDir("program") + "/service-settings.ini";
	// The program is not told where the accounts go; it inherits this variable and has to arrive
	// at the same path. Were the variable empty, the path would start at the root, hence the check
	// that follows.
	const QString expectedFile = qEnvironmentVariable("XDG_DATA_HOME") + "/VeltoCast/local-backend/accounts.json";
	ASSERT_FALSE(qEnvironmentVariable("XDG_DATA_HOME").isEmpty());
	QProcess program;
	program.start(vto::test::buildPath(VELTO_BACKEND_PROGRAM),
		      {"--settings", settings, "--password-iterations", QString::number(k_test_rounds)});
	ASSERT_TRUE(program.waitForStarted(5000)) << program.errorString().toStdString();
	QByteArray out;
	vto::test::waitUntil(
		[&] {
			// Each read takes the bytes out of the process's buffer, so they are appended. The
			// first line is the address to send requests to, and it may arrive in pieces.
			out += program.readAllStandardOutput();
			return out.contains('\n');
		},
		10s);
	const QString base = QString::fromUtf8(out.left(out.indexOf('\n')));
	ASSERT_TRUE(base.startsWith("http://127.0.0.1:")) << base.toStdString();

	const QString password = "Shown#Never42";
	const auto joined =
		accounts_post(base, Backend::emailSignupPath(), accounts_signup_body("p@example.com", password));
	ASSERT_TRUE(joined.has_value());
	ASSERT_EQ(joined->status, 200);
	const auto login =
		accounts_post(base, Backend::emailLoginPath(), {{"email", "p@example.com"}, {"password", password}});
	ASSERT_TRUE(login.has_value());
	const QByteArray session = accounts_session_of(*login);
	const auto refreshed = accounts_refresh(base, "QUIB_SES=" + session);
	ASSERT_TRUE(refreshed.has_value());
	EXPECT_EQ(refreshed->status, 200);
	const QString changed = "Changed#Never43";
	const auto change = accounts_change_password(base, login->body.value("token").toString().toUtf8(),
						     accounts_pw_body(password, changed));
	ASSERT_TRUE(change.has_value());
	EXPECT_EQ(change->status, 200);
	// Each answered request is printed within a moment.
	vto::test::waitUntil(
		[&] {
			// The password change is the last request sent. Waiting for its line gives the program
			// time to print the requests before it stops.
			out += program.readAllStandardOutput();
			return out.contains("PUT " + Backend::emailPasswordPath().toUtf8());
		},
		10s);
	program.terminate();
	program.waitForFinished(5000);
	// Picks up what was printed between the last read and the exit, so the search below covers the
	// whole output.
	out += program.readAllStandardOutput();
	const QByteArray err = program.readAllStandardError();

	EXPECT_TRUE(out.contains("POST " + Backend::emailSignupPath().toUtf8())) << out.toStdString();
	EXPECT_TRUE(out.contains("GET " + Backend::sessionPath().toUtf8())) << out.toStdString();
	EXPECT_EQ(accounts_mode(expectedFile), 0600);
	const QJsonArray stored =
		QJsonDocument::fromJson(vto::test::readFile(expectedFile)).object().value("accounts").toArray();
	ASSERT_EQ(stored.size(), 1);
	// Shows that the command line option reached the hashing: 3 rounds, as passed above.
	EXPECT_EQ(stored[0].toObject().value("iterations").toInt(), k_test_rounds);
	for (const QByteArray &secret :
	     {password.toUtf8(), changed.toUtf8(), login->body.value("token").toString().toUtf8(), session,
	      accounts_session_of(*joined), joined->body.value("token").toString().toUtf8(),
	      refreshed->body.value("token").toString().toUtf8(), QByteArray("p@example.com")}) {
		SCOPED_TRACE(secret.toStdString());
		// An empty byte array is contained in any other, so a value that was never received would
		// look like a leak. This stops with the real cause instead.
		ASSERT_FALSE(secret.isEmpty());
		EXPECT_FALSE(out.contains(secret)) << out.toStdString();
		EXPECT_FALSE(err.contains(secret)) << err.toStdString();
		// The address must stay out of the output but is not looked for in the file, where an
		// account's address may stand. Passwords, sessions and tokens may be in neither.
		if (secret != "p@example.com") {
			EXPECT_FALSE(vto::test::readFile(expectedFile).contains(secret));
		}
	}
}

} // namespace
