// Failed requests mapped through the error table by service, back-end code,
// status and login phase, and the record's log line.

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libjournal/journal.h>

#include <harness/test-env.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_lines_mutex;
std::vector<std::string> g_lines;

bool keep_line(bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int,
	       const char *message, void *)
{
	std::lock_guard lock(g_lines_mutex);
	g_lines.emplace_back(message);
	return true;
}

using Net = VTOErrorHandler::NetworkData;
constexpr int k_none = VTOErrorHandler::k_no_error_code;

struct Case {
	const char *what;
	const char *service;
	Net net;
	const char *phase;
	int backendCode;
	int errorCode; // k_none: no row matched
	const char *textKey;
};

TEST(HostApiNetworkErrors, RowsMatchByServiceCodeStatusAndPhase)
{
	const Case cases[] = {
		{"no update", "VELTO", {400, 302, R"({"code":11505})"}, "", 11505, 12005, "velto.update.none"},
		{"code as text",
		 "VELTO",
		 {400, 302, R"({"code":"11504"})"},
		 "",
		 11504,
		 12004,
		 "login.velto.terms.need.agree"},
		{"unknown code", "VELTO", {500, 302, R"({"code":99})"}, "", 99, k_none, "Alert.Request.Failed"},
		{"no body", "VELTO", {0, 99, ""}, "", 0, k_none, "Alert.Network.Error"},
		{"login row in login phase",
		 "Email",
		 {400, 302, R"({"code":1210})"},
		 VTOErrPhaseLogin,
		 1210,
		 25002,
		 "login.error.idpassnotmatch"},
		{"login row outside the phase",
		 "Email",
		 {400, 302, R"({"code":1210})"},
		 "",
		 1210,
		 k_none,
		 "Alert.Request.Failed"},
		{"status row, right status",
		 "Email",
		 {400, 302, R"({"code":5050})"},
		 "",
		 5050,
		 25009,
		 "login.exist.password.not.match"},
		{"status row, other status",
		 "Email",
		 {409, 302, R"({"code":5050})"},
		 "",
		 5050,
		 k_none,
		 "Alert.Request.Failed"},
		{"other service", "Twitch", {400, 302, R"({"code":11505})"}, "", 11505, k_none, "Alert.Request.Failed"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		VTOErrorHandler::ExtraData extra;
		extra.phase = QString::fromLatin1(c.phase);
		extra.urlPath = "/velto_pc/x";
		const VTOErrorHandler::RetData data =
			VTOErrorHandler::instance()->getAlertString(c.net, QString::fromLatin1(c.service), {}, extra);
		EXPECT_EQ(data.backendCode, c.backendCode);
		EXPECT_EQ(data.errorCode, c.errorCode);
		EXPECT_EQ(data.isExactMatch, c.errorCode != k_none || c.net.statusCode == 0);
		EXPECT_EQ(data.alertMsg, QString::fromLatin1(c.textKey)) << "no translations: the key stands";
		EXPECT_EQ(data.statusCode, c.net.statusCode);
		EXPECT_EQ(data.urlPath, "/velto_pc/x");
		EXPECT_EQ(data.serviceName, QString::fromLatin1(c.service));
	}
}

// Services whose errors carry no code of ours are told apart by status, or
// by getting no answer; the expired ones say so by their error type.
TEST(HostApiNetworkErrors, CodelessServicesMatchByStatusOrNoAnswer)
{
	constexpr int k_expired = VTOErrorHandler::k_error_type_expired_login;
	constexpr int k_other = VTOErrorHandler::k_error_type_default;
	const struct {
		const char *what;
		const char *service;
		Net net;
		const char *phase;
		int errorCode;
		int errorType;
	} cases[] = {
		{"Twitch 401",
		 "Twitch",
		 {401, 204, R"({"status":401,"message":"Invalid OAuth token"})"},
		 "",
		 10002,
		 k_expired},
		{"Twitch 500", "Twitch", {500, 401, "{}"}, "", k_none, k_other},
		{"Twitch no answer", "Twitch", {0, 99, ""}, "", 10000, k_other},
		{"afreecaTV 401 refreshing", "afreecaTV", {401, 204, ""}, VTOErrPhaseLogin, 10003, k_expired},
		{"afreecaTV 401 going live", "afreecaTV", {401, 204, ""}, VTOErrPhaseChannel, 10002, k_expired},
		{"afreecaTV no answer", "afreecaTV", {0, 3, ""}, VTOErrPhaseChannel, 10000, k_other},
		{"a status row does not catch a coded answer",
		 "Email",
		 {400, 302, R"({"code":1})"},
		 "",
		 k_none,
		 k_other},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		VTOErrorHandler::ExtraData extra;
		extra.phase = QString::fromLatin1(c.phase);
		const VTOErrorHandler::RetData data =
			VTOErrorHandler::instance()->getAlertString(c.net, QString::fromLatin1(c.service), {}, extra);
		EXPECT_EQ(data.errorCode, c.errorCode);
		EXPECT_EQ(data.errorType, c.errorType);
	}
	const VTOErrorHandler::RetData byCode =
		VTOErrorHandler::instance()->getAlertStringByVeltoCode(10002, "afreecaTV", {}, {});
	EXPECT_EQ(byCode.errorCode, 10002);
	EXPECT_EQ(byCode.errorType, k_expired);
	EXPECT_EQ(byCode.alertMsg, "Live.Error.ChannelLoginExpired");
}

TEST(HostApiNetworkErrors, ACustomNameWinsOverTheRow)
{
	const VTOErrorHandler::RetData data = VTOErrorHandler::instance()->getAlertString(
		Net{400, 302, R"({"code":11505})"}, "VELTO", "DEFAULT_VELTOLoginFailedAgain", {});
	EXPECT_EQ(data.alertMsg, "velto.login.default.error");
	EXPECT_EQ(data.backendCode, 11505) << "the code still reaches the record";
	EXPECT_EQ(data.errorCode, k_none);
}

// Only a refused or timed-out request to the configured back end's own
// address blames the back end; any other failure keeps its text.
TEST(HostApiNetworkErrors, OnlyTheBackEndsOwnAddressNotAnsweringBlamesTheBackEnd)
{
	constexpr int k_refused = 1, k_host_not_found = 3, k_timeout = 4, k_unknown_network = 99;
	const struct {
		const char *what;
		const char *base;
		const char *service;
		Net net;
		const char *custom;
		const char *textKey;
		int errorCode;
	} cases[] = {
		{"refused locally",
		 "http://127.0.0.1:8123",
		 "VELTO",
		 {0, k_refused, "", QUrl("http://127.0.0.1:8123/velto_pc/a")},
		 "",
		 "Alert.Backend.Local.NoAnswer",
		 k_none},
		{"timed out locally",
		 "http://localhost:8123/",
		 "Email",
		 {0, k_timeout, "", QUrl("http://LOCALHOST:8123/b?k=s")},
		 "",
		 "Alert.Backend.Local.NoAnswer",
		 k_none},
		{"refused elsewhere",
		 "https://gw.example",
		 "VELTO",
		 {0, k_refused, "", QUrl("https://gw.example:443/a")},
		 "",
		 "Alert.Backend.NoAnswer",
		 k_none},
		{"another port",
		 "http://127.0.0.1:8123",
		 "VELTO",
		 {0, k_refused, "", QUrl("http://127.0.0.1:8124/a")},
		 "",
		 "Alert.Network.Error",
		 k_none},
		{"an outside service keeps its row",
		 "http://127.0.0.1:8123",
		 "Twitch",
		 {0, k_refused, "", QUrl("https://api.twitch.tv/helix/users")},
		 "",
		 "Alert.Network.Error",
		 10000},
		{"no host found is the network",
		 "http://127.0.0.1:8123",
		 "VELTO",
		 {0, k_host_not_found, "", QUrl("http://127.0.0.1:8123/a")},
		 "",
		 "Alert.Network.Error",
		 k_none},
		{"the system's no network",
		 "http://127.0.0.1:8123",
		 "VELTO",
		 {0, k_unknown_network, "", QUrl("http://127.0.0.1:8123/a")},
		 "",
		 "Alert.Network.Error",
		 k_none},
		{"an answer is no silence",
		 "http://127.0.0.1:8123",
		 "VELTO",
		 {502, k_refused, "", QUrl("http://127.0.0.1:8123/a")},
		 "",
		 "Alert.Request.Failed",
		 k_none},
		{"no back end set",
		 "",
		 "VELTO",
		 {0, k_refused, "", QUrl("http://127.0.0.1:8123/a")},
		 "",
		 "Alert.Network.Error",
		 k_none},
		{"a custom name wins",
		 "http://127.0.0.1:8123",
		 "VELTO",
		 {0, k_refused, "", QUrl("http://127.0.0.1:8123/a")},
		 "DEFAULT_VELTOLoginFailedAgain",
		 "velto.login.default.error",
		 k_none},
	};
	const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
	vto::test::atCaseEnd([] { vto::settings::useFile({}); });
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(vto::test::writeFile(path, QByteArray("[backend]\nbase_url=") + c.base + "\n"));
		vto::settings::useFile(path);
		const VTOErrorHandler::RetData data = VTOErrorHandler::instance()->getAlertString(
			c.net, QString::fromLatin1(c.service), QString::fromLatin1(c.custom), {});
		EXPECT_EQ(data.alertMsg, QString::fromLatin1(c.textKey)) << "no translations: the key stands";
		EXPECT_EQ(data.errorCode, c.errorCode);
	}
}

