// The start-up batch against the local back end: its five requests, the
// configuration's choice between built-in, cached and remote documents, the
// country code, the notices, Twitch's ingests, and how it ends offline or
// against a back end that never answers.

#include "login-test-support.hpp"

#include "frontend-api/VTOGpopData.h"
#include "frontend-api/VTONoticeHandler.h"
#include "main/VTOBasic.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>

#include <unistd.h>

using namespace std::chrono_literals;
using vto::backend::Backend;
using vto::backend::ScriptedReply;

namespace login_test {
namespace {

// The channel list of the document that ships with the program.
const QStringList k_builtin_channels = {"Twitch", "YouTube",   "Facebook", "Torvu Shopping LIVE",
					"ZIBBO",  "TORVU TV",  "GAVO",     "afreecaTV",
					"Kick",   "Instagram", "Trovo",    "Custom RTMP"};

// Built from the gateway key but different from it, so a request signed with the wrong one of the
// two fails its signature check.
QByteArray pc_key()
{
	return "pc-" + vto::backend::testGatewayKey();
}

// A configuration document told apart by its one channel.
QJsonObject gpop_document(int version, const QString &channel)
{
	// The version that decides between documents and the channel that names its source are the
	// only contents, so the channel list after a batch tells which document was taken.
	return {{"optional", QJsonObject{{"common", QJsonObject{{"version", version}}}}},
		{"supportedPlatforms", QJsonObject{{"channel", QJsonArray{channel}}}}};
}

QByteArray compact(const QJsonObject &object)
{
	return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonArray &array)
{
	return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// rfind() with position 0 can match only at the start, so this is a prefix test without a search
// through the text. A record without a message counts as an empty one.
bool hasMessageStartingWith(const std::string &prefix)
{
	for (const auto &record : vto::test::journalRecords())
		if (record.value("message", "").rfind(prefix, 0) == 0)
			return true;
	return false;
}

// Gives each test a running back end and settings that point to it. The handler is a singleton
// that outlives the test, so SetUp() first brings the state that the checks read, the country code
// and the ingests, to known values.
class AppInitTest : public LoginTest {
protected:
	void SetUp() override
	{
		LoginTest::SetUp();
		set_country_code("KR");
		// The getter hands out a reference to the handler's own object, so this assignment empties
		// the list that an earlier test may have left.
		handler()->getTwitchIngestsObject() = QJsonObject();
		// The start has to come before baseUrl() is read for the settings below.
		ASSERT_GT(backend.start(), 0);
		// The update check is the back end's own request, under its own key.
		backend.setPathKey(Backend::updateCheckPath(), pc_key());
		useBatchSettings(backend.baseUrl(), 15000);
		// The notices answer as an empty list unless a test says otherwise.
		backend.script(Backend::k_notice_path, {{200, "[]"}});
	}

	// Can be called again within a test to move the batch to another address or time-out.
	// notice_url is written with a literal %1 in front of its path, where twitch_ingests_url
	// carries the base address itself.
	static void useBatchSettings(const QString &base, int timeoutMs)
	{
		const QByteArray b = base.toUtf8();
		useSettings("[backend]\nbase_url=" + b + "\ngateway_key=" + vto::backend::testGatewayKey() +
			    "\npc_hmac_key=" + pc_key() + "\nnet_request_timeout_ms=" + QByteArray::number(timeoutMs) +
			    "\nnotice_url=%1" + Backend::k_notice_path + "\ntwitch_ingests_url=" + b +
			    Backend::k_twitch_ingests_path + "\n");
	}

	// Runs the batch and waits for its continuation; the time the call
	// itself took.
	qint64 runBatch()
	{
		bool continued = false;
		QElapsedTimer clock;
		clock.start();
		handler()->getAppInitDataFromRemote([&] { continued = true; });
		// Read before the wait, so the result covers the call alone and not the time until the
		// continuation runs.
		const qint64 took = clock.elapsed();
		EXPECT_TRUE(vto::test::waitUntil([&] { return continued; }, 10s)) << "the continuation did not run";
		return took;
	}

	// The file name carries the three-part program version, the same one the configuration request
	// sends as appVersion.
	static QString gpopCachePath() { return dataRoot() + "/user/gpop_4.4.2.json"; }
	static QString twitchCachePath() { return dataRoot() + "/plugin_config/rtmp-services/twitch_ingests.json"; }

	static int countReceived(const Backend &b, const QString &path) { return int(b.requestsTo(path).size()); }

	static VTOLoginDataHandler *handler() { return VTOLoginDataHandler::instance(); }
};

TEST_F(AppInitTest, TheFiveRequestsRunTogetherWithTheirPathsQueriesAndSignatures)
{
	setLanguage("ko-KR");
	const QStringList paths = {Backend::gpopPath(), Backend::appInitPath(), Backend::updateCheckPath(),
				   Backend::k_notice_path, Backend::k_twitch_ingests_path};
	// Held long enough that requests sent one after another could not all
	// be waiting at once.
	for (const QString &path : paths)
		backend.script(path, {{200, "{}", 700}});

	// The timer can fire during runBatch() because the call keeps events running while it waits.
	// Replies held for 700 ms and looked at every 20 ms leave some 35 chances to see all five at
	// once.
	int mostHeld = 0;
	QTimer watch;
	QObject::connect(&watch, &QTimer::timeout, [&] { mostHeld = std::max(mostHeld, backend.heldCount()); });
	watch.start(20);
	const qint64 took = runBatch();
	watch.stop();

	EXPECT_EQ(mostHeld, 5) << "the five requests were not all out at once";
	// One after another, five replies of 700 ms would need at least 3500 ms; together they need
	// little more than 700.
	EXPECT_LT(took, 5 * 700) << "the requests ran one after another";
	EXPECT_GE(took, 700) << "the call returned before the answers came";
	EXPECT_EQ(backend.heldCount(), 0) << "the call returned before every request ended";

	// Uses EXPECT because a lambda that returns a value cannot contain an ASSERT. When nothing was
	// received, value(0) gives an empty request, so the checks that follow fail without reading
	// past the end.
	const auto only = [&](const QString &path) {
		const auto received = backend.requestsTo(path);
		EXPECT_EQ(received.size(), 1) << path.toStdString();
		return received.value(0);
	};
	const QByteArray gatewayKey = vto::backend::testGatewayKey();

	const auto gpop = only(Backend::gpopPath());
	EXPECT_EQ(gpop.query.queryItemValue("serviceId"), "velto_pc");
	EXPECT_EQ(gpop.query.queryItemValue("deviceType"), "linux64");
	EXPECT_EQ(gpop.query.queryItemValue("appVersion"), "4.4.2");
	EXPECT_TRUE(gpop.signatureOk);

	const auto appInit = only(Backend::appInitPath());
	EXPECT_EQ(appInit.query.queryItemValue("platformType"), "LINUX64");
	EXPECT_EQ(appInit.query.queryItemValue("appType"), "VELTO_CAST");
	EXPECT_EQ(appInit.query.queryItemValue("version"), "4.4.2");
	EXPECT_TRUE(appInit.signatureOk);

	// The update check signs with the back end's own key, not the gateway's.
	const auto update = only(Backend::updateCheckPath());
	EXPECT_EQ(update.query.queryItemValue("platformType"), "LINUX64");
	// The update check sends the version with its build number, whereas the configuration and the
	// init request send the three-part form.
	EXPECT_EQ(update.query.queryItemValue("version"), "4.4.2.618");
	EXPECT_TRUE(update.signatureOk);
	// The counterpart of the check above: the same address must fail under the gateway key, or
	// signatureOk would not prove which key was used.
	EXPECT_FALSE(vto::backend::signatureValid(update.url, gatewayKey));

	const auto notice = only(Backend::k_notice_path);
	EXPECT_TRUE(notice.signatureOk);
	EXPECT_EQ(notice.headers.value("x-velto-cc"), "KR");
	EXPECT_EQ(notice.headers.value("x-velto-apptype"), "VELTO_CAST");

	const auto twitch = only(Backend::k_twitch_ingests_path);
	// md and msgpad are the items that signing adds to a query. Their absence shows that this
	// request goes out unsigned.
	EXPECT_FALSE(twitch.query.hasQueryItem("md"));
	EXPECT_FALSE(twitch.query.hasQueryItem("msgpad"));

	for (const QString &path : paths) {
		SCOPED_TRACE(path.toStdString());
		const auto r = only(path);
		EXPECT_EQ(r.method, "GET");
		EXPECT_TRUE(r.headers.value("content-type").startsWith("application/json"));
	}
	EXPECT_TRUE(hasMessage("getAppInitDataFromRemote request finished"));
}

TEST_F(AppInitTest, TheConfigurationComesFromTheNewerLocalDocumentOrTheRemoteOne)
{
	struct Case {
		const char *name;
		int cacheVersion; // 0: no cache file
		int remoteStatus;
		int remoteVersion;
		QStringList channels;
		// The cache's channel afterwards; empty: no file.
		QString cachedChannel;
	};
	// The remote version is held against the cache and not against the built-in document. In the
	// first row 5 loses to cache 7, but in the second, without a cache, the same 5 wins although
	// the built-in one is 6. An equal version goes to the remote document. When the remote fails,
	// the newer of cache and built-in is used, and a cache that lost stays on disk.
	const Case cases[] = {
		{"cache 7 over built-in 6 and remote 5", 7, 200, 5, {"from-cache"}, "from-cache"},
		{"no cache, remote 5 under built-in 6", 0, 200, 5, {"from-remote"}, "from-remote"},
		{"remote equal to the cache", 6, 200, 6, {"from-remote"}, "from-remote"},
		{"remote newer than the cache", 7, 200, 8, {"from-remote"}, "from-remote"},
		{"cache 5 under built-in 6, remote fails", 5, 500, 0, k_builtin_channels, "from-cache"},
		{"cache 7, remote fails", 7, 500, 0, {"from-cache"}, "from-cache"},
		{"no cache, remote fails", 0, 500, 0, k_builtin_channels, ""},
		{"no cache, remote answers no document", 0, 200, -1, k_builtin_channels, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A row whose remote document won has written it to this file, so each row starts by
		// removing it.
		QFile::remove(gpopCachePath());
		QByteArray cacheBytes;
		if (c.cacheVersion > 0) {
			// The exact bytes are kept, so that a file written again with the same content but
			// other formatting can be told from one left alone.
			cacheBytes = QJsonDocument(gpop_document(c.cacheVersion, "from-cache")).toJson();
			ASSERT_TRUE(vto::test::writeFile(gpopCachePath(), cacheBytes));
		}
		// Clearing the scripts also drops the empty notice list from SetUp(), which is why it is
		// set again.
		backend.clearScripts();
		backend.script(Backend::k_notice_path, {{200, "[]"}});
		// A version of -1 stands for a reply with status 200 whose body is not JSON.
		if (c.remoteVersion < 0)
			backend.script(Backend::gpopPath(), {{200, "not a document"}});
		else
			backend.script(Backend::gpopPath(),
				       {{c.remoteStatus, compact(gpop_document(c.remoteVersion, "from-remote"))}});
		runBatch();

		EXPECT_EQ(VTOGpopData::instance()->getChannelList(), c.channels);
		// Without a usable document from the remote no cache may appear, and there is then nothing
		// left to read in this row.
		if (c.cachedChannel.isEmpty()) {
			EXPECT_FALSE(QFile::exists(gpopCachePath()));
			continue;
		}
		const QByteArray after = vto::test::readFile(gpopCachePath());
		const QJsonObject cached = QJsonDocument::fromJson(after).object();
		EXPECT_EQ(cached.value("supportedPlatforms").toObject().value("channel").toArray(),
			  QJsonArray{c.cachedChannel});
		if (c.cachedChannel == "from-cache") {
			EXPECT_EQ(after, cacheBytes) << "the cache was written again";
		}
	}
}

TEST_F(AppInitTest, TheApplicationInitRecordSetsTheCountryCodeAndReportsIt)
{
	struct Case {
		const char *name;
		ScriptedReply reply;
		std::string country;
		const char *message;
		// The action record's third word and target; empty: none is sent.
		QString outcome;
		QString target;
	};
	// The replies that report come last: once their records arrived, none
	// other came before them.
	const Case cases[] = {
		{"error_code",
		 {200, R"({"error_code": 4001, "gcc": "US"})"},
		 "KR",
		 "APP INIT STATUS:  request appInit api response object contains error_code",
		 "",
		 ""},
		{"empty object", {200, "{}"}, "KR", "APP INIT STATUS: request appInit api json parse failed", "", ""},
		{"no JSON", {200, "gcc=US"}, "KR", "APP INIT STATUS: request appInit api json parse failed", "", ""},
		{"server error",
		 {500, R"({"code": 500})"},
		 "KR",
		 "APP INIT STATUS: request appInit api failed, status code: 500,error = ",
		 "fail",
		 "apiError"},
		{"gcc",
		 {200, R"({"gcc": "JP"})"},
		 "JP",
		 "APP INIT STATUS: request appInit api success, gcc: JP; hashUserCode:",
		 "success",
		 ""},
	};
	QList<std::pair<QString, QString>> expected;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		backend.script(Backend::appInitPath(), {c.reply});
		runBatch();
		// The country code carries over from row to row. It stays KR through the replies that set
		// none and becomes JP in the last row, which therefore has to remain last.
		EXPECT_EQ(country_code(), c.country);
		// A reply with status 200 logs a fixed text that can be compared whole. The text for the
		// failed request goes on after "error = " with details of the error, so only its beginning
		// is compared.
		if (c.reply.status == 200) {
			EXPECT_TRUE(hasMessage(c.message));
		} else {
			EXPECT_TRUE(hasMessage("APP INIT STATUS: app init is failed request."));
			EXPECT_TRUE(hasMessageStartingWith(c.message));
		}
		if (!c.outcome.isEmpty())
			expected.append({c.outcome, c.target});
	}

	// The action records are requests of their own and may arrive after the batch has ended, hence
	// the wait.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return countReceived(backend, Backend::gatewayActionPath()) >= int(expected.size()); }, 10s));
	// The failure's text names the request: never with its signature.
	for (const auto &request : backend.requestsTo(Backend::appInitPath())) {
		// Decoded fully, because the signature is percent-encoded in the address and would be
		// missed in a log that holds it in plain form.
		const QString md = QUrlQuery(QUrl::fromEncoded(request.url)).queryItemValue("md", QUrl::FullyDecoded);
		// An empty string is found in every text, so without a signature the search below would
		// fail for each record and say nothing.
		ASSERT_FALSE(md.isEmpty());
		for (const auto &record : vto::test::journalRecords())
			EXPECT_EQ(record.dump().find(md.toStdString()), std::string::npos) << record.dump();
	}
	const auto actions = backend.requestsTo(Backend::gatewayActionPath());
	// Exactly two are expected, fail with apiError and success with no target. More would mean
	// that one of the first three replies reported as well.
	ASSERT_EQ(actions.size(), expected.size()) << "a reply without a country code or an error reported";
	QList<std::pair<QString, QString>> sent;
	for (const auto &action : actions) {
		EXPECT_TRUE(action.signatureOk);
		const QJsonArray body = QJsonDocument::fromJson(action.body).array();
		ASSERT_EQ(body.size(), 1);
		const QJsonObject record = body[0].toObject();
		EXPECT_EQ(record.value("event1").toString(), "app");
		EXPECT_EQ(record.value("event2").toString(), "init");
		EXPECT_TRUE(record.contains("resourceId"));
		EXPECT_TRUE(QDateTime::fromString(record.value("eventAt").toString(), Qt::ISODateWithMs).isValid());
		sent.append({record.value("event3").toString(), record.value("targetId").toString()});
	}
	// Both lists are sorted, so the order in which the two records reached the back end does not
	// matter.
	std::sort(sent.begin(), sent.end());
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(sent, expected);

	// The country code reaches the log records and the flow record.
	EXPECT_EQ(vto_get_gcc(), "JP");
	const auto records = vto::test::journalRecords();
	bool flow = false;
	for (const auto &r : records) {
		// The default object and the default text let records without fields or without a flow
		// pass through here and be skipped.
		if (r.value("fields", vto::test::Record::object()).value("flow", "") != "AppInit")
			continue;
		flow = true;
		const std::string message = r.value("message", "");
		EXPECT_NE(message.find("version: 4.4.2.618, processId: " + std::to_string(::getpid())),
			  std::string::npos)
			<< message;
		EXPECT_NE(message.find("currentRunEnvironment:Rel, gcc:JP;"), std::string::npos) << message;
	}
	EXPECT_TRUE(flow);
	// The last record was written after the reply of the last row, so its global part must already
	// carry the new code.
	EXPECT_EQ(records.back().at("global").value("gcc", ""), "JP");
}

TEST_F(AppInitTest, AnEmptyCountryCodeIsKeptAndTheLogsSayKR)
{
	// An empty gcc is not the same as a missing one. The empty object in the test above leaves the
	// old code standing, while this reply replaces it with "", and the KR in the logs is a
	// fall-back of vto_get_gcc() alone.
	backend.script(Backend::appInitPath(), {{200, R"({"gcc": ""})"}});
	runBatch();
	EXPECT_EQ(country_code(), "");
	EXPECT_EQ(vto_get_gcc(), "KR");
}

TEST_F(AppInitTest, NoticesReachTheNoticeStoreAndA404IsNoError)
{
	struct Case {
		const char *name;
		ScriptedReply reply;
		const char *message;
		bool error;
	};
	const Case cases[] = {
		{"a list",
		 {200, compact(QJsonArray{QJsonObject{{"noticeSeq", 970001}, {"title", "Maintenance"}}})},
		 "get notice info success.",
		 false},
		{"not found", {404, R"({"code": 404})"}, "get notice is empty.", false},
		{"server error", {500, R"({"code": 500})"}, "get notice info failed.", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A new journal in a new directory for each row, so the messages found below belong to
		// this reply and not to an earlier one.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		backend.script(Backend::k_notice_path, {c.reply});
		runBatch();
		EXPECT_TRUE(hasMessage(c.message));
		EXPECT_EQ(hasMessage("get notice info failed."), c.error);
	}
	// The first answer's notice is the one waiting.
	const QVariantMap notice = VTONoticeHandler::instance()->getNewNotice();
	EXPECT_EQ(notice.value("noticeSeq").toInt(), 970001);
	EXPECT_EQ(notice.value("title").toString(), "Maintenance");
}

// Against the local back end's own start-up answers: the global
// configuration keeps the lists of the document the program ships, the
// country is the user's (from the language the studio sends), and a
// welcome notice waits, its page served by the back end.
TEST_F(AppInitTest, TheLocalBackEndKeepsTheShippedListsTheUsersCountryAndAWelcome)
{
	// The expected sign-in services are read from the program's own resource, so this test follows
	// a change of that list without being edited.
	QFile shipped(":/Configs/resource/DefaultResources/win/gpop.json");
	ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
	const QJsonObject platforms = QJsonDocument::fromJson(shipped.readAll())
					      .object()
					      .value("optional")
					      .toObject()
					      .value("supportedPlatforms")
					      .toObject();
	QStringList shippedLogins;
	for (const QJsonValue &name : platforms.value("login").toArray())
		shippedLogins.append(name.toString());
	ASSERT_FALSE(shippedLogins.isEmpty());
	// Drops the scripted empty notice list, so the back end gives its own answers, the welcome
	// notice among them.
	backend.clearScripts();
	backend.setContentRoot(vto::test::runDir() + "/data/velto-backend/content");
	vto::http::setDefaultRequestHeadersFactory([] {
		QVariantMap headers;
		VTOBasic::getApiHeaders(headers, true);
		return headers;
	});
	// The factory is process-wide, so it is taken out again at the end of the case and later tests
	// send their requests without these headers.
	vto::test::atCaseEnd([] { vto::http::setDefaultRequestHeadersFactory({}); });
	struct Case {
		const char *language;
		std::string country;
	};
	for (const Case &c : {Case{"en-US", "US"}, Case{"ko-KR", "KR"}}) {
		SCOPED_TRACE(c.language);
		setLanguage(c.language);
		// Without this the second language would start with the document cached for the first one.
		QFile::remove(gpopCachePath());
		runBatch();
		EXPECT_EQ(country_code(), c.country);
		EXPECT_EQ(VTOGpopData::instance()->getChannelList(), k_builtin_channels);
		QStringList logins = VTOGpopData::instance()->getLoginPlatforms();
		// Sorted on both sides, because only the set of sign-in services is compared. The channel
		// list above has to match in order as well.
		std::sort(logins.begin(), logins.end());
		std::sort(shippedLogins.begin(), shippedLogins.end());
		EXPECT_EQ(logins, shippedLogins) << "no sign-in service dropped";
	}

	const QVariantMap notice = VTONoticeHandler::instance()->getNewNotice();
	EXPECT_EQ(notice.value("title").toString(), "Welcome to VeltoCast");
	const QUrl page(notice.value("content").toString());
	ASSERT_TRUE(page.toString().startsWith(backend.baseUrl() + "/site/")) << page.toString().toStdString();
	QNetworkAccessManager network;
	QNetworkReply *reply = network.get(QNetworkRequest(page));
	// isFinished() is also true after an error, so the status and the page's text are checked
	// afterwards.
	ASSERT_TRUE(vto::test::waitUntil([&] { return reply->isFinished(); }, 10s));
	EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
	EXPECT_TRUE(reply->readAll().contains("Welcome to VeltoCast"));
	delete reply;
}

TEST_F(AppInitTest, TwitchsIngestsComeFromTheReplyOrItsCacheTheAutomaticEntryFirst)
{
	backend.setTwitchIngests(QJsonObject{
		{"ingests",
		 QJsonArray{QJsonObject{{"name", "Seoul"}, {"url_template", "rtmp://sel.example/app/{stream_key}"}},
			    QJsonObject{{"name", "Tokyo"}, {"url_template", "rtmps://tyo.example:443/app/{key}"}}}}});
	using List = std::vector<std::pair<QString, QString>>;
	const List three = {{"setting.output.server.auto", "rtmp://sel.example/app"},
			    {"Seoul", "rtmp://sel.example/app"},
			    {"Tokyo", "rtmps://tyo.example:443/app"}};

	runBatch();
	EXPECT_EQ(handler()->getTwitchIngests(), three);
	ASSERT_TRUE(QFile::exists(twitchCachePath()));

	// The list fails: the cache stands in.
	handler()->getTwitchIngestsObject() = QJsonObject();
	// The list in memory was emptied just before, so the three entries expected below can only
	// come from the file that the first batch wrote.
	backend.script(Backend::k_twitch_ingests_path, {{503, R"({"error": "down"})"}});
	runBatch();
	EXPECT_EQ(handler()->getTwitchIngests(), three);
	EXPECT_TRUE(hasMessage("get twitch service info failed.statusCode = 503, errorData = {\"error\": \"down\"}; "
			       "read local twitch service json is success"));

	// Neither: no servers at all, not even the automatic one.
	ASSERT_TRUE(QFile::remove(twitchCachePath()));
	// The list in memory is not emptied by hand this time. The second batch had filled it from the
	// cache, so the empty result shows that a failed request without a cache file also clears what
	// was there.
	runBatch();
	EXPECT_TRUE(handler()->getTwitchIngests().empty());
	EXPECT_TRUE(hasMessage("get twitch service info failed.statusCode = 503, errorData = {\"error\": \"down\"}; "
			       "read local twitch service json is falied"));

	// A template without a slash is taken whole.
	handler()->getTwitchIngestsObject() =
		QJsonObject{{"ingests", QJsonArray{QJsonObject{{"name", "Bare"}, {"url_template", "sel.example"}}}}};
	// No batch runs here: the list is worked out from the stored object when it is asked for, so
	// the assignment above takes effect at once.
	EXPECT_EQ(handler()->getTwitchIngests(),
		  (List{{"setting.output.server.auto", "sel.example"}, {"Bare", "sel.example"}}));
}

TEST_F(AppInitTest, RefusedConnectionsEndTheBatchAtOnceWithEveryFallBack)
{
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	const QString closed = refusing.url();
	// Written before the batch, so that the Twitch list has a cache to fall back on while the
	// configuration has none and must use the built-in document.
	ASSERT_TRUE(vto::test::writeFile(
		twitchCachePath(),
		compact(QJsonObject{
			{"ingests", QJsonArray{QJsonObject{{"name", "Cached"},
							   {"url_template", "rtmp://cached.example/app/{k}"}}}}})));
	useBatchSettings(closed, 15000);

	const qint64 took = runBatch();
	// Far below the 15000 ms set above, so a batch that waited for its time-out could not pass.
	EXPECT_LT(took, 5000) << "the batch waited for a time-out";
	EXPECT_EQ(VTOGpopData::instance()->getChannelList(), k_builtin_channels);
	EXPECT_EQ(country_code(), "KR");
	// A failed update check leaves 3, here as after a time-out, while an update on offer gives 1.
	EXPECT_EQ(handler()->getUpdateResult(), 3);
	// Two entries: the automatic one and the one from the cache. ASSERT guards the index 1 used
	// next.
	ASSERT_EQ(handler()->getTwitchIngests().size(), 2u);
	EXPECT_EQ(handler()->getTwitchIngests()[1].first, "Cached");
	EXPECT_TRUE(hasMessage("GPOP DATA STATUS: gpop data request json request failed."));
	EXPECT_TRUE(hasMessage("APP INIT STATUS: app init is failed request."));
	EXPECT_TRUE(hasMessage("get notice info failed."));
}

TEST_F(AppInitTest, ABackEndThatNeverAnswersEndsTheBatchAtTheTimeOut)
{
	const int timeoutMs = 600;
	// Replaces the 15000 ms from SetUp(). The upper limit of 5000 below lies between the two
	// values, so it shows which of them was used.
	useBatchSettings(backend.baseUrl(), timeoutMs);
	for (const QString &path : {Backend::gpopPath(), Backend::appInitPath(), Backend::updateCheckPath(),
				    QString(Backend::k_notice_path), QString(Backend::k_twitch_ingests_path)})
		backend.script(path, {{200, "{}", 0, true}});

	const qint64 took = runBatch();
	// Allows 50 ms for timer inaccuracy, so anything from 550 ms on passes.
	EXPECT_GE(took, timeoutMs - 50) << "the batch ended before the time-out";
	EXPECT_LT(took, 5000) << "the time-out of the setting was not used";
	// The back end still holds all five after the caller has given up on them, so none of them was
	// answered and the time-out alone ended the batch.
	EXPECT_EQ(backend.heldCount(), 5) << "a request ended before its time-out";
	// The fall-backs are the same as for refused connections: the built-in channels, the old
	// country code and update result 3.
	EXPECT_EQ(VTOGpopData::instance()->getChannelList(), k_builtin_channels);
	EXPECT_EQ(country_code(), "KR");
	EXPECT_EQ(handler()->getUpdateResult(), 3);
	EXPECT_TRUE(hasMessage("GPOP DATA STATUS: gpop data request json request failed."));
	EXPECT_TRUE(hasMessage("get notice info failed."));
	// Five separate time-outs must still end in one finish of the whole batch.
	EXPECT_EQ(countMessages("getAppInitDataFromRemote request finished"), 1);
}

TEST_F(AppInitTest, TheUpdateOverrideIsAppliedAfterTheBatchsOwnCheck)
{
	// The back end names the running version: no update, until the override.
	QSettings("TORVU Corporation", "Velto Cast")
		.setValue("UpdateSpecifyApi", QString::fromUtf8(compact(QJsonObject{
						      {"version", "4.4.3"},
						      {"fileUrl", "https://download.invalid/VeltoCast-4.4.3.700.deb"},
						      {"updateType", "NORMAL"}})));
	runBatch();
	EXPECT_TRUE(hasMessage("update info from register"));
	// The batch's check and the override write the same update state, so the later one decides. 1
	// and 4.4.3 are the override's values.
	EXPECT_EQ(handler()->getUpdateResult(), 1);
	EXPECT_EQ(handler()->getUpdateVersion(), "4.4.3");
	const auto records = vto::test::journalRecords();
	// Compares positions in the journal, as the final state by itself would not tell when the
	// override was read.
	EXPECT_LT(vto::test::indexOfMessage(records, "getAppInitDataFromRemote request finished"),
		  vto::test::indexOfMessage(records, "update info from register"));
}

} // namespace
} // namespace login_test
