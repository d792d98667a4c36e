// One studio per user: this process plays the running instance (or kills a
// real one), the built program plays the second start.

#include "app-test-support.hpp"
#include "journal-records.hpp"

#include "main/single-instance.hpp"
#include "scene-collection/scene-collection-handover.hpp"

#include <harness/process.h>
#include <harness/test-env.h>
#include <velto-backend/backend.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

using namespace std::chrono_literals;

namespace {

constexpr auto k_bound = 60s;
constexpr int k_already_running_status = 0x1010 & 0xFF;

struct HandOverCase {
	const char *name;
	QStringList args;
	QString handedPath;
};

void PrintTo(const HandOverCase &c, std::ostream *os)
{
	*os << c.name;
}

class HandOverTest : public testing::TestWithParam<HandOverCase> {};

TEST_P(HandOverTest, ASecondStartHandsOverWakesTheFirstAndEnds)
{
	vto::test::app();
	SingleInstance first;
	ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
	int wakeups = 0;
	QObject::connect(&first, &SingleInstance::wakeupRequested, [&] { ++wakeups; });

	const auto second = vto::test::runProcess(vto::test::programPath(), GetParam().args, k_bound);
	ASSERT_TRUE(second.started);
	ASSERT_FALSE(second.timedOut);
	EXPECT_EQ(second.exitCode, k_already_running_status) << second.err.toStdString();

	EXPECT_TRUE(vto::test::waitUntil([&] { return wakeups > 0; }, 10s));
	EXPECT_EQ(wakeups, 1);
	EXPECT_EQ(take_handed_over_scene_collection_path(), GetParam().handedPath);
	EXPECT_EQ(take_handed_over_scene_collection_path(), "") << "taken once";

	// The second start's own log tells why it ended.
	const QString logs = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/logs";
	const QStringList files = QDir(logs).entryList({"*.log"}, QDir::Files);
	ASSERT_EQ(files.size(), 1);
	const auto records = vto::test::recordsOfFile(logs + "/" + files.first());
	const auto failed = vto::test::findMessage(records, "failed to initialize, velto is already running.");
	ASSERT_FALSE(failed.is_null());
	EXPECT_EQ(failed["fields"]["launchFailed"], "0x1010already_running");
	EXPECT_EQ(vto::test::findMessage(records, "VELTO already running with psc path").is_null(),
		  GetParam().handedPath.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Starts, HandOverTest,
			 testing::Values(HandOverCase{"with_collection", {"/path/x.psc"}, "/path/x.psc"},
					 HandOverCase{"without_file", {}, ""}),
			 [](const testing::TestParamInfo<HandOverCase> &info) { return std::string(info.param.name); });

bool first_instance_listening()
{
	QLocalSocket probe;
	probe.connectToServer(SingleInstance::serverName());
	return probe.waitForConnected(200);
}

TEST(SingleInstanceStale, WhatAKilledFirstInstanceLeftDoesNotStopTheNextStart)
{
	vto::test::app();
	QProcess killed;
	killed.setProgram(vto::test::programPath());
	killed.start();
	ASSERT_TRUE(killed.waitForStarted(10000));
	const bool up = vto::test::waitUntil(
		[&] { return killed.state() == QProcess::Running && first_instance_listening(); }, k_bound);
	ASSERT_TRUE(up) << killed.readAllStandardError().toStdString();
	::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
	ASSERT_TRUE(killed.waitForFinished(10000));
	ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << "it must die without tidying up";

	// Its socket file is still there, but nobody answers on it, at once or
	// within moments: a helper forked at the kill holds a copy of the socket
	// until it has run its own program (seen once, under a full suite).
	ASSERT_TRUE(QFileInfo::exists(SingleInstance::serverName()));
	EXPECT_TRUE(vto::test::waitUntil([] { return !first_instance_listening(); }, 10s));

	SingleInstance next;
	ASSERT_EQ(next.claim(), SingleInstance::Claim::First);
	int wakeups = 0;
	QObject::connect(&next, &SingleInstance::wakeupRequested, [&] { ++wakeups; });

	// The new first instance's hand-over block works as well.
	const auto second = vto::test::runProcess(vto::test::programPath(), {"/scenes/after-crash.psc"}, k_bound);
	EXPECT_EQ(second.exitCode, k_already_running_status) << second.err.toStdString();
	EXPECT_TRUE(vto::test::waitUntil([&] { return wakeups > 0; }, 10s));
	EXPECT_EQ(take_handed_over_scene_collection_path(), "/scenes/after-crash.psc");
}

QByteArray log_text()
{
	QByteArray text;
	const QString logs = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/logs";
	for (const QString &name : QDir(logs).entryList({"*.log"}, QDir::Files))
		text += vto::test::readFile(logs + "/" + name);
	return text;
}

// Two starts with one home and two runtime folders (another login session,
// sudo -E): the second is refused and brings the first forward, and the
// first's crash marker stays, so its later crash is found by the next start.
TEST(SingleInstanceConfiguration, ASecondStartWithAnotherRuntimeFolderIsRefusedAndLeavesTheCrashMarker)
{
	vto::test::app();
	vto::backend::Backend backend;
	ASSERT_GT(backend.start(), 0);
	const QString settings = vto::test::makeTempDir("service") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(settings));
	backend.script(vto::backend::Backend::sessionPath(),
		       {{200, R"({"token":"tok-returning-5e6f","userCode":"u-returning-1","authType":"email"})"}});
	ASSERT_TRUE(vto::test::storeReturningUser());
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	env.insert("VELTOCAST_SERVICE_SETTINGS", settings);
	const QString marker = qEnvironmentVariable("XDG_CONFIG_HOME") + "/ruz-orirav/safe_mode";

	QProcess first;
	first.setProcessEnvironment(env);
	first.setProgram(vto::test::programPath());
	first.start();
	ASSERT_TRUE(first.waitForStarted(10000));
	// Its start-up report goes once its window is up and it takes wake-ups.
	const bool up = vto::test::waitUntil(
		[&] { return !backend.requestsTo("/veltopc/runapp").isEmpty() || first.state() != QProcess::Running; },
		k_bound);
	ASSERT_TRUE(up && first.state() == QProcess::Running) << first.readAllStandardError().toStdString();
	ASSERT_TRUE(QFileInfo::exists(marker));

	const QString otherRuntime = vto::test::makeTempDir("other-runtime");
	ASSERT_TRUE(QFile::setPermissions(otherRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
	QProcessEnvironment otherSession = env;
	otherSession.insert("XDG_RUNTIME_DIR", otherRuntime);
	const auto second = app_test::runProgramServing({}, k_bound, otherSession);
	ASSERT_TRUE(second.started);
	ASSERT_FALSE(second.timedOut);
	EXPECT_EQ(second.exitCode, k_already_running_status) << second.err.toStdString();
	EXPECT_TRUE(vto::test::waitUntil([] { return log_text().contains("wakeup main window"); }, 10s))
		<< "the first comes forward";
	EXPECT_TRUE(QFileInfo::exists(marker)) << "the second left the first's crash marker";
	EXPECT_EQ(first.state(), QProcess::Running);
	EXPECT_TRUE(log_text().contains("another studio runs on this configuration folder"));

	// The first crashes: the next start finds its marker.
	::kill(static_cast<pid_t>(first.processId()), SIGKILL);
	ASSERT_TRUE(first.waitForFinished(10000));
	EXPECT_TRUE(QFileInfo::exists(marker));
	QProcessEnvironment headless = env;
	headless.remove("DISPLAY");
	headless.insert("QT_QPA_PLATFORM", "offscreen");
	const auto next = app_test::runProgramServing({}, k_bound, headless);
	ASSERT_TRUE(next.started);
	EXPECT_TRUE(log_text().contains("the previous run did not end cleanly"));
}

TEST(SingleInstanceRelease, AReleasedFirstLetsTheNextBecomeFirst)
{
	vto::test::app();
	auto first = std::make_unique<SingleInstance>();
	ASSERT_EQ(first->claim(), SingleInstance::Claim::First);
	SingleInstance second;
	ASSERT_EQ(second.claim(), SingleInstance::Claim::Second);
	first->release();
	SingleInstance third;
	EXPECT_EQ(third.claim(), SingleInstance::Claim::First);
}

} // namespace
