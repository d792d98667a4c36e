#include "journal-records.hpp"

#include "log/log-setup.hpp"
#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libgatesign/sign-manager.h>
#include <libjournal/journal-testing.h>
#include <libobs-vto/vto-obs.h>

#include <harness/test-env.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <util/base.h>

#include <cstdint>
#include <regex>

using vto::test::Record;

namespace {

class LogSetupTest : public testing::Test {
protected:
	void SetUp() override { vto_log_reset_for_testing(); }
	void TearDown() override { shutdown_logging(); }

	// The log file is named after the session, so it is opened after set-up.
	void start(const char *session, const char *sub_session)
	{
		const auto start_time = std::chrono::steady_clock::now();
		ASSERT_TRUE(init_logging(session, &start_time, sub_session));
		ASSERT_TRUE(vto_log_set_directory(vto::test::makeTempDir("logs").toUtf8().constData()));
	}
};

TEST_F(LogSetupTest, EveryRecordCarriesTheGlobalFields)
{
	start("{session-1}", "{sub-1}");
	log_info(false, "main/main-frame", "f.cpp", 4, "hello");

	const Record record = vto::test::findMessage(vto::test::journalRecords(), "hello");
	ASSERT_FALSE(record.is_null());
	const Record &global = record["global"];
	EXPECT_EQ(global["veltoSession"], "{session-1}");
	EXPECT_EQ(global["OSType"], "Linux");
	EXPECT_EQ(global["veltoSubSession"], "{sub-1}");
	EXPECT_EQ(global["hashMac"], machine_hash(vto_get_local_mac()));
	EXPECT_TRUE(std::regex_match(global["hashMac"].get<std::string>(), std::regex("[0-9a-f]{16}")));
	EXPECT_EQ(record["version"], "4.4.2.618");
	EXPECT_EQ(record["project"], "velto-log");
	EXPECT_EQ(logging_session_id(), "{session-1}");
}

TEST_F(LogSetupTest, EmptySubSessionAddsNoField)
{
	start("{session-2}", "");
	log_info(false, "m", "f", 1, "no sub");
	const Record record = vto::test::findMessage(vto::test::journalRecords(), "no sub");
	ASSERT_FALSE(record.is_null());
	EXPECT_FALSE(record["global"].contains("veltoSubSession"));
}

TEST_F(LogSetupTest, ProcessStartStatisticIsRecorded)
{
	start("{session-3}", nullptr);
	const auto records = vto::test::journalRecords();
	const bool found = std::any_of(records.begin(), records.end(),
				       [](const Record &r) { return r.value("kind", "") == "stats"; });
	EXPECT_TRUE(found);
}

TEST_F(LogSetupTest, SigningLibraryErrorsReachTheJournal)
{
	start("{session-4}", nullptr);
	ISignManager *signer = getSignManager("unused");
	ASSERT_NE(signer, nullptr);
	size_t len = 0;
	EXPECT_EQ(signer->readKeyFile("no-such.properties", nullptr, &len), -1);
	signer->release();

	const Record record =
		vto::test::findMessage(vto::test::journalRecords(), "File Not Found [no-such.properties]");
	ASSERT_FALSE(record.is_null());
	EXPECT_EQ(record["module"], "libgatesign");
	EXPECT_EQ(record["level"], "error");
	EXPECT_EQ(record["personal"], true) << "the line names a local path";
}

struct EngineLevelCase {
	int obs_level;
	const char *level;
};

TEST_F(LogSetupTest, EngineRecordsReachTheLogAsModuleObs)
{
	start("{session-4}", nullptr);
	const EngineLevelCase cases[] = {
		{LOG_ERROR, "error"}, {LOG_WARNING, "warn"}, {LOG_INFO, "info"}, {LOG_DEBUG, "debug"}};
	for (const EngineLevelCase &c : cases)
		blog(c.obs_level, "engine says %d", c.obs_level);
	blog(150, "between levels");

	const auto records = vto::test::journalRecords();
	for (const EngineLevelCase &c : cases) {
		const Record record = vto::test::findMessage(records, "engine says " + std::to_string(c.obs_level));
		ASSERT_FALSE(record.is_null()) << c.obs_level;
		EXPECT_EQ(record["level"], c.level);
		EXPECT_EQ(record["module"], "obs");
		EXPECT_FALSE(record.contains("file"));
		EXPECT_EQ(record["line"], 0);
		EXPECT_TRUE(record["fields"].empty());
		EXPECT_EQ(record["global"]["veltoSession"], "{session-4}");
	}
	EXPECT_TRUE(vto::test::findMessage(records, "between levels").is_null());
}

TEST_F(LogSetupTest, ExtendedEngineRecordsKeepTheirFields)
{
	start("{session-5}", nullptr);
	const vto_log_field_pair fields[] = {{"encoder", "obs_x264"}, {"bitrate", "6000"}};
	blogex(true, LOG_WARNING, fields, 2, "encoder %s", "slow");
	blogex(false, 150, fields, 2, "dropped level");

	const auto records = vto::test::journalRecords();
	const Record record = vto::test::findMessage(records, "encoder slow");
	ASSERT_FALSE(record.is_null());
	EXPECT_EQ(record["module"], "obs");
	EXPECT_EQ(record["personal"], true);
	EXPECT_THAT(vto::test::fieldKeys(record), testing::ElementsAre("encoder", "bitrate"));
	EXPECT_TRUE(vto::test::findMessage(records, "dropped level").is_null());
}

TEST(MachineHash, Fnv1aMatchesKnownValues)
{
	EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ull);
	EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cull);
	EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ull);
	EXPECT_EQ(machine_hash("foobar"), "85944171f73967e8");
}

