/*
 * Starts RtmpServer, publishes a two-second test pattern to it with ffmpeg and probes the
 * recording it leaves behind. The recording test runs once for each application name. The port
 * tests use two probes that answer different questions: accepts() tells whether anything listens,
 * bindsLoopback() whether another socket could take the port. Together they show that a stopped
 * server refuses clients yet keeps its port until the object is destroyed.
 */
#include <harness/ffprobe.h>
#include <harness/process.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;
using namespace vto::test;

namespace {

bool accepts(int port)
{
	QTcpSocket socket;
	socket.connectToHost("127.0.0.1", port);
	return socket.waitForConnected(1000);
}

// A plain socket binding the loopback port, as another process's server would.
bool bindsLoopback(int port)
{
	// No address reuse option is set, so the bind fails while another socket holds the port.
	const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(static_cast<uint16_t>(port));
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	// A failed socket() counts as not bound. The socket is closed again below in either case, so a
	// successful probe does not keep the port.
	const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
	if (fd >= 0)
		::close(fd);
	return bound;
}

// The -re option sends the pattern at its natural speed, as a live source would, so a run takes
// about two seconds.
ProcessResult publishTestPattern(const QString &url)
{
	return runProcess("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re",
				     "-f",           "lavfi",     "-i",    "testsrc=size=320x240:rate=25",
				     "-f",           "lavfi",     "-i",    "sine=frequency=440",
				     "-t",           "2",         "-c:v",  "libx264",
				     "-preset",      "ultrafast", "-c:a",  "aac",
				     "-f",           "flv",       url},
			  30s);
}

class HarnessRtmpServer : public testing::TestWithParam<const char *> {};

TEST_P(HarnessRtmpServer, RecordsWhatIsPublished)
{
	const QString application = GetParam();
	RtmpServer server;
	ASSERT_TRUE(server.start()) << readFile(server.errorLog()).toStdString();
	EXPECT_EQ(server.url(application),
		  QStringLiteral("rtmp://127.0.0.1:%1/%2").arg(server.port()).arg(application));

	const ProcessResult publish = publishTestPattern(server.url(application) + "/testkey");
	ASSERT_EQ(publish.exitCode, 0) << publish.err.toStdString();
	// The recording is read after the server has stopped, when nothing is writing to it any more.
	server.stop();

	const QString recording = server.recordingPath("testkey", application);
	EXPECT_EQ(QFileInfo(recording).absolutePath(), server.recordDir(application));
	const std::optional<ProbeResult> probe = ffprobe(recording);
	ASSERT_TRUE(probe) << recording.toStdString() << "\n" << readFile(server.errorLog()).toStdString();
	EXPECT_EQ(probe->format, "flv");
	// The pattern lasts 2 s; the room on both sides allows for frames lost or padded at the ends
	// of the stream.
	EXPECT_GT(probe->duration, 1.5);
	EXPECT_LT(probe->duration, 3.0);
	const ProbedStream *video = probe->firstOf("video");
	const ProbedStream *audio = probe->firstOf("audio");
	ASSERT_TRUE(video && audio);
	EXPECT_EQ(video->codec, "h264");
	EXPECT_EQ(video->width, 320);
	EXPECT_EQ(video->height, 240);
	EXPECT_EQ(audio->codec, "aac");
}

// The application name becomes the end of the test's name, so a new value may hold only letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Applications, HarnessRtmpServer, testing::Values("live", "vertical"),
			 [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

TEST(HarnessRtmpServerPorts, TwoServersRunSideBySide)
{
	RtmpServer first;
	RtmpServer second;
	ASSERT_TRUE(first.start());
	ASSERT_TRUE(second.start());
	EXPECT_NE(first.port(), second.port());
	EXPECT_NE(first.recordDir(), second.recordDir());
	EXPECT_TRUE(accepts(first.port()));
	EXPECT_TRUE(accepts(second.port()));
	// The path is put together from the folder and the stream key, so it can be asked for before
	// anything was published.
	EXPECT_EQ(first.recordingPath("k"), first.recordDir() + "/k.flv");
}

TEST(HarnessRtmpServerPorts, StopAndDestructorReleaseThePort)
{
	int port = 0;
	{
		RtmpServer server;
		ASSERT_TRUE(server.start());
		port = server.port();
		ASSERT_TRUE(accepts(port));
		server.stop();
		EXPECT_FALSE(accepts(port));
		ASSERT_TRUE(server.start()) << "a stopped server can start again";
		// Read again, as the test does not count on a second start giving the same port.
		port = server.port();
		ASSERT_TRUE(accepts(port));
	}
	// The server was still running when the block ended, so this covers the destructor without a
	// stop() before it.
	EXPECT_FALSE(accepts(port));
}

// A case's clients that retry a stopped server must keep meeting a refusal,
// not another process's server handed the same port.
TEST(HarnessRtmpServerPorts, AStoppedServersPortIsBoundByNoOtherSocketUntilTheServerGoes)
{
	int port = 0;
	{
		RtmpServer server;
		ASSERT_TRUE(server.start());
		port = server.port();
		server.stop();
		EXPECT_FALSE(accepts(port));
		// Refusing clients is not enough here: a free port refuses them too. The failed bind is
		// what shows that the port is still held.
		EXPECT_FALSE(bindsLoopback(port));
	}
	EXPECT_TRUE(bindsLoopback(port)) << "let go with the server";
}

} // namespace
