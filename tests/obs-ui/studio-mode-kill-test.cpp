// Studio mode is on disk as soon as it changes: a studio killed right after
// a switch leaves the mode it switched to in its global settings.

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSettings>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

QString global_file()
{
	return qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/global.ini";
}

// Waits until the child has written `line` (a whole line) on its output.
bool wait_for_line(QProcess &child, QByteArray &seen, const QByteArray &line)
{
	return vto::test::waitUntil(
		[&] {
			child.waitForReadyRead(100);
			seen += child.readAllStandardOutput();
			return seen.startsWith(line + "\n") || seen.contains("\n" + line + "\n");
		},
		30s);
}

TEST(StudioModeKillTest, TheLastSwitchIsOnDiskWhenTheStudioIsKilledRightAfterIt)
{
	struct Case {
		std::vector<const char *> switches;
		const char *onDisk;
	};
	// The configuration's default is on, so only a written "false" shows the
	// second case was saved.
	const Case cases[] = {{{"on"}, "true"}, {{"on", "off"}, "false"}, {{"on", "off", "on"}, "true"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.switches.size()) + " switches");
		QFile::remove(global_file());
		QProcess child;
		child.setProcessChannelMode(QProcess::SeparateChannels);
		child.start(vto::test::buildPath(OBSUI_STUDIO_MODE_KILL_CHILD), {vto::test::makeTempDir("obs_config")});
		ASSERT_TRUE(child.waitForStarted(5000));
		QByteArray seen;
		ASSERT_TRUE(wait_for_line(child, seen, "ready")) << child.readAllStandardError().toStdString();
		for (const char *to : c.switches) {
			seen.clear();
			child.write(QByteArray(to) + "\n");
			ASSERT_TRUE(wait_for_line(child, seen, std::string(to) == "on" ? "mode 1" : "mode 0"))
				<< to << ": " << seen.toStdString();
		}
		::kill(pid_t(child.processId()), SIGKILL);
		ASSERT_TRUE(child.waitForFinished(5000));
		EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
		QSettings file(global_file(), QSettings::IniFormat);
		EXPECT_EQ(file.value("BasicWindow/PreviewProgramMode").toString().toStdString(), c.onDisk);
	}
}

} // namespace
