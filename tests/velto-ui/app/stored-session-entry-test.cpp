// A start with a stored login while the back end cannot be reached, through
// the whole program entry in this process: the login is kept and the main
// window opens without the login window.

#include "journal-records.hpp"
#include "program-entry.hpp"

#include "obs-app-engine.hpp"
#include "obs-app.hpp"

#include "main/VTOBasic.h"
#include "velto-login/VTOLoginMainView.h"

#include <libbasekit/basekit.h>
#include <libbasekit/json-cbor.h>

#include <harness/test-env.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vto::test::Record;

namespace {

constexpr int k_session_timed_out = -1;

TEST(StoredSessionEntry, AStoredLoginWithTheGatewayUnreachableOpensTheMainWindowWithoutLogin)
{
	const vto::test::RefusingPort gateway;
	ASSERT_NE(gateway.port(), 0);
	const QString settings = vto::test::makeTempDir("service") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settings, "[backend]\nbase_url=" + gateway.url().toUtf8() +
							   "\ngateway_key=unused-key\nnet_request_timeout_ms=3000\n"));
	vto::test::useServiceSettings(settings);
	const QString cache = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/user/cache";
	ASSERT_TRUE(vto_write_json_cbor(cache, QJsonObject{{"userCode", "8812"},
							   {"hashedUserCode", "Hr-8812cc"},
							   {"token", "tok-stored-5f6e7d8c"},
							   {"QUIB_SES", "QUIB_SES=ses-stored-1a2b3c4d"},
							   {"login_name", "Google"}}));

	// A login window would end the run unsigned.
	VTOLoginMainView::setAnswerForTesting(QDialog::Rejected);
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	bool frameShown = false;
	set_main_window_factory([&frameShown](QWidget *parent) -> OBSBasic * {
		QTimer::singleShot(60s, qApp, [] { QCoreApplication::exit(k_session_timed_out); });
		vto::test::closeMainWindowOnceShown(&frameShown);
		return new VTOBasic(parent);
	});
	const int status = vto::test::runProgramEntry();

	EXPECT_TRUE(frameShown);
	EXPECT_EQ(status, 0);
	const std::vector<Record> records = vto::test::runLogRecords();
	ASSERT_FALSE(records.empty()) << "the run wrote one log file";
	const int kept =
		vto::test::indexOfMessage(records, "velto token refresh failed,but not experied, not need login");
	const int complete = vto::test::indexOfMessage(
		records, "==== Startup complete ===============================================");
	EXPECT_GE(kept, 0);
	EXPECT_GT(complete, kept);
	EXPECT_EQ(vto::test::indexOfMessage(records, "velto token is invalid need login"), -1);
	EXPECT_EQ(vto::test::indexOfMessage(records, "the login window was left without a sign-in; start-up ends"), -1);
	EXPECT_EQ(vto::test::indexOfMessage(records, "velto login success name = Google"), -1) << "no login window ran";
	EXPECT_EQ(records[complete]["global"]["userId"], "8812");
	const QJsonObject kept_record = [&] {
		QJsonObject record;
		vto_read_json_cbor(record, cache);
		return record;
	}();
	EXPECT_EQ(kept_record.value("token").toString(), "tok-stored-5f6e7d8c");
	for (const Record &record : records)
		ASSERT_EQ(record.dump().find("ses-stored-1a2b3c4d"), std::string::npos) << record.dump();
}

} // namespace
