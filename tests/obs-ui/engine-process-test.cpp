// The built program on the shared X server: it starts the engine, shows its
// main frame and ends cleanly on SIGTERM.

#include <harness/test-env.h>
#include <harness/wayland-compositor.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <fstream>
#include <sstream>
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

// Every message of the run's log, in order.
std::vector<std::string> log_messages()
{
	std::vector<std::string> messages;
	std::istringstream lines(log_text());
	for (std::string line; std::getline(lines, line);) {
		const auto record = nlohmann::json::parse(line, nullptr, false);
		if (record.is_object())
			messages.push_back(record.value("message", ""));
	}
	return messages;
}

int index_of(const std::vector<std::string> &messages, const std::string &prefix)
{
	for (size_t i = 0; i < messages.size(); ++i)
		if (messages[i].rfind(prefix, 0) == 0)
			return static_cast<int>(i);
	return -1;
}

// Never leaves the program behind, whatever the test did.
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

TEST(EngineProcess, StartsAndEndsCleanlyOnSigterm)
{
	QProcess program;
	ProgramGuard guard{program};
	// A returning user: the studio opens without asking for a sign-in.
	EXPECT_TRUE(vto::test::storeReturningUser());
	program.setProgram(vto::test::programPath());
	program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
	program.start();
	ASSERT_TRUE(program.waitForStarted(10000));

	const bool up = vto::test::waitUntil(
		[&] {
			return program.state() == QProcess::NotRunning ||
			       log_text().find("\"main window create success.\"") != std::string::npos;
		},
		60s);
	ASSERT_TRUE(up) << "no main window within the bound";
	ASSERT_EQ(program.state(), QProcess::Running) << "ended early with " << program.exitCode();
	// Let the start-up finish before it is asked to stop.
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return log_text().find("modules loaded: ") != std::string::npos; }, 30s));

	::kill(static_cast<pid_t>(program.processId()), SIGTERM);
	ASSERT_TRUE(program.waitForFinished(30000)) << "still running after SIGTERM";
	EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(program.exitCode(), 0);

	const std::vector<std::string> messages = log_messages();
	const int created = index_of(messages, "main window create success.");
	const int signalled = index_of(messages, "termination signal: closing the main frame");
	const int shutdown = index_of(messages, "==== Shutting down ====");
	const int engine_down = index_of(messages, "End invoking obs_shutdown");
	EXPECT_GE(created, 0);
	EXPECT_GT(signalled, created);
	EXPECT_GT(shutdown, signalled);
	EXPECT_GT(engine_down, shutdown);
	EXPECT_GE(index_of(messages, "module frontend-tools not loaded (Qt 5 front-end module)"), 0);
	EXPECT_GE(index_of(messages, "module obs-websocket not loaded (Qt 5 front-end module)"), 0);
}

// Signed out, the start-up waits in the login window; a termination signal
// ends it there as leaving the window unsigned does.
TEST(EngineProcess, ASignedOutStartEndsOnSigtermWhileTheLoginWindowIsOpen)
{
	QProcess program;
	ProgramGuard guard{program};
	program.setProgram(vto::test::programPath());
	program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
	program.start();
	ASSERT_TRUE(program.waitForStarted(10000));

	// Written right before the login window runs.
	const bool waiting = vto::test::waitUntil(
		[&] {
			return program.state() == QProcess::NotRunning ||
			       log_text().find("\"VeltoCast launch duration\"") != std::string::npos;
		},
		60s);
	ASSERT_TRUE(waiting) << "no login window within the bound";
	ASSERT_EQ(program.state(), QProcess::Running) << "ended early with " << program.exitCode();

	::kill(static_cast<pid_t>(program.processId()), SIGTERM);
	ASSERT_TRUE(program.waitForFinished(30000)) << "still running after SIGTERM";
	EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(program.exitCode(), 1);

	const std::vector<std::string> messages = log_messages();
	const int signalled = index_of(messages, "termination signal: the login window ends without a sign-in");
	const int left = index_of(messages, "the login window was left without a sign-in; start-up ends");
	EXPECT_GE(signalled, 0);
	EXPECT_GT(left, signalled);
	EXPECT_GT(index_of(messages, "exit code 0x1001 (common), exit status 1"), left);
	EXPECT_EQ(index_of(messages, "velto login success name = "), -1);
}

// Qt without a display of its own while an X server is there: libobs could
// start on that server, but nothing would give its renderer a display.
TEST(EngineProcess, AQtPlatformWithoutADisplayFailsTheVideoReset)
{
	// The wait below sees the end of the program through this event loop.
	vto::test::app();
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	env.insert("QT_QPA_PLATFORM", "offscreen");
	ASSERT_FALSE(env.value("DISPLAY").isEmpty());

	QProcess program;
	ProgramGuard guard{program};
	// A returning user: the studio opens without asking for a sign-in.
	EXPECT_TRUE(vto::test::storeReturningUser());
	program.setProgram(vto::test::programPath());
	program.setProcessEnvironment(env);
	program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
	program.start();
	ASSERT_TRUE(program.waitForStarted(10000));

	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return program.state() == QProcess::NotRunning ||
			       log_text().find("==== Startup complete") != std::string::npos;
		},
		60s));
	ASSERT_EQ(program.state(), QProcess::NotRunning) << "started without video";
	EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(program.exitCode(), 13) << "start-up failure 0x100D";

	const std::vector<std::string> messages = log_messages();
	const int no_display = index_of(messages, "no display for the renderer: video cannot be reset");
	EXPECT_GE(no_display, 0);
	const std::string text = log_text();
	EXPECT_NE(text.find("\"exceptionText\":\"Failed to initialize video.  Your GPU may not be supported, or your "
			    "graphics drivers may need to be updated.\""),
		  std::string::npos);
	EXPECT_GT(index_of(messages, "failed to initialize, unknown exception catched"), no_display);
}

// A Wayland session without X: the engine draws through libobs' own Wayland
// platform on Qt's connection.
TEST(EngineProcess, OnWaylandTheEngineStartsWithVideo)
{
	vto::test::app();
	vto::test::WaylandCompositor compositor;
	ASSERT_TRUE(compositor.start()) << compositor.log().toStdString();

	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	env.remove("DISPLAY");
	env.insert("QT_QPA_PLATFORM", "wayland");
	env.insert("WAYLAND_DISPLAY", compositor.socketName());

	QProcess program;
	ProgramGuard guard{program};
	// A returning user: the studio opens without asking for a sign-in.
	EXPECT_TRUE(vto::test::storeReturningUser());
	program.setProgram(vto::test::programPath());
	program.setProcessEnvironment(env);
	program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
	program.start();
	ASSERT_TRUE(program.waitForStarted(10000));

	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return program.state() == QProcess::NotRunning ||
			       log_text().find("==== Startup complete") != std::string::npos;
		},
		60s));
	ASSERT_EQ(program.state(), QProcess::Running) << "ended with " << program.exitCode();

	const std::vector<std::string> messages = log_messages();
	EXPECT_GE(index_of(messages, "Using EGL/Wayland"), 0);
	EXPECT_GE(index_of(messages, "video settings reset:"), 0);

	::kill(static_cast<pid_t>(program.processId()), SIGTERM);
	ASSERT_TRUE(program.waitForFinished(30000)) << "still running after SIGTERM";
	EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
