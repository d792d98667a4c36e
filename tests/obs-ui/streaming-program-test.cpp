// The built program started with --startstreaming streams to a local RTMP
// server once its scene collection is loaded.

#include <harness/ffprobe.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace std::chrono_literals;

namespace {

std::string log_text()
{
	const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/logs";
	std::string text;
	for (const QFileInfo &info : QDir(folder).entryInfoList({"*.log"}, QDir::Files)) {
		std::ifstream in(info.absoluteFilePath().toStdString());
		text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	return text;
}

struct ProgramGuard {
	QProcess &process;
	~ProgramGuard()
	{
		if (process.state() != QProcess::NotRunning) {
			process.kill();
			process.waitForFinished(5000);
		}
	}
};

TEST(StreamingProgram, StartStreamingSwitchStreamsToTheServer)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();

	const QString profile = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/basic/profiles/Untitled";
	ASSERT_TRUE(QDir().mkpath(profile));
	const QByteArray service = QStringLiteral(R"({"type":"rtmp_custom","settings":{"server":"%1","key":"launch"}})")
					   .arg(server.url())
					   .toUtf8();
	ASSERT_TRUE(vto::test::writeFile(profile + "/service.json", service));
	ASSERT_TRUE(vto::test::writeFile(profile + "/basic.ini",
					 "[General]\nName=Untitled\n[Video]\nBaseCX=320\nBaseCY=180\nOutputCX=320\n"
					 "OutputCY=180\n[SimpleOutput]\nPreset=ultrafast\nVBitrate=500\n"));

	QProcess program;
	ProgramGuard guard{program};
	// A returning user: the studio opens without asking for a sign-in.
	EXPECT_TRUE(vto::test::storeReturningUser());
	program.setProgram(vto::test::programPath());
	program.setArguments({"--startstreaming", "--multi"});
	program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
	program.start();
	ASSERT_TRUE(program.waitForStarted(10000));

	const QString recording = server.recordingPath("launch");
	const bool streamed = vto::test::waitUntil(
		[&] {
			return program.state() == QProcess::NotRunning ||
			       (QFileInfo(recording).size() > 20000 &&
				log_text().find("==== Streaming Start") != std::string::npos);
		},
		90s);
	ASSERT_TRUE(streamed) << "no stream within the bound";
	ASSERT_EQ(program.state(), QProcess::Running) << "ended early with " << program.exitCode();
	const std::string log = log_text();
	EXPECT_NE(log.find("Starting stream due to command line parameter"), std::string::npos);

	::kill(static_cast<pid_t>(program.processId()), SIGTERM);
	// On a busy machine the stop can hold the UI thread past the hang
	// watchdog's ten seconds, whose core capture may take a minute more.
	if (!program.waitForFinished(90000)) {
		// Where the studio's close stands, for a hang seen only on busy machines.
		const std::string text = log_text();
		std::system(("timeout 60 gdb -p " + std::to_string(program.processId()) +
			     " -batch -nx -ex 'thread apply all bt 25' 1>&2 2>/dev/null")
				    .c_str());
		FAIL() << "still running after SIGTERM; the end of its log:\n"
		       << text.substr(text.size() > 6000 ? text.size() - 6000 : 0);
	}

	auto probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe);
	ASSERT_NE(probe->firstOf("video"), nullptr);
	EXPECT_EQ(probe->firstOf("video")->codec, "h264");
}

} // namespace
