// The back end program trusts only sessions it gave out and that still
// hold: an invented cookie, a logged-out session and an expired one are
// refused on every route of a user's records, and nothing of theirs is
// kept; two accounts never see each other's destinations.

#include "velto-backend/backend.h"
#include "velto-backend/destinations.h"

#include "backend-process.h"

#include <libwebfetch/webfetch.h>

#include <harness/test-env.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkCookie>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using vto::backend::Backend;
using vto::backend::Destinations;
using vto::backend::test::BackendProcess;

namespace {

// Starts the back end through BackendProcess on a temporary data folder and sends it signed
// requests whose QUIB_SES cookie decides the answer. trust_sign_up makes an account, trust_send
// does one request and waits for its reply, and trust_expect_refused tries a set of cookies on the
// routes of trust_user_routes, comparing digests of the data folder before and after. The tests
// differ in how a cookie comes to be refused: made up, logged out, or expired in the stored
// accounts. An account must exist before trust_expect_refused is called, since it needs a folder
// that already holds files.
constexpr const char *k_trust_password = "Trusted#2024";

struct TrustAnswer {
	// Stays -1 when no reply came in time, which no HTTP status equals, so a status check fails
	// instead of passing by chance.
	int status = -1;
	// Empty when the reply is a JSON array or no JSON at all; list() reads the raw bytes again for
	// the array case.
	QJsonObject body;
	QByteArray raw;
	QByteArray session; // the "QUIB_SES" it set
	// A reply that is not an array also gives an empty list, so check the status before taking
	// emptiness as an answer.
	QJsonArray list() const { return QJsonDocument::fromJson(raw).array(); }
};

struct TrustRequest {
	int method = vto::http::Request::Get;
	QString path;
	QByteArray body;
	// Wins over body: trust_send looks at the form first and then leaves the body out.
	bool form = false; // a contact-us form instead of the body
};

TrustAnswer trust_send(const QString &base, const TrustRequest &r, const QByteArray &cookie)
{
	vto::http::Request request;
	request.method(r.method)
		.hmacUrl(QUrl(base + r.path), vto::backend::testGatewayKey())
		.additional([](QNetworkRequest &sent) {
			// Manual handling keeps Qt's cookie jar out of both directions. Otherwise a session
			// set by one reply could travel with the next request and a made-up cookie would not
			// be tested alone.
			sent.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
			sent.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
		})
		.workInMainThread()
		.timeout(10000);
	// With an empty cookie no Cookie header is sent at all, as sign-up and sign-in need.
	if (!cookie.isEmpty())
		request.rawHeader("Cookie", cookie);
	if (r.form)
		request.form("attachedFiles", QString(), false)
			.form("replyEmailAddress", "asker@example.com", false)
			.form("questionType", "ER", false)
			.form("serviceType", "ETC", false)
			.form("question", "Is this kept?", false);
	else if (!r.body.isEmpty())
		request.body(r.body).jsonContentType();
	// Shared with the callback, so a reply that comes after the wait has ended still writes to
	// live memory.
	auto answer = std::make_shared<std::optional<TrustAnswer>>();
	request.result([answer](const vto::http::Reply &reply) {
		TrustAnswer got{reply.statusCode(), QJsonDocument::fromJson(reply.data()).object(), reply.data(), {}};
		// Only the value is kept, without the cookie's name; callers put "QUIB_SES=" in front
		// themselves, as they also do for a token.
		for (const QNetworkCookie &cookie :
		     reply.header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>())
			if (cookie.name() == "QUIB_SES")
				got.session = cookie.value();
		*answer = got;
	});
	vto::http::request(request);
	// The wait is longer than the request's own 10 seconds, so a request that times out can still
	// report its end here.
	vto::test::waitUntil([&] { return answer->has_value(); }, 15s);
	return answer->value_or(TrustAnswer{});
}

QByteArray trust_json(const QJsonObject &object)
{
	return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray trust_channel(const QString &name)
{
	// The stream key follows the name, so "Mine" is stored with the key "Mine-key" and two
	// destinations differ in both.
	return trust_json({{"customData", QJsonObject{{"platform", "Custom RTMP"},
						      {"displayLine1", name},
						      {"channelRtmpUrl", "rtmp://127.0.0.1:1935/live"},
						      {"streamKey", name + "-key"}}}});
}

// A signed-up account: its session cookie and the token the studio sends.
struct TrustAccount {
	QByteArray session;
	QByteArray token;
};

TrustAccount trust_sign_up(const QString &base, const QString &email)
{
	const TrustAnswer joined = trust_send(base,
					      {vto::http::Request::Post, Backend::emailSignupPath(),
					       trust_json({{"email", email},
							   {"password", k_trust_password},
							   {"nickname", "Trusted"},
							   {"agreement", true}})},
					      {});
	// EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
	// function that returns one. After a failure the caller goes on with an empty session and
	// token.
	EXPECT_EQ(joined.status, 200) << trust_json(joined.body).toStdString();
	// The session comes from the Set-Cookie header and the token from the JSON body. Either one is
	// accepted as the value of QUIB_SES.
	return {joined.session, joined.body.value("token").toString().toUtf8()};
}

// Every route that reads or writes a user's records, with a body it takes.
QList<TrustRequest> trust_user_routes()
{
	const QByteArray item = trust_json(
		{{"livePlatform",
		  QJsonObject{{"platform", "CUSTOM"}, {"streamUrl", "rtmp://127.0.0.1/live"}, {"streamKey", "k"}}}});
	constexpr int Get = vto::http::Request::Get, Post = vto::http::Request::Post, Put = vto::http::Request::Put,
		      Delete = vto::http::Request::Delete;
	// The numbers in these paths need not name anything that exists: the expected answer is 401
	// and not 404, so the session has to be judged before the record is looked up. A new route on
	// a user's records belongs in this list, or the refusal tests pass it by.
	return {
		{Get, Destinations::v1Path()},
		{Get, Destinations::v2Path()},
		{Post, Destinations::v2Path(), trust_channel("Invented")},
		{Put, Destinations::v2ItemPath(Destinations::k_first_seq), trust_channel("Changed")},
		{Delete, Destinations::v2ItemPath(Destinations::k_first_seq)},
		{Post, "/partner/torvu/service/zibbo/token"},
		{Get, "/partner/torvu/service/zibbo/channel/list"},
		{Get, "/partner/zorp/service/zrb-demo/channel/list"},
		{Post, "/partner/zorp/service/zrb-demo/zbc-0/live", trust_json({{"title", "Invented"}})},
		{Post, "/live/direct/v2/start", item},
		{Post, "/live/start", trust_json({{"livePlatformList", QJsonArray{}}})},
		{Post, "/live/direct/v2/301/end"},
		{Post, "/live/301/end"},
		{Post, "/live/301/simulcast", trust_json({{"simulcastSeq", 201}, {"livePlatform", "CUSTOM"}})},
		{Post, "/live/direct/v2/301/heartbeat"},
		{Post, "/live/301/token", trust_json({{"simulcastSeq", 201}, {"accessToken", "yt-1"}})},
		{Put, "/chat/61/write", trust_json({{"messages", QJsonArray{}}})},
		{Get, Backend::zrb2bConfigPath("zrb-demo")},
		{Post, Backend::contactPath(), {}, true},
		{Get, Backend::k_lab_catalogue_path},
		{Get, Backend::sessionPath()},
		{Get, Backend::sessionPath(true)},
		{Put, Backend::emailPasswordPath(),
		 trust_json({{"oldPw", k_trust_password}, {"newPw", "Invented#2030"}})},
		{Post, Backend::logoutPath()},
		{Post, Backend::signoutPath(true)},
	};
}

// Every file of the folder and its bytes' digest (the lock aside).
QMap<QString, QByteArray> trust_files(const QString &folder)
{
	QMap<QString, QByteArray> files;
	// Hidden files are asked for by name, since QDirIterator would otherwise leave out dot files
	// and a change in one would go unnoticed.
	QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
	while (it.hasNext()) {
		const QString path = it.next();
		if (!path.endsWith("/.lock"))
			files.insert(path,
				     QCryptographicHash::hash(vto::test::readFile(path), QCryptographicHash::Sha256));
	}
	// Two such maps are equal only when paths and digests agree, so an added, removed, renamed or
	// altered file shows. A file rewritten with the same bytes does not.
	return files;
}

// Each cookie is refused on every route, and the data folder stays as it was.
void trust_expect_refused(const QString &base, const QString &data, const QList<QByteArray> &sessions)
{
	const QMap<QString, QByteArray> before = trust_files(data);
	// Two empty maps would compare equal and the last check would prove nothing, so something must
	// have been stored before.
	ASSERT_FALSE(before.isEmpty());
	for (const QByteArray &session : sessions) {
		for (const TrustRequest &route : trust_user_routes()) {
			SCOPED_TRACE(route.path.toStdString());
			// The session stands beside a second cookie, so the back end has to pick it out of the
			// header. Three cookies on the 25 routes make 75 requests.
			const TrustAnswer answer = trust_send(base, route, "QUIB_SES=" + session + "; QUIB_CHK=chk-1");
			EXPECT_EQ(answer.status, 401) << trust_json(answer.body).toStdString();
		}
	}
	// Compared once after the whole run: a difference tells that some request wrote to the folder,
	// not which one.
	EXPECT_EQ(trust_files(data), before) << "a refused request changed the data folder";
}

class SessionTrustProgram : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		data = vto::test::makeTempDir("data") + "/local-backend";
		// The streamed text is evaluated only when the assertion fails, so stop() does not run
		// after a good start; after a bad one its text becomes the failure message.
		ASSERT_TRUE(backend.start({"--data", data})) << backend.stop().toStdString();
	}
	QString data;
	BackendProcess backend;
};

