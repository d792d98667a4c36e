// The region-capture object with stub helpers, the main window's use of it,
// and the real helper dragged with synthesized X input.

#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "main/VTORegionCapture.h"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>

#include <dlfcn.h>
#include <signal.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Each test gets its own folder for the stub helper, the settings file that names it and the
// arguments it was started with. The usual path is stub, then useProgram, then capture, which runs
// the helper and hands back the rectangle it led to.
class RegionCaptureTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		folder = vto::test::makeTempDir("region");
	}
	// The settings file is shared by the whole process, so it is let go here; otherwise the next
	// test would start with this one's helper.
	void TearDown() override { vto::settings::useFile({}); }

	// A helper script at path; its arguments go to <folder>/args.
	QString stub(const QString &name, const QByteArray &body)
	{
		// The script's first command writes one argument per line and replaces the file, so args
		// tells of the last run only. EXPECT is used below because ASSERT cannot leave a function
		// that returns a value.
		const QString path = folder + "/" + name;
		EXPECT_TRUE(vto::test::writeFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + folder.toUtf8() +
							       "/args\"\n" + body + "\n"));
		// QProcess can start the script only with its execute bit set.
		QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
		return path;
	}
	void useProgram(const QString &program)
	{
		const QString ini = folder + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(ini, "[tools]\nregion_capture_program=" + program.toUtf8() + "\n"));
		vto::settings::useFile(ini);
	}
	// Runs one capture and returns the rectangle reported (or a marker when none came).
	QRect capture(uint64_t maxWidth = 4096, uint64_t maxHeight = 2048)
	{
		VTORegionCapture region;
		// The spy is in place before the start, so a result signalled from inside startCapture is
		// counted too.
		QSignalSpy spy(&region, &VTORegionCapture::selectedRegion);
		region.startCapture(maxWidth, maxHeight);
		// On a timeout the marker is neither null nor equal to a rectangle in these tests, so
		// silence is not mistaken for an empty result.
		if (!vto::test::waitUntil([&] { return spy.count() > 0; }, 10s))
			return QRect(-7, -7, 7, 7);
		EXPECT_EQ(spy.count(), 1);
		EXPECT_EQ(region.selectedRect(), spy.first().first().toRect());
		return spy.first().first().toRect();
	}

	QString folder;
};

TEST_F(RegionCaptureTest, ReportsWhatTheHelperPrints)
{
	struct Case {
		const char *output;
		QRect rect;
	};
	// A trailing newline is accepted, and three or five fields give an empty rectangle. A field
	// that is no number counts as 0 while the rest stand: a|20|30|40 becomes (0, 20, 30, 40).
	const Case cases[] = {
		{"printf '100|200|640|480'", QRect(100, 200, 640, 480)},
		{"echo '100|200|640|480'", QRect(100, 200, 640, 480)},
		{"printf '1|2|3'", QRect()},
		{"printf '1|2|3|4|5'", QRect()},
		{"exit 1", QRect()},
		{"printf 'a|20|30|40'", QRect(0, 20, 30, 40)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.output);
		useProgram(stub("helper", c.output));
		const QRect rect = capture();
		EXPECT_EQ(rect, c.rect);
		EXPECT_EQ(rect.isNull(), c.rect.isNull());
	}
	// Left by the last case's run: capture's default bounds, each passed as one argument.
	EXPECT_EQ(vto::test::readFile(folder + "/args"), "--max-width=4096\n--max-height=2048\n");
}

TEST_F(RegionCaptureTest, AMissingHelperReportsAnEmptyRectangle)
{
	useProgram(folder + "/no-such-helper");
	// A null rectangle also proves that the signal came, since the timeout marker is not null.
	EXPECT_TRUE(capture().isNull());

	// Not executable: the start fails inside QProcess.
	const QString plain = folder + "/plain";
	ASSERT_TRUE(vto::test::writeFile(plain, "#!/bin/sh\nprintf '1|2|3|4'\n"));
	useProgram(plain);
	// Had the file been run as a script after all, its output would have made the rectangle (1, 2,
	// 3, 4), which is not null.
	EXPECT_TRUE(capture().isNull());
}

