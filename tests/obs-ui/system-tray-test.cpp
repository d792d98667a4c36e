// The tray icon through the desktop seam (the X server of the tests has no
// tray): its settings, clicks and balloons, and what output starts and stops
// do to it, with a recording and a stream to a local RTMP server.

#include "tray-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "obs-app.hpp"
#include "platform-helpers.hpp"

#include <harness/rtmp-server.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <obs-frontend-api.h>
#include <velto-backend/backend.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>

#include <atomic>

#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// QIcon has no comparison of its own, so both sides are drawn at one size and in one pixel format,
// and the images are compared pixel by pixel.
QImage icon_picture(const QIcon &icon)
{
	return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

class SystemTrayTest : public TrayWindowTest {
protected:
	// Looks through the top level of the menu by object name, since the visible texts change with
	// the state of the outputs. Null means that the menu isn't built yet or has no such entry.
	QAction *trayAction(const char *name) const
	{
		QMenu *menu = window->SystemTrayMenu();
		for (QAction *action : menu ? menu->actions() : QList<QAction *>{})
			if (action->objectName() == QLatin1String(name))
				return action;
		return nullptr;
	}
	// Here the name is that of the submenu and not of the action that opens it, so trayAction()
	// doesn't find these entries by the same name.
	QMenu *traySubMenu(const char *name) const
	{
		QMenu *menu = window->SystemTrayMenu();
		for (QAction *action : menu ? menu->actions() : QList<QAction *>{})
			if (action->menu() && action->menu()->objectName() == QLatin1String(name))
				return action->menu();
		return nullptr;
	}
	QImage trayPicture() const { return icon_picture(window->SystemTrayIcon()->icon()); }
};

TEST_F(SystemTrayTest, WithoutATrayNothingIsBuiltAndTheSettingsDecideTheIcon)
{
	system_tray::TestDesktop bare;
	bare.available = false;
	system_tray::setTestDesktop(bare);
	window->UpdateSystemTray(true);
	EXPECT_FALSE(window->HasSystemTrayIcon());
	// A default desktop takes the place of the bare one, so the cases below find a tray and can
	// build the icon.
	system_tray::setTestDesktop({});

	struct Case {
		const char *name;
		bool enabled;
		bool whenStarted;
		bool iconShown;
		bool previewShown;
		const char *logged;
	};
	// With the tray off, SysTrayWhenStarted has no effect: the icon is hidden and the preview
	// stays on. Only both settings together start the studio in the tray, with the icon shown and
	// the preview off.
	const Case cases[] = {
		{"tray off", false, true, false, true, "trayIcon hide"},
		{"tray on, hidden at start", true, true, true, false, "trayIcon show"},
		{"tray on", true, false, true, true, "trayIcon show"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// All cases use the same window, so the log is emptied and the preview switched on again.
		// Otherwise an old "trayIcon show" could satisfy the third case, or the preview that the
		// second one turned off could fail it.
		log.clear();
		window->EnablePreviewDisplay(true);
		setGlobal("BasicWindow", "SysTrayEnabled", c.enabled);
		setGlobal("BasicWindow", "SysTrayWhenStarted", c.whenStarted);
		window->UpdateSystemTray(true);
		ASSERT_TRUE(window->HasSystemTrayIcon());
		EXPECT_EQ(window->SystemTrayIcon()->isVisible(), c.iconShown);
		EXPECT_EQ(previewShown(), c.previewShown);
		EXPECT_TRUE(log.has(c.logged));
	}
	EXPECT_EQ(window->SystemTrayIcon()->toolTip(), "Velto Cast");
}

TEST_F(SystemTrayTest, ASecondBuildChangesNothing)
{
	EXPECT_EQ(obs_frontend_get_system_tray(), nullptr) << "not built yet";
	window->SystemTrayInit(true);
	EXPECT_EQ(obs_frontend_get_system_tray(), static_cast<void *>(window->SystemTrayIcon()))
		<< "plug-ins get the icon";
	QSystemTrayIcon *icon = window->SystemTrayIcon();
	QMenu *menu = window->SystemTrayMenu();
	// The opposite argument shows that a repeated call is ignored as a whole: the icon and the
	// menu are the same objects, and the icon isn't hidden.
	window->SystemTrayInit(false);
	EXPECT_EQ(window->SystemTrayIcon(), icon);
	EXPECT_EQ(window->SystemTrayMenu(), menu);
	EXPECT_TRUE(icon->isVisible());
	EXPECT_TRUE(window->OutputsInactive()) << "no output at start";
	QStringList names;
	// A submenu is listed by its own name. An entry without an object name gives an empty string
	// and so still holds its place in the expected order.
	for (QAction *action : menu->actions())
		names << (action->menu() ? action->menu()->objectName() : action->objectName());
	EXPECT_EQ(names, (QStringList{"showHide", "", "previewProjector", "studioProgramProjector", "", "sysTrayStream",
				      "sysTrayRecord", "sysTrayReplayBuffer", "sysTrayVirtualCam", "sysTrayBanner", "",
				      "exit"}));
}

TEST_F(SystemTrayTest, ALeftClickBringsTheFrameBackAndARightClickOnlyRefreshesTheProjectorMenus)
{
	window->SystemTrayInit(true);
	showFrame();

	frame->showMinimized();
	ASSERT_TRUE(frame->isMinimized());
	// Qt reports a left click as Trigger and a right click as Context.
	window->IconActivated(QSystemTrayIcon::Trigger);
	EXPECT_FALSE(frame->isMinimized());
	EXPECT_TRUE(frame->isVisible());

	window->CloseDialogs();
	window->SetShowing(false);
	ASSERT_TRUE(vto::test::waitUntil([this] { return !frame->isVisible(); }, 5s));
	QMenu *preview = traySubMenu("previewProjector");
	ASSERT_NE(preview, nullptr);
	// This extra entry shows that the menu is emptied before it is filled. With one screen, a
	// refresh that only appended would leave at least two actions instead of one.
	preview->addAction(QStringLiteral("stale"));

	window->IconActivated(QSystemTrayIcon::Context);
	EXPECT_FALSE(frame->isVisible()) << "a right click leaves the frame alone";
	// Fatal on a mismatch, because first() below needs a list with at least one action.
	ASSERT_EQ(preview->actions().size(), QGuiApplication::screens().size());
	EXPECT_EQ(preview->actions().first()->property("monitor").toInt(), 0);
	EXPECT_EQ(traySubMenu("studioProgramProjector")->actions().size(), QGuiApplication::screens().size());

	window->IconActivated(QSystemTrayIcon::Trigger);
	EXPECT_TRUE(vto::test::waitUntil([this] { return frame->isVisible() && !frame->isMinimized(); }, 5s));
	EXPECT_EQ(trayAction("showHide")->text(), "Hide");
}

// Three messages are sent and one arrives: "hidden" comes before the icon is shown, and "no
// balloons" comes after the desktop stops supporting messages.
TEST_F(SystemTrayTest, BalloonsOnlyWhileTheIconIsShownAndTheDesktopShowsThem)
{
	window->SystemTrayInit(false);
	window->ShowTrayMessage(QStringLiteral("hidden"), QSystemTrayIcon::Information);
	window->SystemTrayIcon()->show();
	window->ShowTrayMessage(QStringLiteral("shown"), QSystemTrayIcon::Warning);
	system_tray::TestDesktop quiet;
	quiet.supportsMessages = false;
	// The quiet desktop records into the same list, so a balloon sent in spite of supportsMessages
	// would raise the count to 2 instead of going unnoticed.
	quiet.messages = [this](const QString &, const QString &text, QSystemTrayIcon::MessageIcon, int) {
		balloons.push_back({{}, text, 0});
	};
	system_tray::setTestDesktop(quiet);
	window->ShowTrayMessage(QStringLiteral("no balloons"), QSystemTrayIcon::Information);

	ASSERT_EQ(balloons.size(), 1u);
	EXPECT_EQ(balloons[0].title, "VeltoCast");
	EXPECT_EQ(balloons[0].text, "shown");
	// The calls above name no duration, so this is the default.
	EXPECT_EQ(balloons[0].milliseconds, 10000);
}

TEST_F(SystemTrayTest, TheStreamEntryReachesTheChannelStoreOnItsThread)
{
	window->SystemTrayInit(true);
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// Both flags are written on the thread that emits the signal and read on this one, hence the
	// atomics.
	std::atomic<bool> fired{false};
	std::atomic<bool> onStoreThread{false};
	QObject receiver;
	// A direct connection runs the lambda on the emitting thread, which is what the test wants to
	// know. A queued one would run it on the receiver's thread and tell nothing about the store.
	QObject::connect(
		store, &VTOChannelDataAPI::toStartBroadcast, &receiver,
		[&] {
			// Set before "fired", so the answer is already there when the wait below sees the
			// signal.
			onStoreThread = QThread::currentThread() == store->storeThread();
			fired = true;
		},
		Qt::DirectConnection);
	QAction *stream = trayAction("sysTrayStream");
	ASSERT_NE(stream, nullptr);
	EXPECT_EQ(stream->text(), "Start Streaming");

	stream->trigger();
	ASSERT_TRUE(vto::test::waitUntil([&] { return fired.load(); }, 5s));
	EXPECT_TRUE(onStoreThread.load());
}

// Adds what a stream needs on top of the tray: a running backend, the service settings it writes,
// a live status, and an alert handler that answers Ok so that no dialog waits for a click.
class TrayOutputsTest : public SystemTrayTest {
protected:
	void SetUp() override
	{
		SystemTrayTest::SetUp();
		// A fatal failure in the base SetUp leaves only that function, so it has to be asked for
		// here before the window is used.
		if (HasFatalFailure())
			return;
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		vto::settings::useFile(settings);
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Ok); });
		window->DeferSaveEnd();
		VTOPlatformVelto::instance()->setLiveSeq(false, 0);
		VTOPlatformVelto::instance()->setLiveSeq(true, 0);
		VTOPlatformApi::instance()->setLiveStatusForTesting(3);
		// Whatever a failed case leaves, the next one starts at normal priority.
		vto::test::atCaseEnd([] { set_process_priority("Normal"); });
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		SystemTrayTest::TearDown();
		vto::settings::useFile({});
	}
	// A lower nice value means a higher priority, so a raised process reads -10 and an untouched
	// one 0. The second argument, 0, stands for the caller.
	static int niceValue() { return getpriority(PRIO_PROCESS, 0); }
	int holders() const { return frame_test::frameApp().SleepInhibitionHolders(); }

	vto::backend::Backend backend;
	// Started only by the case that streams; a recording does without it.
	vto::test::RtmpServer server;
};

