#include <host-api/alert-sink.h>
#include <host-api/analog.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

const char *translate_known(const char *key)
{
	if (std::strcmp(key, "Basic.Start") == 0)
		return "Start Streaming";
	return nullptr;
}

int build_config_path(char *buffer, size_t size, const char *name)
{
	return snprintf(buffer, size, "/home/u/.config/%s", name);
}

class HostApi : public testing::Test {
protected:
	void TearDown() override
	{
		vto_set_translate_cb(nullptr);
		vto_set_config_path(nullptr);
	}
};

TEST_F(HostApi, TranslateFallsBackToTheKey)
{
	const char *key = "Basic.Stop";
	EXPECT_EQ(vto_translate(key), key) << "no callback yet";

	vto_set_translate_cb(translate_known);
	EXPECT_STREQ(vto_translate("Basic.Start"), "Start Streaming");
	EXPECT_EQ(vto_translate(key), key) << "callback knows no text";
	EXPECT_STREQ(vto_translate(nullptr), "");
}

TEST_F(HostApi, ConfigPathIsMinusOneWithoutACallback)
{
	char buffer[64] = "untouched";
	EXPECT_EQ(vto_get_config_path(buffer, sizeof(buffer), "VeltoCast/global.ini"), -1);
	EXPECT_TRUE(vto_config_path("VeltoCast/global.ini").isEmpty());
}

TEST_F(HostApi, ConfigPathReachesBasekitToo)
{
	vto_set_config_path(build_config_path);

	char buffer[256] = {};
	const int len = vto_get_config_path(buffer, sizeof(buffer), "VeltoCast/global.ini");
	ASSERT_GT(len, 0);
	EXPECT_STREQ(buffer, "/home/u/.config/VeltoCast/global.ini");
	EXPECT_EQ(vto_config_path("VeltoCast/global.ini"), QString::fromUtf8(buffer, len));

	vto_set_config_path(nullptr);
	EXPECT_TRUE(vto_config_path("VeltoCast/global.ini").isEmpty());
}

// A builder a case sets over a folder of its own goes with that case: in a
// shared process the next case's user files (a signed-in record) landed in
// the earlier case's folder, and a later sign-in read them back.
int earlier_case_folder(char *buffer, size_t size, const char *name)
{
	return snprintf(buffer, size, "/tmp/an-earlier-case/%s", name);
}

TEST(HostApiConfigPathBetweenCases, ACaseSetsABuilderOverItsOwnFolder)
{
	vto_set_config_path(earlier_case_folder);
	EXPECT_EQ(vto_get_config_path_cb(), &earlier_case_folder);
}

TEST(HostApiConfigPathBetweenCases, TheNextCaseHasTheBuilderOfBefore)
{
	EXPECT_NE(vto_get_config_path_cb(), &earlier_case_folder);
	EXPECT_FALSE(vto_get_user_path(QStringLiteral("VeltoCast/user/cache")).startsWith("/tmp/an-earlier-case/"));
}

TEST_F(HostApi, ErrorHandlerKnowsNoCodesYet)
{
	VTOErrorHandler *handler = VTOErrorHandler::instance();
	ASSERT_NE(handler, nullptr);
	EXPECT_EQ(VTOErrorHandler::instance(), handler);

	QString text = QStringLiteral("kept");
	EXPECT_FALSE(handler->getTranslateString(QStringLiteral("E1001"), text));
	EXPECT_FALSE(handler->getTranslateString(QString(), text));
	EXPECT_EQ(text, QStringLiteral("kept"));
}