TEST_F(RegionCaptureTest, TheHelperIsNeverLookedUpOnThePathOrInTheWorkingFolder)
{
	// A stub of the same name on PATH and in the working folder must not run.
	const QString path = stub("region-capture", "printf '5|6|7|8'");
	const QByteArray oldPath = qgetenv("PATH");
	// The folder goes first, so a search along PATH would meet the stub before anything else.
	qputenv("PATH", folder.toUtf8() + ":" + oldPath);
	const QString oldDir = QDir::currentPath();
	QDir::setCurrent(folder);
	useProgram("region-capture");
	const QString resolved = VTORegionCapture::programPath();
	const QRect rect = capture();
	// Working folder and PATH belong to the process; both are put back before the results are
	// judged.
	QDir::setCurrent(oldDir);
	qputenv("PATH", oldPath);

	EXPECT_EQ(resolved, QDir::cleanPath(vto_get_app_dir() + "/region-capture"));
	EXPECT_NE(rect, QRect(5, 6, 7, 8));
	EXPECT_NE(resolved, path);
}

TEST_F(RegionCaptureTest, DestroyingTheCaptureEndsARunningHelper)
{
	// exec puts sleep in the shell's place under the same process id, so the number in the file is
	// that of the helper still running.
	useProgram(stub("helper", "echo $$ > \"" + folder.toUtf8() + "/pid\"\nexec sleep 30"));
	auto region = std::make_unique<VTORegionCapture>();
	QSignalSpy spy(region.get(), &VTORegionCapture::selectedRegion);
	region->startCapture(100, 100);
	// The shell makes the file before it writes the number into it.
	pid_t pid = 0;
	// An empty file converts to 0 and the wait goes on. The id must be positive: kill with 0 would
	// ask about the test's own process group and succeed.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return (pid = vto::test::readFile(folder + "/pid").trimmed().toInt()) > 0; }, 10s));
	const auto start = std::chrono::steady_clock::now();
	region.reset();
	// The bound is far below the 30 s sleep, so the helper cannot simply have run out.
	EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
	// Signal 0 sends nothing and only asks whether the process exists. An ended child that nobody
	// has waited for still counts, so the helper must be both ended and collected by now.
	EXPECT_NE(::kill(pid, 0), 0);
	EXPECT_EQ(spy.count(), 0);
}

// A properties window closed during a pick: a helper deaf to the request to
// end is killed, and the interface is not held meanwhile.
TEST_F(RegionCaptureTest, AHelperThatIgnoresTheEndRequestIsKilledWithoutHoldingTheInterface)
{
	// An ignored signal stays ignored across exec, so sleep is as deaf to TERM as the shell was.
	useProgram(stub("helper", "trap '' TERM\necho $$ > \"" + folder.toUtf8() + "/pid\"\nexec sleep 30"));
	auto region = std::make_unique<VTORegionCapture>();
	region->startCapture(100, 100);
	pid_t pid = 0;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return (pid = vto::test::readFile(folder + "/pid").trimmed().toInt()) > 0; }, 10s));
	const auto start = std::chrono::steady_clock::now();
	region.reset();
	EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
	// The helper may outlive the object for a moment, so its end is polled for, still well within
	// the 30 s sleep.
	EXPECT_TRUE(vto::test::waitUntil([&] { return ::kill(pid, 0) != 0; }, 5s)) << "the helper still runs";
}

