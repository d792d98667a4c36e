// Cases that pass unless VTO_SELFTEST_PLANT names a fault to plant in them,
// for the tests of scripts/test-report: "crash" ends every process by a
// signal after its last case, "leak" has a case leave a window behind,
// "order" has a case fail after another one in its process. One more case
// leaves the engine running.

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QWidget>

#include <obs-nix-platform.h>
#include <obs.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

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
