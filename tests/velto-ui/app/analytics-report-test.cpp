/*
 * Checks what the program reports about its use, from the fields put together in memory to the
 * request a local back end receives and the journal lines left behind. The early tests call the
 * building functions directly; the later ones start a journal in a fresh folder, send, and read
 * the records back. The signed-in user, the country code and the service settings are
 * process-wide, so each test that depends on a particular value sets it before building or sending
 * anything.
 */
#include "app-test-support.hpp"
#include "journal-records.hpp"

#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-setup.hpp"
#include "main/analytics-report.hpp"
#include "main/main-window-services.hpp"
#include "velto-login/VTOLoginDataHandler.h"

#include <velto-backend/backend.h>

#include <harness/test-env.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <set>

using namespace std::chrono_literals;

namespace {

TEST(AnalyticsCommonFields, CarryTheMachineUserAndVersion)
{
	VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"hashedUserCode", "u-123"}});
	set_country_code("JP");
	QJsonObject json;
	// The second argument decides about the environment fields: false leaves envCpu and envMem
	// out, true adds them below.
	add_analytics_common_fields(json, false);
	app_test::expectCommonFields(json);
	EXPECT_EQ(json.value("hashUserID").toString(), "u-123");
	EXPECT_EQ(json.value("gcc").toString(), "JP");
	EXPECT_FALSE(json.contains("envCpu"));
	EXPECT_FALSE(json.contains("envMem"));

	set_current_adapter_name("llvmpipe");
	QJsonObject withEnvironment;
	add_analytics_common_fields(withEnvironment, true);
	EXPECT_EQ(withEnvironment.value("envGpu").toString(), "llvmpipe");
	EXPECT_TRUE(QRegularExpression("^\\d+MB$").match(withEnvironment.value("envMem").toString()).hasMatch());
	// chopped(2) takes off the "MB", so "16000MB" is read as 16000. Text that is not a number
	// would give 0 and fail as well.
	EXPECT_GT(withEnvironment.value("envMem").toString().chopped(2).toLongLong(), 0);
	EXPECT_TRUE(withEnvironment.contains("envCpu"));
}

TEST(AnalyticsCommonFields, NobodySignedInGivesAnEmptyUserAndTheDefaultCountry)
{
	// Relies on no user and no country code having been set earlier in the process, since it
	// clears neither itself.
	QJsonObject json;
	add_analytics_common_fields(json, false);
	EXPECT_EQ(json.value("hashUserID").toString(), "");
	EXPECT_EQ(json.value("gcc").toString(), "KR");
}

struct EntryCase {
	const char *name;
	QVariant value;
	QJsonValue json;
	QByteArray logText;
};

// gtest finds this through the argument's namespace, so it must stay next to the type. Failures
// then show the case's name and not a dump of its bytes.
void PrintTo(const EntryCase &c, std::ostream *os)
{
	*os << c.name;
}

class AnalyticsEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(AnalyticsEntryTest, BecomesJsonAndALogField)
{
	const EntryCase &c = GetParam();
	const AnalyticsReport report = build_analytics_report({{"entry", c.value}}, false);
	EXPECT_EQ(report.json.value("entry"), c.json);
	// The JSON also carries the common fields, but the log list holds only the entries passed in,
	// hence exactly one.
	ASSERT_EQ(report.logFields.size(), 1);
	EXPECT_EQ(report.logFields.first().first, "analog_entry");
	EXPECT_EQ(report.logFields.first().second, c.logText);
}

// The empty string is the odd case: it stays an empty string in the JSON while the log gets a
// filler text. The names become part of the test names, so they must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
	Types, AnalyticsEntryTest,
	testing::Values(EntryCase{"string_list", QStringList{"a", "b"}, QJsonValue("a;b"), "a;b"},
			EntryCase{"empty_string", QString(), QJsonValue(""), "other type data"},
			EntryCase{"bool", true, QJsonValue(true), "true"},
			EntryCase{"integer", 42, QJsonValue(42), "42"},
			EntryCase{"json_array", QJsonArray{1, "x"}, QJsonArray{1, "x"}, R"([1,"x"])"},
			EntryCase{"json_object", QJsonObject{{"k", "v"}}, QJsonObject{{"k", "v"}}, R"({"k":"v"})"},
			EntryCase{"variant_map", QVariantMap{{"n", 1}}, QJsonObject{{"n", 1}}, R"({"n":1})"},
			EntryCase{"bytes", QByteArray("raw"), QJsonValue("raw"), "raw"}),
	[](const testing::TestParamInfo<EntryCase> &info) { return std::string(info.param.name); });

TEST(AnalyticsReportBuild, AnEntryReplacesTheCommonFieldOfItsName)
{
	// "ver" is passed first but logged second, which shows the sorting. The common fields do not
	// reach the log, so two entries give two log fields.
	const AnalyticsReport report = build_analytics_report({{"ver", "9.9"}, {"successFail", true}}, false);
	EXPECT_EQ(report.json.value("ver").toString(), "9.9");
	EXPECT_TRUE(report.json.value("successFail").toBool());
	// In key order, as the log shows them.
	ASSERT_EQ(report.logFields.size(), 2);
	EXPECT_EQ(report.logFields[0].first, "analog_successFail");
	EXPECT_EQ(report.logFields[1].first, "analog_ver");
}

struct RequestMapCase {
	const char *name;
	QList<QPair<QByteArray, QByteArray>> headers;
};

void PrintTo(const RequestMapCase &c, std::ostream *os)
{
	*os << c.name;
}

class RequestMapTest : public testing::TestWithParam<RequestMapCase> {};

