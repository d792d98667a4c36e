// The advanced mode's recording: its own encoder or the stream's, the audio
// tracks of each container, the replay buffer, the FFmpeg output, file
// splitting and what a failed start or a bad encoder id tells the user.

#include "advanced-output-fixture.hpp"

#include "locale.hpp"

#include <harness/ffprobe.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <QDir>
#include <QFileInfo>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

class AdvancedRecordingTest : public AdvancedOutputTest {
protected:
	// Records about a second; answers the file and the output's audio
	// mixers while it ran.
	QString record(AdvancedOutput *handler, std::vector<size_t> *mixers = nullptr)
	{
		// Drops events of an earlier recording in the same test, whose RecordingStart would
		// otherwise end the wait below too soon.
		window->events.clear();
		EXPECT_TRUE(handler->StartRecording());
		EXPECT_TRUE(waitFor("RecordingStart", 5s));
		// Read between start and stop, when the encoders of this recording are attached to the
		// output.
		if (mixers)
			*mixers = audioMixers(handler->fileOutput, handler->recordTrack);
		EXPECT_TRUE(waitForOutputFrames(handler->fileOutput, framesPerSecond()));
		handler->StopRecording(false);
		EXPECT_TRUE(waitFor("RecordingStop", 10s));
		// Read after RecordingStop, when the file is finished and can be probed.
		return QString::fromStdString(handler->lastRecordingPath);
	}

	static int audioStreams(const vto::test::ProbeResult &probe)
	{
		int count = 0;
		for (const auto &stream : probe.streams)
			count += stream.type == "audio" ? 1 : 0;
		return count;
	}
};

TEST_F(AdvancedRecordingTest, TracksFollowTheContainerAndTheMask)
{
	set("AdvOut", "RecEncoder", "none");
	struct Case {
		const char *format;
		int recTracks;
		int flvTrack;
		int trackIndex;
		// Mixers count from 0 while track numbers count from 1.
		std::vector<size_t> mixers;
	};
	// RecTracks is a bit mask: 5 is binary 101, so tracks 1 and 3, mixers 0 and 2. With mask 0,
	// the stream track number 3 is read as binary 11, giving mixers 0 and 1. FLV takes the single
	// track FLVTrack, so 3 gives mixer 2 and the mask 5 is ignored.
	const Case cases[] = {
		{"mkv", 5, 1, 1, {0, 2}},
		// No track chosen: the stream track number is read as the mask.
		{"mkv", 0, 1, 3, {0, 1}},
		{"flv", 5, 3, 1, {2}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.format) + " tracks " + std::to_string(c.recTracks));
		set("AdvOut", "RecFormat2", c.format);
		set("AdvOut", "RecTracks", c.recTracks);
		set("AdvOut", "FLVTrack", c.flvTrack);
		set("AdvOut", "TrackIndex", c.trackIndex);
		// The settings take effect with this reset. It also replaces the handler of the previous
		// case, so the pointer has to be fetched again.
		AdvancedOutput *handler = resetAdvanced();
		ASSERT_NE(handler, nullptr);

		std::vector<size_t> mixers;
		const QString path = record(handler, &mixers);
		EXPECT_EQ(mixers, c.mixers);
		EXPECT_TRUE(path.endsWith(QString(".") + c.format)) << path.toStdString();
		auto probe = vto::test::ffprobe(path);
		ASSERT_TRUE(probe) << path.toStdString();
		// The mixers were read from the running output; this confirms that as many tracks reached
		// the file.
		EXPECT_EQ(audioStreams(*probe), int(c.mixers.size()));
	}
}