TEST_F(SessionTrustProgram, AnInventedSessionIsRefusedEverywhereAndKeepsNothing)
{
	// The account is real; the cookies are not its own.
	const TrustAccount real = trust_sign_up(backend.base(), "real@example.com");
	// Gives the account a destination of its own before the refusals, so the folder holds a record
	// that a wrongly accepted request could change.
	ASSERT_EQ(trust_send(backend.base(), {vto::http::Request::Post, Destinations::v2Path(), trust_channel("Mine")},
			     "QUIB_SES=" + real.token)
			  .status,
		  200);
	// Besides a free invention, the real session with one character too many and the first ten
	// characters of the real token: a value must match whole, not by its beginning.
	trust_expect_refused(backend.base(), data, {"invented-session-1", real.session + "x", real.token.left(10)});
	// The routes just tried include logout, sign-out and a password change. Had one of them acted
	// on the real account, this request could fail.
	const TrustAnswer mine =
		trust_send(backend.base(), {vto::http::Request::Get, Destinations::v2Path()}, "QUIB_SES=" + real.token);
	EXPECT_EQ(mine.status, 200) << "the real session still holds";
}

TEST_F(SessionTrustProgram, ALoggedOutSessionAndItsTokensAreRefusedEverywhere)
{
	const TrustAccount gone = trust_sign_up(backend.base(), "gone@example.com");
	const TrustAccount stays = trust_sign_up(backend.base(), "stays@example.com");
	// A refresh hands out a second token of the same sign-in.
	const TrustAnswer refreshed = trust_send(backend.base(), {vto::http::Request::Get, Backend::sessionPath()},
						 "QUIB_SES=" + gone.session);
	ASSERT_EQ(refreshed.status, 200);
	// Read from the refresh's body, so the account now has a session and two tokens that must end
	// together.
	const QByteArray second = refreshed.body.value("token").toString().toUtf8();
	// The studio logs out with its token.
	ASSERT_EQ(
		trust_send(backend.base(), {vto::http::Request::Post, Backend::logoutPath()}, "QUIB_SES=" + gone.token)
			.status,
		200);
	// Only the first token was used to log out, yet the session cookie and the refreshed token are
	// expected to be refused with it.
	trust_expect_refused(backend.base(), data, {gone.session, gone.token, second});
	EXPECT_EQ(
		trust_send(backend.base(), {vto::http::Request::Get, Destinations::v2Path()}, "QUIB_SES=" + stays.token)
			.status,
		200)
		<< "another account's sign-in is not ended";
	// Ended for the next run too.
	backend.stop();
	// Starts on the same folder, so the 401 below must come from what was stored at logout and not
	// from the memory of the ended process. base() is asked again for the new run.
	ASSERT_TRUE(backend.start({"--data", data})) << backend.stop().toStdString();
	EXPECT_EQ(trust_send(backend.base(), {vto::http::Request::Get, Backend::sessionPath()},
			     "QUIB_SES=" + gone.session)
			  .status,
		  401);
}

