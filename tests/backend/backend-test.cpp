// The local back end, seen from a client that signs as the studio does.

#include "velto-backend/backend.h"

#include <libwebfetch/webfetch.h>

#include <harness/process.h>
#include <harness/test-env.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;
using vto::backend::Backend;

namespace {

// An absent Outcome and a bad one are different things: exchange gives no Outcome when no reply
// came at all, while the -1 here is only the value before a reply's own status is stored.
struct Outcome {
	int status = -1;
	QByteArray body;
};

// Sends one request and waits (bounded) for its answer.
std::optional<Outcome> exchange(vto::http::Request request)
{
	// The callback holds its own share of this result. If the wait below gives up first, a late
	// reply still writes into live memory and not into the ended call's stack frame.
	auto outcome = std::make_shared<std::optional<Outcome>>();
	// The request's limit of 5 s is shorter than the 10 s wait, so a request that times out is
	// reported through the callback as a reply before the wait ends. Having a value therefore does
	// not prove that the server answered; the callers check the status as well.
	request.workInMainThread().timeout(5000).result([outcome](const vto::http::Reply &reply) {
		*outcome = Outcome{reply.statusCode(), reply.data()};
	});
	vto::http::request(request);
	vto::test::waitUntil([&] { return outcome->has_value(); }, 10s);
	return *outcome;
}

// Each test gets a new fixture and with it a new Backend, so recorded requests, scripts, sessions
// and sequence numbers do not carry over. The exact counts checked below, such as one request to a
// path, depend on that.
class BackendTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		// A few rounds: what is checked here is the answers, not the hash.
		backend.setPasswordIterations(3);
		// A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
		// server that did not start.
		ASSERT_GT(backend.start(), 0);
	}
	// The path is joined to the base URL as plain text. It must begin with a slash and already be
	// percent-encoded, and it may carry a query, as in
	// "/auth/email/reset/pw?email=table%40example.org".
	QUrl url(const QString &path) const { return QUrl(backend.baseUrl() + path); }

	Backend backend;
};

struct SignatureCase {
	const char *name;
	// An optional and not an empty array, so that sending no signature stays distinct from signing
	// with an empty key.
	std::optional<QByteArray> key; // none: unsigned
	int status;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SignatureCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const SignatureCase &c, std::ostream *os)
{
	*os << c.name;
}

// BackendTest already derives from testing::Test, so only the parameter interface is added here.
// TestWithParam would bring in a second testing::Test base and make the fixture ambiguous.
class BackendSignatureTest : public BackendTest, public testing::WithParamInterface<SignatureCase> {};

