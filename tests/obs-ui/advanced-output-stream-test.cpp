// The advanced mode's stream: its encoder beside a recording's own, the
// recording that shares it, the audio tracks each protocol carries, and the
// stream encoder's settings against a service's recommendations.

#include "advanced-output-fixture.hpp"

#include <harness/ffprobe.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <libobs-vto/vertical-canvas.h>

#include <QFileInfo>
#include <QJsonArray>

#include <optional>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// The first video stream decides. Without one, or when ffprobe gives no profile, the result is an
// empty string, so a comparison fails with a readable message instead of the test breaking off.
QString profile_of(const vto::test::ProbeResult &probe)
{
	for (const QJsonValue &stream : probe.raw.value("streams").toArray())
		if (stream.toObject().value("codec_type").toString() == "video")
			return stream.toObject().value("profile").toString();
	return {};
}

// The returned std::string is a copy, made before the settings object is released. libobs keeps
// the JSON text inside that object, so handing back the raw pointer would leave it dangling.
std::string settings_json(obs_encoder_t *encoder)
{
	OBSDataAutoRelease settings = obs_encoder_get_settings(encoder);
	return obs_data_get_json(settings);
}

// gtest builds a new fixture for each test, so each has a server of its own. It runs only after
// start(), which the tests that never stream leave out.
class AdvancedStreamTest : public AdvancedOutputTest {
protected:
	vto::test::RtmpServer server;
};

// The two encoders differ in size and in profile, so probing the two files shows which encoder
// made which: 160x90 Baseline for the stream, canvas size and High for the recording.
TEST_F(AdvancedStreamTest, RecordsWithItsOwnEncoderWhileStreaming)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	set("AdvOut", "RescaleFilter", 3);
	set("AdvOut", "RescaleRes", "160x90");
	// Both encoder files and the rescale values are written before resetAdvanced(), as the handler
	// under test is set up from them.
	writeJson("streamEncoder.json", {{"rate_control", "CBR"},
					 {"bitrate", 300},
					 {"preset", "ultrafast"},
					 {"profile", "baseline"},
					 {"keyint_sec", 1}});
	writeJson("recordEncoder.json",
		  {{"rate_control", "CRF"}, {"crf", 30}, {"preset", "veryfast"}, {"profile", "high"}});
	AdvancedOutput *handler = resetAdvanced();
	ASSERT_NE(handler, nullptr);
	// A recording encoder that exists is the sign of separate encoding; with RecEncoder at "none"
	// this pointer is null.
	ASSERT_TRUE(handler->videoRecording);
	OBSServiceAutoRelease service = customService(server.url(), "adv");
	ASSERT_TRUE(startStream(service));
	ASSERT_TRUE(waitFor("StreamingStart", 10s));
	EXPECT_STREQ(obs_output_get_name(handler->streamOutput), "adv_stream");

	// The recording starts once the stream is up, so both encoders really run at the same time.
	ASSERT_TRUE(handler->StartRecording());
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	EXPECT_EQ(obs_output_get_video_encoder(handler->fileOutput), handler->videoRecording.Get());
	// Two seconds of frames give ffprobe enough video in both files to read size and profile from.
	ASSERT_TRUE(waitForOutputFrames(handler->fileOutput, 2 * framesPerSecond()));
	handler->StopRecording(false);
	window->OutputHandler()->StopStreaming(false, 2);
	// Stopping only begins here and ends later, so both signals are awaited before the files are
	// probed.
	ASSERT_TRUE(waitFor("RecordingStop", 10s));
	ASSERT_TRUE(waitFor("StreamingStop", 10s));

	// The server's file is found by the stream key, "adv". It can show up after the output has
	// stopped, hence the polling for up to 5 s.
	const QString streamed = server.recordingPath("adv");
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(streamed); }, 5s));
	auto stream = vto::test::ffprobe(streamed);
	auto recording = vto::test::ffprobe(QString::fromStdString(handler->lastRecordingPath));
	ASSERT_TRUE(stream && stream->firstOf("video"));
	ASSERT_TRUE(recording && recording->firstOf("video"));
	EXPECT_EQ(stream->firstOf("video")->width, 160);
	EXPECT_EQ(stream->firstOf("video")->height, 90);
	EXPECT_EQ(recording->firstOf("video")->width, int(kCx));
	EXPECT_EQ(recording->firstOf("video")->height, int(kCy));
	// Only part of the name is compared, because x264's baseline streams are usually reported as
	// "Constrained Baseline".
	EXPECT_TRUE(profile_of(*stream).contains("Baseline")) << profile_of(*stream).toStdString();
	EXPECT_EQ(profile_of(*recording), "High");
}

