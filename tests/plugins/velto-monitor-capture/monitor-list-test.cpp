// The monitor list on an X server of the test's own (its screen is resized
// and its monitors changed): records, order, log lines, and the rebuild that
// follows display changes at most once every 2000 ms.

#include "capture-helpers.h"

#include <monitor-list.h>

#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <atomic>
#include <chrono>

using namespace std::chrono_literals;
using vto::test::monitor_capture::ModuleRecords;

namespace {

QProcessEnvironment scriptEnv()
{
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	// Set, it would name the shared server's file instead of ours.
	env.remove("VTO_TEST_XVFB_DISPLAY_FILE");
	return env;
}

// Starts one X server for the whole suite, so whatever a test changes on it (monitors, output
// state) has to be undone at the end of that test or the next one sees it.
class MonitorListTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		displayFile_ = new QString(vto::test::makeTempDir("own-xvfb") + "/display");
		const auto started = vto::test::runProcess(vto::test::sourcePath("tests/harness/xvfb-start.sh"),
							   {*displayFile_}, 30s, scriptEnv());
		// The start script leaves the display name on the file's first line. display_ stays null
		// if the script fails or the file can't be opened, and SetUp() turns that into a failure
		// of the test.
		QFile file(*displayFile_);
		if (started.exitCode == 0 && file.open(QIODevice::ReadOnly))
			display_ = new std::string(file.readLine().trimmed().toStdString());
	}
	static void TearDownTestSuite()
	{
		// Runs before displayFile_ is deleted, since the stop script finds the server through the
		// same file.
		vto::test::runProcess(vto::test::sourcePath("tests/harness/xvfb-stop.sh"), {*displayFile_}, 30s,
				      scriptEnv());
		delete displayFile_;
		delete display_;
		display_ = nullptr;
	}

	void SetUp() override { ASSERT_TRUE(display_) << "the test's own X server did not start"; }

	static const char *display() { return display_->c_str(); }

	// Turns the one output off or on; the screen keeps its size (shrinking
	// it to nothing is refused).
	static void output(const char *how) { xrandr({"--output", "screen", how, "--fb", "1920x1080"}); }

	// Runs against the suite's own server by overriding DISPLAY. A failing command fails the test
	// but doesn't stop it, and the output is returned for outputId() to parse.
	static QString xrandr(const QStringList &args)
	{
		QProcessEnvironment env = scriptEnv();
		env.insert("DISPLAY", QString::fromStdString(*display_));
		const auto result = vto::test::runProcess("xrandr", args, 10s, env);
		EXPECT_EQ(result.exitCode, 0) << args.join(' ').toStdString() << ": " << result.err.toStdString();
		return QString::fromUtf8(result.out);
	}

	// The output's id as xrandr prints it.
	static int32_t outputId()
	{
		// The capture group leaves out the 0x prefix and is read as base 16, so "Identifier: 0x3f"
		// gives 63. Only the first match counts, and 0 means none was found.
		const QRegularExpression identifier("Identifier:\\s*0x([0-9a-fA-F]+)");
		const auto match = identifier.match(xrandr({"--verbose"}));
		return match.hasMatch() ? int32_t(match.captured(1).toUInt(nullptr, 16)) : 0;
	}

	static QString *displayFile_;
	static std::string *display_;
};

QString *MonitorListTest::displayFile_ = nullptr;
std::string *MonitorListTest::display_ = nullptr;

// Sees the server's screen changes on a connection of the test's own.
class ScreenChangeCounter {
public:
	explicit ScreenChangeCounter(const char *name) : display_(XOpenDisplay(name))
	{
		int error_base = 0;
		if (display_ && XRRQueryExtension(display_, &event_base_, &error_base)) {
			XRRSelectInput(display_, DefaultRootWindow(display_), RRScreenChangeNotifyMask);
			// Waits until the server has handled the selection; otherwise a change made right
			// after construction could come before it and never be counted.
			XSync(display_, False);
		}
	}
	~ScreenChangeCounter()
	{
		if (display_)
			XCloseDisplay(display_);
	}
	// The count is a running total since construction, not the number of new events: a test that
	// has waited for 1 waits for 2 next. Without a connection nothing is counted and the wait
	// times out.
	bool waitFor(int count)
	{
		return vto::test::waitUntil(
			[&] {
				// XNextEvent blocks on an empty queue, so it is called only while events are
				// pending, which keeps the 5 s limit working.
				while (display_ && XPending(display_) > 0) {
					XEvent event;
					XNextEvent(display_, &event);
					// RandR event numbers are offsets from a base the server assigns, hence the
					// addition.
					seen_ += event.type == event_base_ + RRScreenChangeNotify;
				}
				return seen_ >= count;
			},
			5s);
	}

private:
	Display *display_;
	int event_base_ = 0;
	int seen_ = 0;
};

