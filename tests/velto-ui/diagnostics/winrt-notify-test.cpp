// The display-change notifier: its notices on the engine's graphics thread,
// the missing capture module, and the main view's display changes and
// resumes (logind over a private bus).
#include "journal-records.hpp"
#include "startup-fixture.hpp"

#include "main/VTOMainView.h"
#include "main/windows/VTOWinRTNotify.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <obs.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <future>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Counts exact matches of the whole message, so a case can tell a message logged once from one
// that was repeated.
int records_of(const std::string &message)
{
	int count = 0;
	for (const vto::test::Record &record : vto::test::journalRecords())
		count += record.value("message", "") == message;
	return count;
}

struct Call {
	int who;
	bool graphicsThread;
};
// Guards g_calls, which the graphics thread appends to while the test's thread reads it.
std::mutex g_calls_mutex;
std::vector<Call> g_calls;

void record_call(int who)
{
	std::lock_guard lock(g_calls_mutex);
	// The thread is checked inside the callback, since only there does the answer tell where the
	// notice ran.
	g_calls.push_back({who, obs_in_task_thread(OBS_TASK_GRAPHICS)});
}

size_t calls()
{
	std::lock_guard lock(g_calls_mutex);
	return g_calls.size();
}

TEST(WinRTNotify, TheMissingModuleIsReportedOncePerProcess)
{
	vto::test::app();
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	QObject owner;
	auto *first = new VTOWinRTNotify(&owner);
	auto *second = new VTOWinRTNotify(&owner);
	EXPECT_FALSE(first->moduleLoaded());
	EXPECT_FALSE(second->moduleLoaded());
	// The report is made once per process, so this count holds only if no notifier was created
	// earlier in the same process. The journal must also be running before the first one is made.
	EXPECT_EQ(records_of("load libobs-winrt failed"), 1);
	// Without the engine nothing is queued.
	const uint64_t queued = VTOWinRTNotify::tasksQueued();
	// The task count is static and shared by all notifiers, so it is compared with its value just
	// before the call.
	VTOWinRTNotify::notifyDisplayChanged(first);
	EXPECT_EQ(VTOWinRTNotify::tasksQueued(), queued);
}

TEST(WinRTNotify, NoticesRunOnTheGraphicsThreadInTheirOrderAndNotWhileExiting)
{
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	ASSERT_TRUE(vto::test::resetVideo(64, 64));
	{
		QObject owner;
		auto *one = new VTOWinRTNotify(&owner);
		auto *two = new VTOWinRTNotify(&owner);
		auto *without = new VTOWinRTNotify(&owner);
		one->setDisplayChangedFunction([] { record_call(1); });
		two->setDisplayChangedFunction([] { record_call(2); });
		// Done before the first notice is queued, while no other thread uses the list.
		g_calls.clear();
		VTOWinRTNotify::notifyDisplayChanged(one);
		VTOWinRTNotify::notifyDisplayChanged(without);
		VTOWinRTNotify::notifyDisplayChanged(two);
		// Five notices give three calls: a null notifier and one without a function are both
		// passed over without an error.
		VTOWinRTNotify::notifyDisplayChanged(nullptr);
		VTOWinRTNotify::notifyDisplayChanged(one);
		ASSERT_TRUE(vto::test::waitUntil([] { return calls() == 3; }, 5s));
		// Every notice queued before this one has run once it runs.
		obs_queue_task(
			OBS_TASK_GRAPHICS, [](void *) {}, nullptr, true);
		{
			// The lock ends with this block. calls() takes the same mutex further down, and
			// locking it twice on one thread is not allowed.
			std::lock_guard lock(g_calls_mutex);
			ASSERT_EQ(g_calls.size(), 3u);
			EXPECT_EQ(g_calls[0].who, 1);
			EXPECT_EQ(g_calls[1].who, 2);
			EXPECT_EQ(g_calls[2].who, 1);
			for (const Call &call : g_calls)
				EXPECT_TRUE(call.graphicsThread);
		}

		// From here the flag alone decides: notifier one still has its function and the engine is
		// still running.
		vto_set_app_exiting(true);
		const uint64_t queued = VTOWinRTNotify::tasksQueued();
		VTOWinRTNotify::notifyDisplayChanged(one);
		EXPECT_EQ(VTOWinRTNotify::tasksQueued(), queued) << "nothing is queued while exiting";
		// A notice queued before the exit began does nothing.
		display_changed_task(one);
		// Cleared again, or the next part would queue nothing and pass without testing anything.
		vto_set_app_exiting(false);
		EXPECT_EQ(calls(), 3u);

		// A notifier gone before the graphics thread reaches its notice
		// (a view closed right after a display change) is not called.
		auto *gone = new VTOWinRTNotify(&owner);
		gone->setDisplayChangedFunction([] { record_call(9); });
		// Holds the graphics thread so that the order is certain: the notice is queued, its
		// notifier is deleted, and only then may the thread reach the notice.
		std::promise<void> release;
		std::shared_future<void> released = release.get_future().share();
		// This task must not be waited for: it ends only after set_value() below, so waiting here
		// would hang both threads.
		obs_queue_task(
			OBS_TASK_GRAPHICS, [](void *data) { static_cast<std::shared_future<void> *>(data)->wait(); },
			&released, false);
		VTOWinRTNotify::notifyDisplayChanged(gone);
		delete gone;
		release.set_value();
		// Waits until the held notice has had its turn. It also keeps the shared future, passed by
		// address, alive until the blocking task is done with it.
		obs_queue_task(
			OBS_TASK_GRAPHICS, [](void *) {}, nullptr, true);
		EXPECT_EQ(calls(), 3u);
	}
	// The notifiers are destroyed at the end of the block above, before the engine goes down.
	vto::test::shutdownEngine();
}

