// The AfreecaTV client: what each request sends to the fake AfreecaTV (the
// address, the channel's own cookie, the language, the form), what its
// callbacks get and when they are dropped, and how the stream key, the
// password and the category tree are read out of page and script text.

#include "fake-afreecatv.h"
#include "journal-records.hpp"

#include "VTOPlatformApi/afreecatv/VTOAPIAfreecaTV.h"
#include "VTOPlatformApi/afreecatv/VTOPlatformAfreecaTV.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using vto::services::AfreecaChannel;
using vto::services::AfreecaFault;
using vto::services::AfreecaSeenRequest;
using vto::services::FakeAfreecaTV;
namespace route = vto::services::afreeca_route;

namespace afreecatv_api_test {
namespace {

QString &config_folder()
{
	static QString folder;
	return folder;
}

// The case's own configuration folder, where the UI language is kept.
int config_in_case_folder(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", config_folder().toUtf8().constData(), name);
}

const QString k_korean_list = QStringLiteral("ko;q=0.9,en;q=0.8,zh;q=0.7,ja;q=0.6");

AfreecaChannel first_channel()
{
	AfreecaChannel channel;
	channel.userId = QStringLiteral("bjfirst77");
	channel.cookie = QStringLiteral("PdboxTicket=ticket-first; PdboxUser=uid%3Dbjfirst77");
	channel.nickname = QStringLiteral("First Caster");
	channel.streamKey = QStringLiteral("first-key-7781");
	channel.password = QStringLiteral("first-pass");
	channel.title = QStringLiteral("Evening games");
	channel.category = QStringLiteral("00040019");
	channel.rtmpServer = QStringLiteral("rtmp://127.0.0.1:1935/app");
	return channel;
}

AfreecaChannel second_channel()
{
	AfreecaChannel channel;
	channel.userId = QStringLiteral("bjsecond88");
	channel.cookie = QStringLiteral("PdboxTicket=ticket-second; PdboxUser=uid%3Dbjsecond88");
	channel.nickname = QStringLiteral("Second Caster");
	channel.streamKey = QStringLiteral("second-key-8892");
	channel.title = QStringLiteral("Morning talk");
	return channel;
}

// What one request's callbacks received.
struct Outcome {
	bool succeeded = false;
	bool failed = false;
	QByteArray body;
	int status = 0;
	QNetworkReply::NetworkError error = QNetworkReply::NoError;
	bool done() const { return succeeded || failed; }
};

using Send = std::function<void(const QObject *receiver, const VTOAPIAfreecaTV::SucceedCallback &,
				const VTOAPIAfreecaTV::FailedCallback &)>;

class AfreecaApiTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_TRUE(fake.start());
		fake.addChannel(first_channel());
		fake.addChannel(second_channel());
		const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(fake.writeSettings(settingsPath));
		vto::settings::useFile(settingsPath);
		config_folder() = vto::test::makeTempDir("config");
		ASSERT_TRUE(QDir().mkpath(config_folder() + "/VeltoCast"));
		vto_set_config_path(config_in_case_folder);
		ASSERT_TRUE(vto_velto_set_locale(QStringLiteral("ko-KR")));
		first = std::make_unique<VTOPlatformAfreecaTV>(QVariantMap{{"cookie", first_channel().cookie}});
		second = std::make_unique<VTOPlatformAfreecaTV>(QVariantMap{{"cookie", second_channel().cookie}});
	}

	void TearDown() override
	{
		first.reset();
		second.reset();
		vto::settings::useFile({});
		vto_set_config_path(nullptr);
		fake.stop();
	}

	// Sends and waits for one of the callbacks.
	Outcome run(const Send &send)
	{
		auto outcome = std::make_shared<Outcome>();
		QObject receiver;
		send(
			&receiver,
			[outcome](const QByteArray &body) {
				outcome->succeeded = true;
				outcome->body = body;
			},
			[outcome](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
				outcome->failed = true;
				outcome->status = status;
				outcome->body = body;
				outcome->error = error;
			});
		EXPECT_TRUE(vto::test::waitUntil([outcome] { return outcome->done(); }, 10s));
		return *outcome;
	}

