// Media information of clips made by ffmpeg, checked against ffprobe.

#include <libobs-vto/media-info.h>
#include <libobs-vto/media-open.h>

#include <obs.hpp>

#include <harness/ffprobe.h>
#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

TEST(MediaInfo, ReadsTheTagsAndCoverOfASong)
{
	const QString dir = vto::test::makeTempDir("songs");
	const QString cover = QDir(dir).filePath("cover.png");
	const QString song = QDir(dir).filePath("song.mp3");
	const QString bare = QDir(dir).filePath("bare.mp3");
	ASSERT_EQ(vto::test::runProcess(
			  "ffmpeg",
			  {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=32x32", "-frames:v", "1", cover},
			  30s)
			  .exitCode,
		  0);
	ASSERT_EQ(vto::test::runProcess("ffmpeg",
					{"-v",
					 "error",
					 "-y",
					 "-f",
					 "lavfi",
					 "-i",
					 "sine=frequency=440:duration=1",
					 "-i",
					 cover,
					 "-map",
					 "0",
					 "-map",
					 "1",
					 "-c:a",
					 "libmp3lame",
					 "-c:v",
					 "png",
					 "-disposition:v",
					 "attached_pic",
					 "-id3v2_version",
					 "3",
					 "-metadata",
					 "title=Morning Tune",
					 "-metadata",
					 "artist=The Band",
					 song},
					30s)
			  .exitCode,
		  0);
	ASSERT_EQ(vto::test::runProcess("ffmpeg",
					{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
					 "-c:a", "libmp3lame", bare},
					30s)
			  .exitCode,
		  0);

	mi_handle_t handle = nullptr;
	ASSERT_TRUE(mi_open(&handle, song.toUtf8().constData(), MI_OPEN_PROBE));
	EXPECT_STREQ(mi_get_string(handle, "title"), "Morning Tune");
	EXPECT_STREQ(mi_get_string(handle, "ARTIST"), "The Band");
	EXPECT_STREQ(mi_get_string(handle, "album"), "");
	EXPECT_TRUE(mi_get_bool(handle, "has_cover"));
	EXPECT_TRUE(mi_get_bool(handle, "has_audio"));
	// The cover is no video of the song.
	EXPECT_FALSE(mi_get_bool(handle, "has_video"));
	EXPECT_NEAR(double(mi_get_int(handle, "duration")), 1000.0, 150.0);
	OBSDataAutoRelease picture = mi_get_obj(handle, "cover");
	ASSERT_TRUE(picture);
	EXPECT_STREQ(obs_data_get_string(picture, "format"), "png");
	const QByteArray bytes = QByteArray::fromBase64(obs_data_get_string(picture, "data"));
	EXPECT_EQ(bytes.size(), obs_data_get_int(picture, "size"));
	EXPECT_TRUE(bytes.startsWith("\x89PNG"));
	EXPECT_EQ(mi_get_obj(handle, "lyrics"), nullptr);
	// The same picture decoded: 32 x 32 red pixels, 4 bytes each.
	const mi_picture *raw = mi_get_picture(handle, "cover_obj");
	ASSERT_NE(raw, nullptr);
	EXPECT_EQ(raw->width, 32);
	EXPECT_EQ(raw->height, 32);
	ASSERT_EQ(raw->size, size_t(32 * 32 * 4));
	const uint8_t *pixel = raw->data + (5 * 32 + 7) * 4;
	EXPECT_GT(pixel[0], 240);
	EXPECT_LT(pixel[1], 16);
	EXPECT_LT(pixel[2], 16);
	EXPECT_EQ(pixel[3], 255);
	EXPECT_EQ(mi_get_picture(handle, "cover_obj"), raw) << "decoded once, kept by the handle";
	EXPECT_EQ(mi_get_picture(handle, "cover"), nullptr);
	mi_free(handle);

	ASSERT_TRUE(mi_open(&handle, bare.toUtf8().constData(), MI_OPEN_PROBE));
	EXPECT_FALSE(mi_get_bool(handle, "has_cover"));
	EXPECT_EQ(mi_get_obj(handle, "cover"), nullptr);
	EXPECT_EQ(mi_get_picture(handle, "cover_obj"), nullptr);
	mi_free(handle);
}

// A cover is shown as a thumbnail: one that would decode to more than
// 4096 x 4096 pixels is not decoded at all, while its stored bytes stay.
TEST(MediaInfo, ACoverLargerThanItsBoundIsNotDecoded)
{
	const QString dir = vto::test::makeTempDir("covers");
	struct Case {
		const char *size;
		bool decoded;
	};
	const Case cases[] = {{"16384x1024", true}, {"16386x1024", false}, {"1024x16386", false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.size);
		const QString cover = QDir(dir).filePath(QStringLiteral("cover-%1.png").arg(c.size));
		const QString song = QDir(dir).filePath(QStringLiteral("song-%1.mp3").arg(c.size));
		ASSERT_EQ(vto::test::runProcess("ffmpeg",
						{"-v", "error", "-y", "-f", "lavfi", "-i",
						 QStringLiteral("color=c=blue:size=%1").arg(c.size), "-frames:v", "1",
						 cover},
						30s)
				  .exitCode,
			  0);
		ASSERT_EQ(vto::test::runProcess("ffmpeg",
						{"-v",
						 "error",
						 "-y",
						 "-f",
						 "lavfi",
						 "-i",
						 "sine=duration=0.2",
						 "-i",
						 cover,
						 "-map",
						 "0",
						 "-map",
						 "1",
						 "-c:a",
						 "libmp3lame",
						 "-c:v",
						 "copy",
						 "-disposition:v",
						 "attached_pic",
						 "-id3v2_version",
						 "3",
						 song},
						30s)
				  .exitCode,
			  0);
		mi_handle_t handle = nullptr;
		ASSERT_TRUE(mi_open(&handle, song.toUtf8().constData(), MI_OPEN_PROBE));
		EXPECT_TRUE(mi_get_bool(handle, "has_cover"));
		OBSDataAutoRelease stored = mi_get_obj(handle, "cover");
		EXPECT_TRUE(stored);
		const mi_picture *picture = mi_get_picture(handle, "cover_obj");
		if (c.decoded) {
			ASSERT_NE(picture, nullptr);
			EXPECT_EQ(size_t(picture->width) * size_t(picture->height), size_t(4096) * 4096);
			EXPECT_GT(picture->data[2], 240) << "blue";
		} else {
			EXPECT_EQ(picture, nullptr);
		}
		mi_free(handle);
	}
}

TEST(MediaInfo, OnlyFilesAndHttpAddressesAreOpened)
{
	const QString dir = vto::test::makeTempDir("clips");
	const QString clip = make_clip(dir, "clip.mp4", "64x36", "1");
	ASSERT_FALSE(clip.isEmpty());
	const QByteArray path = clip.toUtf8();
	struct Case {
		QByteArray address;
		const char *whitelist;
	};
	const Case cases[] = {
		{path, "file"},
		{"relative/song.mp3", "file"},
		{"http://127.0.0.1/a.mp3", "http,https,tcp,tls"},
		{"http://127.8.9.10:8080/a.mp3", "http,https,tcp,tls"},
		{"http://LOCALHOST:80/a.mp3", "http,https,tcp,tls"},
		{"http://[::1]:80/a.mp3", "http,https,tcp,tls"},
		// A redirect of an https song keeps to https: plain http may not
		// follow on any host.
		{"HTTPS://example.test/a.mp3", "https,tcp,tls"},
		{"https://127.0.0.1/a.mp3", "https,tcp,tls"},
		// Plain http reaches no other host.
		{"http://10.0.0.1/x.mp3", nullptr},
		{"http://example.test/a.mp3", nullptr},
		{"http://127.0.0.1@10.0.0.1/x.mp3", nullptr},
		{"http://127.0.0.1.example.test/x.mp3", nullptr},
		{"http://1270.0.0.1/x.mp3", nullptr},
		{"file:///etc/passwd", nullptr},
		{"concat:" + path + "|" + path, nullptr},
		{"file:" + path, nullptr},
		{"pipe:0", nullptr},
		{"data:audio/mp3;base64,AAAA", nullptr},
		{"rtmp://127.0.0.1/live", nullptr},
		{"", nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.address.toStdString());
		EXPECT_STREQ(vto::media::protocol_whitelist(c.address.constData()), c.whitelist);
	}
	mi_handle_t handle = nullptr;
	EXPECT_FALSE(mi_open(&handle, ("concat:" + path + "|" + path).constData(), MI_OPEN_PROBE));
	EXPECT_TRUE(mi_open(&handle, path.constData(), MI_OPEN_PROBE));
	mi_free(handle);
}

TEST(MediaInfo, TheAvailabilityProbeOpensWhatTheFullReadOpens)
{
	const QString dir = vto::test::makeTempDir("clips");
	const QString clip = make_clip(dir, "clip.mp4", "64x36", "1");
	ASSERT_FALSE(clip.isEmpty());
	mi_handle_t handle = nullptr;
	ASSERT_TRUE(mi_open(&handle, clip.toUtf8().constData(), MI_OPEN_AVAILABLE));
	EXPECT_NE(handle, nullptr);
	mi_free(handle);
	for (const QByteArray &refused : {QByteArray("concat:/etc/passwd|/etc/group"), QByteArray("file:///etc/passwd"),
					  QDir(dir).filePath("gone.mp3").toUtf8()}) {
		SCOPED_TRACE(refused.toStdString());
		EXPECT_FALSE(mi_open(&handle, refused.constData(), MI_OPEN_AVAILABLE));
		EXPECT_EQ(handle, nullptr);
	}
}

TEST(MediaInfo, AServerThatNeverAnswersEndsAtTheTimeOut)
{
	// Listens and never accepts: the request is taken by the kernel, no answer comes.
	const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
	ASSERT_GE(listener, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
	ASSERT_EQ(::listen(listener, 4), 0);
	socklen_t length = sizeof(address);
	ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
	const QByteArray url = "http://127.0.0.1:" + QByteArray::number(ntohs(address.sin_port)) + "/song.mp3";

	EXPECT_EQ(vto::media::timeout_ms(), 10000u) << "ten seconds unless set";
	vto::media::set_timeout_ms(300);
	for (int mode : {MI_OPEN_PROBE, MI_OPEN_AVAILABLE}) {
		SCOPED_TRACE(mode);
		QElapsedTimer clock;
		clock.start();
		mi_handle_t handle = nullptr;
		EXPECT_FALSE(mi_open(&handle, url.constData(), mode));
		EXPECT_GE(clock.elapsed(), 250);
		EXPECT_LT(clock.elapsed(), 5000);
	}
	vto::media::set_timeout_ms(0);
	EXPECT_EQ(vto::media::timeout_ms(), 10000u);
	::close(listener);
}

} // namespace

namespace {

// The first frame's pixels come as R, G, B and a fourth byte; the count is
// that of the first video stream. Each file is one orange, so the bytes tell
// the channel order.
TEST(MediaInfo, CountsFramesAndDecodesTheFirstFrame)
{
	const QString dir = vto::test::makeTempDir("frames");
	struct Case {
		const char *name, *format;
		int frames;
	};
	const Case cases[] = {
		{"still.png", "image2", 1},
		{"moving.gif", "gif", 7},
		{"clip.mp4", "mp4", 12},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const QString path = QDir(dir).filePath(c.name);
		const auto made = vto::test::runProcess("ffmpeg",
							{"-v", "error", "-y", "-f", "lavfi", "-i",
							 "color=c=0xFF8000:size=48x32:rate=10", "-frames:v",
							 QString::number(c.frames), "-f", c.format, path},
							30s);
		ASSERT_EQ(made.exitCode, 0);
		mi_handle_t handle = nullptr;
		ASSERT_TRUE(mi_open(&handle, path.toUtf8().constData(), MI_OPEN_PROBE));
		EXPECT_EQ(mi_get_int(handle, "frame_count"), c.frames);
		const mi_frame *frame = mi_get_frame(handle, "first_frame_obj");
		ASSERT_NE(frame, nullptr);
		EXPECT_EQ(frame->width, 48);
		EXPECT_EQ(frame->height, 32);
		// Lossy coding and the GIF palette move the colour a little.
		const uint8_t *middle = frame->data + (16 * 48 + 24) * 4;
		EXPECT_NEAR(middle[0], 0xFF, 24);
		EXPECT_NEAR(middle[1], 0x80, 24);
		EXPECT_NEAR(middle[2], 0x00, 24);
		EXPECT_EQ(mi_get_frame(handle, "cover"), nullptr);
		mi_free(handle);
	}
}

TEST(MediaInfo, FileWithoutVideoHasNoFrame)
{
	const QString path = QDir(vto::test::makeTempDir("frames")).filePath("tone.wav");
	const auto made = vto::test::runProcess(
		"ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=0.2", path}, 30s);
	ASSERT_EQ(made.exitCode, 0);
	mi_handle_t handle = nullptr;
	ASSERT_TRUE(mi_open(&handle, path.toUtf8().constData(), MI_OPEN_PROBE));
	EXPECT_EQ(mi_get_int(handle, "frame_count"), 0);
	EXPECT_EQ(mi_get_frame(handle, "first_frame_obj"), nullptr);
	mi_free(handle);
}

} // namespace