// The studio's own services decide the network failure, the expired login,
// the missing channel and a success before any text the caller names.
TEST(HostApiNetworkErrors, StudioServicesDecideTheirCodesBeforeACustomName)
{
	constexpr int k_expired = VTOErrorHandler::k_error_type_expired_login;
	constexpr int k_other = VTOErrorHandler::k_error_type_default;
	const struct {
		const char *what;
		const char *service;
		Net net;
		const char *customName;
		int errorCode;
		int errorType;
		bool alertFlag;
		const char *textKey;
	} cases[] = {
		{"time-out", "TORVU TV", {0, 4, ""}, "TempErrorTryAgain", 10000, k_other, true, "Alert.Network.Error"},
		{"refused", "ZIBBO", {0, 1, ""}, "", 10000, k_other, true, "Alert.Network.Error"},
		{"expired",
		 "TORVU TV",
		 {401, 204, "{}"},
		 "TorvuTVUnknown",
		 10002,
		 k_expired,
		 true,
		 "Live.Error.ChannelLoginExpired"},
		{"expired",
		 "ZIBBO",
		 {401, 204, ""},
		 "TempErrorTryAgain",
		 10002,
		 k_expired,
		 true,
		 "Live.Error.ChannelLoginExpired"},
		{"no channel",
		 "TORVU TV",
		 {400, 302, R"({"code":32001})"},
		 "TempErrorTryAgain",
		 32001,
		 k_other,
		 true,
		 "Live.Error.TorvuTVNoChannel"},
		{"no channel is TORVU TV's code only",
		 "ZIBBO",
		 {400, 302, R"({"code":32001})"},
		 "",
		 k_none,
		 k_other,
		 true,
		 "Alert.Request.Failed"},
		{"a body that was not what the caller read",
		 "TORVU TV",
		 {200, 0, "<html>"},
		 "TempErrorTryAgain",
		 10001,
		 k_other,
		 false,
		 "Alert.Request.Failed"},
		{"server error keeps the named text",
		 "TORVU TV",
		 {500, 401, "{}"},
		 "TempErrorTryAgain",
		 k_none,
		 k_other,
		 true,
		 "Live.Error.TempErrorTryAgain"},
		{"by kind",
		 "TORVU TV",
		 {500, 401, "{}"},
		 "TorvuTVUnknown",
		 k_none,
		 k_other,
		 true,
		 "Live.Error.TorvuTVUnknown"},
		// Other services keep reading a 2xx failure as before.
		{"other service success",
		 "Twitch",
		 {200, 0, "<html>"},
		 "",
		 k_none,
		 k_other,
		 true,
		 "Alert.Request.Failed"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.service) + ": " + c.what);
		VTOErrorHandler::ExtraData extra;
		extra.platforms = {QString::fromLatin1(c.service)};
		const VTOErrorHandler::RetData data = VTOErrorHandler::instance()->getAlertString(
			c.net, QString::fromLatin1(c.service), QString::fromLatin1(c.customName), extra);
		EXPECT_EQ(data.errorCode, c.errorCode);
		EXPECT_EQ(data.errorType, c.errorType);
		EXPECT_EQ(data.alertFlag, c.alertFlag);
		EXPECT_EQ(data.alertMsg.toStdString(), c.textKey);
		EXPECT_EQ(data.platforms, extra.platforms);
	}
	EXPECT_EQ(VTOErrorHandler::instance()->getAlertStringByVeltoCode(30025, "TORVU TV", {}, {}).alertMsg,
		  "Live.Error.TempErrorTryAgain");
}