// One encoder serves both outputs here. Starting a recording must not reload its settings, and
// stopping the recording must not end the stream.
TEST_F(AdvancedStreamTest, RecordingWithTheStreamEncoderLeavesItsSettings)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	set("AdvOut", "RecEncoder", "none");
	AdvancedOutput *handler = resetAdvanced();
	ASSERT_NE(handler, nullptr);
	EXPECT_FALSE(handler->videoRecording) << "no recording encoder of its own";
	OBSServiceAutoRelease service = customService(server.url(), "shared");
	ASSERT_TRUE(startStream(service));
	ASSERT_TRUE(waitFor("StreamingStart", 10s));
	const std::string before = settings_json(handler->videoStreaming);
	// The text is checked to hold a known value first. Otherwise the later comparison could pass
	// on two dumps that are equally empty.
	EXPECT_NE(before.find("400"), std::string::npos) << before;

	// What the file says now must not reach the encoder of a running stream.
	writeJson("streamEncoder.json", {{"rate_control", "CBR"}, {"bitrate", 900}, {"preset", "ultrafast"}});
	ASSERT_TRUE(handler->StartRecording());
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	// The same pointer on the file output shows that the encoder is shared, not merely configured
	// alike.
	EXPECT_EQ(obs_output_get_video_encoder(handler->fileOutput), handler->videoStreaming.Get());
	// Comparing the whole JSON text catches a change of any setting, not only of the bit rate,
	// which would have gone to 900 had the file been read again.
	EXPECT_EQ(settings_json(handler->videoStreaming), before);
	ASSERT_TRUE(waitForOutputFrames(handler->fileOutput, framesPerSecond()));
	handler->StopRecording(false);
	ASSERT_TRUE(waitFor("RecordingStop", 10s));
	EXPECT_TRUE(handler->streamingActive) << "the stream goes on";
	window->OutputHandler()->StopStreaming(false, 2);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));

	auto recording = vto::test::ffprobe(QString::fromStdString(handler->lastRecordingPath));
	ASSERT_TRUE(recording && recording->firstOf("video"));
	EXPECT_EQ(recording->firstOf("video")->codec, "h264");
}

// libobs 29's MPEG-TS muxer writes the first audio track alone, and libsrt
// crashes the process at exit once a stream has used it: the tracks are
// checked on the output, which is all the handler decides.
TEST_F(AdvancedStreamTest, SrtTakesTheChosenTracksAndRtmpOne)
{
	set("AdvOut", "StreamMultiTrackAudioMixes", 0b101);
	set("AdvOut", "TrackIndex", 2);
	// The mask 0b101 has bits 0 and 2 set, so SRT is expected to carry the mixers 0 and 2.
	// TrackIndex stands for the one track that RTMP gets.
	AdvancedOutput *handler = resetAdvanced();
	ASSERT_NE(handler, nullptr);

	struct Case {
		const char *url;
		const char *output;
		bool tracks;
	};
	// RTMP comes again after SRT on the same handler, which shows that SRT's second audio encoder
	// does not linger on the output.
	for (const Case &c : {Case{"rtmp://127.0.0.1:1/live", "rtmp_output", false},
			      Case{"srt://127.0.0.1:1", "ffmpeg_mpegts_muxer", true},
			      Case{"rtmp://127.0.0.1:1/live", "rtmp_output", false}}) {
		SCOPED_TRACE(c.url);
		OBSServiceAutoRelease service = customService(c.url, "k");
		window->SetService(service);
		// Empty means the callback has not come yet, which differs from a setup that reported
		// false; the two asserts below tell these apart.
		std::optional<bool> ready;
		// Only the setup runs and no output is started, so nothing has to listen at port 1.
		window->OutputHandler()->SetupStreaming(service, [&](bool ok) { ready = ok; }, nullptr, {});
		ASSERT_TRUE(vto::test::waitUntil([&] { return ready.has_value(); }, 5s));
		ASSERT_TRUE(*ready);
		EXPECT_STREQ(obs_output_get_id(handler->streamOutput), c.output);
		EXPECT_EQ(obs_output_get_video_encoder(handler->streamOutput), handler->videoStreaming.Get());
		if (c.tracks) {
			EXPECT_EQ(audioMixers(handler->streamOutput, handler->streamTrack),
				  (std::vector<size_t>{0, 2}));
		} else {
			// Slot 0 holds the single stream audio encoder and slot 1 must be empty.
			EXPECT_EQ(obs_output_get_audio_encoder(handler->streamOutput, 0),
				  handler->streamAudioEnc.Get());
			EXPECT_EQ(obs_output_get_audio_encoder(handler->streamOutput, 1), nullptr);
		}
	}
}