// A bus daemon of the case's own standing for the system bus.
class PrivateBus {
public:
	// The address stays empty when the file cannot be written or the daemon does not start, and
	// the case checks for that.
	PrivateBus()
	{
		const QString dir = vto::test::makeTempDir("bus");
		// The open policy lets an ordinary user own any name, which the case needs to take
		// logind's name.
		const QByteArray config =
			"<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
			" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
			"<busconfig><type>system</type><listen>unix:path=" +
			dir.toUtf8() +
			"/socket</listen><auth>EXTERNAL</auth>"
			"<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
			"<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
		if (!vto::test::writeFile(dir + "/bus.conf", config))
			return;
		// Without forking, the daemon stays this object's child and can be killed by it. The
		// address is printed to standard output, where the first line is read back.
		daemon.start("dbus-daemon", {"--config-file=" + dir + "/bus.conf", "--nofork", "--print-address=1"});
		if (!daemon.waitForStarted(5000))
			return;
		vto::test::waitUntil([&] { return daemon.canReadLine(); }, 5s);
		address = QString::fromUtf8(daemon.readLine()).trimmed();
	}
	~PrivateBus()
	{
		// Must be the connection name the case passes to connectToBus().
		QDBusConnection::disconnectFromBus("fake-logind");
		daemon.kill();
		daemon.waitForFinished(5000);
	}

	QString address;

private:
	QProcess daemon;
};

class MainViewDisplayChangeTest : public startup_test::StartupTest {};

TEST_F(MainViewDisplayChangeTest, ScreenChangesAndAResumeEachQueueOneNotice)
{
	PrivateBus bus;
	ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
	// Before anything of the process reaches for the system bus.
	qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address.toUtf8());
	QDBusConnection logind = QDBusConnection::connectToBus(bus.address, "fake-logind");
	ASSERT_TRUE(logind.isConnected());
	// A listener that filters by sender gets the signal only if the sending connection owns this
	// name.
	ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));

	initApp();
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	{
		VTOMainView frame;
		QScreen *screen = QGuiApplication::primaryScreen();
		ASSERT_NE(screen, nullptr);
		// Taken after the view is built, so notices queued during construction do not count.
		const uint64_t before = VTOWinRTNotify::tasksQueued();
		// The signals are emitted by hand with the current values; the screen itself does not
		// change.
		emit screen->geometryChanged(screen->geometry());
		ASSERT_TRUE(vto::test::waitUntil([&] { return VTOWinRTNotify::tasksQueued() == before + 1; }, 5s));
		emit screen->geometryChanged(screen->geometry());
		QCoreApplication::processEvents();
		emit screen->orientationChanged(screen->orientation());
		// One notice from the first change, one from the second and one from the orientation make
		// three.
		ASSERT_TRUE(vto::test::waitUntil([&] { return VTOWinRTNotify::tasksQueued() == before + 3; }, 5s));

		const auto announce = [&](bool starting) {
			// Logind sends true before the machine sleeps and false after it wakes.
			QDBusMessage signal = QDBusMessage::createSignal(
				"/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
			signal << starting;
			ASSERT_TRUE(logind.send(signal));
		};
		announce(true);
		announce(false);
		// Two signals add only one notice: going to sleep is just logged, and the resume brings
		// the total to four.
		ASSERT_TRUE(vto::test::waitUntil([&] { return VTOWinRTNotify::tasksQueued() == before + 4; }, 5s));
		EXPECT_EQ(records_of("[PC STATE] wake up from event: 7"), 1);
		EXPECT_EQ(records_of("[PC STATE] enter sleep"), 1);
		// At most one, not exactly one, because an earlier notifier in the process may already
		// have made the report.
		EXPECT_LE(records_of("load libobs-winrt failed"), 1);
		const QList<VTOWinRTNotify *> notifiers = frame.findChildren<VTOWinRTNotify *>();
		EXPECT_EQ(notifiers.size(), 1) << "one notifier serves every change";
	}
	vto::test::shutdownEngine();
}

} // namespace
