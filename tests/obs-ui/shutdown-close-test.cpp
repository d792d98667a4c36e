// The main window's close after a whole start-up in this process: the order
// of its steps as a plug-in and the log see them, closes put off and closes
// refused, and what a new user's Exit leaves on disk.

#include "startup-fixture.hpp"

#include "locale.hpp"
#include "mainwin-test-plugin.hpp"
#include "obs-app.hpp"
#include "qt-wrappers.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/RUZOriravAPI.h"
#include "journal-records.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOViews.h>

#include <util/config-file.h>
#include <util/util.hpp>

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace shutdown_test {
namespace {

using startup_test::loggedRecords;
using vto::test::Record;

// rfind with position 0 can match only at the start, so this is a prefix test. A record without a
// message counts as an empty one.
int count_of(const std::vector<Record> &records, const std::string &prefix)
{
	return int(std::count_if(records.begin(), records.end(), [&](const Record &record) {
		return record.value("message", "").rfind(prefix, 0) == 0;
	}));
}

// The result points into the vector passed in, so callers keep that vector in a variable for as
// long as they use the record. Null means that no message starts with the prefix.
const Record *first_of(const std::vector<Record> &records, const std::string &prefix)
{
	for (const Record &record : records)
		if (record.value("message", "").rfind(prefix, 0) == 0)
			return &record;
	return nullptr;
}

// Turns the log's time into wall-clock milliseconds, which can be compared with
// QDateTime::currentMSecsSinceEpoch() taken in a test.
qint64 ms_of(const Record &record)
{
	return QDateTime::fromString(QString::fromStdString(record.value("time", "")), Qt::ISODateWithMs)
		.toMSecsSinceEpoch();
}

// Starts the program's windows in the test process and follows them through QPointers. These turn
// null when the object is deleted, which is how a test sees that a close went through to the end.
class ShutdownCloseTest : public startup_test::StartupTest {
protected:
	void start(const char *profile = nullptr)
	{
		startWindow(profile);
		frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
		ASSERT_NE(frame.data(), nullptr);
		window = qobject_cast<VTOBasic *>(app->GetMainWindow());
		ASSERT_NE(window.data(), nullptr);
	}
	void showFrame()
	{
		// At its least size: the software renderer draws the preview each
		// frame while a case waits, and the close does not depend on it.
		frame->resize(frame->minimumSize());
		frame->show();
		// The window handle is null until the native window is created, so it is tested before
		// isExposed() is called on it.
		ASSERT_TRUE(vto::test::waitUntil(
			[this] { return frame->windowHandle() && frame->windowHandle()->isExposed(); }, 10s));
	}
	// Lets what start-up queued run, so the close's own work stands alone.
	static void settle()
	{
		// The condition is never true, so the wait always lasts the full 200 ms.
		vto::test::waitUntil([] { return false; }, 200ms);
	}
	bool frameGone(std::chrono::milliseconds bound)
	{
		return vto::test::waitUntil([this] { return frame.isNull(); }, bound);
	}

	QPointer<VTOMainView> frame;
	QPointer<VTOBasic> window;
};

// Records what the rest of the program looked like at each step of the close. The three vectors
// grow together in mark(), so an index found by indexOf() is valid for the events and the exit
// state too.
struct Timeline {
	obsui_test::MainwinPlugin *plugin = nullptr;
	std::vector<std::string> steps;
	// The plug-in's events (saves as -1) when each step happened.
	std::vector<std::vector<int>> eventsAt;
	std::vector<QByteArray> exitStateAt;

	void mark(const std::string &step)
	{
		steps.push_back(step);
		// A copy of the events so far. Comparing the copies of two steps shows what happened
		// between them, which a single list at the end couldn't.
		eventsAt.push_back(plugin->events());
		exitStateAt.push_back(vto_get_temp_sharememory(shared_values::k_daemon_sm_key));
	}
	// Gives the first occurrence, or -1 for a step that never came; callers check for that before
	// they use the result as an index.
	int indexOf(const std::string &step) const
	{
		const auto it = std::find(steps.begin(), steps.end(), step);
		return it == steps.end() ? -1 : int(it - steps.begin());
	}
};

// Names the step after the event's number, so event 25 is later found as "host 25". The data
// pointer is the Timeline given at registration.
void on_host_event(int event, const QVariantList &, void *data)
{
	static_cast<Timeline *>(data)->mark("host " + std::to_string(event));
}

// Keeps saves and the three teardown events in the order they came. Other events may be mixed in
// without disturbing an exact comparison.
std::vector<int> shutdown_events(const std::vector<int> &events)
{
	std::vector<int> kept;
	for (int event : events)
		if (event == -1 || event == OBS_FRONTEND_EVENT_SCRIPTING_SHUTDOWN ||
		    event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP || event == OBS_FRONTEND_EVENT_EXIT)
			kept.push_back(event);
	return kept;
}

TEST_F(ShutdownCloseTest, TheCloseRunsItsStepsInOrderAndOnlyOnce)
{
	obsui_test::MainwinPlugin plugin;
	ASSERT_TRUE(plugin.loaded()) << dlerror();
	start(startup_test::k_small_video);
	showFrame();
	settle();

	Timeline timeline{&plugin};
	// Listening begins after settle(), so events left over from start-up don't get into the
	// timeline.
	plugin.listen(true);
	plugin.keepCollectionData(true, "kept", "");
	plugin.savesAsEvents(true);
	window->Api()->vto_frontend_add_event_callback(on_host_event, &timeline);
	QObject::connect(window, &OBSBasic::mainClosing, [&] { timeline.mark("mainClosing"); });
	QObject::connect(window, &OBSBasic::mainCloseFinished, [&] { timeline.mark("mainCloseFinished"); });
	// Shows that the mark isn't there yet; otherwise finding "over" afterwards would prove nothing
	// about the close.
	const QByteArray before = vto_get_temp_sharememory(shared_values::k_daemon_sm_key);
	EXPECT_NE(before, "over");

	EXPECT_TRUE(frame->close());
	const int host = timeline.indexOf("host 25");
	const int closing = timeline.indexOf("mainClosing");
	const int finished = timeline.indexOf("mainCloseFinished");
	// The three checks chain the indexes: the host's event first, then mainClosing, then
	// mainCloseFinished. They also make sure that the indexes used below aren't -1.
	ASSERT_GE(host, 0);
	ASSERT_GT(closing, host);
	ASSERT_GT(finished, closing);

	// Nothing of the teardown had reached the plug-in when the close was
	// announced, and the daemon's mark came after it.
	EXPECT_TRUE(shutdown_events(timeline.eventsAt[size_t(closing)]).empty());
	EXPECT_NE(timeline.exitStateAt[size_t(closing)], "over");
	EXPECT_EQ(timeline.exitStateAt[size_t(finished)], "over");
	const std::vector<int> events = timeline.eventsAt[size_t(finished)];
	// Equality of the whole vector demands one save, before the scripts shut down, and one of each
	// teardown event after it. A second save or a swapped pair fails.
	EXPECT_EQ(shutdown_events(events),
		  (std::vector<int>{-1, OBS_FRONTEND_EVENT_SCRIPTING_SHUTDOWN,
				    OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP, OBS_FRONTEND_EVENT_EXIT}));
	ASSERT_FALSE(events.empty());
	// Looks at the unfiltered list: after the exit event the plug-in must not hear anything more.
	EXPECT_EQ(events.back(), OBS_FRONTEND_EVENT_EXIT);

	// The window is still there until the frame's deletion: a second close
	// only says so.
	ASSERT_FALSE(window.isNull());
	QCloseEvent again;
	// Goes straight to the window and not through the frame. The counts of 1 below show that the
	// teardown steps weren't run again.
	window->mainViewCloseEvent(&again);
	const std::vector<Record> records = loggedRecords();
	EXPECT_EQ(count_of(records, "==== Shutting down ===="), 1);
	EXPECT_EQ(count_of(records, "main view close has been called."), 1);
	EXPECT_EQ(count_of(records, "ensureStopOutput : "), 1);
	EXPECT_LT(vto::test::indexOfMessage(records,
					    "==== Shutting down =================================================="),
		  vto::test::indexOfMessage(records, "main view close has been called."));
	plugin.savesAsEvents(false);
	plugin.keepCollectionData(false);
	plugin.listen(false);
	EXPECT_TRUE(frameGone(10s));
}

TEST_F(ShutdownCloseTest, AnUnfinishedStreamSetUpPostponesUntilTheFirstRetryAfterItEnds)
{
	start(startup_test::k_small_video);
	showFrame();
	std::promise<void> setup;
	// A future whose promise isn't fulfilled yet stands for a stream set-up that is still running.
	window->setupStreamingFutures[0] = setup.get_future().share();

	// The refused close writes the first closeEvent record. The second one, awaited below, can
	// then only come from a retry.
	EXPECT_FALSE(frame->close());
	ASSERT_FALSE(frame.isNull());
	// Retries come through the frame; the window itself stays open meanwhile.
	ASSERT_TRUE(vto::test::waitUntil([] { return count_of(loggedRecords(), "VTOMainView::closeEvent") >= 2; }, 5s));
	EXPECT_FALSE(window->IsClosing());
	EXPECT_TRUE(frame->isVisible());

	// Counted directly before the promise is fulfilled, with no events handled in between, so no
	// retry can slip in unseen. One more record at the end means that the very next attempt
	// closed.
	const int attempts = count_of(loggedRecords(), "VTOMainView::closeEvent");
	setup.set_value();
	const qint64 finished = QDateTime::currentMSecsSinceEpoch();
	ASSERT_TRUE(frameGone(5s));
	const std::vector<Record> records = loggedRecords();
	EXPECT_EQ(count_of(records, "VTOMainView::closeEvent"), attempts + 1) << "not the first retry after";
	const Record *shutdown = first_of(records, "==== Shutting down");
	ASSERT_NE(shutdown, nullptr);
	// Bounds the delay from the end of the set-up to the logged start of the shutdown at 1.5
	// seconds.
	EXPECT_LE(ms_of(*shutdown) - finished, 1500);
}

// The task starts at 0 ms and the close is asked for at 50 ms, in the middle of it. This relies on
// events still being handled while the task sleeps.
TEST_F(ShutdownCloseTest, ABlockingTaskPostponesTheCloseWhichRetriesOnceItIsDone)
{
	start(startup_test::k_small_video);
	showFrame();
	bool blockedWhenRetried = false;
	QTimer::singleShot(0, window, [&] {
		ExecuteFuncSafeBlock([&] {
			// Ends once a retry was logged while this task still ran.
			const auto bound = std::chrono::steady_clock::now() + 10s;
			// The 10 second bound ends the task even if no retry is ever logged. It is shorter
			// than the 20 seconds allowed for the frame, so the close still has time to follow.
			while (!startup_test::logContains("obs basic close") &&
			       std::chrono::steady_clock::now() < bound)
				std::this_thread::sleep_for(20ms);
			// Read inside the task, after the wait for the retry, so a nonzero count means that
			// the retry met a block still in force.
			blockedWhenRetried = blocking_loop_count.load() != 0;
		});
	});
	QTimer::singleShot(50, frame, [this] { frame->close(); });

	ASSERT_TRUE(frameGone(20s));
	EXPECT_TRUE(blockedWhenRetried);
	const std::vector<Record> records = loggedRecords();
	const int retried = vto::test::indexOfMessage(records, "obs basic close");
	ASSERT_GE(retried, 0);
	// The module name shows that the retry was logged by the frame's code.
	EXPECT_EQ(records[size_t(retried)]["module"], "main/main-frame");
	EXPECT_GT(vto::test::indexOfMessage(records,
					    "==== Shutting down =================================================="),
		  retried);
}

TEST_F(ShutdownCloseTest, PostponingGivesUpAfterFifteenSecondsAndCloses)
{
	start(startup_test::k_small_video);
	showFrame();
	// Has to live until the frame is gone. Destroying a promise without a value makes its future
	// ready with an error, and the set-up would then look finished.
	std::promise<void> never;
	window->setupStreamingFutures[0] = never.get_future().share();
	// Taken before the close is asked for, so the 15000 ms below are counted from the request. The
	// wait of 30 s leaves room for the teardown after that.
	const qint64 asked = QDateTime::currentMSecsSinceEpoch();
	EXPECT_FALSE(frame->close());
	ASSERT_TRUE(frameGone(30s)) << "postponed without end";
	const std::vector<Record> records = loggedRecords();
	const Record *gaveUp =
		first_of(records, "closing after 15 s of postponing: the stream set-up still unfinished");
	ASSERT_NE(gaveUp, nullptr);
	EXPECT_GE(ms_of(*gaveUp) - asked, 15000);
	// Giving up on the set-up must not skip the stopping of the outputs.
	EXPECT_NE(first_of(records, "ensureStopOutput : "), nullptr);
}

// One combination of settings and running outputs, with the answer the question would get. Cases
// that expect no question mostly carry Cancel, so an unwanted question would also refuse the close
// and show up twice.
struct ConfirmCase {
	const char *name;
	bool confirmOnExit;
	bool living;
	bool recording;
	bool restarting;
	int answer;
	const char *question; // text key, null when nothing is asked
	bool closes;
};

class ShutdownConfirmTest : public ShutdownCloseTest, public testing::WithParamInterface<ConfirmCase> {};

TEST_P(ShutdownConfirmTest, TheQuestionDecidesOnlyWhenSomethingRunsAndItIsWanted)
{
	const ConfirmCase &c = GetParam();
	start(startup_test::k_small_video);
	showFrame();
	config_set_bool(app->GlobalConfig(), "General", "ConfirmOnExit", c.confirmOnExit);
	// Sets only the state the program keeps about its outputs; no stream or recording is started.
	VTOChannelDataAPI::instance()->setLiving(c.living);
	VTOChannelDataAPI::instance()->setRecording(c.recording);
	window->setExitForRestart(c.restarting);
	// Set in every case, so that the refused ones can show it being cleared.
	restart_requested = true;

	std::vector<vto::alerts::AlertRequest> asked;
	// Answers in place of a message box and keeps each request, so the test can check the wording
	// and the number of questions without any user input.
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		asked.push_back(request);
		return c.answer;
	});

	const bool closed = frame->close();
	EXPECT_EQ(closed, c.closes);
	if (c.question) {
		// Exactly one question per close; the wording is compared through the lookup, which keeps
		// the test independent of the language.
		ASSERT_EQ(asked.size(), 1u);
		EXPECT_EQ(asked[0].kind, "question");
		EXPECT_EQ(asked[0].title, lookup_text("Confirm"));
		EXPECT_EQ(asked[0].message, lookup_text(c.question));
		EXPECT_EQ(asked[0].buttons, int(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
	} else {
		EXPECT_TRUE(asked.empty());
	}

	if (c.closes) {
		EXPECT_TRUE(frameGone(10s));
	} else {
		// Refused: usable as before, the pending restart dropped, and the
		// next close asks again.
		EXPECT_FALSE(window->IsClosing());
		// Both the window's own flag and the global one must be down, or the program would go on
		// behaving as if it were closing.
		EXPECT_FALSE(vto_is_main_window_closing());
		EXPECT_FALSE(restart_requested);
		EXPECT_TRUE(frame->isVisible());
		EXPECT_EQ(count_of(loggedRecords(), "==== Shutting down"), 0);
		EXPECT_FALSE(frame->close());
		// The first refusal and this one make two requests: an earlier Cancel isn't remembered.
		EXPECT_EQ(asked.size(), 2u);
	}
	// The instance is shared by the whole process, so a state left on would leak into the next
	// case.
	VTOChannelDataAPI::instance()->setLiving(false);
	VTOChannelDataAPI::instance()->setRecording(false);
}

constexpr int k_ok = QDialogButtonBox::Ok;
constexpr int k_cancel = QDialogButtonBox::Cancel;
constexpr const char *k_broadcasting = "main.message.exit_broadcasting_alert";

// "live_box_closed" answers 0, neither Ok nor Cancel, and must refuse like Cancel.
// "restart_while_live" closes unasked although a stream is on and the question is wanted.
INSTANTIATE_TEST_SUITE_P(
	Cases, ShutdownConfirmTest,
	testing::Values(ConfirmCase{"nothing_runs", true, false, false, false, k_cancel, nullptr, true},
			ConfirmCase{"question_off_while_live", false, true, true, false, k_cancel, nullptr, true},
			ConfirmCase{"live_ok", true, true, false, false, k_ok, k_broadcasting, true},
			ConfirmCase{"recording_cancel", true, false, true, false, k_cancel, k_broadcasting, false},
			ConfirmCase{"live_box_closed", true, true, false, false, 0, k_broadcasting, false},
			ConfirmCase{"restart_while_live", true, true, false, true, k_cancel, nullptr, true}),
	[](const testing::TestParamInfo<ConfirmCase> &info) { return std::string(info.param.name); });

TEST_F(ShutdownCloseTest, ANewUsersExitSavesTheDefaultSceneAndTheWindowFlags)
{
	// No profile is passed, unlike in the other cases, so start-up meets the state of a new user.
	start();
	showFrame();
	settle();
	const std::string collection = window->CollectionFilePath();
	ASSERT_FALSE(collection.empty());
	// Whatever start-up saved is removed, so a file found afterwards was written by the exit.
	QFile::remove(QString::fromStdString(collection));

	window->getExitAction()->trigger();
	ASSERT_TRUE(frameGone(10s));

	const QByteArray saved = vto::test::readFile(QString::fromStdString(collection));
	ASSERT_FALSE(saved.isEmpty()) << "nothing saved at exit";
	const QJsonObject data = QJsonDocument::fromJson(saved).object();
	const QString current = data["current_scene"].toString();
	ASSERT_FALSE(current.isEmpty());
	bool scene = false;
	for (const QJsonValue &source : data["sources"].toArray())
		scene = scene || (source["id"].toString() == "scene" && source["name"].toString() == current);
	EXPECT_TRUE(scene);

	// Opened afresh from disk, as the values in the application's memory wouldn't show that they
	// were written.
	ConfigFile global;
	ASSERT_EQ(global.Open(qPrintable(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/global.ini"),
			      CONFIG_OPEN_EXISTING),
		  CONFIG_SUCCESS);
	EXPECT_EQ(config_get_int(global, "General", "LastVersion"), 503447555);
	// Tests for stored values, not defaults: reading a key would give an answer even if the exit
	// had never written it.
	for (const char *key : {"DockState", "DocksLocked", "SideDocks", "PreviewEnabled"})
		EXPECT_TRUE(config_has_user_value(global, "BasicWindow", key)) << key;
}

TEST_F(ShutdownCloseTest, AFrameNeverShownKeepsTheStoredDockFlags)
{
	// A start-up that ended before the frame was shown (a sign-in left
	// unsigned): the window is made, never started, and goes with its frame.
	initApp();
	// Built by hand after initApp() instead of through start(), so the window exists without
	// having gone through its own start-up.
	frame = new VTOMainView;
	window = new VTOBasic(frame);
	ASSERT_TRUE(frame->isFirstShow());
	// The form's actions have other states than these.
	config_set_bool(app->GlobalConfig(), "BasicWindow", "DocksLocked",
			!window->findChild<QAction *>("lockDocks")->isChecked());
	// Each flag is stored as the opposite of its action's state. If lockDocks is checked, false is
	// stored, and a teardown that wrote the form's state would turn it into true and be noticed.
	config_set_bool(app->GlobalConfig(), "BasicWindow", "SideDocks",
			!window->findChild<QAction *>("sideDocks")->isChecked());
	const bool locked = config_get_bool(app->GlobalConfig(), "BasicWindow", "DocksLocked");
	const bool side = config_get_bool(app->GlobalConfig(), "BasicWindow", "SideDocks");
	// Puts the flags on disk before the teardown, so the file holds them even if the teardown
	// writes nothing.
	config_save(app->GlobalConfig());
	// The window is a child of the frame and is deleted with it; both QPointers are null
	// afterwards.
	delete frame.data();

	ConfigFile global;
	ASSERT_EQ(global.Open(qPrintable(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/global.ini"),
			      CONFIG_OPEN_EXISTING),
		  CONFIG_SUCCESS);
	EXPECT_EQ(config_get_bool(global, "BasicWindow", "DocksLocked"), locked) << "the form's state was written";
	EXPECT_EQ(config_get_bool(global, "BasicWindow", "SideDocks"), side) << "the form's state was written";
	EXPECT_EQ(config_get_int(global, "General", "LastVersion"), 503447555);
}

} // namespace
} // namespace shutdown_test
