// The handlers' small tables and texts, without the engine.

#include "audio-encoders.hpp"
#include "window-basic-main-outputs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OutputsTables, ClosestBitrateRoundsUpElseDown)
{
	const std::vector<int> rates = {64, 96, 128, 160, 192, 320};
	struct Case {
		int requested;
		int expected;
	};
	for (const Case &c : {Case{128, 128}, Case{100, 128}, Case{20, 64}, Case{400, 320}, Case{321, 320}})
		EXPECT_EQ(find_closest_bitrate(rates, c.requested), c.expected) << c.requested;

	EXPECT_EQ(find_closest_bitrate({}, 128), 192) << "nothing to choose from";
	EXPECT_EQ(find_closest_bitrate({10000, 12000}, 10000), 192) << "10000 and more never count";
	EXPECT_EQ(find_closest_bitrate({320, 64, 160}, 100), 160) << "order of the list does not matter";
}

TEST(OutputsTables, InstanceNamesCarryTheCanvasIndex)
{
	EXPECT_EQ(output_instance_name("simple_stream", 0), "simple_stream");
	EXPECT_EQ(output_instance_name("simple_stream", 1), "simple_stream_1");
	EXPECT_EQ(output_instance_name("simple_file_output", 12), "simple_file_output_12");
}

TEST(OutputsTables, ErrorNamesOfOutputCodes)
{
	EXPECT_STREQ(output_error_name(-1), "Bad Path");
	EXPECT_STREQ(output_error_name(-2), "Connect Failed");
	EXPECT_STREQ(output_error_name(-5), "Disconnected");
	EXPECT_STREQ(output_error_name(-8), "Encoder Error");
	const char *first = output_error_name(-9);
	EXPECT_STREQ(first, "-9");
	EXPECT_EQ(output_error_name(-9), first) << "the text stays valid and is reused";
}

TEST(OutputsTables, VodTrackOnlyForTwitch)
{
	EXPECT_TRUE(ServiceSupportsVodTrack("Twitch"));
	EXPECT_TRUE(ServiceSupportsVodTrack("twitch"));
	EXPECT_FALSE(ServiceSupportsVodTrack("YouTube - RTMPS"));
	EXPECT_FALSE(ServiceSupportsVodTrack(nullptr));
}

} // namespace