TEST_F(HostApi, ErrorAlertsGoToThePresenterOrElseTheSink)
{
	VTOErrorHandler *handler = VTOErrorHandler::instance();
	std::vector<vto::alerts::AlertRequest> sunk;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		sunk.push_back(request);
		return 0x400;
	});

	VTOErrorHandler::ExtraData extra;
	extra.args.insert("lastError", "socket closed");
	extra.outputLabel = "rtmp_output";
	const VTOErrorHandler::RetData shown =
		handler->showAlertByErrCode("-5", VTOErrApiKey_OutputStream, {}, extra, nullptr);
	ASSERT_EQ(sunk.size(), 1u) << "no presenter: the sink alone";
	EXPECT_EQ(sunk[0].kind, "critical");
	EXPECT_EQ(sunk[0].title, "Output.ConnectFail.Title");
	EXPECT_EQ(sunk[0].message, "Output.ConnectFail.Disconnected\n\nsocket closed");
	EXPECT_EQ(sunk[0].properties.value("outputLabel").toString(), "rtmp_output");
	EXPECT_EQ(shown.clickedBtn, 0x400);

	int presented = 0;
	handler->setAlertPresenter([&](QWidget *, const vto::alerts::AlertRequest &request) {
		presented++;
		EXPECT_EQ(request.title, "Output.RecordNoSpace.Title");
		return 0x400;
	});
	handler->showAlertByErrCode("-7", VTOErrApiKey_OutputRecord, VTOErrCustomKey_OutputRecordFailed, {}, nullptr);
	handler->setAlertPresenter(nullptr);
	vto::alerts::clearHandler();
	EXPECT_EQ(presented, 1);
	EXPECT_EQ(sunk.size(), 1u) << "the presenter asks the sink itself";

	// Codes the table does not list get their key's general alert; %1 takes the detail.
	EXPECT_EQ(handler->getAlertStringByErrCode("-42", VTOErrApiKey_OutputRecord, {}, {}).alertMsg,
		  "Output.RecordError.Msg");
	VTOErrorHandler::ExtraData encoder;
	encoder.args = {{"hasErrorCode", "1"}, {"arg_lastError", "nvenc lost"}};
	EXPECT_EQ(handler->getAlertStringByErrCode("-8", VTOErrApiKey_OutputStream, {}, encoder).alertMsg,
		  "Output.StreamEncodeError.Msg\n\nnvenc lost");
}

} // namespace