TEST_F(SessionTrustProgram, AnExpiredSessionIsRefusedEverywhere)
{
	const TrustAccount old = trust_sign_up(backend.base(), "old@example.com");
	// The program must be down while its file is edited: it could otherwise write over the change,
	// and only the next start is sure to read it.
	backend.stop();
	// Its sign-in ended a second ago, as a month without a refresh leaves it.
	const QString file = data + "/accounts.json";
	QJsonObject store = QJsonDocument::fromJson(vto::test::readFile(file)).object();
	QJsonArray list = store.value("accounts").toArray();
	// One sign-up was made on a fresh folder, so the entry changed below is the account under
	// test.
	ASSERT_EQ(list.size(), 1);
	QJsonObject account = list[0].toObject();
	const qint64 past = QDateTime::currentSecsSinceEpoch() - 1;
	for (const char *key : {"sessionExpiries", "tokenExpiries"}) {
		QJsonArray ends = account.value(key).toArray();
		// An absent key reads as an empty array. The loop below would then expire nothing and the
		// test would run with a valid session.
		ASSERT_FALSE(ends.isEmpty()) << key;
		for (qsizetype i = 0; i < ends.size(); ++i)
			ends[i] = past;
		account[key] = ends;
	}
	// Qt's JSON values are copies, so the changed account goes back into the list and the list
	// into the store before anything is written.
	list[0] = account;
	store["accounts"] = list;
	ASSERT_TRUE(vto::test::writeFile(file, QJsonDocument(store).toJson()));

	ASSERT_TRUE(backend.start({"--data", data})) << backend.stop().toStdString();
	trust_expect_refused(backend.base(), data, {old.session, old.token});
	// Sent without a cookie, with the password alone: only the sign-in ran out, the account itself
	// is still there.
	const TrustAnswer again =
		trust_send(backend.base(),
			   {vto::http::Request::Post, Backend::emailLoginPath(),
			    trust_json({{"email", "old@example.com"}, {"password", k_trust_password}})},
			   {});
	EXPECT_EQ(again.status, 200) << "the account signs in anew";
}

