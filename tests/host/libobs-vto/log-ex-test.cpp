#include <libobs-vto/vto-obs.h>

#include <util/base.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string format_args(const char *format, va_list args)
{
	char buffer[512];
	vsnprintf(buffer, sizeof(buffer), format, args);
	return buffer;
}

struct ExRecord {
	bool personal = false;
	int level = 0;
	std::string text;
	std::vector<std::pair<std::string, std::string>> fields;
};
std::vector<ExRecord> g_ex_records;

void capture_ex(bool personal, int level, const char *format, va_list args, const vto_log_field_pair *fields,
		int field_count)
{
	ExRecord record{personal, level, format_args(format, args), {}};
	for (int i = 0; i < field_count; ++i)
		record.fields.emplace_back(fields[i].first, fields[i].second);
	g_ex_records.push_back(std::move(record));
}

struct PlainRecord {
	int level;
	std::string text;
};
std::vector<PlainRecord> g_plain_records;

void capture_plain(int level, const char *format, va_list args, void *)
{
	g_plain_records.push_back({level, format_args(format, args)});
}

// Routes libobs' own log to a capture for the test and puts the previous
// handler back afterwards.
class ObsVtoLogEx : public testing::Test {
protected:
	void SetUp() override
	{
		base_get_log_handler(&saved_handler_, &saved_param_);
		base_set_log_handler(capture_plain, nullptr);
		g_ex_records.clear();
		g_plain_records.clear();
	}
	void TearDown() override
	{
		base_set_log_handler_ex(nullptr);
		base_set_log_handler(saved_handler_, saved_param_);
	}

private:
	log_handler_t saved_handler_ = nullptr;
	void *saved_param_ = nullptr;
};

const vto_log_field_pair k_fields[] = {{"scene", "Main"}, {"source", "Camera"}};

TEST_F(ObsVtoLogEx, ExtendedHandlerGetsFieldsAndArguments)
{
	base_set_log_handler_ex(capture_ex);

	blogex(true, LOG_WARNING, k_fields, 2, "dropped %d frames of %s", 12, "Camera");

	ASSERT_EQ(g_ex_records.size(), 1u);
	const ExRecord &r = g_ex_records[0];
	EXPECT_TRUE(r.personal);
	EXPECT_EQ(r.level, LOG_WARNING);
	EXPECT_EQ(r.text, "dropped 12 frames of Camera");
	const std::vector<std::pair<std::string, std::string>> expected{{"scene", "Main"}, {"source", "Camera"}};
	EXPECT_EQ(r.fields, expected);
	EXPECT_TRUE(g_plain_records.empty()) << "must not be logged twice";
}

TEST_F(ObsVtoLogEx, WithoutExtendedHandlerFallsBackToTheEngineLog)
{
	blogex(false, LOG_INFO, k_fields, 2, "encoder %s at %d kbps", "x264", 6000);

	ASSERT_EQ(g_plain_records.size(), 1u);
	EXPECT_EQ(g_plain_records[0].level, LOG_INFO);
	EXPECT_EQ(g_plain_records[0].text, "encoder x264 at 6000 kbps");
	EXPECT_TRUE(g_ex_records.empty());
}

TEST_F(ObsVtoLogEx, ClearingTheExtendedHandlerRestoresTheFallback)
{
	base_set_log_handler_ex(capture_ex);
	blogex(false, LOG_ERROR, nullptr, 0, "first");
	base_set_log_handler_ex(nullptr);
	blogex(false, LOG_ERROR, nullptr, 0, "second");

	ASSERT_EQ(g_ex_records.size(), 1u);
	EXPECT_EQ(g_ex_records[0].text, "first");
	ASSERT_EQ(g_plain_records.size(), 1u);
	EXPECT_EQ(g_plain_records[0].text, "second");
}

} // namespace