TEST(MachineHash, SmallHashesKeepSixteenDigits)
{
	// About one text in sixteen hashes below 2^60; find one.
	std::string mac;
	for (int i = 0; i < 10000 && mac.empty(); ++i) {
		const std::string candidate = "00:11:22:33:44:" + std::to_string(i);
		if (fnv1a_64(candidate) < (uint64_t(1) << 60))
			mac = candidate;
	}
	ASSERT_FALSE(mac.empty());
	const std::string hash = machine_hash(QString::fromStdString(mac));
	EXPECT_EQ(hash.size(), 16u);
	EXPECT_EQ(hash[0], '0');
	EXPECT_EQ(std::stoull(hash, nullptr, 16), fnv1a_64(mac));
}

struct QtMessageCase {
	const char *name;
	QtMsgType type;
	const char *text;
	const char *module;
	const char *level;
	const char *message;
	bool context_position; // file and line of the Qt message context
};

void PrintTo(const QtMessageCase &c, std::ostream *os)
{
	*os << c.name;
}

class QtMessageHandlerTest : public testing::TestWithParam<QtMessageCase> {
protected:
	void SetUp() override { ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs"))); }
};

TEST_P(QtMessageHandlerTest, RoutesByTypeAndText)
{
	const QtMessageCase &c = GetParam();
	const QMessageLogContext context("widgets/panel.cpp", 88, "void f()", "default");
	qt_message_handler(c.type, context, QString::fromUtf8(c.text));

	const auto records = vto::test::journalRecords();
	ASSERT_EQ(records.size(), 1u);
	const Record &record = records.front();
	EXPECT_EQ(record["module"], c.module);
	EXPECT_EQ(record["level"], c.level);
	EXPECT_EQ(record["message"], c.message);
	if (c.context_position) {
		EXPECT_EQ(record["file"], "widgets/panel.cpp");
		EXPECT_EQ(record["line"], 88);
	} else {
		EXPECT_NE(record["file"], "widgets/panel.cpp");
	}
}

INSTANTIATE_TEST_SUITE_P(
	Types, QtMessageHandlerTest,
	testing::Values(
		QtMessageCase{"no_such_method", QtWarningMsg,
			      "QMetaObject::invokeMethod: No such method VTOBasic::singletonWakeup()",
			      "main/main-frame", "warn",
			      "QMetaObject::invokeMethod: No such method VTOBasic::singletonWakeup()", false},
		QtMessageCase{"unregistered_type", QtWarningMsg,
			      "QMetaMethod::invoke: Unable to handle unregistered datatype 'Foo'", "main/main-frame",
			      "warn", "QMetaMethod::invoke: Unable to handle unregistered datatype 'Foo'", false},
		QtMessageCase{"lower_case_is_other", QtWarningMsg, "qmetaobject::invokemethod: no such method x",
			      "QTLog", "debug", "[QT::Warning] qmetaobject::invokemethod: no such method x", true},
		QtMessageCase{"warning", QtWarningMsg, "50%s of %d", "QTLog", "debug", "[QT::Warning] 50%s of %d",
			      true},
		QtMessageCase{"debug", QtDebugMsg, "d", "QTLog", "debug", "[QT::Debug] d", true},
		QtMessageCase{"critical", QtCriticalMsg, "c", "QTLog", "debug", "[QT::Critical] c", true},
		QtMessageCase{"fatal", QtFatalMsg, "f", "QTLog", "info", "[QT::Fatal] f", true},
		QtMessageCase{"info", QtInfoMsg, "i", "QTLog", "debug", "[QT::Info] i", true},
		QtMessageCase{"debug_no_such_method", QtDebugMsg, "QMetaObject::invokeMethod: No such method x",
			      "QTLog", "debug", "[QT::Debug] QMetaObject::invokeMethod: No such method x", true}),
	[](const testing::TestParamInfo<QtMessageCase> &info) { return std::string(info.param.name); });

// Tests read the log of a program that is still writing it: a last line
// without its line end is a record not finished yet, not a broken one.
TEST(RecordsOfFile, AnUnfinishedLastLineIsLeftOut)
{
	const QString path = vto::test::makeTempDir("records") + "/run.log";
	ASSERT_TRUE(
		vto::test::writeFile(path, "{\"message\":\"first\"}\n\n{\"message\":\"second\"}\n{\"message\":\"thi"));
	const std::vector<Record> records = vto::test::recordsOfFile(path);
	ASSERT_EQ(records.size(), 2u);
	EXPECT_EQ(records[0].value("message", ""), "first");
	EXPECT_EQ(records[1].value("message", ""), "second");
}

} // namespace
