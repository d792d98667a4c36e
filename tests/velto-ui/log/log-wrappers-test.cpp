#include "journal-records.hpp"

#include "log/log-wrappers.hpp"

#include <harness/test-env.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using testing::ElementsAre;
using testing::ElementsAreArray;
using vto::test::Record;

namespace {

class LogWrappersTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs"))); }

	Record only_record()
	{
		const auto records = vto::test::journalRecords();
		EXPECT_EQ(records.size(), 1u);
		return records.empty() ? Record() : records.front();
	}
};

TEST_F(LogWrappersTest, FormatWithoutArgumentsIsWrittenAsItStands)
{
	log_info(false, "main/main-frame", "src/a.cpp", 12, "100% of %s done");
	const Record record = only_record();
	EXPECT_EQ(record["message"], "100% of %s done");
	EXPECT_EQ(record["module"], "main/main-frame");
	EXPECT_EQ(record["file"], "src/a.cpp");
	EXPECT_EQ(record["line"], 12);
}

TEST_F(LogWrappersTest, ArgumentsAreCountedAndFormatted)
{
	log_warn(true, "Channels", "b.cpp", 7, "%s-%d-%s", "a", 2, "c");
	const Record record = only_record();
	EXPECT_EQ(record["message"], "a-2-c");
	EXPECT_EQ(record["personal"], true);
}

TEST_F(LogWrappersTest, EachWrapperWritesItsLevel)
{
	struct Case {
		std::function<void()> call;
		const char *level;
	};
	const Case cases[] = {
		{[] { log_error(false, "m", "f", 1, "x"); }, "error"},
		{[] { log_warn(false, "m", "f", 1, "x"); }, "warn"},
		{[] { log_info(false, "m", "f", 1, "x"); }, "info"},
		{[] { log_debug(false, "m", "f", 1, "x"); }, "debug"},
		{[] { log_at(false, VTO_LOG_WARN, "m", "f", 1, "%d", 3); }, "warn"},
		{[] { log_ex(false, VTO_LOG_ERROR, "m", "f", 1, {}, "x"); }, "error"},
	};
	for (const Case &c : cases)
		c.call();
	const auto records = vto::test::journalRecords();
	ASSERT_EQ(records.size(), std::size(cases));
	for (size_t i = 0; i < records.size(); ++i)
		EXPECT_EQ(records[i]["level"], cases[i].level) << "call " << i;
}

TEST_F(LogWrappersTest, LogExKeepsFieldsInOrder)
{
	log_ex(false, VTO_LOG_INFO, "main/main-frame", "f", 3,
	       {{"startState", "finished"}, {"OSMinorVersion", "0.0.0"}}, "System has been initialized.");
	const Record record = only_record();
	EXPECT_THAT(vto::test::fieldKeys(record), ElementsAre("startState", "OSMinorVersion"));
	EXPECT_EQ(record["fields"]["startState"], "finished");
}

struct FlowCase {
	const char *name;
	std::function<void()> call;
	std::vector<std::string> keys;
};

void PrintTo(const FlowCase &c, std::ostream *os)
{
	*os << c.name;
}

class FlowFieldsTest : public LogWrappersTest, public testing::WithParamInterface<FlowCase> {};

TEST_P(FlowFieldsTest, WritesTheFlowFields)
{
	GetParam().call();
	const Record record = only_record();
	// A step record's own "controls" and "action" are libjournal's business.
	std::vector<std::string> keys = vto::test::fieldKeys(record);
	std::erase_if(keys, [](const std::string &key) { return key == "controls" || key == "action"; });
	EXPECT_THAT(keys, ElementsAreArray(GetParam().keys));
	EXPECT_EQ(record["fields"]["flow"], "LiveStatus");
	EXPECT_EQ(record["module"], "main/live");
}

INSTANTIATE_TEST_SUITE_P(
	Flows, FlowFieldsTest,
	testing::Values(
		FlowCase{"flow",
			 [] { log_flow(false, VTO_LOG_INFO, "main/live", "LiveStatus", "f", 1, "go %d", 1); },
			 {"flow"}},
		FlowCase{"live_empty_seq",
			 [] { log_live_flow(false, VTO_LOG_INFO, "main/live", "LiveStatus", "", "f", 1, "go"); },
			 {"flow"}},
		FlowCase{"live_null_seq",
			 [] { log_live_flow(false, VTO_LOG_INFO, "main/live", "LiveStatus", nullptr, "f", 1, "go"); },
			 {"flow"}},
		FlowCase{"live_seq",
			 [] { log_live_flow(false, VTO_LOG_INFO, "main/live", "LiveStatus", "v-9", "f", 1, "go"); },
			 {"flow", "videoSeq"}},
		FlowCase{"abort_no_seq",
			 [] {
				 log_live_abort(false, VTO_LOG_WARN, "main/live", "LiveStatus", nullptr, "netError",
						"f", 1, "ended");
			 },
			 {"flow", "liveAbort"}},
		FlowCase{"abort_seq",
			 [] {
				 log_live_abort(false, VTO_LOG_WARN, "main/live", "LiveStatus", "v-9", "netError", "f",
						1, "ended %s", "now");
			 },
			 {"flow", "videoSeq", "liveAbort"}},
		FlowCase{"step_seq",
			 [] {
				 log_live_flow_step(false, "main/live", "LiveStatus", "v-9", "VTOMainView Go Button",
						    "Click", "f", 1);
			 },
			 {"flow", "videoSeq"}},
		FlowCase{"step_no_seq",
			 [] {
				 log_live_flow_step(false, "main/live", "LiveStatus", "", "VTOMainView Go Button",
						    "Click", "f", 1);
			 },
			 {"flow"}}),
	[](const testing::TestParamInfo<FlowCase> &info) { return std::string(info.param.name); });

TEST_F(LogWrappersTest, LiveAbortCarriesItsValues)
{
	log_live_abort(false, VTO_LOG_WARN, "main/live", "LiveStatus", "v-9", "netError", "f", 1, "ended %s", "now");
	const Record record = only_record();
	EXPECT_EQ(record["fields"]["videoSeq"], "v-9");
	EXPECT_EQ(record["fields"]["liveAbort"], "netError");
	EXPECT_EQ(record["message"], "ended now");
}

} // namespace
