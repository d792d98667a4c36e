// Cases that pass unless VTO_SELFTEST_PLANT names a fault to plant in them,
// for the tests of scripts/test-report: "crash" ends every process by a
// signal after its last case, "leak" has a case leave a window behind,
// "order" has a case fail after another one in its process, "flaky" has it
// fail on its first run only (VTO_SELFTEST_MARKS keeps what ran), and
// "teardown-exit" and "teardown-kill" end the process that ran it by an exit
// of status 1, or a kill, once its cases are over and before the test main's
// own end. One more case leaves the engine running.

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QWidget>

#include <obs-nix-platform.h>
#include <obs.h>

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

bool planted(const char *fault)
{
	return qEnvironmentVariable("VTO_SELFTEST_PLANT").split(',').contains(QLatin1String(fault));
}

// As glibc ends a process whose heap a destructor finds corrupt: after
// main, once every case has passed.
void plantACrashAfterTheLastCase()
{
	[[maybe_unused]] static const bool planting = [] {
		if (planted("crash"))
			std::atexit([] { std::abort(); });
		return true;
	}();
}

bool &firstRan()
{
	static bool ran = false;
	return ran;
}

// After every case, before the test main ends the process itself.
class EndInTeardown : public testing::Environment {
public:
	void TearDown() override
	{
		if (!secondRan)
			return;
		std::fflush(nullptr);
		if (planted("teardown-kill"))
			::raise(SIGKILL);
		if (planted("teardown-exit"))
			::_exit(1);
	}
	static inline bool secondRan = false;
};
[[maybe_unused]] testing::Environment *const g_end_in_teardown = testing::AddGlobalTestEnvironment(new EndInTeardown);

// True the first time it is asked in the whole run, reruns included.
bool firstTime(const char *name)
{
	const QString mark = qEnvironmentVariable("VTO_SELFTEST_MARKS") + "/" + name;
	QFile file(mark);
	return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

TEST(HarnessReportChild, First)
{
	plantACrashAfterTheLastCase();
	firstRan() = true;
}

TEST(HarnessReportChild, Second)
{
	plantACrashAfterTheLastCase();
	if (planted("order")) {
		EXPECT_FALSE(firstRan()) << "First ran before it in this process";
	}
	EndInTeardown::secondRan = true;
	if (planted("flaky")) {
		EXPECT_FALSE(firstTime("second")) << "fails on its first run";
	}
	if (planted("leak")) {
		vto::test::app();
		(new QWidget)->setWindowTitle("left open");
	}
}

TEST(HarnessReportChildAlone, Passes)
{
	plantACrashAfterTheLastCase();
}

} // namespace

namespace {

// Whether the engine still runs once main has returned, on the console.
struct EngineAtExit {
	bool watch = false;
	~EngineAtExit()
	{
		if (watch)
			std::printf("vto-child:ENGINE_AT_EXIT=%s\n", obs_initialized() ? "running" : "down");
	}
} g_engine_at_exit;

// Starts the engine on the X server VTO_SELFTEST_X_DISPLAY names and leaves
// it running, as a case of a process of its own may.
TEST(HarnessReportChildEngine, LeavesTheEngineRunning)
{
	Display *display = XOpenDisplay(qgetenv("VTO_SELFTEST_X_DISPLAY").constData());
	ASSERT_NE(display, nullptr);
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	obs_set_nix_platform_display(display);
	ASSERT_TRUE(obs_startup("en-US", qPrintable(vto::test::makeTempDir("engine")), nullptr));
	g_engine_at_exit.watch = true;
}

} // namespace