namespace {

TEST(HostApiPersonalValues, MaskingKeepsOnlyTheEnds)
{
	const std::pair<const char *, const char *> cases[] = {
		{"", ""}, {"a", "*"}, {"ab", "a*"}, {"abc", "a*c"}, {"jane@example.com", "j**************m"},
	};
	for (const auto &[given, masked] : cases)
		EXPECT_EQ(vto_masking_person_info(QString::fromUtf8(given)), QString::fromUtf8(masked)) << given;
}

TEST(HostApiErrors, AlertStringsTellTheKindAndTheBackEndCodes)
{
	struct Case {
		const char *what;
		int status;
		int networkError;
		QByteArray body;
		int kind;
		int veltoCode;
		int resultCode;
		const char *textKey;
	};
	const Case cases[] = {
		{"expired session", 401, 204, R"({"code":11001})", 2, 11001, -1, "Alert.Velto.Token.Expired"},
		{"no answer", 0, 99, "", 1, 0, -1, "Alert.Network.Error"},
		{"no schedule", 200, 0, R"({"resultCode":10000})", 0, 0, 10000, "Alert.Request.Failed"},
		{"server error", 500, 302, "not json", 2, 0, -1, "Alert.Request.Failed"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const VTOErrorHandler::RetData data =
			VTOErrorHandler::instance()->getAlertString(c.status, c.networkError, c.body, "Custom RTMP");
		EXPECT_EQ(data.errorKind, c.kind);
		EXPECT_EQ(data.veltoCode, c.veltoCode);
		EXPECT_EQ(data.resultCode, c.resultCode);
		EXPECT_EQ(data.alertMsg, QString::fromLatin1(c.textKey)) << "no translations: the key stands";
		EXPECT_EQ(data.clickedBtn, 0);
	}
	EXPECT_EQ(VTOErrorHandler::instance()->getAlertString(500, 0, {}, "X", "Custom.Key").alertMsg, "Custom.Key");
}

QByteArray g_config_base;

int config_in_temp(char *buffer, size_t size, const char *name)
{
	return snprintf(buffer, size, "%s/%s", g_config_base.constData(), name);
}

TEST_F(HostApi, TheErrorTableIsReadAgainFromTheDownloadedCopyFirst)
{
	QTemporaryDir home;
	g_config_base = home.path().toUtf8();
	vto_set_config_path(config_in_temp);
	VTOErrorHandler *handler = VTOErrorHandler::instance();
	ASSERT_TRUE(handler->loadJson()) << "the table that ships";
	EXPECT_EQ(handler->getAlertStringByErrCode("-5", VTOErrApiKey_OutputStream, {}, {}).alertMsg,
		  "Output.ConnectFail.Disconnected");
	QString text;
	EXPECT_TRUE(handler->getTranslateString("25002", text));
	EXPECT_EQ(text, "login.error.idpassnotmatch") << "a row of the Email section";

	const QString library = home.path() + "/VeltoCast/resources/library/Library_Policy_PC";
	ASSERT_TRUE(QDir().mkpath(library));
	QFile file(library + "/errorCode.json");
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(
		R"({"version": 1, "OutputStream": {"data": [{"api": {"code": "-5"}, "err": {"msgKey": "Downloaded.Disconnected"}}]}})");
	file.close();
	EXPECT_EQ(handler->getAlertStringByErrCode("-5", VTOErrApiKey_OutputStream, {}, {}).alertMsg,
		  "Output.ConnectFail.Disconnected")
		<< "kept until read again";
	ASSERT_TRUE(handler->loadJson());
	EXPECT_EQ(handler->getAlertStringByErrCode("-5", VTOErrApiKey_OutputStream, {}, {}).alertMsg,
		  "Downloaded.Disconnected");
	EXPECT_FALSE(handler->getTranslateString("25002", text)) << "the downloaded table replaces the whole table";

	ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
	file.write("{ broken");
	file.close();
	ASSERT_TRUE(handler->loadJson()) << "an unreadable copy: the table that ships";
	EXPECT_EQ(handler->getAlertStringByErrCode("-5", VTOErrApiKey_OutputStream, {}, {}).alertMsg,
		  "Output.ConnectFail.Disconnected");
	vto_set_config_path(nullptr);
	handler->loadJson();
}

// The studio's translator asks the table for every text, also for texts Qt
// translates while the table's files are being read.
class TableAskingTranslator : public QTranslator {
public:
	QString translate(const char *, const char *source, const char *, int) const override
	{
		QString text;
		VTOErrorHandler::instance()->getTranslateString(QString::fromUtf8(source), text);
		++asked;
		return text;
	}
	bool isEmpty() const override { return false; }
	mutable std::atomic<int> asked{0};
};

TEST_F(HostApi, ATranslatorAskingTheTableWhileItIsReadDoesNotHang)
{
	vto::test::app();
	TableAskingTranslator translator;
	QCoreApplication::installTranslator(&translator);
	QTemporaryDir home;
	g_config_base = home.path().toUtf8();
	vto_set_config_path(config_in_temp);
	// Detached: a thread that hangs must not hold the test up as well.
	auto result = std::make_shared<std::promise<bool>>();
	std::future<bool> done = result->get_future();
	std::thread([result] { result->set_value(VTOErrorHandler::instance()->loadJson()); }).detach();
	const bool finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
	QCoreApplication::removeTranslator(&translator);
	vto_set_config_path(nullptr);
	ASSERT_TRUE(finished) << "loading the table waited on itself";
	EXPECT_TRUE(done.get());
	EXPECT_GT(translator.asked, 0) << "the file reads asked for translations";
}

TEST(HostApiErrors, AnErrorResultTravelsInAVariantAndAStream)
{
	VTOErrorHandler::RetData data;
	data.isExactMatch = true;
	data.errorKind = 2;
	data.veltoCode = 11001;
	data.resultCode = 10000;
	data.alertTitle = "t";
	data.alertMsg = "m";
	data.clickedBtn = 0x400;
	QByteArray bytes;
	{
		QDataStream out(&bytes, QIODevice::WriteOnly);
		out << QVariant::fromValue(data);
	}
	QVariant back;
	QDataStream in(bytes);
	in >> back;
	ASSERT_TRUE(back.canConvert<VTOErrorHandler::RetData>());
	const auto read = back.value<VTOErrorHandler::RetData>();
	EXPECT_EQ(read.isExactMatch, true);
	EXPECT_EQ(read.errorKind, 2);
	EXPECT_EQ(read.veltoCode, 11001);
	EXPECT_EQ(read.resultCode, 10000);
	EXPECT_EQ(read.alertTitle, "t");
	EXPECT_EQ(read.alertMsg, "m");
	EXPECT_EQ(read.clickedBtn, 0x400);
}

QString &languageFolder()
{
	static QString folder;
	return folder;
}

int language_config_path(char *buffer, size_t size, const char *name)
{
	return snprintf(buffer, size, "%s/%s", languageFolder().toUtf8().constData(), name);
}

TEST(HostApiLanguage, TheCountryIsTheLanguagesSecondPart)
{
	QTemporaryDir dir;
	ASSERT_TRUE(dir.isValid());
	languageFolder() = dir.path();
	ASSERT_TRUE(QDir().mkpath(dir.path() + "/VeltoCast"));
	vto_set_config_path(language_config_path);
	const std::pair<const char *, const char *> cases[] = {{"en-US", "US"}, {"ko-KR", "KR"}, {"de", ""}};
	for (const auto &[language, country] : cases) {
		QFile ini(dir.path() + "/VeltoCast/global.ini");
		ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
		ini.write(QByteArray("[General]\nLanguage=") + language + "\n");
		ini.close();
		EXPECT_EQ(vto_get_current_country_short_str(), country) << language;
	}
	vto_set_config_path(nullptr);
}

// ---- analytics records ----

struct RecordingReceiver : vto_frontend_general_callbacks {
	std::vector<std::pair<AnalogType, QVariantMap>> records;
	void vto_send_analog(AnalogType type, const QVariantMap &fields) override
	{
		records.emplace_back(type, fields);
	}
};

TEST(HostAnalog, RecordsReachTheRegisteredReceiverOnlyWhileItIsRegistered)
{
	RecordingReceiver first;
	RecordingReceiver second;
	vto_send_analog(ANALOG_FILTER, {{"filterType", "early"}});
	vto_frontend_set_general_callbacks_internal(&first);
	vto_send_analog(ANALOG_FILTER, {{"filterType", "gain_filter"}});
	// Another's clear leaves the receiver in place.
	vto_frontend_clear_general_callbacks(&second);
	vto_send_analog(ANALOG_SOURCE, {{"sourceType", "Image"}});
	vto_frontend_clear_general_callbacks(&first);
	vto_send_analog(ANALOG_FILTER, {{"filterType", "late"}});

	ASSERT_EQ(first.records.size(), 2u);
	EXPECT_EQ(first.records[0].first, 5);
	EXPECT_EQ(first.records[0].second.value("filterType").toString(), "gain_filter");
	EXPECT_EQ(first.records[1].first, 4);
	EXPECT_TRUE(second.records.empty());
}

} // namespace

namespace {

class OfflineFrontEnd : public vto_frontend_callbacks {
public:
	bool vto_get_network_state() override { return false; }
};

TEST_F(HostApi, NetworkStateFollowsTheFrontEndElseTheSystemService)
{
	vto::test::app();
	vto::NetworkState *state = vto::NetworkState::instance();
	const bool before = state->isAvailable();
	for (const bool available : {false, true}) {
		SCOPED_TRACE(available);
		state->reportAvailability(available);
		EXPECT_EQ(vto_get_network_state(), available);
	}
	OfflineFrontEnd frontEnd;
	vto_frontend_set_callbacks_internal(&frontEnd);
	EXPECT_FALSE(vto_get_network_state()) << "the front end's answer wins";
	vto_frontend_set_callbacks_internal(nullptr);
	state->reportAvailability(before);
}

} // namespace

namespace {

// On a machine the system calls offline, what goes to this machine still
// goes: a local back end answers whatever the network does.
TEST_F(HostApi, RequestsToThisMachineReachItWhateverTheNetworkState)
{
	vto::test::app();
	vto::NetworkState *state = vto::NetworkState::instance();
	const bool before = state->isAvailable();
	struct Case {
		const char *url;
		bool thisMachine;
	};
	const Case cases[] = {
		{"http://127.0.0.1:41234/resources/list", true},
		{"http://127.9.0.1/x", true},
		{"http://localhost:8080/", true},
		{"http://LOCALHOST/", true},
		{"http://[::1]:9000/a", true},
		{"https://resources.veltocast.com/list", false},
		{"http://192.168.1.10:8080/", false},
		{"http://127.0.0.1.example.com/", false},
		{"", false},
		{"not a url", false},
	};
	for (const bool available : {false, true}) {
		state->reportAvailability(available);
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(c.url) + (available ? " online" : " offline"));
			EXPECT_EQ(vto_network_reaches(QString::fromLatin1(c.url)), available || c.thisMachine);
		}
	}

	state->reportAvailability(false);
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	for (const auto &[base, reachable] :
	     {std::pair{"http://127.0.0.1:5000", true}, std::pair{"https://gateway.example", false}}) {
		SCOPED_TRACE(base);
		ASSERT_TRUE(vto::test::writeFile(settings, QByteArray("[backend]\nbase_url=") + base + "\n"));
		vto::settings::useFile(settings);
		EXPECT_EQ(vto_backend_reachable(), reachable);
	}
	vto::settings::useFile({});
	state->reportAvailability(before);
}

} // namespace