	AfreecaSeenRequest last() const
	{
		const QList<AfreecaSeenRequest> seen = fake.requests();
		return seen.isEmpty() ? AfreecaSeenRequest() : seen.last();
	}

	// Every job queued on the main thread before this call has run.
	static bool drainMainThread()
	{
		bool reached = false;
		vto_async_invoke(QCoreApplication::instance(), [&reached] { reached = true; });
		return vto::test::waitUntil([&reached] { return reached; }, 5s);
	}

	FakeAfreecaTV fake;
	std::unique_ptr<VTOPlatformAfreecaTV> first;
	std::unique_ptr<VTOPlatformAfreecaTV> second;
};

// One operation of each kind, as the service's addresses expect it.
TEST_F(AfreecaApiTest, EachRequestGoesToItsAddressWithItsMethod)
{
	struct Case {
		const char *name;
		Send send;
		QString route;
		QString method;
		QString path;
		const char *bodyHolds;
	};
	VTOPlatformAfreecaTV *platform = first.get();
	const std::vector<Case> cases = {
		{"categories",
		 [platform](auto receiver, auto ok, auto fail) {
			 VTOAPIAfreecaTV::requestCategoryList(platform, receiver, ok, fail);
		 },
		 route::categories, "GET", "/script/locale/ko_KR/broad_category.js", "var szBroadCategory"},
		{"dashboard",
		 [platform](auto receiver, auto ok, auto fail) {
			 VTOAPIAfreecaTV::requestDashboradData(platform, receiver, ok, fail);
		 },
		 route::dashboard, "GET", "/api/v1/dashboard/broad_info", "\"rtmp_server\""},
		{"main page",
		 [platform](auto receiver, auto ok, auto fail) {
			 VTOAPIAfreecaTV::requestMainHtml(platform, receiver, ok, fail);
		 },
		 route::mainPage, "GET", "/dashboard/broad_info", "var STREAMKEY = 'first-key-7781';"},
		{"user information",
		 [platform](auto receiver, auto ok, auto fail) {
			 VTOAPIAfreecaTV::requestUsersInfoAndChannel(platform, receiver, ok, fail);
		 },
		 route::userInfo, "GET", "/api/get_private_info.php", "\"profile_image\""},
		{"nickname",
		 [platform](auto receiver, auto ok, auto fail) {
			 VTOAPIAfreecaTV::requestUsersNickName(platform, "bjsecond88", receiver, ok, fail);
		 },
		 route::nickname, "GET", "/api/bjsecond88/station", "\"user_nick\":\"Second Caster\""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Outcome outcome = run(c.send);
		ASSERT_TRUE(outcome.succeeded) << outcome.status;
		EXPECT_TRUE(outcome.body.contains(c.bodyHolds)) << outcome.body.toStdString();
		const AfreecaSeenRequest seen = last();
		EXPECT_EQ(seen.route, c.route);
		EXPECT_EQ(seen.method, c.method);
		EXPECT_EQ(seen.path, c.path);
		EXPECT_EQ(seen.userId, "bjfirst77");
	}
}

TEST_F(AfreecaApiTest, TheUpdatePostsTheWholeFormWithTheNewTitle)
{
	AfreecaTVBroadcastInfo &info = first->getLiveInfo();
	info.hasPassword = true;
	info.password = QStringLiteral("p&ss=w+rd");
	info.categoryNo = QStringLiteral("00130000");
	info.hashtags = QStringLiteral("talk,night");
	info.broadGrade = QStringLiteral("19");
	info.broadHidden = QStringLiteral("1");
	info.broadTuneOut = QStringLiteral("0");
	info.paidPromotion = QStringLiteral("1");
	info.title = QStringLiteral("the old title");
	// Blanks, "+" and "&" arrive as typed.
	const QString title = QStringLiteral("Late talk + Q&A = fun 토크");

	const Outcome outcome = run([this, title](auto receiver, auto ok, auto fail) {
		VTOAPIAfreecaTV::updateLiveInfo(first.get(), receiver, title, ok, fail);
	});
	ASSERT_TRUE(outcome.succeeded);
	EXPECT_EQ(QJsonDocument::fromJson(outcome.body).object().value("result").toInt(), 1);

	const AfreecaSeenRequest seen = last();
	EXPECT_EQ(seen.route, route::update);
	EXPECT_EQ(seen.method, "POST");
	EXPECT_EQ(seen.path, "/api/v1/dashboard/broad_info");
	EXPECT_TRUE(seen.headers.value("content-type").startsWith("application/x-www-form-urlencoded"));
	const QMap<QString, QString> expected{
		{"work", "setDashboardInfo"}, {"broad_pwd_chk", "1"}, {"access_code", "p&ss=w+rd"},
		{"category", "00130000"},     {"title", title},       {"hashtags", "talk,night"},
		{"broad_grade", "19"},        {"broad_hidden", "1"},  {"broad_tune_out", "0"},
		{"paid_promotion", "1"},
	};
	EXPECT_EQ(seen.form, expected);
	EXPECT_EQ(fake.channel("bjfirst77").title, title);

	info.hasPassword = false;
	run([this](auto receiver, auto ok, auto fail) {
		VTOAPIAfreecaTV::updateLiveInfo(first.get(), receiver, "again", ok, fail);
	});
	EXPECT_EQ(last().form.value("broad_pwd_chk"), "0");
}

// Each channel signs in with its own cookie, whichever platform came first.
TEST_F(AfreecaApiTest, EveryRequestCarriesTheCookieOfThePlatformItWorksFor)
{
	const Outcome fromSecond = run([this](auto receiver, auto ok, auto fail) {
		VTOAPIAfreecaTV::requestMainHtml(second.get(), receiver, ok, fail);
	});
	ASSERT_TRUE(fromSecond.succeeded);
	EXPECT_EQ(last().headers.value("cookie"), second_channel().cookie.toUtf8());
	EXPECT_EQ(last().userId, "bjsecond88");
	EXPECT_TRUE(fromSecond.body.contains("'second-key-8892'"));

	const Outcome fromFirst = run([this](auto receiver, auto ok, auto fail) {
		VTOAPIAfreecaTV::requestMainHtml(first.get(), receiver, ok, fail);
	});
	EXPECT_EQ(last().headers.value("cookie"), first_channel().cookie.toUtf8());
	EXPECT_TRUE(fromFirst.body.contains("'first-key-7781'"));

	run([this](auto receiver, auto ok, auto fail) {
		VTOAPIAfreecaTV::requestDashboradData(second.get(), receiver, ok, fail);
	});
	EXPECT_EQ(last().userId, "bjsecond88");

	// A cookie with a line break would add headers of its own choosing.
	VTOPlatformAfreecaTV broken(QVariantMap{{"cookie", "PdboxTicket=x\r\nX-Injected: 1"}});
	run([&broken](auto receiver, auto ok, auto fail) {
		VTOAPIAfreecaTV::requestMainHtml(&broken, receiver, ok, fail);
	});
	EXPECT_FALSE(last().headers.contains("x-injected"));
	EXPECT_FALSE(last().headers.contains("cookie"));

	// A channel whose login the service no longer knows gets its login page.
	VTOPlatformAfreecaTV stale(QVariantMap{{"cookie", "PdboxTicket=expired"}});
	const Outcome signedOut = run([&stale](auto receiver, auto ok, auto fail) {
		VTOAPIAfreecaTV::requestMainHtml(&stale, receiver, ok, fail);
	});
	ASSERT_TRUE(signedOut.succeeded);
	EXPECT_TRUE(signedOut.body.startsWith("<script>location.href='" + fake.loginPageUrl().toUtf8()))
		<< signedOut.body.toStdString();
}

TEST_F(AfreecaApiTest, TheDashboardKeepsKoreanWhileTheOthersFollowTheLanguage)
{
	struct Case {
		const char *language;
		QString dashboard;
		QString others;
		QString categoryLocale;
	};
	const std::vector<Case> cases = {
		{"en-US", k_korean_list, "en-US,en;q=0.9", "en_US"},
		{"en-GB", k_korean_list, "en-GB,en;q=0.9", "en_US"},
		{"ko-KR", k_korean_list, k_korean_list, "ko_KR"},
		{"ja-JP", k_korean_list, k_korean_list, "ko_KR"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.language);
		ASSERT_TRUE(vto_velto_set_locale(c.language));
		run([this](auto receiver, auto ok, auto fail) {
			VTOAPIAfreecaTV::requestDashboradData(first.get(), receiver, ok, fail);
		});
		EXPECT_EQ(last().headers.value("accept-language"), c.dashboard.toUtf8());
		run([this](auto receiver, auto ok, auto fail) {
			VTOAPIAfreecaTV::requestMainHtml(first.get(), receiver, ok, fail);
		});
		EXPECT_EQ(last().headers.value("accept-language"), c.others.toUtf8());
		run([this](auto receiver, auto ok, auto fail) {
			VTOAPIAfreecaTV::requestCategoryList(first.get(), receiver, ok, fail);
		});
		EXPECT_EQ(last().headers.value("accept-language"), c.others.toUtf8());
		EXPECT_EQ(last().path, QStringLiteral("/script/locale/%1/broad_category.js").arg(c.categoryLocale));
	}
}

TEST_F(AfreecaApiTest, TheNicknameAddressIsLoggedWithTheUserIdMasked)
{
	const Outcome outcome = run([this](auto receiver, auto ok, auto fail) {
		VTOAPIAfreecaTV::requestUsersNickName(first.get(), "bjfirst77", receiver, ok, fail);
	});
	ASSERT_TRUE(outcome.succeeded);
	EXPECT_EQ(last().path, "/api/bjfirst77/station");

	// An id is one segment of the address: it cannot lead to another user's station.
	const Outcome elsewhere = run([this](auto receiver, auto ok, auto fail) {
		VTOAPIAfreecaTV::requestUsersNickName(first.get(), "bjsecond88/station#", receiver, ok, fail);
	});
	EXPECT_TRUE(elsewhere.failed);
	EXPECT_EQ(elsewhere.status, 404);
	EXPECT_EQ(fake.requests(route::nickname).size(), 1);

	const std::string masked = "/api/" + vto_masking_person_info("bjfirst77").toStdString() + "/station";
	ASSERT_EQ(masked, "/api/b*******7/station");
	int logged = 0;
	for (const vto::test::Record &record : vto::test::journalRecords()) {
		const std::string message = record.value("message", "");
		EXPECT_EQ(message.find("bjfirst77"), std::string::npos) << message;
		if (message.find(masked) != std::string::npos)
			++logged;
	}
	EXPECT_GE(logged, 1);
}

TEST_F(AfreecaApiTest, FailuresReachTheFailCallbackWithStatusBodyAndError)
{
	struct Case {
		const char *name;
		AfreecaFault fault;
		bool succeeds;
		int status;
		QByteArray body;
	};
	const std::vector<Case> cases = {
		{"server error", {500, "oops"}, false, 500, "oops"},
		{"unauthorized", {401, {}}, false, 401, ""},
		{"empty body", {}, true, 0, ""},
		{"not JSON", {0, {}, true}, true, 0, "<html><body>Service Unavailable</body></html>"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fake.fail(route::dashboard, c.fault);
		const Outcome outcome = run([this](auto receiver, auto ok, auto fail) {
			VTOAPIAfreecaTV::requestDashboradData(first.get(), receiver, ok, fail);
		});
		EXPECT_EQ(outcome.succeeded, c.succeeds);
		EXPECT_EQ(outcome.body, c.body);
		if (!c.succeeds) {
			EXPECT_EQ(outcome.status, c.status);
			EXPECT_NE(outcome.error, QNetworkReply::NoError);
		}
	}

	// A signed-out cookie at the user information: 401, as the refresh expects.
	VTOPlatformAfreecaTV stale(QVariantMap{{"cookie", "PdboxTicket=expired"}});
	const Outcome signedOut = run([&stale](auto receiver, auto ok, auto fail) {
		VTOAPIAfreecaTV::requestUsersInfoAndChannel(&stale, receiver, ok, fail);
	});
	EXPECT_TRUE(signedOut.failed);
	EXPECT_EQ(signedOut.status, 401);
}

TEST_F(AfreecaApiTest, NoCallbackRunsOnceTheReceiverIsGoneOrTheAppIsExiting)
{
	auto called = std::make_shared<int>(0);
	const auto ok = [called](const QByteArray &) { ++*called; };
	const auto fail = [called](int, const QByteArray &, QNetworkReply::NetworkError) { ++*called; };
	{
		auto receiver = std::make_unique<QObject>();
		VTOAPIAfreecaTV::requestMainHtml(first.get(), receiver.get(), ok, fail);
		fake.fail(route::userInfo, {503, "busy"});
		VTOAPIAfreecaTV::requestUsersInfoAndChannel(first.get(), receiver.get(), ok, fail);
	}
	// A later request of a live receiver is answered; by then both replies are in.
	const Outcome later = run([this](auto receiver, auto ok2, auto fail2) {
		VTOAPIAfreecaTV::requestDashboradData(first.get(), receiver, ok2, fail2);
	});
	EXPECT_TRUE(later.succeeded);
	ASSERT_TRUE(vto::test::waitUntil([this] { return fake.requests().size() == 3; }, 10s));
	ASSERT_TRUE(drainMainThread());
	ASSERT_TRUE(drainMainThread());
	EXPECT_EQ(*called, 0);

	QObject receiver;
	vto_set_app_exiting(true);
	VTOAPIAfreecaTV::requestMainHtml(first.get(), &receiver, ok, fail);
	const bool answered = vto::test::waitUntil([this] { return fake.requests().size() == 4; }, 10s);
	const bool drained = drainMainThread() && drainMainThread();
	vto_set_app_exiting(false);
	ASSERT_TRUE(answered);
	ASSERT_TRUE(drained);
	EXPECT_EQ(*called, 0);
}

TEST_F(AfreecaApiTest, WithoutAPlatformNothingIsSentAndTheCallerHearsOfItLater)
{
	bool failedAtOnce = false;
	auto failures = std::make_shared<int>(0);
	const auto ok = [](const QByteArray &) { ADD_FAILURE() << "no request was sent"; };
	const auto fail = [failures](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
		EXPECT_EQ(status, 0);
		EXPECT_TRUE(body.isEmpty());
		EXPECT_EQ(error, QNetworkReply::UnknownNetworkError);
		++*failures;
	};
	QObject receiver;
	VTOAPIAfreecaTV::requestMainHtml(nullptr, &receiver, ok, fail);
	failedAtOnce = *failures > 0;
	ASSERT_TRUE(vto::test::waitUntil([failures] { return *failures == 1; }, 5s));
	EXPECT_FALSE(failedAtOnce);
	EXPECT_TRUE(fake.requests().isEmpty());

	// Queued before the application began to exit, run after: dropped.
	VTOAPIAfreecaTV::updateLiveInfo(nullptr, &receiver, "title", ok, fail);
	vto_set_app_exiting(true);
	const bool drained = drainMainThread();
	vto_set_app_exiting(false);
	ASSERT_TRUE(drained);
	EXPECT_EQ(*failures, 1);
}

// ---- Scraping ----

TEST(AfreecaScraping, TheStreamKeyAndThePasswordComeOutOfTheMainPage)
{
	struct Case {
		const char *name;
		QString html;
		QString key;
		QString password;
	};
	const std::vector<Case> cases = {
		{"as the service writes it", "<script>var STREAMKEY = 'abc123';\nvar BROADPW='pw1';</script>", "abc123",
		 "pw1"},
		{"no blanks round =", "<script>var STREAMKEY='k2';var BROADPW='p2';</script>", "k2", "p2"},
		{"many blanks round =", "<script>var  STREAMKEY   =   'k3';</script>", "k3", ""},
		{"no key, no password", "<html><body>nothing here</body></html>", "", ""},
		{"short form inside the script",
		 "<script>var BROADPW='inner';\nvar STREAMKEY = 'k4';\nvar other = 1;</script>", "k4", "inner"},
		{"long form with a blank after =", "<script>var STREAMKEY = 'k5';\nvar BROADPW = 'spaced';</script>",
		 "k5", "spaced"},
		{"a blank after = and not last", "<script>var BROADPW = 'lost';\nvar n = 2;</script>", "", ""},
		{"apostrophes in a password closing its script", "<script>var BROADPW='it's 'quoted'';</script>", "",
		 "it's 'quoted'"},
		{"a later script block after the password",
		 "<script>var BROADPW = 'pw9';</script>\n<script>var x = 'y';</script>", "", "pw9"},
		{"an empty long form", "<script>var STREAMKEY = 'k6';\nvar BROADPW='';</script>", "k6", ""},
		{"the key ends at its first closing", "<script>var STREAMKEY = 'k7';var x = 'y';</script>", "k7", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		QString key = QStringLiteral("old key");
		QString password = QStringLiteral("old password");
		VTOAPIAfreecaTV::parseStreamKeyAndPassword(c.html, key, password);
		EXPECT_EQ(key, c.key);
		EXPECT_EQ(password, c.password);
	}

	QString key = QStringLiteral("kept key");
	QString password = QStringLiteral("kept password");
	VTOAPIAfreecaTV::parseStreamKeyAndPassword(QString(), key, password);
	EXPECT_EQ(key, "kept key");
	EXPECT_EQ(password, "kept password");
}

// A page of statement openings without their end once took minutes: the
// lazy pattern scanned the rest of the page again from every opening.
TEST(AfreecaScraping, APageOfOpeningsWithoutAnEndIsReadInOnePass)
{
	struct Case {
		const char *name;
		QString html;
		const char *key;
		const char *password;
	};
	const std::vector<Case> cases = {
		{"password openings", QStringLiteral("var BROADPW='").repeated(80000), "", ""},
		{"key openings", QStringLiteral("var STREAMKEY = '").repeated(60000), "", ""},
		{"the statements after a megabyte of text",
		 QStringLiteral("<p>").repeated(350000) + "<script>var STREAMKEY = 'k9';\nvar BROADPW='p9';</script>",
		 "k9", "p9"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_GT(c.html.size(), 1000000);
		QString key = QStringLiteral("old key");
		QString password = QStringLiteral("old password");
		QElapsedTimer timer;
		timer.start();
		VTOAPIAfreecaTV::parseStreamKeyAndPassword(c.html, key, password);
		EXPECT_LT(timer.elapsed(), 2000);
		EXPECT_EQ(key, c.key);
		EXPECT_EQ(password, c.password);
	}
}

TEST(AfreecaScraping, FirstMatchesAreLazyUnlessMarkedGreedy)
{
	struct Case {
		const char *text;
		const char *pattern;
		const char *match;
	};
	const std::vector<Case> cases = {
		{"aXbXc", "a.*X", "aX"},
		{"aXbXc", "a.*?X", "aXbX"},
		{"say 'one' and 'two'", "'.*'", "'one'"},
		{"no quotes", "'.*'", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pattern);
		EXPECT_EQ(VTOAPIAfreecaTV::getFirstMatch(c.text, c.pattern), c.match);
	}
	EXPECT_EQ(VTOAPIAfreecaTV::getQuotedValue("x = 'inner' + 'more'"), "inner");
	EXPECT_EQ(VTOAPIAfreecaTV::getQuotedValue("x = ''"), "");
	EXPECT_EQ(VTOAPIAfreecaTV::getQuotedValue("no apostrophe"), "");
}

TEST(AfreecaScraping, NeitherTheKeyNorThePasswordIsLoggedInTheClear)
{
	vto::test::app();
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	QString key;
	QString password;
	VTOAPIAfreecaTV::parseStreamKeyAndPassword("<script>var STREAMKEY = 'live-9f3e2d1c';\n"
						   "var BROADPW='hunter-2024';</script>",
						   key, password);
	ASSERT_EQ(key, "live-9f3e2d1c");
	ASSERT_EQ(password, "hunter-2024");
	const std::vector<std::string> found =
		vto::test::secretsInJournals({{"stream key", key.toStdString()}, {"password", password.toStdString()}});
	EXPECT_TRUE(found.empty()) << found.front();
}

// A tree the cases start from: what a failed or empty script must keep.
std::vector<AfreecaTVCategory> old_tree()
{
	AfreecaTVCategory old;
	old.cateName = QStringLiteral("Old");
	old.cateNo = QStringLiteral("00010000");
	return {old};
}

QString category_script(const QString &array)
{
	return QStringLiteral("var szBroadCategory = {\"CHANNEL\":{\"RESULT\":\"1\",\"BROAD_CATEGORY\":%1}};")
		.arg(array);
}

TEST(AfreecaScraping, TheCategoryScriptReplacesTheTreeOnlyWithATreeOfItsOwn)
{
	const QString tree = QStringLiteral(
		"[{\"cate_name\":\"Game\",\"cate_no\":\"00040000\",\"ucc_cate\":\"00040000\",\"display\":\"1\","
		"\"child\":[{\"cate_name\":\"LoL\",\"cate_no\":\"00040019\",\"ucc_cate\":\"00040019\",\"display\":"
		"\"0\","
		"\"child\":[]}]},"
		"{\"cate_name\":\"Talk\",\"cate_no\":\"00130000\",\"ucc_cate\":\"\",\"display\":\"1\",\"child\":[]}]");
	struct Case {
		const char *name;
		QString script;
		QStringList topNames; // of the tree afterwards
	};
	const std::vector<Case> cases = {
		{"a tree", category_script(tree), {"Game", "Talk"}},
		{"semicolons and a line end after it", category_script(tree) + ";;\n", {"Game", "Talk"}},
		{"no blanks round =", category_script(tree).replace(" = ", "="), {"Game", "Talk"}},
		{"led by white space", "  \n" + category_script(tree), {"Old"}},
		{"an empty array", category_script("[]"), {"Old"}},
		{"no category array",
		 QStringLiteral("var szBroadCategory = {\"CHANNEL\":{\"RESULT\":\"1\"}};"),
		 {"Old"}},
		{"not JSON", QStringLiteral("var szBroadCategory = {\"CHANNEL\":"), {"Old"}},
		{"empty", QString(), {"Old"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		VTOPlatformAfreecaTV platform;
		platform.m_categories = old_tree();
		VTOAPIAfreecaTV::parseCategoryList(&platform, c.script);
		QStringList names;
		for (const AfreecaTVCategory &node : platform.m_categories)
			names << node.cateName;
		EXPECT_EQ(names, c.topNames);
	}

	VTOPlatformAfreecaTV platform;
	VTOPlatformAfreecaTV other;
	other.m_categories = old_tree();
	VTOAPIAfreecaTV::parseCategoryList(&platform, category_script(tree));
	ASSERT_EQ(platform.m_categories.size(), 2u);
	const AfreecaTVCategory &game = platform.m_categories[0];
	EXPECT_EQ(game.cateNo, "00040000");
	EXPECT_EQ(game.uccCate, "00040000");
	EXPECT_EQ(game.display, "1");
	ASSERT_EQ(game.children.size(), 1u);
	EXPECT_EQ(game.children[0].cateName, "LoL");
	EXPECT_EQ(game.children[0].display, "0");
	EXPECT_TRUE(game.children[0].children.empty());
	EXPECT_EQ(platform.m_categories[1].uccCate, "");
	// Only the platform given is written.
	ASSERT_EQ(other.m_categories.size(), 1u);
	EXPECT_EQ(other.m_categories[0].cateName, "Old");
}

TEST(AfreecaScraping, ElementsThatAreNoObjectsOrHoldNumbersGiveEmptyTexts)
{
	const QJsonArray array = QJsonDocument::fromJson(R"([
		"just text",
		{"cate_name": "Numbers", "cate_no": 40019, "ucc_cate": 7, "display": true, "child": "none"},
		{"cate_name": "Last", "cate_no": "00990000"}
	])")
					 .array();
	std::vector<AfreecaTVCategory> nodes;
	VTOAPIAfreecaTV::parseCategoryArray(array, nodes);
	ASSERT_EQ(nodes.size(), 3u);
	EXPECT_EQ(nodes[0].cateName, "");
	EXPECT_EQ(nodes[0].cateNo, "");
	EXPECT_EQ(nodes[0].display, "");
	EXPECT_TRUE(nodes[0].children.empty());
	EXPECT_EQ(nodes[1].cateName, "Numbers");
	EXPECT_EQ(nodes[1].cateNo, "");
	EXPECT_EQ(nodes[1].uccCate, "");
	EXPECT_EQ(nodes[1].display, "");
	EXPECT_TRUE(nodes[1].children.empty());
	EXPECT_EQ(nodes[2].cateNo, "00990000");
	// A node made by hand shows itself.
	EXPECT_EQ(AfreecaTVCategory().display, "1");
}

TEST(AfreecaScraping, ACategoryPathNamesItsAncestorsAndTheFirstMatchWins)
{
	// Sports(10){ Soccer(11){ League(12) }, Deep shared(30) }, Top(40){ Below top(40) }, Music(20)
	const QString script =
		category_script(QStringLiteral("[{\"cate_name\":\"Sports\",\"cate_no\":\"10\",\"child\":["
					       "{\"cate_name\":\"Soccer\",\"cate_no\":\"11\",\"child\":[{\"cate_name\":"
					       "\"League\",\"cate_no\":\"12\"}]},"
					       "{\"cate_name\":\"Deep shared\",\"cate_no\":\"30\"}]},"
					       "{\"cate_name\":\"Top\",\"cate_no\":\"40\",\"child\":[{\"cate_name\":"
					       "\"Below top\",\"cate_no\":\"40\"}]},"
					       "{\"cate_name\":\"Music\",\"cate_no\":\"20\"}]"));
	VTOPlatformAfreecaTV platform;
	VTOAPIAfreecaTV::parseCategoryList(&platform, script);
	struct Case {
		const char *number;
		const char *path;
	};
	const std::vector<Case> cases = {
		{"10", "Sports"},
		{"11", "Sports > Soccer"},
		{"12", "Sports > Soccer > League"},
		{"20", "Music"},
		// A node is taken before its children.
		{"40", "Top"},
		// Depth first: the earlier branch's node before a later top-level one.
		{"30", "Sports > Deep shared"},
		{"99", ""},
		{"1", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.number);
		EXPECT_EQ(VTOAPIAfreecaTV::getCategoryPathText(&platform, c.number), c.path);
	}

	QStringList path{"kept"};
	EXPECT_FALSE(VTOAPIAfreecaTV::findCategoryPath("99", path, platform.m_categories));
	EXPECT_EQ(path, QStringList{"kept"});
	EXPECT_TRUE(VTOAPIAfreecaTV::findCategoryPath("12", path, platform.m_categories));
	EXPECT_EQ(path, (QStringList{"kept", "Sports", "Soccer", "League"}));

	VTOPlatformAfreecaTV empty;
	EXPECT_EQ(VTOAPIAfreecaTV::getCategoryPathText(&empty, "10"), "");
}

} // namespace
} // namespace afreecatv_api_test