TEST_F(SessionTrustProgram, TwoAccountsNeverSeeOrChangeEachOthersDestinations)
{
	const TrustAccount ann = trust_sign_up(backend.base(), "ann@example.com");
	const TrustAccount bob = trust_sign_up(backend.base(), "bob@example.com");
	const TrustAnswer added =
		trust_send(backend.base(), {vto::http::Request::Post, Destinations::v2Path(), trust_channel("Ann's")},
			   "QUIB_SES=" + ann.token);
	ASSERT_EQ(added.status, 200);
	const int seq = added.body.value("customUserDataSeq").toInt();

	// Bob, by his session and by his token alike.
	for (const QByteArray &own : {bob.session, bob.token}) {
		const QByteArray cookie = "QUIB_SES=" + own;
		const TrustAnswer listed =
			trust_send(backend.base(), {vto::http::Request::Get, Destinations::v2Path()}, cookie);
		EXPECT_EQ(listed.status, 200);
		EXPECT_TRUE(listed.list().isEmpty()) << listed.raw.toStdString();
		// Ann's item answers Bob with 404, as a number that does not exist would, rather than with
		// a refusal that confirms it is there.
		EXPECT_EQ(trust_send(backend.base(),
				     {vto::http::Request::Put, Destinations::v2ItemPath(seq), trust_channel("Bob's")},
				     cookie)
				  .status,
			  404);
		EXPECT_EQ(
			trust_send(backend.base(), {vto::http::Request::Delete, Destinations::v2ItemPath(seq)}, cookie)
				.status,
			404);
	}
	// Ann added the destination with her token and reads it with her session, so both must lead to
	// the same records.
	const TrustAnswer anns = trust_send(backend.base(), {vto::http::Request::Get, Destinations::v2Path()},
					    "QUIB_SES=" + ann.session);
	ASSERT_EQ(anns.status, 200);
	ASSERT_EQ(anns.list().size(), 1) << anns.raw.toStdString();
	// The name tells that neither the change to "Bob's" nor the deletion took effect behind its
	// 404.
	EXPECT_EQ(anns.list()[0].toObject().value("customData").toObject().value("displayLine1").toString(), "Ann's");
}

} // namespace