TEST(HostApiNetworkErrors, PrintLogNamesTheCodesAndNeverTheBody)
{
	vto_set_log_handler(keep_line, nullptr);
	VTOErrorHandler::ExtraData extra;
	extra.urlPath = "/velto_pc/velto-sync-api/app/update/latest";
	const VTOErrorHandler::RetData data = VTOErrorHandler::instance()->getAlertString(
		Net{400, 302, R"({"code":11505,"token":"body-secret-value"})"}, "VELTO", {}, extra);
	VTOErrorHandler::instance()->printLog(data);
	vto_reset_log_handler();

	std::lock_guard lock(g_lines_mutex);
	ASSERT_FALSE(g_lines.empty());
	const std::string &line = g_lines.back();
	EXPECT_NE(line.find("\"VELTO\""), std::string::npos) << line;
	EXPECT_NE(line.find("/velto_pc/velto-sync-api/app/update/latest"), std::string::npos) << line;
	EXPECT_NE(line.find("status 400"), std::string::npos) << line;
	EXPECT_NE(line.find("back-end code 11505"), std::string::npos) << line;
	EXPECT_NE(line.find("error code 12005"), std::string::npos) << line;
	EXPECT_EQ(line.find("body-secret-value"), std::string::npos) << line;
}

} // namespace