TEST_F(RegionCaptureTest, TheMainWindowRunsOneCaptureAtATimeAndReleasesIt)
{
	// read blocks until a line arrives, which keeps the first capture running while the second is
	// asked for.
	useProgram(stub("helper", "read line\nprintf '10|20|30|40'"));
	QPointer<VTOMainView> frame = new VTOMainView;
	auto *window = new VTOBasic(frame);
	window->OpenRegionCapture();
	window->OpenRegionCapture();
	const auto captures = window->findChildren<VTORegionCapture *>();
	ASSERT_EQ(captures.size(), 1);
	QPointer<VTORegionCapture> running = captures.first();
	// Nothing can be missed by listening this late: the stub has had no line yet and so cannot
	// have answered.
	QSignalSpy spy(running.data(), &VTORegionCapture::selectedRegion);
	// The stub answers once told to; a second helper would have written args twice.
	QProcess *process = running->findChild<QProcess *>();
	ASSERT_NE(process, nullptr);
	ASSERT_TRUE(process->waitForStarted(5000));
	process->write("go\n");
	// The pointer turns null when the window destroys the finished capture; the spy keeps what it
	// recorded.
	ASSERT_TRUE(vto::test::waitUntil([&] { return running.isNull(); }, 10s));
	ASSERT_EQ(spy.count(), 1);
	EXPECT_EQ(spy.first().first().toRect(), QRect(10, 20, 30, 40));
	// Free again: a new capture starts.
	window->OpenRegionCapture();
	EXPECT_EQ(window->findChildren<VTORegionCapture *>().size(), 1);
	delete frame.data();
}

// libXtst has no headers here; its two calls are declared by hand.
struct XTest {
	void *x11 = dlopen("libX11.so.6", RTLD_NOW);
	void *xtst = dlopen("libXtst.so.6", RTLD_NOW);
	using Open = void *(*)(const char *);
	using Close = int (*)(void *);
	using Sync = int (*)(void *, int);
	using Motion = int (*)(void *, int, int, int, unsigned long);
	using Button = int (*)(void *, unsigned int, int, unsigned long);
	void *display = nullptr;

	// Gives null for a library that did not load. move and button call the result unchecked, so
	// open must have returned true before them.
	template<typename F> F fn(void *lib, const char *name)
	{
		return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
	}
	bool open()
	{
		// A null name makes XOpenDisplay take the display from DISPLAY.
		auto openDisplay = fn<Open>(x11, "XOpenDisplay");
		display = openDisplay ? openDisplay(nullptr) : nullptr;
		return display && fn<Motion>(xtst, "XTestFakeMotionEvent");
	}
	void move(int x, int y)
	{
		// Screen -1 means the one the pointer is on. XSync waits until the server has handled the
		// request, so the steps of a drag arrive in order.
		fn<Motion>(xtst, "XTestFakeMotionEvent")(display, -1, x, y, 0);
		fn<Sync>(x11, "XSync")(display, 0);
	}
	void button(bool press)
	{
		fn<Button>(xtst, "XTestFakeButtonEvent")(display, 1, press, 0);
		fn<Sync>(x11, "XSync")(display, 0);
	}
	~XTest()
	{
		if (display)
			fn<Close>(x11, "XCloseDisplay")(display);
	}
};

TEST_F(RegionCaptureTest, TheRealHelperPrintsTheDraggedRectangle)
{
	if (qEnvironmentVariableIsEmpty("DISPLAY"))
		GTEST_SKIP() << "needs the X server";
	XTest input;
	ASSERT_TRUE(input.open());
	QProcess helper;
	helper.start(vto::test::runDir() + "/bin/64bit/region-capture", {"--max-width=16384", "--max-height=300"});
	ASSERT_TRUE(helper.waitForStarted(5000));
	// The helper says when it is ready; input sent earlier could pass before it listens.
	ASSERT_TRUE(vto::test::waitUntil([&] { return helper.readAllStandardError().contains("ready"); }, 10s));
	// The drag runs from (300, 400) to (700, 750), which is 400 by 350. The width is far below its
	// bound of 16384, while the height is cut from 350 to 300.
	input.move(300, 400);
	input.button(true);
	input.move(500, 500);
	input.move(700, 750);
	input.button(false);
	ASSERT_TRUE(helper.waitForFinished(10000));
	EXPECT_EQ(helper.exitCode(), 0);
	// The height is held to its bound.
	EXPECT_EQ(helper.readAllStandardOutput(), "300|400|400|300");
}

} // namespace