TEST_F(TrayOutputsTest, TwoOutputsHoldTheSleepInhibitorAndThePriorityOnceUntilTheSecondStops)
{
	config_set_string(global(), "General", "ProcessPriority", "High");
	// The checks below compare with absolute values, so the case has to begin at 0.
	ASSERT_EQ(niceValue(), 0);
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	window->ResetOutputs();
	window->SystemTrayInit(true);
	OBSServiceAutoRelease service = customService(server.url(), "tray");
	window->SetService(service);
	// As root the raise works; otherwise it is refused and logged once.
	const int raised = geteuid() == 0 ? -10 : 0;

	window->StartRecording();
	ASSERT_TRUE(waitFor("RecordingStart", 10s));
	EXPECT_EQ(holders(), 1);
	EXPECT_EQ(niceValue(), raised);
	EXPECT_FALSE(window->OutputsInactive());
	EXPECT_EQ(trayAction("sysTrayRecord")->text(), "Stop Recording");

	// The second output finds the inhibitor already taken, so the count must stay at 1 and not
	// become 2.
	window->StartStreaming();
	ASSERT_TRUE(waitFor("StreamingStart", 15s));
	EXPECT_EQ(holders(), 1) << "taken once for both";

	// Paused while streaming: the paused look, the active picture behind it.
	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	// Waits for frames first, so that the pause meets an output that is really running.
	ASSERT_TRUE(waitForOutputFrames(handler->fileOutput, 2));
	window->PauseRecording();
	ASSERT_TRUE(obs_output_paused(handler->fileOutput));
	const QImage active = icon_picture(QIcon(":/resource/images/logo/VeltoActive.ico"));
	const QImage idle = icon_picture(QIcon(":/resource/images/logo/VeltoCast.ico"));
	// These two checks give the comparisons below their meaning: a picture that didn't load would
	// be null, and equal pictures couldn't tell active from idle.
	ASSERT_FALSE(active.isNull());
	ASSERT_NE(active, idle);
	EXPECT_EQ(trayPicture(), active);
	window->UnpauseRecording();

	// Going from two outputs to one must give nothing back. Inhibitor, priority and active picture
	// belong to the outputs together and not to the recording that took them first.
	window->StopRecording();
	ASSERT_TRUE(waitFor("RecordingStop", 15s));
	EXPECT_EQ(holders(), 1) << "the stream still runs";
	EXPECT_EQ(niceValue(), raised);
	EXPECT_FALSE(window->OutputsInactive());
	EXPECT_EQ(trayPicture(), active);

	window->StopStreaming(true);
	ASSERT_TRUE(waitFor("StreamingStop", 15s));
	// The count is waited for and not read at once, since the release may come a little after the
	// stop event.
	EXPECT_TRUE(vto::test::waitUntil([&] { return holders() == 0; }, 5s)) << "released after the second stop";
	EXPECT_EQ(niceValue(), 0);
	EXPECT_TRUE(window->OutputsInactive());
	EXPECT_EQ(trayPicture(), idle);
	EXPECT_EQ(trayAction("sysTrayStream")->text(), "Start Streaming");
}

// The nice value 3 serves as a marker through a whole recording. It is checked after the start,
// where High would raise the priority, and after the stop, where a raised one is put back.
TEST_F(TrayOutputsTest, NormalPriorityIsNeverTouched)
{
	config_set_string(global(), "General", "ProcessPriority", "Normal");
	// A value the studio did not set: only a change would undo it.
	ASSERT_EQ(setpriority(PRIO_PROCESS, 0, 3), 0);
	window->ResetOutputs();
	window->SystemTrayInit(true);

	window->StartRecording();
	ASSERT_TRUE(waitFor("RecordingStart", 10s));
	EXPECT_EQ(niceValue(), 3);
	window->StopRecording();
	ASSERT_TRUE(waitFor("RecordingStop", 15s));
	EXPECT_EQ(niceValue(), 3);
	EXPECT_TRUE(window->OutputsInactive());
}

} // namespace
} // namespace outputs_test