namespace {

// The error table a library package brings replaces the shipped one only
// when it is not older: an old package must not hide texts the program's
// own table has gained since.
TEST(ErrorTableSource, ALibraryTableStandsInOnlyWhenItIsNotOlderThanTheShippedOne)
{
	vto::test::app();
	QFile shippedFile(":/Configs/resource/DefaultResources/errorCode.json");
	ASSERT_TRUE(shippedFile.open(QIODevice::ReadOnly));
	const QJsonObject shipped = QJsonDocument::fromJson(shippedFile.readAll()).object();
	const int version = shipped.value("version").toInt(-1);
	ASSERT_GE(version, 1);
	// The shipped key of the network row, read from the table itself.
	QString shippedKey;
	for (const QJsonValue &row : shipped.value("default").toObject().value("data").toArray())
		if (row.toObject().value("err").toObject().value("veltoCode").toInt() == 10501)
			shippedKey = row.toObject().value("err").toObject().value("msgKey").toString();
	ASSERT_FALSE(shippedKey.isEmpty());

	static QByteArray home;
	home = vto::test::makeTempDir("config").toUtf8();
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		return std::snprintf(buffer, size, "%s/%s", home.constData(), name);
	});
	vto::test::atCaseEnd([] {
		vto_set_config_path(nullptr);
		VTOErrorHandler::instance()->loadJson();
	});
	const QString library = vto_get_user_path("VeltoCast/resources/library/Library_Policy_PC/errorCode.json");
	ASSERT_FALSE(library.isEmpty());
	const auto table = [](int tableVersion) {
		const QJsonObject row{{"api", QJsonObject{{"defaultKey", "networkError"}}},
				      {"err", QJsonObject{{"veltoCode", 10501}, {"msgKey", "Library.Network.Key"}}}};
		return QJsonDocument(QJsonObject{{"version", tableVersion},
						 {"default", QJsonObject{{"data", QJsonArray{row}}}}})
			.toJson();
	};
	struct Case {
		int version;
		const char *expected; // nullptr: the shipped key
	};
	const Case cases[] = {
		{version - 1, nullptr}, {version, "Library.Network.Key"}, {version + 1, "Library.Network.Key"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.version);
		ASSERT_TRUE(vto::test::writeFile(library, table(c.version)));
		ASSERT_TRUE(VTOErrorHandler::instance()->loadJson());
		QString text;
		ASSERT_TRUE(VTOErrorHandler::instance()->getTranslateString("10501", text));
		EXPECT_EQ(text, c.expected ? QString::fromLatin1(c.expected) : shippedKey);
	}
	// A library file that is no table: the shipped one.
	ASSERT_TRUE(vto::test::writeFile(library, "not json"));
	ASSERT_TRUE(VTOErrorHandler::instance()->loadJson());
	QString text;
	ASSERT_TRUE(VTOErrorHandler::instance()->getTranslateString("10501", text));
	EXPECT_EQ(text, shippedKey);
}

} // namespace

