// The latency figures libobs 29 cannot measure: 0, and one log line each.

#include <libobs-vto/vto-obs.h>

#include <gtest/gtest.h>

#include <util/base.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Calls both latency getters repeatedly with a log handler in place that collects every line, then
// checks that the figures are zero and that repeated calls stay quiet.
std::vector<std::string> g_statistics_lines;

void statistics_capture(int, const char *format, va_list args, void *)
{
	char text[512];
	vsnprintf(text, sizeof(text), format, args);
	g_statistics_lines.emplace_back(text);
}

TEST(StatisticsGetters, BothReportZeroAndSaySoOnce)
{
	log_handler_t previous = nullptr;
	void *previousParam = nullptr;
	base_get_log_handler(&previous, &previousParam);
	base_set_log_handler(statistics_capture, nullptr);
	// Any non-null output: neither getter reads it.
	auto *output = reinterpret_cast<obs_output *>(&g_statistics_lines);
	// Starts at non-zero values, so the zero sum shows that the getter wrote them.
	OutputLatency latency{1, 2, 3, 4, 5};
	for (int i = 0; i < 3; ++i) {
		vto_statistics_get_dump(output, &latency);
		EXPECT_EQ(vto_output_avg_send_time_ms(output), 0.0);
	}
	vto_statistics_get_dump(output, nullptr);
	base_set_log_handler(previous, previousParam);
	EXPECT_EQ(latency.encoderAvgNs + latency.interleaveAvgNs + latency.queueAvgNs + latency.sendAvgNs +
			  latency.totalAvgNs,
		  0u);
	// Seven calls, the last with a null target, leave two lines: one for each getter.
	EXPECT_EQ(g_statistics_lines.size(), 2u);
}

} // namespace
