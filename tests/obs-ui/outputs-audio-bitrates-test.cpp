// Audio bit rates as the real encoders report them.

#include "outputs-fixture.hpp"

#include "audio-encoders.hpp"

#include <set>

namespace outputs_test {
namespace {

using OutputsAudioBitratesTest = OutputsEngineTest;

TEST_F(OutputsAudioBitratesTest, TablesComeFromTheInstalledEncoders)
{
	// Kept as a reference, because the address is compared further down.
	const std::vector<int> &aac = get_audio_encoder_bitrates("ffmpeg_aac");
	ASSERT_FALSE(aac.empty());
	EXPECT_NE(std::find(aac.begin(), aac.end(), 128), aac.end());
	EXPECT_NE(std::find(aac.begin(), aac.end(), 192), aac.end());
	EXPECT_TRUE(std::is_sorted(aac.begin(), aac.end())) << "an integer range, in rising order";

	const auto &aacMap = get_aac_bitrate_map();
	// The map holds each rate once, so its size is compared with the distinct rates, not with the
	// length of the list.
	ASSERT_EQ(aacMap.size(), std::set<int>(aac.begin(), aac.end()).size());
	for (const auto &[rate, id] : aacMap)
		EXPECT_EQ(id, "ffmpeg_aac") << rate << ": the only AAC encoder here";

	// "ffmpeg_opus" is never probed: its map starts from the AAC rates.
	const auto &opusMap = get_opus_bitrate_map();
	ASSERT_FALSE(opusMap.empty());
	for (const auto &[rate, id] : opusMap)
		EXPECT_EQ(id, "ffmpeg_opus") << rate;
	// Comparing addresses shows that an unprobed or unknown encoder gets the very same AAC table,
	// not an equal copy.
	EXPECT_EQ(&get_audio_encoder_bitrates("ffmpeg_opus"), &aac);
	EXPECT_EQ(&get_audio_encoder_bitrates("no_such_encoder"), &aac);
}

TEST_F(OutputsAudioBitratesTest, ClosestAndExactLookups)
{
	EXPECT_EQ(find_closest_aac_bitrate(128), 128);
	EXPECT_EQ(find_closest_aac_bitrate(100), 128);
	// Requests outside the table are held to its ends: 1 gives the lowest rate and 100000 the
	// highest.
	EXPECT_EQ(find_closest_aac_bitrate(1), get_aac_bitrate_map().begin()->first);
	EXPECT_EQ(find_closest_aac_bitrate(100000), get_aac_bitrate_map().rbegin()->first);
	EXPECT_STREQ(aac_encoder_for_bitrate(128), "ffmpeg_aac");
	EXPECT_EQ(aac_encoder_for_bitrate(100), nullptr) << "no rounding for the encoder choice";
	// The encoder lookup takes exact rates only, so 100 has to be rounded to a listed rate first.
	EXPECT_STREQ(opus_encoder_for_bitrate(find_closest_opus_bitrate(100)), "ffmpeg_opus");
	// 128 is nearer, but the lookup goes up to the next listed rate, so 129 gives 160.
	EXPECT_EQ(find_closest_audio_bitrate("ffmpeg_aac", 129), 160);
}

TEST_F(OutputsAudioBitratesTest, OpusStreamEncoderFollowsTheOpusMap)
{
	set("SimpleOutput", "StreamAudioEncoder", "opus");
	set("SimpleOutput", "ABitrate", 100);
	// The settings above must be in the profile before the outputs are rebuilt from it.
	window->ResetOutputs();
	// The cast is not checked at run time, so this relies on the handler being the simple-mode
	// one.
	auto *simple = static_cast<SimpleOutput *>(window->OutputHandler()->horizontalHandler());
	ASSERT_NE(simple, nullptr);
	// The 100 set above is rounded up to a listed rate, as in the lookups.
	EXPECT_EQ(simple->GetAudioBitrate(), 128);
	EXPECT_STREQ(obs_encoder_get_id(simple->audioStreaming), "ffmpeg_opus");
	EXPECT_STREQ(obs_encoder_get_name(simple->audioStreaming), "simple_opus");
	EXPECT_STREQ(obs_encoder_get_name(simple->audioArchive), "simple_archive_audio");
}

} // namespace
} // namespace outputs_test