TEST_P(BackendSignatureTest, AnswersOnlyRequestsSignedWithItsKey)
{
	const SignatureCase &c = GetParam();
	vto::http::Request request;
	request.method(vto::http::Request::Post).url(url("/veltopc/runapp")).body(QJsonObject{{"a", 1}});
	if (c.key)
		request.hmacKey(*c.key);
	const auto outcome = exchange(request);
	ASSERT_TRUE(outcome.has_value());
	EXPECT_EQ(outcome->status, c.status);

	// The record is read from the server's side, so the test checks both what the client was told
	// and what the server decided. A refused request must still be listed, with signatureOk false
	// and its body parsed.
	const auto received = backend.requestsTo("/veltopc/runapp");
	ASSERT_EQ(received.size(), 1);
	EXPECT_EQ(received.first().signatureOk, c.status == 200);
	// Recorded whether or not it was accepted.
	EXPECT_EQ(received.first().json.value("a").toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, BackendSignatureTest,
			 testing::Values(SignatureCase{"test_key", vto::backend::testGatewayKey(), 200},
					 SignatureCase{"other_key", QByteArray("not-the-key"), 401},
					 SignatureCase{"unsigned", std::nullopt, 401}),
			 [](const testing::TestParamInfo<SignatureCase> &info) {
				 // GoogleTest builds the test's name from this, for example
				 // Keys/BackendSignatureTest.AnswersOnlyRequestsSignedWithItsKey/test_key. The
				 // names must be unique and may hold only letters, digits and underscores.
				 return std::string(info.param.name);
			 });

// No server takes part: signatureValid is called directly on encoded URLs, so the host and port in
// them are never contacted.
TEST(BackendSignature, TamperedOrIncompleteUrlsAreRejected)
{
	const QByteArray key = vto::backend::testGatewayKey();
	const QByteArray good =
		vto::http::buildHmacUrl(QUrl("http://127.0.0.1:1/veltopc/runtime?x=1"), key).toEncoded();
	// The untouched URL has to pass first. If it did not, every rejection below would hold for the
	// wrong reason and prove nothing.
	ASSERT_TRUE(vto::backend::signatureValid(good, key));

	struct Case {
		const char *name;
		QByteArray url;
	};
	// Each variant changes one part of the signed URL and leaves the old signature in place. The
	// new path is one that the back end also answers, so only the signature can tell the two
	// apart.
	QByteArray otherPath = good;
	otherPath.replace("/runtime", "/runapp");
	QByteArray otherQuery = good;
	otherQuery.replace("x=1", "x=2");
	// This puts a digit in front of the pad's value, so a pad of 170 would become 1170. It stays a
	// well-formed number that no longer matches the one that was signed.
	QByteArray otherPad = good;
	otherPad.replace("msgpad=", "msgpad=1");
	const Case cases[] = {
		{"path changed", otherPath},
		{"query changed", otherQuery},
		{"msgpad changed", otherPad},
		{"md missing", good.left(good.indexOf("&md="))},
		{"no signature", "http://127.0.0.1:1/veltopc/runtime"},
	};
	for (const Case &c : cases)
		EXPECT_FALSE(vto::backend::signatureValid(c.url, key)) << c.name;
	// The reverse of the cases above: the URL is intact and only the key differs.
	EXPECT_FALSE(vto::backend::signatureValid(good, "another key"));
}

// Both paths are asked on the same running server. The count of one still holds in the second
// round because requestsTo selects by path.
TEST_F(BackendTest, AppInitAnswersTheDataItWasGivenAndRecordsTheQuery)
{
	backend.setAppInitData(QJsonObject{{"gcc", "US"}});
	for (const bool dev : {false, true}) {
		SCOPED_TRACE(dev ? "development path" : "production path");
		const QString path = vto::backend::Backend::appInitPath(dev);
		vto::http::Request request;
		request.url(url(path))
			.urlParams({{"platformType", "LINUX64"}, {"appType", "VELTO_CAST"}})
			.rawHeader("X-velto-cc", "KR")
			.hmacKey(vto::backend::testGatewayKey());
		const auto outcome = exchange(request);
		ASSERT_TRUE(outcome.has_value());
		ASSERT_EQ(outcome->status, 200);
		EXPECT_EQ(QJsonDocument::fromJson(outcome->body).object().value("gcc").toString(), "US");

		const auto received = backend.requestsTo(path);
		ASSERT_EQ(received.size(), 1);
		const auto &r = received.first();
		EXPECT_EQ(r.method, "GET");
		EXPECT_EQ(r.query.queryItemValue("platformType"), "LINUX64");
		EXPECT_EQ(r.query.queryItemValue("appType"), "VELTO_CAST");
		// The signature travels in the query beside the caller's own parameters, so the recorded
		// query holds them all.
		EXPECT_TRUE(r.query.hasQueryItem("md"));
		// HTTP header names have no case. The header is sent as "X-velto-cc" and looked up in the
		// record by its lower-case name.
		EXPECT_EQ(r.headers.value("x-velto-cc"), "KR");
	}
}

// Three stages share one server: the documents with and without a signature, a path with its own
// key, and a scripted failure. The last stage counts a request made in the first, so their order
// matters.
TEST_F(BackendTest, TheStartUpRoutesAnswerTheirDocumentsAndOnlyTwitchsNeedsNoSignature)
{
	const QJsonObject gpop{{"optional", QJsonObject{{"common", QJsonObject{{"version", 9}}}}}};
	const QJsonObject ingests{{"ingests", QJsonArray{QJsonObject{{"name", "one"}}}}};
	backend.setGpopData(gpop);
	backend.setTwitchIngests(ingests);
	struct Case {
		const char *name;
		QString path;
		bool signed_;
		int status;
		QJsonObject body;
	};
	const Case cases[] = {
		{"configuration, signed", vto::backend::Backend::gpopPath(), true, 200, gpop},
		{"configuration, unsigned", vto::backend::Backend::gpopPath(), false, 401, {}},
		{"Twitch, unsigned", vto::backend::Backend::k_twitch_ingests_path, false, 200, ingests},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		vto::http::Request request;
		request.url(url(c.path));
		if (c.signed_)
			request.hmacKey(vto::backend::testGatewayKey());
		const auto outcome = exchange(request);
		ASSERT_TRUE(outcome.has_value());
		EXPECT_EQ(outcome->status, c.status);
		// The refused case has no expected body in the table, so bodies are compared only for
		// accepted requests.
		if (c.status == 200) {
			EXPECT_EQ(QJsonDocument::fromJson(outcome->body).object(), c.body);
		}
	}

	// A path with a key of its own takes only that key.
	backend.setPathKey(vto::backend::Backend::updateCheckPath(), "pc-key");
	// Once a path has its own key, the general gateway key no longer opens it: "pc-key" gets 200
	// and the gateway key gets 401 on the same URL.
	for (const auto &[key, status] :
	     {std::pair<QByteArray, int>{"pc-key", 200}, {vto::backend::testGatewayKey(), 401}}) {
		vto::http::Request update;
		update.url(url(vto::backend::Backend::updateCheckPath())).hmacKey(key);
		const auto outcome = exchange(update);
		ASSERT_TRUE(outcome.has_value());
		EXPECT_EQ(outcome->status, status) << key.toStdString();
	}

	// A script answers Twitch's list as any other path, signature or not.
	backend.script(vto::backend::Backend::k_twitch_ingests_path, {{503, R"({"error":"down"})"}});
	vto::http::Request twitch;
	twitch.url(url(vto::backend::Backend::k_twitch_ingests_path));
	const auto down = exchange(twitch);
	ASSERT_TRUE(down.has_value());
	EXPECT_EQ(down->status, 503);
	// The two are the unsigned request from the table, answered with the list, and the one just
	// answered 503. Scripted answers are recorded like the others.
	EXPECT_EQ(backend.requestsTo(vto::backend::Backend::k_twitch_ingests_path).size(), 2);
}

// The request is signed correctly, so the 404 is about the path and cannot be a refused signature.
TEST_F(BackendTest, UnknownPathsAreRecordedAndNotFound)
{
	vto::http::Request request;
	request.url(url("/nowhere")).hmacKey(vto::backend::testGatewayKey());
	const auto outcome = exchange(request);
	ASSERT_TRUE(outcome.has_value());
	EXPECT_EQ(outcome->status, 404);
	EXPECT_EQ(backend.requestsTo("/nowhere").size(), 1);
}

TEST_F(BackendTest, ServiceSettingsPointAtItAndAreOwnerOnly)
{
	const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(path));
	// Qt keeps permissions as one hex digit each for owner, current user, group and others. The
	// mask leaves out the current user's digit, which repeats the owner's rights when the test
	// owns the file. Mode 0600 reads as 0x6600 and is masked to 0x6000, which is ReadOwner |
	// WriteOwner; mode 0644 would give 0x6044 and fail.
	EXPECT_EQ(QFileInfo(path).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
	QSettings settings(path, QSettings::IniFormat);
	EXPECT_EQ(settings.value("backend/base_url").toString(), backend.baseUrl());
	EXPECT_EQ(settings.value("backend/gateway_key").toByteArray(), vto::backend::testGatewayKey());
	EXPECT_EQ(settings.value("backend/twitch_ingests_url").toString(), backend.baseUrl() + "/twitch/ingests");
	EXPECT_EQ("http://" + settings.value("laboratory/host").toString(), backend.baseUrl());
}

// ---- Cloud B2B services ----

TEST_F(BackendTest, AServiceConfigurationIsAnsweredToItsSessionOnly)
{
	const QJsonObject config{{"serviceId", "svc-7"},
				 {"serviceSupportUrlPc", QJsonObject{{"faq", "https://help.invalid/faq"}}}};
	backend.setZrb2bServiceConfig("svc-7", config);
	ASSERT_TRUE(backend.signInAs("cfg@example.org", "ses-7"));
	struct Case {
		const char *what;
		QString id;
		QByteArray cookie;
		int status;
		QJsonObject body;
	};
	// The first four cases ask for the same service and differ only in the cookie. The last one
	// has a valid session but an unknown service, and gets 404. The large table further down asks
	// for an unknown service without any session and also expects 404, so that answer does not
	// depend on being signed in.
	const Case cases[] = {
		{"its session", "svc-7", "QUIB_SES=ses-7", 200, config},
		{"no cookie", "svc-7", {}, 401, QJsonObject{{"code", 11001}, {"message", "no valid session"}}},
		{"an empty session", "svc-7", "QUIB_SES=", 401,
		 QJsonObject{{"code", 11001}, {"message", "no valid session"}}},
		{"a session this back end never gave out", "svc-7", "QUIB_SES=ses-8", 401,
		 QJsonObject{{"code", 11001}, {"message", "no valid session"}}},
		{"a service this back end does not serve", "svc-8", "QUIB_SES=ses-7", 404, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		vto::http::Request request;
		request.url(url(Backend::zrb2bConfigPath(c.id))).hmacKey(vto::backend::testGatewayKey());
		// An empty cookie here means that no Cookie header is sent at all. The "QUIB_SES=" case
		// does send the header, with an empty session in it, and must be refused in the same way.
		if (!c.cookie.isEmpty())
			request.rawHeader("Cookie", c.cookie);
		const auto outcome = exchange(request);
		ASSERT_TRUE(outcome.has_value());
		EXPECT_EQ(outcome->status, c.status);
		// An empty expected body means that the body is not compared, as for the 404.
		if (!c.body.isEmpty()) {
			EXPECT_EQ(QJsonDocument::fromJson(outcome->body).object(), c.body);
		}
	}
}

// ---- Laboratory ----

TEST_F(BackendTest, TheLabCatalogueIsSignedAndNamesPackagesItServes)
{
	vto::http::Request unsigned_;
	unsigned_.url(url(Backend::k_lab_catalogue_path));
	const auto refused = exchange(unsigned_);
	ASSERT_TRUE(refused.has_value());
	EXPECT_EQ(refused->status, 401);

	// The catalogue needs two things, and they are added one at a time: unsigned gives 401, signed
	// without a session still gives 401, and signed with a session gives 200. The same request
	// object is used again at the end of the test.
	vto::http::Request request;
	request.url(url(Backend::k_lab_catalogue_path)).hmacKey(vto::backend::testGatewayKey());
	const auto anonymous = exchange(request);
	ASSERT_TRUE(anonymous.has_value());
	EXPECT_EQ(anonymous->status, 401) << "the catalogue is a signed-in user's";

	ASSERT_TRUE(backend.signInAs("lab@example.org", "ses-lab"));
	request.rawHeader("Cookie", "QUIB_SES=ses-lab");
	const auto listed = exchange(request);
	ASSERT_TRUE(listed.has_value());
	ASSERT_EQ(listed->status, 200);
	const QJsonArray labs = QJsonDocument::fromJson(listed->body).array();
	ASSERT_EQ(labs.size(), 1);
	const QJsonObject chat = labs[0].toObject();
	EXPECT_EQ(chat.value("id").toInt(), 1096);
	EXPECT_EQ(chat.value("type").toString(), "ZIPType");
	EXPECT_TRUE(chat.value("needInstall").toBool());
	EXPECT_EQ(chat.value("title").toObject().value("en").toString(), "Remote Message");
	// The link is built from the server's own base URL, so it carries the port of this run. The
	// catalogue names the package even before its bytes are set below.
	const QString package = chat.value("settings").toObject().value("downloadUrl").toString();
	EXPECT_EQ(package, backend.baseUrl() + "/veltopc/laboratory/package/remoteChat.zip");

	// Packages come unsigned, as the studio fetches them; only those set.
	EXPECT_TRUE(backend.setLabPackage("remoteChat.zip", "zip bytes"));
	// A name with a path in it or with a leading dot is refused with false.
	EXPECT_FALSE(backend.setLabPackage("../remoteChat.zip", "x"));
	EXPECT_FALSE(backend.setLabPackage(".hidden.zip", "x"));
	struct Case {
		QString path;
		int status;
		QByteArray body;
	};
	// Only the package that was set is found. A name that was never set and the bare folder path
	// both give 404.
	const Case cases[] = {{"/veltopc/laboratory/package/remoteChat.zip", 200, "zip bytes"},
			      {"/veltopc/laboratory/package/other.zip", 404, {}},
			      {"/veltopc/laboratory/package/", 404, {}}};
	for (const Case &c : cases) {
		vto::http::Request fetch;
		fetch.url(url(c.path));
		const auto got = exchange(fetch);
		ASSERT_TRUE(got.has_value()) << c.path.toStdString();
		EXPECT_EQ(got->status, c.status) << c.path.toStdString();
		if (c.status == 200) {
			EXPECT_EQ(got->body, c.body);
		}
	}

	// Setting a catalogue replaces the whole list, so the built-in entry 1096 must be gone.
	// Comparing the full array checks that.
	const QJsonArray mine{QJsonObject{{"id", 7}, {"type", "ZIPType"}}};
	backend.setLabCatalogue(mine);
	const auto replaced = exchange(request);
	ASSERT_TRUE(replaced.has_value());
	EXPECT_EQ(QJsonDocument::fromJson(replaced->body).array(), mine);
}

// ---- Live session ----

TEST_F(BackendTest, UnscriptedLiveStartsAnswerNumberedSessions)
{
	// Direct and relayed starts draw from one counter: the direct start gets 101 and the relayed
	// one after it gets 102.
	backend.setFirstVideoSeq(101);
	backend.setPublishUrl("rtmp://127.0.0.1:1/live/relay");
	ASSERT_TRUE(backend.signInAs("live@example.org", "ses-1"));
	const QJsonObject item{{"platform", "CUSTOM"}, {"streamUrl", "rtmp://127.0.0.1:1/live"}, {"streamKey", "k"}};
	vto::http::Request direct;
	direct.method(vto::http::Request::Post)
		.url(url("/live/direct/v2/start"))
		.body(QJsonObject{{"livePlatform", item}})
		.rawHeader("Cookie", "QUIB_SES=ses-1; QUIB_CHK=chk-1")
		.hmacKey(vto::backend::testGatewayKey());
	const auto first = exchange(direct);
	ASSERT_TRUE(first.has_value());
	EXPECT_EQ(QJsonDocument::fromJson(first->body).object().value("videoSeq").toInt(), 101);

	// The copy keeps the method, cookies and key of the direct start; only the URL and the body
	// are replaced.
	vto::http::Request relay = direct;
	relay.url(url("/live/start")).body(QJsonObject{{"livePlatformList", QJsonArray{item, item}}});
	const auto second = exchange(relay);
	ASSERT_TRUE(second.has_value());
	const QJsonObject answer = QJsonDocument::fromJson(second->body).object();
	EXPECT_EQ(answer.value("videoSeq").toInt(), 102);
	EXPECT_EQ(answer.value("publishUrl").toString(), "rtmp://127.0.0.1:1/live/relay");
	const QJsonArray platforms = answer.value("livePlatformList").toArray();
	ASSERT_EQ(platforms.size(), 2);
	EXPECT_EQ(platforms[0].toObject().value("streamKey").toString(), "k");
	// The platforms of a relayed start are numbered in list order, here 201 and 202, although a
	// direct start came before.
	EXPECT_EQ(platforms[0].toObject().value("simulcastSeq").toInt(), 201);
	EXPECT_EQ(platforms[1].toObject().value("simulcastSeq").toInt(), 202);
}

TEST_F(BackendTest, ScriptedAnswersComeInTurnWithTheirStatusBodyAndDelay)
{
	// The pattern matches any live number, and all matching paths share one list of answers: 101
	// gets the 500, 102 gets the 200 after 400 ms, and 103 gets the last answer again. The
	// requests carry no cookies, which would mean 401 on an unscripted live path, so a script is
	// answered ahead of the sign-in check.
	backend.script("/live/*/end", {{500, R"({"code": 7})"}, {200, R"({"code": 0})", 400}});
	vto::http::Request request;
	request.method(vto::http::Request::Post).url(url("/live/101/end")).hmacKey(vto::backend::testGatewayKey());
	const auto refused = exchange(request);
	ASSERT_TRUE(refused.has_value());
	EXPECT_EQ(refused->status, 500);
	EXPECT_EQ(QJsonDocument::fromJson(refused->body).object().value("code").toInt(), 7);

	QElapsedTimer clock;
	// The clock starts before the request is sent, so it measures the whole round trip. Only the
	// lower bound is checked, which keeps a slow machine from failing the test.
	clock.start();
	const auto later = exchange(request.url(url("/live/102/end")));
	ASSERT_TRUE(later.has_value());
	EXPECT_EQ(later->status, 200);
	EXPECT_GE(clock.elapsed(), 400) << "answered only after its delay";
	const auto again = exchange(request.url(url("/live/103/end")));
	ASSERT_TRUE(again.has_value());
	EXPECT_EQ(again->status, 200) << "the last answer repeats";
	// Requests are recorded under the path that was really asked for, not under the script's
	// pattern.
	EXPECT_EQ(backend.requestsTo("/live/102/end").size(), 1);
}

TEST_F(BackendTest, ASilentAnswerLeavesTheClientToItsTimeout)
{
	// The last field makes the answer silent: the server takes the request and never replies. The
	// test sends it without exchange, which would set its own 5 s limit and pass on only the
	// status and body, while isTimeout is needed here.
	backend.script("/live/direct/v2/start", {{200, {}, 0, true}});
	auto reply = std::make_shared<std::optional<vto::http::Reply>>();
	vto::http::Request request;
	request.method(vto::http::Request::Post)
		.url(url("/live/direct/v2/start"))
		.hmacKey(vto::backend::testGatewayKey())
		.workInMainThread()
		.timeout(300)
		.result([reply](const vto::http::Reply &r) { *reply = r; });
	vto::http::request(request);
	ASSERT_TRUE(vto::test::waitUntil([&] { return reply->has_value(); }, 5s));
	EXPECT_TRUE((*reply)->isTimeout());
	// The server still holds the request after the client has given up on it.
	EXPECT_EQ(backend.heldCount(), 1);
	EXPECT_EQ(backend.requestsTo("/live/direct/v2/start").size(), 1);
}

// Every path the studio sends to its back end, as the studio sends it: the
// answer has the status and the JSON fields the studio reads from it.
TEST_F(BackendTest, EveryPathTheStudioSendsGetsAnAnswerOfItsShape)
{
	enum Kind { Number, Text, Array, Object };
	struct Field {
		const char *name;
		Kind kind;
	};
	struct Case {
		const char *label;
		int method;
		QString path; // with its query
		QJsonObject body;
		QByteArray cookie;
		int status;
		std::vector<Field> fields;
		// With -1 the value is not compared. Rows that list "code" among their fields then only
		// need it to be a number.
		int code = -1; // "code" when the reply names one
		// The reply is a JSON array at its top level, so it has no fields to check.
		bool listReply = false;
	};
	constexpr int Get = vto::http::Request::Get, Post = vto::http::Request::Post, Put = vto::http::Request::Put;
	const QByteArray session = "QUIB_SES=ses-table-1; QUIB_CHK=chk-table-1";
	const QString prod = "/velto_pc/velto-auth-api", dev = "/velto_pc/auth-api";
	const QJsonObject item{{"platform", "CUSTOM"}, {"streamUrl", "rtmp://127.0.0.1/live"}, {"streamKey", "k1"}};
	const QJsonObject account{
		{"email", "table@example.org"}, {"password", "Tab1e-pass"}, {"nickname", "table"}, {"agreement", true}};
	const std::vector<Field> done{{"code", Number}};
	const std::vector<Field> signedIn{{"token", Text}, {"userCode", Text}, {"authType", Text}};
	const std::vector<Field> update{{"version", Text}, {"updateType", Text}};
	// Three separate sessions of one account. The log-out rows use up the two "tok" sessions,
	// while "ses-table-1" has to stay valid for the live and analytics rows, some of which come
	// after them. The loop variable hides the cookie string of the same name.
	for (const char *session : {"ses-table-1", "tok-table-1", "tok-table-2"})
		EXPECT_TRUE(backend.signInAs("signed@example.org", session));

	// The rows run in order against one server, and some depend on earlier ones. The second
	// log-out expects 401 because the first ended that session. Login and password reset need the
	// account made by the sign-up row, and the login uses the dev path although the sign-up used
	// the production one, so both share the same accounts.
	std::vector<Case> cases = {
		// The start-up batch and the update check.
		{"global configuration", Get, "/gpop/v1/connections.json", {}, {}, 200, {{"optional", Object}}},
		{"application init", Get, "/velto_pc/velto-sync-api/appInit", {}, {}, 200, {{"gcc", Text}}},
		{"application init, dev", Get, "/velto_pc/sync-api/appInit", {}, {}, 200, {{"gcc", Text}}},
		{"notices", Get, "/veltopc/notice", {}, {}, 200, {}, -1, true},
		{"Twitch ingests", Get, "/twitch/ingests", {}, {}, 200, {{"ingests", Array}}},
		{"update check", Get, "/velto_pc/velto-sync-api/app/update/latest", {}, {}, 200, update},
		{"update check, dev", Get, "/velto_pc/sync-api/app/update/latest", {}, {}, 200, update},
		// The live session, with the user's cookies.
		{"direct start",
		 Post,
		 "/live/direct/v2/start",
		 {{"livePlatform", item}},
		 session,
		 200,
		 {{"videoSeq", Number}, {"simulcastSeq", Number}}},
		{"relayed start",
		 Post,
		 "/live/start",
		 {{"livePlatformList", QJsonArray{item}}},
		 session,
		 200,
		 {{"videoSeq", Number}, {"publishUrl", Text}, {"livePlatformList", Array}}},
		{"direct end",
		 Post,
		 "/live/direct/v2/301/end",
		 {{"reason", "Click finish button"}},
		 session,
		 200,
		 done},
		{"relayed end", Post, "/live/301/end", {{"reason", "Click finish button"}}, session, 200, done},
		{"single stop",
		 Post,
		 "/live/301/simulcast",
		 {{"simulcastSeq", 201}, {"livePlatform", "CUSTOM"}},
		 session,
		 200,
		 done},
		{"heartbeat", Post, "/live/direct/v2/301/heartbeat", {}, session, 200, done},
		{"token",
		 Post,
		 "/live/301/token",
		 {{"simulcastSeq", 201}, {"livePlatform", "YOUTUBE"}, {"accessToken", "yt-1"}},
		 session,
		 200,
		 done},
		// A live request without a valid sign-in: the back end's "sign in again".
		{"heartbeat without cookies", Post, "/live/direct/v2/301/heartbeat", {}, {}, 401, done, 11001},
		{"start with a session this back end never gave out",
		 Post,
		 "/live/direct/v2/start",
		 {{"livePlatform", item}},
		 "QUIB_SES=made-up-1; QUIB_CHK=chk-table-1",
		 401,
		 done,
		 11001},
		{"start without the check cookie",
		 Post,
		 "/live/direct/v2/start",
		 {{"livePlatform", item}},
		 "QUIB_SES=ses-table-1",
		 401,
		 done,
		 11001},
		{"token with doubled names",
		 Post,
		 "/live/301/token",
		 {},
		 "QUIB_SES=QUIB_SES=ses-table-1; QUIB_CHK=QUIB_CHK=chk-table-1",
		 401,
		 done,
		 11001},
		{"end with the session twice",
		 Post,
		 "/live/301/end",
		 {},
		 "QUIB_SES=ses-table-1; QUIB_SES=ses-table-2; QUIB_CHK=chk-table-1",
		 401,
		 done,
		 11001},
		// Action records.
		{"gateway action", Post, "/velto_pc/velto-log-api/log/action", {}, {}, 200, done},
		// The session's end.
		{"log-out", Post, prod + "/auth/logout", {}, "QUIB_SES=tok-table-1", 200, done},
		{"sign-out, dev", Post, dev + "/auth/signout", {}, "QUIB_SES=tok-table-2", 200, done},
		{"log-out once more", Post, prod + "/auth/logout", {}, "QUIB_SES=tok-table-1", 401, done, 11001},
		{"log-out without the session", Post, prod + "/auth/logout", {}, {}, 401, done, 11001},
		{"log-out with an empty session", Post, prod + "/auth/logout", {}, "QUIB_SES=", 401, done, 11001},
		// E-mail accounts.
		{"session refresh, unknown", Get, prod + "/auth/session", {}, "QUIB_SES=unknown-1", 401, done},
		{"password change, unknown",
		 Put,
		 prod + "/auth/email/pw",
		 {{"oldPw", "a"}, {"newPw", "b"}},
		 "QUIB_SES=unknown-1",
		 401,
		 done},
		{"sign-up", Post, prod + "/auth/email/v2/simple/join", account, {}, 200, signedIn},
		{"login, dev",
		 Post,
		 dev + "/auth/email/v2/simple/login",
		 {{"email", "table@example.org"}, {"password", "Tab1e-pass"}},
		 {},
		 200,
		 signedIn},
		{"password reset", Get, prod + "/auth/email/reset/pw?email=table%40example.org", {}, {}, 200, done},
		{"password reset, unknown",
		 Get,
		 dev + "/auth/email/reset/pw?email=nobody%40example.org",
		 {},
		 {},
		 400,
		 done,
		 9010},
		// Sign-ins through other services: a failed sign-in.
		{"social join", Post, prod + "/auth/sns/v2/joinLogin", {}, {}, 501, done, 501},
		{"social page", Get, dev + "/auth/sns/v2/twitch", {}, {}, 501, done, 501},
		// The cloud B2B service is this back end's own ("demo" unless set):
		// no token, another name or another service id is refused.
		{"cloud B2B join without a token", Post, prod + "/auth/zorp/v1/joinLogin", {}, {}, 401, done, 401},
		{"cloud B2B service id of another name",
		 Get,
		 "/velto_pc/velto-zorp-api/v1/services/names/Acme%20Cloud/id",
		 {},
		 {},
		 404,
		 done,
		 404},
		{"cloud B2B authorize of another service",
		 Get,
		 "/velto_pc/velto-zorp-api/v1/services/svc-1/oauth",
		 {},
		 {},
		 404,
		 done,
		 404},
		{"cloud B2B configuration of another service",
		 Get,
		 "/velto_pc/velto-zorp-api/v1/services/svc-1/config",
		 {},
		 {},
		 404,
		 done,
		 404},
	};
	// Analytics and action records.
	for (const char *path : {"/veltopc/runapp", "/veltopc/runtime", "/veltopc/action", "/veltopc/liverecord",
				 "/veltopc/effect/virtualbg", "/veltopc/effect/beauty", "/veltopc/behavior/drawpen",
				 "/veltopc/source", "/veltopc/filter", "/veltopc/veltosource/music",
				 "/veltopc/virtualcam", "/veltopc/behavior/platformoutputguide",
				 "/veltopc/b2buserlogin", "/veltopc/errorcode", "/veltopc/scenetemplate"})
		cases.push_back(
			{path, Post, path, {{"a", 1}}, "QUIB_SES=ses-table-1; QUIB_CHK=chk-table-1", 200, done});

	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		vto::http::Request request;
		request.method(c.method).url(url(c.path));
		// Twitch's own list is the one request nobody signs.
		if (c.path != "/twitch/ingests")
			request.hmacKey(vto::backend::testGatewayKey());
		if (c.path == "/veltopc/notice")
			request.rawHeader("X-velto-os", "Linux");
		if (!c.cookie.isEmpty())
			request.rawHeader("Cookie", c.cookie);
		if (!c.body.isEmpty())
			request.body(c.body);
		const auto outcome = exchange(request);
		// A failed ASSERT leaves the test function and so skips the remaining rows, while a failed
		// EXPECT lets the table go on.
		ASSERT_TRUE(outcome.has_value());
		EXPECT_EQ(outcome->status, c.status) << outcome->body.toStdString();
		const QJsonDocument document = QJsonDocument::fromJson(outcome->body);
		if (c.listReply) {
			EXPECT_TRUE(document.isArray()) << outcome->body.toStdString();
			// This has to come before the object check below, which an array would fail.
			continue;
		}
		ASSERT_TRUE(document.isObject()) << outcome->body.toStdString();
		const QJsonObject reply = document.object();
		for (const Field &field : c.fields) {
			const QJsonValue value = reply.value(field.name);
			// A text field must also be non-empty, so an empty token or version counts as missing.
			// A field that is absent altogether reads as undefined and fits none of the kinds.
			const bool fits = field.kind == Number  ? value.isDouble()
					  : field.kind == Text  ? value.isString() && !value.toString().isEmpty()
					  : field.kind == Array ? value.isArray()
								: value.isObject();
			EXPECT_TRUE(fits) << field.name << " in " << outcome->body.toStdString();
		}
		if (c.code >= 0) {
			EXPECT_EQ(reply.value("code").toInt(), c.code);
		}
		// The name is a C string, so it is compared with a std::string; two C strings would be
		// compared by address. Only the first field is looked at, so a start row must list
		// "videoSeq" first to have its number checked. The size check keeps front() off an empty
		// list.
		if (c.fields.size() && c.fields.front().name == std::string("videoSeq")) {
			EXPECT_GT(reply.value("videoSeq").toInt(), 0);
		}
	}
}

// Where scripts/run starts it: beside the studio in the run folder.
TEST(BackendProgram, HelpPrintsTheUsageAndStartsNoServer)
{
	vto::test::app();
	const QString program = vto::test::runDir() + "/bin/64bit/velto-backend";
	const QString settings = vto::test::makeTempDir("help") + "/service-settings.ini";
	QProcess process;
	// A settings path is passed along with --help so that the last check means something: the file
	// must not exist afterwards, which shows that the program stopped before writing it.
	process.start(program, {"--help", "--settings", settings});
	ASSERT_TRUE(process.waitForStarted(5000))
		<< program.toStdString() << ": " << process.errorString().toStdString();
	ASSERT_TRUE(process.waitForFinished(10000)) << "still running: it started a server";
	EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(process.exitCode(), 0);
	const QString usage = QString::fromUtf8(process.readAllStandardOutput());
	EXPECT_TRUE(usage.startsWith("Usage: velto-backend ")) << usage.toStdString();
	for (const char *option : {"--settings FILE", "--data DIR", "--accounts FILE", "--help"})
		EXPECT_TRUE(usage.contains(option)) << option;
	EXPECT_FALSE(QFileInfo::exists(settings));
}

TEST(BackendProgram, PrintsItsBaseUrlAndAnswers)
{
	vto::test::app();
	const QString settings = vto::test::makeTempDir("program") + "/service-settings.ini";
	QProcess program;
	program.start(vto::test::buildPath(VELTO_BACKEND_PROGRAM), {"--settings", settings});
	ASSERT_TRUE(program.waitForStarted(5000)) << program.errorString().toStdString();

	QByteArray line;
	vto::test::waitUntil(
		[&] {
			// One read may bring only part of the line, so the output is collected until a newline
			// has arrived.
			line += program.readAllStandardOutput();
			return line.contains('\n');
		},
		10s);
	const QString base = QString::fromUtf8(line.left(line.indexOf('\n')));
	EXPECT_TRUE(base.startsWith("http://127.0.0.1:")) << base.toStdString();
	// The file is read as soon as the URL has been printed, so the program must have written its
	// settings before that line.
	EXPECT_EQ(QSettings(settings, QSettings::IniFormat).value("backend/base_url").toString(), base);

	vto::http::Request request;
	request.method(vto::http::Request::Post)
		.url(QUrl(base + "/veltopc/runtime"))
		.hmacKey(vto::backend::testGatewayKey());
	const auto outcome = exchange(request);
	// The program is ended before the checks, because a failed ASSERT returns at once and would
	// skip these calls. kill does not wait by itself, hence the bounded wait after it.
	program.kill();
	program.waitForFinished(5000);
	ASSERT_TRUE(outcome.has_value());
	EXPECT_EQ(outcome->status, 200);
}

// Its lines are printed every 200 ms: a stop right after an answer must not lose it.
TEST(BackendProgram, AStopRightAfterAnAnswerStillReportsItAndEndsNormally)
{
	vto::test::app();
	QProcess program;
	program.start(vto::test::buildPath(VELTO_BACKEND_PROGRAM), QStringList{});
	ASSERT_TRUE(program.waitForStarted(5000)) << program.errorString().toStdString();
	QByteArray out;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			out += program.readAllStandardOutput();
			return out.contains('\n');
		},
		10s));
	const QString base = QString::fromUtf8(out.left(out.indexOf('\n')));

	vto::http::Request request;
	request.method(vto::http::Request::Post)
		.url(QUrl(base + "/veltopc/runtime"))
		.hmacKey(vto::backend::testGatewayKey());
	const auto outcome = exchange(request);
	program.terminate();
	ASSERT_TRUE(program.waitForFinished(5000));
	// The output is still readable after the process has ended. It is added to what was read
	// before, so the check below sees everything printed from the start.
	out += program.readAllStandardOutput();
	ASSERT_TRUE(outcome.has_value());
	// On Linux, terminate sends SIGTERM. A program that simply died from it would be reported as
	// CrashExit, so a normal exit with code 0 shows that it handled the signal and shut itself
	// down.
	EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(program.exitCode(), 0);
	EXPECT_TRUE(out.contains("POST /veltopc/runtime signature=ok\n")) << out.toStdString();
}

} // namespace