TEST_P(RequestMapTest, HoldsTheUrlHeadersCommonStringsSessionAndTime)
{
	const RequestMapCase &c = GetParam();
	VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"hashedUserCode", "u-9"}});
	QNetworkRequest request(QUrl("http://127.0.0.1:1/veltopc/runtime?a=b c"));
	for (const auto &[name, value] : c.headers)
		request.setRawHeader(name, value);

	// The clock is read before and after the call, so the reported time can be bounded without
	// guessing a tolerance.
	const qint64 before = QDateTime::currentMSecsSinceEpoch();
	const auto map = request_runtime_stats_map(request);

	// The sets are compared whole, so an unexpected key fails the test just like a missing one.
	// Eight keys are fixed and each request header adds one: the case with two headers expects
	// ten.
	std::set<std::string> expected = {"url",
					  "body-string-hashMac",
					  "body-string-hashUserID",
					  "body-string-gcc",
					  "body-string-ver",
					  "body-string-envOsVer",
					  "body-string-sessionId",
					  "body-int-unixTime"};
	for (const auto &[name, value] : c.headers)
		expected.insert("header-" + name.toStdString());
	std::set<std::string> keys;
	for (const auto &[key, value] : map)
		keys.insert(key);
	EXPECT_EQ(keys, expected);

	EXPECT_EQ(map.at("url"), "http://127.0.0.1:1/veltopc/runtime?a=b%20c");
	for (const auto &[name, value] : c.headers)
		EXPECT_EQ(map.at("header-" + name.toStdString()), value.toStdString());
	EXPECT_EQ(map.at("body-string-hashUserID"), "u-9");
	EXPECT_EQ(map.at("body-string-ver"), "4.4.2.618");
	EXPECT_EQ(map.at("body-string-sessionId"), logging_session_id());
	// stoll() throws on text that does not start with a number, which gtest reports as a failure.
	const long long time = std::stoll(map.at("body-int-unixTime"));
	EXPECT_GE(time, before);
	EXPECT_LE(time, QDateTime::currentMSecsSinceEpoch());
}

INSTANTIATE_TEST_SUITE_P(
	Headers, RequestMapTest,
	testing::Values(RequestMapCase{"no_headers", {}},
			RequestMapCase{"two_headers", {{"X-velto-cc", "KR"}, {"X-velto-os", "Linux 6.1.0.0"}}}),
	[](const testing::TestParamInfo<RequestMapCase> &info) { return std::string(info.param.name); });

TEST(RuntimeStats, TheRuntimeRequestIsDescribedWithoutItsSessionCookie)
{
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", "secret-session-value"}});
	report_runtime_stats(2, std::chrono::steady_clock::now());

	const auto records = vto::test::journalRecords();
	ASSERT_FALSE(records.empty());
	// The journal is new and the report is the last thing written to it, so the newest record is
	// the one to look at.
	const auto &record = records.back();
	EXPECT_EQ(record["kind"], "stats");
	// The search covers the record's entire text, so the session value would be found in whichever
	// field it turned up.
	const std::string text = record.dump();
	EXPECT_NE(text.find("/veltopc/runtime"), std::string::npos) << text;
	EXPECT_NE(text.find("body-int-unixTime"), std::string::npos) << text;
	EXPECT_EQ(text.find("secret-session-value"), std::string::npos) << text;
}

TEST(SendAnalytics, ReachesTheBackEndSignedAndIsLogged)
{
	vto::test::app();
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	vto::backend::Backend backend;
	ASSERT_GT(backend.start(), 0);
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	// The settings file tells the program where the back end is, so it must be in use before
	// anything is sent.
	ASSERT_TRUE(backend.writeServiceSettings(settings));
	app_test::useServiceSettings(settings);

	send_analytics("/veltopc/runapp", {{"successFail", true}, {"list", QStringList{"a", "b"}}}, true);
	// Sending does not wait for the reply, so the test polls until the request has arrived.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !backend.requestsTo("/veltopc/runapp").isEmpty(); }, 10s));

	const auto received = backend.requestsTo("/veltopc/runapp").first();
	EXPECT_EQ(received.method, "POST");
	EXPECT_TRUE(received.signatureOk);
	EXPECT_EQ(received.headers.value("content-type"), "application/json");
	app_test::expectCommonFields(received.json);
	EXPECT_TRUE(received.json.value("successFail").toBool());
	EXPECT_EQ(received.json.value("list").toString(), "a;b");
	EXPECT_TRUE(received.json.contains("envMem"));

	const auto logged = vto::test::findMessage(vto::test::journalRecords(), "report analog fields");
	ASSERT_FALSE(logged.is_null());
	EXPECT_EQ(logged["module"], "Analog");
	// Log fields are text: the boolean that stays a boolean in the JSON is the string "true" here.
	EXPECT_EQ(logged["fields"]["analog_successFail"], "true");
	EXPECT_EQ(logged["fields"]["analog_list"], "a;b");
}

TEST(SendAnalytics, NothingIsSentWithoutABackEndAndThatIsLoggedOnce)
{
	vto::test::app();
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	// The file does not exist, so no address can be read from it.
	app_test::useServiceSettings(vto::test::makeTempDir("none") + "/missing.ini");

	send_analytics("/veltopc/runapp", {{"successFail", true}}, false);
	send_analytics("/veltopc/runapp", {{"successFail", false}}, false);

	int notices = 0;
	// Each match adds 1. Records without a message compare as empty text and add 0, so two sends
	// with a single notice give exactly 1.
	for (const auto &record : vto::test::journalRecords())
		notices += record.value("message", "") == "no back-end address configured; analytics are not sent";
	EXPECT_EQ(notices, 1);
}

} // namespace