TEST_F(AdvancedStreamTest, VerticalHandlerOnlyStreams)
{
	// The vertical canvas, 180x320, is switched on before the reset, so that a second handler
	// exists to be fetched with vertical().
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	resetAdvanced();
	AdvancedOutput *tall = vertical();
	ASSERT_NE(tall, nullptr);
	EXPECT_FALSE(tall->replayBuffer);
	EXPECT_FALSE(tall->StartRecording()) << "the vertical canvas only streams";
	// The handler does have a file output, under a name with the suffix _1; what it refuses is to
	// start it.
	EXPECT_STREQ(obs_output_get_name(tall->fileOutput), "adv_file_output_1");
}

TEST_F(AdvancedStreamTest, StreamSettingsFollowTheServiceUnlessKept)
{
	OBSDataAutoRelease twitch = obs_data_create();
	obs_data_set_string(twitch, "service", "Twitch");
	obs_data_set_string(twitch, "server", "rtmp://live-hkg.twitch.tv/app");
	obs_data_set_string(twitch, "key", "k");
	OBSServiceAutoRelease service = obs_service_create("rtmp_common", "twitch", twitch, nullptr);
	window->SetService(service);

	// Twitch recommends a keyframe each 2 s and at most 6000 kbit/s.
	struct Case {
		const char *name;
		const char *encoder;
		int keyint;
		bool apply;
		bool ignore;
		bool dynamic;
		long long wantKeyint;
		long long wantBitrate;
		int wantLookahead; // -1: not asked
	};
	// Each case asks for 8000 kbit/s, so 6000 in the result means the service's limit was applied
	// and 8000 that it was not. A keyframe interval of 5 s becomes 2 with the service's settings
	// and stays 5 without them, while 1 s is already within the limit and stays.
	const Case cases[] = {
		{"shorter keyframe interval kept", "obs_x264", 1, true, false, false, 1, 6000, -1},
		{"no interval takes the service's", "obs_x264", 0, true, false, false, 2, 6000, -1},
		{"longer interval takes the service's", "obs_x264", 5, true, false, false, 2, 6000, -1},
		{"ignoring the limits keeps the bit rate", "obs_x264", 1, true, true, false, 1, 8000, -1},
		{"without the service's settings", "obs_x264", 5, false, false, false, 5, 8000, -1},
		{"dynamic bit rate turns look-ahead off", "jim_nvenc", 1, true, false, true, 1, 6000, 0},
		{"look-ahead stays without it", "jim_nvenc", 1, true, false, false, 1, 6000, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		set("AdvOut", "Encoder", c.encoder);
		set("AdvOut", "ApplyServiceSettings", c.apply ? 1 : 0);
		set("Stream1", "IgnoreRecommended", c.ignore ? 1 : 0);
		set("Output", "DynamicBitrate", c.dynamic ? 1 : 0);
		writeJson("streamEncoder.json", {{"rate_control", "CBR"}, {"bitrate", 8000}, {"keyint_sec", c.keyint}});
		// The handler is made anew for each case, since the encoder type and its file change
		// between cases.
		AdvancedOutput *handler = resetAdvanced();
		ASSERT_NE(handler, nullptr);
		// The settings are read only after Update(), so the expected values are those the encoder
		// holds once it has run.
		handler->Update();
		OBSDataAutoRelease settings = obs_encoder_get_settings(handler->videoStreaming);
		EXPECT_EQ(obs_data_get_int(settings, "keyint_sec"), c.wantKeyint);
		EXPECT_EQ(obs_data_get_int(settings, "bitrate"), c.wantBitrate);
		// libobs reads an absent bool as false, so for x264 this comparison would say nothing;
		// only the NVENC cases ask for it.
		if (c.wantLookahead >= 0) {
			EXPECT_EQ(obs_data_get_bool(settings, "lookahead"), c.wantLookahead == 1);
		}
	}
}

} // namespace
} // namespace outputs_test
