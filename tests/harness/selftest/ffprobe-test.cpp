/*
 * Has ffmpeg make a one-second Matroska clip with H.264 video and AAC audio, then compares what
 * ffprobe() reports with the values given to ffmpeg. A second case hands ffprobe() a text file and
 * a path that does not exist, and expects an empty result for both.
 */
#include <harness/ffprobe.h>
#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using namespace vto::test;

namespace {

TEST(HarnessFfprobe, ReadsFormatAndStreams)
{
	const QString path = makeTempDir() + "/clip.mkv";
	const ProcessResult made = runProcess("ffmpeg",
					      {"-hide_banner",
					       "-loglevel",
					       "error",
					       "-f",
					       "lavfi",
					       "-i",
					       "testsrc=size=160x120:rate=10",
					       "-f",
					       "lavfi",
					       "-i",
					       "sine=frequency=440:sample_rate=48000",
					       "-t",
					       "1",
					       "-ac",
					       "2",
					       "-c:v",
					       "libx264",
					       "-preset",
					       "ultrafast",
					       "-c:a",
					       "aac",
					       path},
					      30s);
	ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

	const auto probe = ffprobe(path);
	ASSERT_TRUE(probe);
	EXPECT_TRUE(probe->format.contains("matroska")) << probe->format.toStdString();
	// The encoders work in whole frames, so the length may miss the 1 s asked for: 0.8 to 1.2
	// passes.
	EXPECT_NEAR(probe->duration, 1.0, 0.2);
	EXPECT_TRUE(probe->raw.contains("streams"));

	const ProbedStream *video = probe->firstOf("video");
	const ProbedStream *audio = probe->firstOf("audio");
	// firstOf() gives a null pointer for a kind the file lacks, so this must stop the test before
	// the pointers are followed.
	ASSERT_TRUE(video && audio);
	EXPECT_EQ(video->codec, "h264");
	EXPECT_EQ(video->width, 160);
	EXPECT_EQ(video->height, 120);
	EXPECT_EQ(audio->codec, "aac");
	EXPECT_EQ(audio->sampleRate, 48000);
	EXPECT_EQ(audio->channels, 2);
	EXPECT_EQ(probe->firstOf("subtitle"), nullptr);
}

TEST(HarnessFfprobe, NoResultForWhatIsNotMedia)
{
	const QString dir = makeTempDir();
	ASSERT_TRUE(writeFile(dir + "/text.flv", "this is not a video\n"));
	for (const QString &path : {dir + "/text.flv", dir + "/missing.flv"}) {
		SCOPED_TRACE(path.toStdString());
		EXPECT_FALSE(ffprobe(path));
	}
}

} // namespace