TEST_F(AdvancedRecordingTest, ReplayBufferSavesAFile)
{
	set("AdvOut", "RecEncoder", "none");
	set("AdvOut", "RecRB", 1);
	set("AdvOut", "RecRBTime", 2);
	set("AdvOut", "RecRBSize", 256);
	set("SimpleOutput", "RecRBPrefix", "Replay");
	AdvancedOutput *handler = resetAdvanced();
	ASSERT_NE(handler, nullptr);
	ASSERT_TRUE(handler->replayBuffer);

	ASSERT_TRUE(handler->StartReplayBuffer());
	EXPECT_EQ(obs_output_get_video_encoder(handler->replayBuffer), handler->videoStreaming.Get());
	ASSERT_TRUE(waitFor("ReplayBufferStart", 5s));
	// The fixture's stream encoder uses CBR, so the 256 MB set above does not reach the output.
	OBSDataAutoRelease settings = obs_output_get_settings(handler->replayBuffer);
	EXPECT_EQ(obs_data_get_int(settings, "max_size_mb"), 0) << "CBR streams size by time alone";
	// Three seconds of frames are more than the two seconds the buffer is set to hold, so it is
	// full when saved.
	ASSERT_TRUE(waitForOutputFrames(handler->replayBuffer, 3 * framesPerSecond()));

	proc_handler_t *proc = obs_output_get_proc_handler(handler->replayBuffer);
	calldata_t cd = {};
	// The save finishes in the background. The path may be asked for only after ReplayBufferSaved,
	// or it could be missing or belong to an earlier save.
	proc_handler_call(proc, "save", &cd);
	ASSERT_TRUE(waitFor("ReplayBufferSaved", 10s));
	proc_handler_call(proc, "get_last_replay", &cd);
	// The string belongs to the calldata, so it is copied into a QString before calldata_free.
	const QString path = QString::fromUtf8(calldata_string(&cd, "path"));
	calldata_free(&cd);
	handler->StopReplayBuffer(false);
	ASSERT_TRUE(waitFor("ReplayBufferStop", 10s));

	// The prefix is read from the SimpleOutput section even in advanced mode, and a space
	// separates it from the rest of the name.
	EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Replay ")) << path.toStdString();
	auto probe = vto::test::ffprobe(path);
	ASSERT_TRUE(probe) << path.toStdString();
	ASSERT_NE(probe->firstOf("video"), nullptr);
	EXPECT_EQ(probe->firstOf("video")->codec, "h264");
	// A loose bound, because a replay can begin only at a keyframe and its length therefore
	// varies.
	EXPECT_GT(probe->duration, 0.5);
}

TEST_F(AdvancedRecordingTest, FFmpegOutputWritesAFileOrSendsToAUrl)
{
	// Used by the URL case alone, but started once, ahead of both cases, so that it outlives the
	// recordings.
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	set("AdvOut", "RecType", "FFmpeg");
	set("AdvOut", "FFVEncoder", "libx264");
	set("AdvOut", "FFVEncoderId", 27); // AV_CODEC_ID_H264
	set("AdvOut", "FFVBitrate", 400);
	set("AdvOut", "FFVGOPSize", 30);
	set("AdvOut", "FFVCustom", "preset=ultrafast");
	set("AdvOut", "FFAEncoder", "aac");
	set("AdvOut", "FFAEncoderId", 86018); // AV_CODEC_ID_AAC
	set("AdvOut", "FFABitrate", 128);
	set("AdvOut", "FFAudioMixes", 1);
	set("AdvOut", "FFFilePath", recordFolder.toUtf8().constData());

	struct Case {
		bool toFile;
		const char *format;
	};
	for (const Case &c : {Case{true, "matroska"}, Case{false, "flv"}}) {
		SCOPED_TRACE(c.toFile ? "file" : "url");
		// The last part of the URL is the stream key, under which the server's recording is found
		// below.
		const QString url = server.url() + "/ffkey";
		set("AdvOut", "FFOutputToFile", c.toFile ? 1 : 0);
		set("AdvOut", "FFFormat", c.format);
		set("AdvOut", "FFExtension", "mkv");
		set("AdvOut", "FFURL", url.toUtf8().constData());
		AdvancedOutput *handler = resetAdvanced();
		ASSERT_NE(handler, nullptr);
		EXPECT_STREQ(obs_output_get_id(handler->fileOutput), "ffmpeg_output");
		EXPECT_FALSE(handler->videoRecording) << "the FFmpeg output encodes by itself";

		const QString path = record(handler);
		OBSDataAutoRelease settings = obs_output_get_settings(handler->fileOutput);
		const QString written = QString::fromUtf8(obs_data_get_string(settings, "url"));
		// The file to probe is the handler's own in the first case and the server's recording in
		// the second.
		QString file = path;
		if (c.toFile) {
			EXPECT_EQ(written, path);
			// Both sides are turned into absolute paths, so a difference in spelling alone does
			// not fail the comparison.
			EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(recordFolder).absoluteFilePath());
		} else {
			EXPECT_EQ(written, url) << "a URL gets no file name";
			file = server.recordingPath("ffkey");
			// The server is a separate process and may create its recording later than the output
			// reports its stop.
			ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(file); }, 5s));
		}
		auto probe = vto::test::ffprobe(file);
		ASSERT_TRUE(probe) << file.toStdString();
		ASSERT_NE(probe->firstOf("video"), nullptr);
		EXPECT_EQ(probe->firstOf("video")->codec, "h264");
		ASSERT_NE(probe->firstOf("audio"), nullptr);
		EXPECT_EQ(probe->firstOf("audio")->codec, "aac");
	}
}