// The clock the watch reads through fakeTicks, in milliseconds. It stands still until a test sets
// it, and keeps its value from one test to the next.
std::atomic<uint32_t> g_now{0};
uint32_t fakeTicks()
{
	return g_now.load();
}

monitor_info record(const char *name, bool primary, int32_t left, int32_t top)
{
	monitor_info m;
	m.name = name;
	m.is_primary = primary;
	m.left = left;
	m.top = top;
	m.width = 100;
	m.height = 100;
	return m;
}

// Flattens records for comparison, marking the primary with a star: "b*" is b as primary. This
// checks order and flag together.
std::vector<std::string> names(const std::vector<monitor_info> &monitors)
{
	std::vector<std::string> out;
	for (const monitor_info &m : monitors)
		out.push_back(m.name + (m.is_primary ? "*" : ""));
	return out;
}

} // namespace

TEST(MonitorOrder, PrimaryFirstThenEnumerationOrder)
{
	struct Case {
		const char *what;
		std::vector<monitor_info> enumerated;
		std::vector<std::string> expected;
	};
	// The first three cases also tell the rules apart: in the first, "a" sits at the origin but
	// the flagged "b" still wins, so position matters only when no record is flagged.
	const std::vector<Case> cases = {
		{"primary enumerated second", {record("a", false, 0, 0), record("b", true, 100, 0)}, {"b*", "a"}},
		{"primary enumerated last of three",
		 {record("a", false, 0, 0), record("b", false, 100, 0), record("c", true, -100, 0)},
		 {"c*", "a", "b"}},
		{"none named: the one at the origin",
		 {record("a", false, 100, 0), record("b", false, 0, 0)},
		 {"b*", "a"}},
		{"none named, none at the origin: the first",
		 {record("a", false, 100, 0), record("b", false, 200, 0)},
		 {"a*", "b"}},
		{"empty", {}, {}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(names(order_monitors(c.enumerated)), c.expected) << c.what;
}

TEST_F(MonitorListTest, OneScreenGivesOnePrimaryRecordLogged)
{
	const int32_t output = outputId();
	ASSERT_NE(output, 0);
	// Created before the list, because the list's constructor already logs the lines checked
	// below.
	ModuleRecords records;
	monitor_list list(display());
	const auto monitors = list.snapshot();
	ASSERT_EQ(monitors.size(), 1u);
	const monitor_info &m = monitors[0];
	EXPECT_EQ(m.name, "screen");
	EXPECT_TRUE(m.is_primary);
	EXPECT_EQ((std::vector<int32_t>{m.left, m.top, m.width, m.height}), (std::vector<int32_t>{0, 0, 1920, 1080}));
	EXPECT_EQ(m.hardware_id, output);
	EXPECT_EQ(m.adapter, 0);
	EXPECT_EQ(m.output, 0);
	EXPECT_EQ(m.rotation, 0);
	EXPECT_EQ(records.lines(), (std::vector<std::string>{
					   "------------------- monitor list count : 1 --------------------",
					   "Monitor detail. [screen] 1920x1080 is_primary:1 hardware_id:" +
						   std::to_string(output) + " adapter:0 output:0",
				   }));

	records.clear();
	list.refresh(false);
	EXPECT_EQ(list.snapshot().size(), 1u);
	EXPECT_TRUE(records.lines().empty()) << "a rebuild without logging logged";
}

TEST_F(MonitorListTest, TwoMonitorsListThePrimaryFirst)
{
	const int32_t output = outputId();
	// The geometry is pixels/millimetres for width and height, then the offset: two 960 pixel
	// halves of the 1920 screen. The star makes the right half primary, though it is defined
	// second, and "none" gives it no output.
	xrandr({"--setmonitor", "VtoLeft", "960/254x1080/286+0+0", "screen"});
	xrandr({"--setmonitor", "*VtoRight", "960/254x1080/286+960+0", "none"});
	vto::test::atCaseEnd([] {
		xrandr({"--delmonitor", "VtoLeft"});
		xrandr({"--delmonitor", "VtoRight"});
	});

	ModuleRecords records;
	monitor_list list(display());
	const auto monitors = list.snapshot();
	ASSERT_EQ(monitors.size(), 2u);
	// The monitor without an output is like one whose display path cannot
	// be matched: no name, no id, no adapter.
	EXPECT_TRUE(monitors[0].is_primary);
	EXPECT_EQ(monitors[0].name, "");
	EXPECT_EQ(monitors[0].left, 960);
	EXPECT_EQ((std::vector<int32_t>{monitors[0].hardware_id, monitors[0].adapter, monitors[0].output}),
		  (std::vector<int32_t>{0, -1, -1}));
	EXPECT_FALSE(monitors[1].is_primary);
	EXPECT_EQ(monitors[1].name, "screen");
	EXPECT_EQ(monitors[1].left, 0);
	EXPECT_NE(monitors[0].handle, monitors[1].handle);
	EXPECT_EQ(records.lines(),
		  (std::vector<std::string>{
			  "------------------- monitor list count : 2 --------------------",
			  "Monitor detail. [no name] 960x1080 is_primary:1 hardware_id:0 adapter:-1 output:-1",
			  "Monitor detail. [screen] 960x1080 is_primary:0 hardware_id:" + std::to_string(output) +
				  " adapter:0 output:0",
		  }));
}

TEST_F(MonitorListTest, ChangesWithinASecondGiveOneRebuildTwoSecondsAfterThePrevious)
{
	vto::test::atCaseEnd([] { output("--auto"); });
	// Built without logging, so each "monitor list count" line recorded later stands for one
	// rebuild made by the watch.
	monitor_list list(display(), false);
	ScreenChangeCounter counter(display());
	display_change_watch watch(display(), &list, fakeTicks);
	ASSERT_TRUE(watch.hooked());
	ModuleRecords records;
	const auto rebuilds = [&] { return records.containing("monitor list count").size(); };

	// The previous flagged rebuild, at 5000 ms.
	g_now = 5000;
	output("--off");
	ASSERT_TRUE(counter.waitFor(1));
	// The counter and the watch have separate connections, so an event seen by one may not have
	// reached the other yet; hence the polling.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			watch.drain();
			return watch.changed();
		},
		5s));
	watch.refresh_if_display_changed();
	ASSERT_EQ(rebuilds(), 1u);
	EXPECT_FALSE(watch.changed());
	EXPECT_TRUE(list.snapshot().empty()) << "the output is off";

	// Three changes within a second, each followed by a tick.
	const std::vector<std::pair<const char *, uint32_t>> changes = {
		{"--auto", 5300}, {"--off", 5600}, {"--auto", 5900}};
	int expected = 1;
	// Ticks at 300, 600 and 900 ms after the rebuild at 5000 are all too early. The flag has to
	// survive each of them, or the rebuild at 7000 would not happen.
	for (const auto &[change, tick] : changes) {
		output(change);
		ASSERT_TRUE(counter.waitFor(++expected));
		g_now = tick;
		watch.refresh_if_display_changed();
		EXPECT_EQ(rebuilds(), 1u) << "rebuilt at " << tick;
		EXPECT_TRUE(watch.changed()) << "the change was lost at " << tick;
	}
	// 6999 - 5000 = 1999 ms, one short of the interval; 7000 is the first tick that may rebuild.
	g_now = 6999;
	watch.refresh_if_display_changed();
	EXPECT_EQ(rebuilds(), 1u);
	g_now = 7000;
	watch.refresh_if_display_changed();
	EXPECT_EQ(rebuilds(), 2u);
	EXPECT_EQ(list.snapshot().size(), 1u) << "the rebuild did not see the output back on";
	// 9000 and 20000 are at least 2000 ms after the last rebuild, so only the cleared flag holds
	// these ticks back.
	for (uint32_t later : {7100u, 9000u, 20000u}) {
		g_now = later;
		watch.refresh_if_display_changed();
	}
	EXPECT_EQ(rebuilds(), 2u) << "one change set rebuilt twice";
}

