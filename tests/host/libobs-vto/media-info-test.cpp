// Media information of clips made by ffmpeg, checked against ffprobe.

#include <libobs-vto/media-info.h>

#include <harness/ffprobe.h>
#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>

namespace {

using namespace std::chrono_literals;

QString make_clip(const QString &dir, const QString &name, const QString &size, const QString &seconds)
{
	const QString path = QDir(dir).filePath(name);
	const auto made =
		vto::test::runProcess("ffmpeg",
				      {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=30",
				       "-t", seconds, "-pix_fmt", "yuv420p", path},
				      30s);
	return made.exitCode == 0 ? path : QString();
}

TEST(MediaInfo, ReadsTheSizeAndLengthOfTheFirstVideoStream)
{
	const QString dir = vto::test::makeTempDir("clips");
	struct Case {
		const char *name, *size, *seconds;
		int width, height;
	};
	const Case cases[] = {
		{"landscape.mp4", "320x180", "1", 320, 180},
		{"portrait.webm", "180x320", "2", 180, 320},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const QString path = make_clip(dir, c.name, c.size, c.seconds);
		ASSERT_FALSE(path.isEmpty()) << "ffmpeg made no clip";
		const auto probed = vto::test::ffprobe(path);
		ASSERT_TRUE(probed);
		ASSERT_NE(probed->firstOf("video"), nullptr);
		ASSERT_EQ(probed->firstOf("video")->width, c.width);
		ASSERT_EQ(probed->firstOf("video")->height, c.height);

		mi_handle_t handle = nullptr;
		ASSERT_TRUE(mi_open(&handle, path.toUtf8().constData(), MI_OPEN_PROBE));
		ASSERT_NE(handle, nullptr);
		EXPECT_EQ(mi_get_int(handle, "width"), c.width);
		EXPECT_EQ(mi_get_int(handle, "height"), c.height);
		// Milliseconds; the container may round to its own time base.
		EXPECT_NEAR(double(mi_get_int(handle, "duration")), probed->duration * 1000.0, 40.0);
		EXPECT_NEAR(double(mi_get_int(handle, "duration")), std::stod(c.seconds) * 1000.0, 100.0);
		EXPECT_EQ(mi_get_int(handle, "bitrate"), 0);
		mi_free(handle);
	}
}

TEST(MediaInfo, AFileThatIsNoMediaOrIsMissingDoesNotOpen)
{
	const QString dir = vto::test::makeTempDir("clips");
	const QString text = QDir(dir).filePath("notes.mp4");
	ASSERT_TRUE(vto::test::writeFile(text, "not a video at all"));
	const QString clip = make_clip(dir, "clip.mp4", "64x36", "1");
	ASSERT_FALSE(clip.isEmpty());
	struct Case {
		const char *name;
		QByteArray path;
		int mode;
	};
	const Case cases[] = {
		{"missing", QDir(dir).filePath("gone.mp4").toUtf8(), MI_OPEN_PROBE},
		{"not media", text.toUtf8(), MI_OPEN_PROBE},
		{"empty path", QByteArray(""), MI_OPEN_PROBE},
		{"unknown mode", clip.toUtf8(), 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		mi_handle_t handle = reinterpret_cast<mi_handle_t>(&handle);
		EXPECT_FALSE(mi_open(&handle, c.path.constData(), c.mode));
		EXPECT_EQ(handle, nullptr);
	}
	EXPECT_FALSE(mi_open(nullptr, clip.toUtf8().constData(), MI_OPEN_PROBE));
}

} // namespace