namespace {

const char *not_served_text(const char *key)
{
	return std::string(key) == "Alert.Backend.Local.NotServed" ? "%1 here: %2" : nullptr;
}

} // namespace

// What the local back end does not serve it answers with 501 and its
// reason: the user reads that reason, whatever the caller named.
TEST(HostApiNetworkErrors, TheLocalBackEndsReasonForWhatItDoesNotServeIsTold)
{
	const QByteArray reason = R"({"code":501,"message":"ZIBBO broadcasts are not served by the local back end"})";
	const struct {
		const char *what;
		const char *base;
		Net net;
		const char *custom;
		const char *text;
	} cases[] = {
		{"a start refused locally",
		 "http://127.0.0.1:8123",
		 {501, 0, reason},
		 "FailedToStartLive",
		 "ZIBBO here: ZIBBO broadcasts are not served by the local back end"},
		{"without a custom name",
		 "http://localhost:8123",
		 {501, 0, reason, QUrl("http://localhost:8123/partner/x")},
		 "",
		 "ZIBBO here: ZIBBO broadcasts are not served by the local back end"},
		{"an outside back end keeps its text",
		 "https://gw.example",
		 {501, 0, reason},
		 "",
		 "Alert.Request.Failed"},
		{"another host keeps its text",
		 "http://127.0.0.1:8123",
		 {501, 0, reason, QUrl("https://zibbo.example/live")},
		 "",
		 "Alert.Request.Failed"},
		{"another status keeps its text",
		 "http://127.0.0.1:8123",
		 {500, 0, reason},
		 "",
		 "Alert.Request.Failed"},
		{"no reason keeps its text", "http://127.0.0.1:8123", {501, 0, "{}"}, "", "Alert.Request.Failed"},
	};
	// A file of its own for each case: one rewritten within the same second
	// at the same size may be taken as unchanged.
	const QString folder = vto::test::makeTempDir("settings");
	int index = 0;
	vto_set_translate_cb(not_served_text);
	vto::test::atCaseEnd([] {
		vto_set_translate_cb(nullptr);
		vto::settings::useFile({});
	});
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const QString path = folder + QStringLiteral("/service-settings-%1.ini").arg(index++);
		ASSERT_TRUE(vto::test::writeFile(path, QByteArray("[backend]\nbase_url=") + c.base + "\n"));
		vto::settings::useFile(path);
		const VTOErrorHandler::RetData data = VTOErrorHandler::instance()->getAlertString(
			c.net, QStringLiteral("ZIBBO"), QString::fromLatin1(c.custom), {});
		EXPECT_EQ(data.alertMsg, QString::fromUtf8(c.text));
	}
}