TEST_F(MonitorListTest, TickWrapAroundKeepsTheTwoSeconds)
{
	vto::test::atCaseEnd([] { output("--auto"); });
	monitor_list list(display(), false);
	ScreenChangeCounter counter(display());
	display_change_watch watch(display(), &list, fakeTicks);
	ModuleRecords records;
	const auto rebuilds = [&] { return records.containing("monitor list count").size(); };
	const auto change = [&](const char *how, int count) {
		output(how);
		ASSERT_TRUE(counter.waitFor(count));
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				watch.drain();
				return watch.changed();
			},
			5s));
	};

	change("--off", 1);
	// 256 ms before the 32-bit counter wraps. 0x6D0 is 1744, and 256 + 1744 = 2000, which unsigned
	// subtraction yields directly; comparing against a precomputed deadline could go wrong here.
	g_now = 0xFFFFFF00u;
	watch.refresh_if_display_changed();
	ASSERT_EQ(rebuilds(), 1u);
	change("--auto", 2);
	g_now = 0x000006CFu; // 1999 ms after, across the wrap
	watch.refresh_if_display_changed();
	EXPECT_EQ(rebuilds(), 1u);
	g_now = 0x000006D0u; // 2000 ms after
	watch.refresh_if_display_changed();
	EXPECT_EQ(rebuilds(), 2u);
}

// Needs no fixture, as it depends on display 65000 having no server. The null list is fine because
// without a change the refresh has nothing to rebuild.
TEST(DisplayChangeHook, WithoutAServerLogsTheFailure)
{
	ModuleRecords records;
	display_change_watch watch(":65000", nullptr, fakeTicks);
	EXPECT_FALSE(watch.hooked());
	const auto failed = records.containing("Failed to hook display size change. error:");
	EXPECT_EQ(failed.size(), 1u);
	watch.refresh_if_display_changed(); // nothing to read, no list built
	EXPECT_FALSE(watch.changed());
}