TEST_F(AdvancedRecordingTest, SplitByTimeWritesTheSplitSettings)
{
	set("AdvOut", "RecEncoder", "none");
	set("AdvOut", "RecSplitFile", 1);
	set("AdvOut", "RecSplitFileType", "Time");
	set("AdvOut", "RecSplitFileTime", 15);
	set("AdvOut", "RecSplitFileSize", 2048);
	AdvancedOutput *handler = resetAdvanced();
	ASSERT_NE(handler, nullptr);
	ASSERT_TRUE(handler->StartRecording());
	// Read straight after StartRecording returns, so the split settings must have been written
	// during that call.
	OBSDataAutoRelease settings = obs_output_get_settings(handler->fileOutput);
	EXPECT_TRUE(obs_data_get_bool(settings, "split_file"));
	// The profile counts minutes and the output seconds: 15 * 60 = 900. As the split type is Time,
	// the 2048 set for the size is dropped and the limit is 0.
	EXPECT_EQ(obs_data_get_int(settings, "max_time_sec"), 900);
	EXPECT_EQ(obs_data_get_int(settings, "max_size_mb"), 0);
	EXPECT_STREQ(obs_data_get_string(settings, "extension"), "mkv");
	EXPECT_EQ(QString::fromUtf8(obs_data_get_string(settings, "directory")), recordFolder);
	// The recording is stopped only once it has really started, so the test leaves no output
	// running for TearDown.
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	handler->StopRecording(false);
	ASSERT_TRUE(waitFor("RecordingStop", 10s));
}

TEST_F(AdvancedRecordingTest, FailedStartAlertsAndChangesNoFlag)
{
	set("AdvOut", "RecEncoder", kFailingEncoder);
	// The reset succeeds with this encoder, because libobs opens an encoder at the start of its
	// output. That is what separates this case from an unknown id, which already fails the reset.
	AdvancedOutput *handler = resetAdvanced();
	ASSERT_NE(handler, nullptr);
	ASSERT_TRUE(handler->videoRecording);
	EXPECT_FALSE(handler->StartRecording());
	// A fatal check, since the lines below read the first element of the list.
	ASSERT_EQ(alerts.size(), 1u) << "shown at once, before the call returns";
	EXPECT_EQ(alerts[0].kind, "critical");
	EXPECT_EQ(alerts[0].title, lookup_text("Output.StartRecordingFailed"));
	EXPECT_FALSE(alerts[0].message.isEmpty());
	// Neither the handler's flag nor the window's count of outputs may remember the failed
	// attempt.
	EXPECT_FALSE(handler->recordingActive);
	EXPECT_EQ(window->outputCount(), 0);
}

TEST_F(AdvancedRecordingTest, BadEncoderIdFailsTheResetWithItsText)
{
	struct Case {
		const char *key;
		const char *text;
	};
	const Case cases[] = {
		{"Encoder", "Failed to create streaming video encoder (advanced output)"},
		{"RecEncoder", "Failed to create recording video encoder (advanced output)"},
		{"AudioEncoder", "Failed to create audio encoder (advanced output)"},
	};
	// Each pass first restores valid encoders and then spoils one key, so the text thrown can come
	// from that key alone.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		set("AdvOut", "Encoder", "obs_x264");
		set("AdvOut", "RecEncoder", "obs_x264");
		set("AdvOut", "RecAudioEncoder", "none");
		set("AdvOut", "AudioEncoder", "ffmpeg_aac");
		set("AdvOut", c.key, "no_such_encoder");
		// Stays empty if nothing is thrown, which fails the comparison below. Errors are thrown as
		// plain C strings, so that is the type caught; another type would escape and fail the
		// test.
		std::string thrown;
		try {
			window->ResetOutputs();
		} catch (const char *text) {
			thrown = text;
		}
		EXPECT_EQ(thrown, c.text);
		EXPECT_EQ(window->OutputHandler()->horizontalHandler(), nullptr) << "no half-built handler is kept";
	}
}

// After start-up a reset comes from a slot (settings, checks), where an
// escaping exception would end the studio: the user is told instead.
TEST_F(AdvancedRecordingTest, ABadEncoderAfterStartUpIsToldAndEndsNothing)
{
	set("AdvOut", "Encoder", "no_such_encoder");
	set("AdvOut", "RecEncoder", "none");
	// From here on a failed reset is reported as an alert. Without this call the exception would
	// leave ResetOutputs, as the previous test expects.
	window->MarkStartupLoadedForTesting();
	EXPECT_NO_THROW(window->ResetOutputs());
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, "critical");
	EXPECT_EQ(alerts[0].title, lookup_text("Output.ResetFailed.Title"));
	// The same text that is thrown during start-up now becomes the message of the alert.
	EXPECT_EQ(alerts[0].message, "Failed to create streaming video encoder (advanced output)");
	EXPECT_EQ(window->OutputHandler()->horizontalHandler(), nullptr);

	// A good setting applies again.
	set("AdvOut", "Encoder", "obs_x264");
	// The failed reset left no handler, and the next one must build a new one from that state. The
	// alert count staying at 1 shows that the good reset reported nothing.
	EXPECT_NO_THROW(window->ResetOutputs());
	EXPECT_NE(window->OutputHandler()->horizontalHandler(), nullptr);
	EXPECT_EQ(alerts.size(), 1u);
}

} // namespace
} // namespace outputs_test
