// The statistics view's figures from raw values: units, thresholds and
// themes, and the time until the disk is full.

#include "window-basic-stats.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

namespace {

constexpr uint64_t k_gib = uint64_t(1) << 30;
constexpr uint64_t k_mib = uint64_t(1) << 20;

TEST(StatsTexts, FreeSpaceChangesUnitAboveEachPowerAndWarnsBelowFiveGiB)
{
	const struct {
		uint64_t bytes;
		const char *text;
		const char *theme;
	} cases[] = {
		{k_gib - 1, "1024.0 MB", "error"},    {k_gib, "1024.0 MB", "warning"}, {k_gib + 1, "1.0 GB", "warning"},
		{5 * k_gib - 1, "5.0 GB", "warning"}, {5 * k_gib, "5.0 GB", ""},       {1024 * k_gib, "1024.0 GB", ""},
		{1025 * k_gib, "1.0 TB", ""},         {0, "0.0 MB", "error"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.bytes);
		const StatsFigure figure = stats_text::disk_space(c.bytes);
		EXPECT_EQ(figure.text, c.text);
		EXPECT_EQ(figure.theme, c.theme);
	}
}

TEST(StatsTexts, RatesSizesAndCpuKeepTheirFormats)
{
	const struct {
		QString shown;
		const char *expected;
	} cases[] = {
		{stats_text::bitrate(10000), "10 Mb/s"},
		{stats_text::bitrate(9999), "9999 kb/s"},
		{stats_text::bitrate(0), "0 kb/s"},
		{stats_text::cpu_usage(12.34), "12%"},
		{stats_text::cpu_usage(5.678), "5.7%"},
		{stats_text::cpu_usage(100), "1e+02%"},
		{stats_text::megabytes_sent(1025 * k_mib), "1.0 GiB"},
		{stats_text::megabytes_sent(1024 * k_mib), "1024.0 MiB"},
		{stats_text::megabytes_sent(0), "0.0 MiB"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.shown, c.expected);
}

TEST(StatsTexts, LostFramesAreThemedByTheirShare)
{
	const struct {
		uint64_t lost, total;
		const char *text;
		const char *theme;
	} cases[] = {
		{0, 0, "0 / 0 (0.0%)", ""},
		{1, 100, "1 / 100 (1.0%)", ""},
		{2, 100, "2 / 100 (2.0%)", "warning"},
		{5, 100, "5 / 100 (5.0%)", "warning"},
		{6, 100, "6 / 100 (6.0%)", "error"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const StatsFigure figure = stats_text::frame_lag(c.lost, c.total);
		EXPECT_EQ(figure.text, c.text);
		EXPECT_EQ(figure.theme, c.theme);
	}
}

TEST(StatsTexts, TimeLeftIsTheFreeSpaceOverTheAverageRate)
{
	vto::test::app();
	// 8000 kbit/s writes 10^6 bytes a second.
	EXPECT_EQ(stats_text::time_left(36000000000ull, 8000), "10 Hours, 0 Minutes");
	EXPECT_EQ(stats_text::time_left(3719000000ull, 8000), "1 Hours, 1 Minutes") << "seconds are cut off";
	EXPECT_EQ(stats_text::time_left(59000000ull, 8000), "0 Hours, 0 Minutes");
}

} // namespace
