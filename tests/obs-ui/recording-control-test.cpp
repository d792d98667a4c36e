// The main window's recording and replay-buffer control with the real
// encoders and muxer: the slots, pausing, the automatic remux and the checks
// that refuse to start.

#include "outputs-fixture.hpp"

#include "frame-log-capture.hpp"
#include "launch-switches.hpp"
#include "locale.hpp"
#include "main/VTOBasicStatusBar.h"
#include "replay-save-watch.hpp"
#include "ui-validation.hpp"
#include "window-remux.hpp"

#include <harness/ffprobe.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <platform/linux-platform.h>
#include <velto-backend/backend.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// Catches the alerts of the code under test: the handler notes each title and answers at once with
// reply, so no test waits on a dialog. A test changes reply to play another answer.
class RecordingControlTest : public OutputsEngineTest {
protected:
	void SetUp() override
	{
		OutputsEngineTest::SetUp();
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request.title);
			return int(reply);
		});
	}
	void TearDown() override
	{
		// The handler captures this fixture, so it is removed before the base class takes the
		// window and the engine down.
		vto::alerts::clearHandler();
		OutputsEngineTest::TearDown();
	}

	// Inside the main frame its status bar; alone, the form's own.
	QString statusText() const
	{
		if (frame)
			return frame->bottomStatusBar()->currentMessage();
		auto *bar = window->findChild<QStatusBar *>("statusbar");
		return bar ? bar->currentMessage() : QString();
	}
	// Fetched at each call, so the tests use whichever handler the window holds at that moment and
	// keep no pointer to an earlier one.
	BasicOutputHandler *handler() const { return window->OutputHandler()->horizontalHandler(); }
	// Hidden files are listed too, so a temporary file with a leading dot counts as a leftover.
	QStringList recordedFiles() const { return QDir(recordFolder).entryList(QDir::Files | QDir::Hidden); }
	bool waitForFrames() const
	{
		// A pause asked for before the first frame may be refused, so tests that pause wait for
		// this first.
		return vto::test::waitUntil([this] { return obs_output_get_total_frames(handler()->fileOutput) > 0; },
					    5s);
	}
	// Counts the frames of the engine's video output. The timestamps in the file follow these
	// frames, so lengths worked out from them hold on a slow machine where wall time would not.
	static uint64_t engineFrames() { return video_output_get_total_frames(obs_get_video()); }
	static bool waitForEngineFrames(uint64_t count)
	{
		// Counts from the moment of the call. At 30 frames a second a count of 45 takes 1.5 s,
		// well inside the limit of 10 s.
		const uint64_t until = engineFrames() + count;
		return vto::test::waitUntil([until] { return engineFrames() >= until; }, 10s);
	}

	QStringList alerts;
	QDialogButtonBox::StandardButton reply = QDialogButtonBox::Ok;
};

TEST_F(RecordingControlTest, RecordsPausesAndWritesAFileThatFfprobeReads)
{
	// Comes before the start, and in tests that change the recording settings after those changes,
	// so the outputs are set up from the values under test.
	window->ResetOutputs();
	QSignalSpy started(window.get(), &OBSBasic::RecordingStarted);
	QSignalSpy stopped(window.get(), &OBSBasic::RecordingStopped);

	window->StartRecording();
	// The engine's frames are the clock of the file's timestamps.
	const uint64_t begun = engineFrames();
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	EXPECT_TRUE(window->RecordingActive());
	ASSERT_EQ(started.count(), 1);
	// In OBS this signal carries whether the recording can be paused, so a true here goes with the
	// pause button that exists below.
	EXPECT_TRUE(started.first().first().toBool());
	QPushButton *pause = window->RecordPauseButton();
	ASSERT_NE(pause, nullptr) << "an own recording encoder can pause";
	EXPECT_EQ(pause->objectName(), "RecPauseBtn");

	ASSERT_TRUE(waitForFrames());
	ASSERT_TRUE(waitForEngineFrames(30));
	// Read directly before the toggle, as resumedAt is below, so the difference of the two counts
	// is the paused stretch to within a frame or so.
	const uint64_t pausedAt = engineFrames();
	window->RecordPauseToggled();
	// Three views of the pause have to agree: the libobs output, the shared activity flag and the
	// button.
	EXPECT_TRUE(obs_output_paused(handler()->fileOutput));
	EXPECT_TRUE(output_activity().recordingPaused.load());
	EXPECT_TRUE(pause->isChecked());
	// Unlike the toggle, PauseRecording asks for one fixed state, so calling it on a paused
	// recording must not resume it.
	window->PauseRecording();
	EXPECT_TRUE(obs_output_paused(handler()->fileOutput)) << "pausing twice changes nothing";
	ASSERT_TRUE(waitForEngineFrames(45));
	const uint64_t resumedAt = engineFrames();
	window->RecordPauseToggled();
	EXPECT_FALSE(obs_output_paused(handler()->fileOutput));
	EXPECT_FALSE(output_activity().recordingPaused.load());
	EXPECT_FALSE(pause->isChecked());
	ASSERT_TRUE(waitForEngineFrames(30));
	const uint64_t stoppedAt = engineFrames();

	window->StopRecording();
	ASSERT_TRUE(waitFor("RecordingStop", 10s));
	EXPECT_EQ(stopped.count(), 1);
	// libobs clears its active flag just after the stop signal.
	EXPECT_TRUE(vto::test::waitUntil([&] { return !window->RecordingActive(); }, 2s));
	// The button exists while a recording that can be paused is running and goes away with it.
	EXPECT_EQ(window->RecordPauseButton(), nullptr);

	const QString path = QString::fromStdString(handler()->lastRecordingPath);
	EXPECT_EQ(statusText(), lookup_text("Basic.StatusBar.RecordingSavedTo").arg(path));
	auto probe = vto::test::ffprobe(path);
	ASSERT_TRUE(probe) << path.toStdString();
	ASSERT_NE(probe->firstOf("video"), nullptr);
	EXPECT_EQ(probe->firstOf("video")->codec, "h264");
	EXPECT_EQ(probe->firstOf("video")->width, int(kCx));
	ASSERT_NE(probe->firstOf("audio"), nullptr);
	// The file lasts as long as the recording ran unpaused; the pause took
	// 1.5 s, and keeping even one second of it breaks the tolerance.
	const double fps = video_output_get_frame_rate(obs_get_video());
	// Adds the two running stretches and leaves out the 45 paused frames. At 30 frames a second
	// the two waits of 30 frames give 60 / 30 = 2 s, plus the frames that passed while the start
	// and the first frame were awaited.
	const double unpaused = double((pausedAt - begun) + (stoppedAt - resumedAt)) / fps;
	EXPECT_NEAR(probe->duration, unpaused, 0.5) << "paused for " << double(resumedAt - pausedAt) / fps << " s";
	EXPECT_TRUE(alerts.isEmpty());
}

// The click comes right after the start, when the first frame may or may not be out. Both outcomes
// are accepted, as long as the button, the shared flag and the output agree and the recording can
// still be stopped.
TEST_F(RecordingControlTest, APauseAskedForAtTheStartNeverKeepsTheRecordingFromStopping)
{
	window->ResetOutputs();
	window->StartRecording();
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	QPushButton *pause = window->RecordPauseButton();
	ASSERT_NE(pause, nullptr);

	// A click checks the button before the slot runs. Frames only grow, so
	// a count read before the click bounds what the slot saw.
	const int framesBefore = obs_output_get_total_frames(handler()->fileOutput);
	pause->click();
	const bool paused = obs_output_paused(handler()->fileOutput);
	// The click has already checked the button, so after a refusal the slot must uncheck it again.
	EXPECT_EQ(pause->isChecked(), paused);
	EXPECT_EQ(output_activity().recordingPaused.load(), paused);
	// The refused branch waits for frames and clicks again, so both paths go on from a paused
	// recording.
	if (!paused) {
		EXPECT_EQ(framesBefore, 0) << "refused only before the first frame";
		ASSERT_TRUE(waitForFrames());
		pause->click();
		EXPECT_TRUE(obs_output_paused(handler()->fileOutput)) << "once frames flow the pause is taken";
		EXPECT_TRUE(pause->isChecked());
	}
	// libobs ends a pause only once it has begun on a frame.
	ASSERT_TRUE(waitForMoreEngineFrames(3));
	// A third click in the refused case, a second one otherwise; either way it ends the pause.
	pause->click();
	EXPECT_FALSE(obs_output_paused(handler()->fileOutput));
	EXPECT_FALSE(pause->isChecked());

	window->StopRecording();
	EXPECT_TRUE(waitFor("RecordingStop", 10s)) << "the paused stretch ended, so the stop completes";
}

TEST_F(RecordingControlTest, SharedStreamEncoderGivesNoPauseButton)
{
	set("SimpleOutput", "RecQuality", "Stream");
	// With the quality "Stream" the recording uses the stream's encoder. Pausing that encoder
	// would hold up the stream as well, so such a recording offers no pause.
	window->ResetOutputs();
	window->StartRecording();
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	EXPECT_EQ(window->RecordPauseButton(), nullptr);
	// Called without a button on purpose: the slot itself has to refuse, not just the missing
	// button.
	window->PauseRecording();
	EXPECT_FALSE(obs_output_paused(handler()->fileOutput));
	window->StopRecording();
	ASSERT_TRUE(waitFor("RecordingStop", 10s));
}

TEST_F(RecordingControlTest, AutoRemuxTurnsTheFinishedRecordingIntoMp4)
{
	set("SimpleOutput", "RecFormat2", "mp4");
	set("Video", "AutoRemux", 1);
	window->ResetOutputs();
	window->StartRecording();
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	// A second of pictures, with its sound, to remux.
	ASSERT_TRUE(waitForOutputFrames(handler()->fileOutput, framesPerSecond()));
	window->StopRecording();
	ASSERT_TRUE(waitFor("RecordingStop", 10s));

	// The chosen format is mp4, but with the automatic remux on the recording itself is written as
	// mkv and turned into mp4 afterwards.
	const QString recorded = QString::fromStdString(handler()->lastRecordingPath);
	EXPECT_TRUE(recorded.endsWith(".mkv")) << "recorded into a container that survives a crash";
	QPointer<OBSRemux> remux = window->AutoRemuxDialog();
	ASSERT_TRUE(remux);
	QSignalSpy done(remux.data(), &OBSRemux::autoRemuxDone);
	// wait reports a signal that arrives during the wait, so the count covers one that was
	// recorded before it began.
	ASSERT_TRUE(done.wait(20000) || done.count() == 1);
	EXPECT_TRUE(done.first().at(0).toBool());
	const QString target = done.first().at(1).toString();
	// Cutting three characters removes "mkv" and keeps the dot, so "a.mkv" becomes "a.mp4" in the
	// same folder.
	EXPECT_EQ(target, recorded.left(recorded.size() - 3) + "mp4");
	EXPECT_EQ(statusText(), lookup_text("Basic.StatusBar.AutoRemuxedTo").arg(target));

	auto probe = vto::test::ffprobe(target);
	ASSERT_TRUE(probe) << target.toStdString();
	EXPECT_TRUE(probe->format.contains("mp4")) << probe->format.toStdString();
	EXPECT_NE(probe->firstOf("video"), nullptr);
	EXPECT_NE(probe->firstOf("audio"), nullptr);
	EXPECT_TRUE(QFile::exists(recorded)) << "the original stays";
	EXPECT_EQ(recordedFiles().size(), 2) << "nothing else is left: " << recordedFiles().join(", ").toStdString();
}

TEST_F(RecordingControlTest, AutoRemuxSkipsAviAndKeepsFragmentedContainers)
{
	set("Video", "AutoRemux", 1);
	window->ResetOutputs();
	// An avi is skipped before any dialog is made. The file does not even exist, as the name alone
	// decides.
	window->AutoRemux(recordFolder + "/clip.avi", true);
	EXPECT_EQ(window->AutoRemuxDialog(), nullptr);

	set("SimpleOutput", "RecFormat2", "fragmented_mp4");
	const QString source = recordFolder + "/clip.mp4";
	// Sixteen letters are no playable file. The test looks at the target's name, so the remux
	// itself need not succeed.
	ASSERT_TRUE(vto::test::writeFile(source, QByteArray(16, 'x')));
	window->AutoRemux(source, true);
	ASSERT_NE(window->AutoRemuxDialog(), nullptr);
	// The source already ends in .mp4, so the plain target name would be the source itself. The
	// added ".remuxed" keeps the two apart.
	EXPECT_EQ(window->AutoRemuxDialog()->autoOutputPath(), recordFolder + "/clip.remuxed.mp4");
	QSignalSpy done(window->AutoRemuxDialog(), &OBSRemux::autoRemuxDone);
	// The result is not checked. The wait lets the remux end before the fixture is torn down.
	done.wait(20000);
}

TEST_F(RecordingControlTest, TheRemuxActionKeepsOneQueueWindowOnTheRecordingFolder)
{
	auto *action = window->findChild<QAction *>("actionRemux");
	ASSERT_NE(action, nullptr);
	set("SimpleOutput", "FilePath", recordFolder.toUtf8().constData());
	action->trigger();
	// The QPointer shows later whether the closed window has really been deleted.
	QPointer<OBSRemux> first = window->RemuxDialog();
	ASSERT_TRUE(first);
	EXPECT_TRUE(first->isVisible());
	EXPECT_EQ(QString::fromStdString(first->recordingFolder()), recordFolder);
	EXPECT_EQ(first->model()->rowCount(), 1) << "queue mode: the insertion row";
	action->trigger();
	EXPECT_EQ(window->RemuxDialog(), first.data()) << "a second request shows the open window";

	// Closed, it is gone; the next one reads the advanced recording folder.
	const QString advanced = vto::test::makeTempDir("advanced-recordings");
	set("Output", "Mode", "Advanced");
	set("AdvOut", "RecFilePath", advanced.toUtf8().constData());
	ASSERT_TRUE(first->close());
	// The deletion comes through the event loop after the close, so it is waited for. Triggering
	// earlier could bring back the old window with the old folder.
	ASSERT_TRUE(vto::test::waitUntil([&] { return first.isNull(); }, 5s));
	action->trigger();
	ASSERT_NE(window->RemuxDialog(), nullptr);
	EXPECT_EQ(QString::fromStdString(window->RemuxDialog()->recordingFolder()), advanced);
	window->RemuxDialog()->close();
}

TEST_F(RecordingControlTest, BadRecordingFolderGivesItsErrorAndStartsNothing)
{
	const QString plainFile = recordFolder + "/not-a-folder";
	ASSERT_TRUE(vto::test::writeFile(plainFile, "x"));
	// Four kinds of unusable folder: one that does not exist, one that exists but takes no files,
	// a plain file and an empty path.
	for (const QString &folder : {recordFolder + "/missing", QString("/proc"), plainFile, QString()}) {
		SCOPED_TRACE(folder.toStdString());
		set("SimpleOutput", "FilePath", folder.toUtf8().constData());
		window->ResetOutputs();
		// Alerts and events are emptied for each folder, so what the previous pass left cannot
		// satisfy this one.
		alerts.clear();
		window->events.clear();

		window->StartRecording();
		window->StartReplayBuffer();
		ASSERT_TRUE(vto::test::waitUntil([this] { return !alerts.isEmpty(); }, 5s));

		// Comparing the whole list also proves that there was one alert, although two starts were
		// asked for.
		EXPECT_EQ(alerts, (QStringList{lookup_text("Output.BadPath.Title")}))
			<< "the replay buffer exists only when enabled";
		EXPECT_FALSE(window->RecordingActive());
		EXPECT_FALSE(output_activity().recording.load());
		EXPECT_EQ(window->RecordPauseButton(), nullptr);
		EXPECT_TRUE(window->eventNames().isEmpty()) << window->eventNames().join(",").toStdString();
		EXPECT_EQ(window->outputCount(), 0);
	}
	EXPECT_EQ(recordedFiles(), QStringList{"not-a-folder"});
}

TEST_F(RecordingControlTest, AFreshHomeWithoutItsVideosFolderRecordsIntoANewOne)
{
	const QString videos = vto::test::tempHome() + "/Videos";
	QDir(videos).removeRecursively();
	// The removed folder has to be the one the platform names as the videos folder. A missing
	// folder elsewhere is refused, as the test before this one shows, while this one is created by
	// the start.
	ASSERT_EQ(QString::fromStdString(vto::platform::videosFolder()), videos);
	set("SimpleOutput", "FilePath", videos.toUtf8().constData());
	window->ResetOutputs();

	window->StartRecording();
	ASSERT_TRUE(waitFor("RecordingStart", 5s)) << alerts.join(", ").toStdString();
	ASSERT_TRUE(waitForFrames());
	window->StopRecording();
	ASSERT_TRUE(waitFor("RecordingStop", 10s));

	const QString path = QString::fromStdString(handler()->lastRecordingPath);
	EXPECT_EQ(QFileInfo(path).absolutePath(), videos);
	EXPECT_TRUE(QFileInfo(path).size() > 0);
	EXPECT_EQ(statusText(), lookup_text("Basic.StatusBar.RecordingSavedTo").arg(path));
	EXPECT_TRUE(alerts.isEmpty()) << alerts.join(", ").toStdString();
	// The folder was made inside the shared temporary home, so it is taken away again for the
	// tests that follow.
	QDir(videos).removeRecursively();
}

TEST_F(RecordingControlTest, RefusedStartsReportTheirCodesToTheBackEnd)
{
	vto::backend::Backend backend;
	ASSERT_GT(backend.start(), 0);
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(settings));
	// Not through the environment: the engine's threads read it.
	vto::settings::useFile(settings);
	// Polls the requests received so far for the first one with the given code. That request must
	// also say that nothing is live, that the start failed, and give a reason that is not empty;
	// otherwise the poll runs into its limit and the check fails.
	const auto reported = [&backend](int code) {
		return vto::test::waitUntil(
			[&] {
				for (const auto &request : backend.requestsTo("/veltopc/liverecord"))
					if (request.json.value("failCode").toInt() == code)
						return request.json.value("live") == QJsonValue(false) &&
						       request.json.value("isSuccess") == QJsonValue(false) &&
						       !request.json.value("failReason").toString().isEmpty();
				return false;
			},
			5s);
	};

	set("SimpleOutput", "FilePath", (recordFolder + "/missing").toUtf8().constData());
	window->ResetOutputs();
	window->StartRecording();
	EXPECT_TRUE(reported(9013)) << "a folder that does not exist";
	// State 4 stays 0 through a refusal and becomes 1 after the accepted start further down.
	EXPECT_EQ(window->GetMarkedState(4), 0) << "a refused request is not marked as gone through";

	set("SimpleOutput", "FilePath", recordFolder.toUtf8().constData());
	window->ResetOutputs();
	// A value other than 0 makes StartRecording refuse. The folder is valid again by now, so the
	// code reported can come from this cause alone.
	window->disableOutputsRef = 1;
	window->StartRecording();
	EXPECT_TRUE(reported(9011)) << "outputs disabled";
	window->disableOutputsRef = 0;

	window->StartRecording();
	EXPECT_EQ(window->GetMarkedState(4), 1);
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	// The second start is refused with its own code and must leave the running recording alone,
	// which then stops in the normal way.
	window->StartRecording();
	EXPECT_TRUE(reported(9010)) << "already recording";
	window->StopRecording();
	EXPECT_TRUE(waitFor("RecordingStop", 10s));

	// The settings file names a back end that lives in this test, so the use of that file ends
	// with the test.
	vto::settings::useFile({});
}

TEST_F(RecordingControlTest, NothingToSeeRecordsOnlyWhenTheUserAgrees)
{
	window->ResetOutputs();
	// The colour source goes: no source shows a picture.
	obs_set_output_source(0, nullptr);
	// The output channel and the fixture's member both hold the scene, so both let go. The sources
	// are destroyed a little later, hence the wait for a count of 0.
	scene = nullptr;
	ASSERT_TRUE(vto::test::waitUntil([] { return count_video_sources() == 0; }, 5s));
	window->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->isVisible(); }, 5s));

	// The handler reads reply at the time of the alert, so it is set before each trigger.
	reply = QDialogButtonBox::No;
	window->RecordActionTriggered();
	EXPECT_EQ(alerts, QStringList{"Confirm"});
	EXPECT_FALSE(window->RecordingActive());
	EXPECT_FALSE(window->has("RecordingStart"));

	// Asked again, and this time the recording starts.
	reply = QDialogButtonBox::Yes;
	window->RecordActionTriggered();
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	// The question comes once for each trigger; the earlier No is not remembered.
	EXPECT_EQ(alerts, QStringList({"Confirm", "Confirm"}));
	window->StopRecording();
	EXPECT_TRUE(waitFor("RecordingStop", 10s));
}

TEST_F(RecordingControlTest, LaunchSwitchesStartRecordingAndReplayBufferOnlyOutsideSafeMode)
{
	set("SimpleOutput", "RecQuality", "Stream");
	set("SimpleOutput", "RecRB", 1);
	set("SimpleOutput", "RecRBTime", 5);
	set("SimpleOutput", "RecRBSize", 512);
	window->ResetOutputs();
	// Safe mode goes first because nothing starts in it, so the normal pass begins with idle
	// outputs. In the other order they would still be running when the safe pass checks that they
	// are off.
	for (const bool safe : {true, false}) {
		SCOPED_TRACE(safe ? "safe mode" : "normal");
		launch_switches::safe_mode = safe;
		launch_switches::start_recording = true;
		launch_switches::start_replay_buffer = true;
		// A new capture for each pass, so lines logged in one are not found in the other.
		vto::test::FrameLogCapture log;
		window->StartRecordingOutputsFromSwitches();
		EXPECT_EQ(window->RecordingActive(), !safe);
		EXPECT_EQ(window->ReplayBufferActive(), !safe);
		EXPECT_EQ(log.has("Starting recording due to command line parameter"), !safe);
		EXPECT_EQ(log.has("Starting replay buffer due to command line parameter"), !safe);
	}
	// The switches are global and would reach later tests if left set.
	launch_switches::reset();
}

TEST_F(RecordingControlTest, ReplayBufferStaysOffWhileOutputsAreDisabled)
{
	set("SimpleOutput", "RecQuality", "Stream");
	set("SimpleOutput", "RecRB", 1);
	set("SimpleOutput", "RecRBTime", 5);
	set("SimpleOutput", "RecRBSize", 512);
	window->ResetOutputs();
	// The buffer is fully set up here, so the counter is the one reason to refuse. Both ways in,
	// the start slot and the toggle, have to respect it.
	window->disableOutputsRef = 1;
	window->StartReplayBuffer();
	window->ReplayBufferActionTriggered();
	EXPECT_FALSE(window->ReplayBufferActive());
	EXPECT_EQ(window->outputCount(), 0);

	window->disableOutputsRef = 0;
	window->StartReplayBuffer();
	EXPECT_TRUE(window->ReplayBufferActive());
	ASSERT_TRUE(waitFor("ReplayBufferStart", 5s));
}

// Notes how libobs asks the recording to stop: a forced stop comes with the
// time 0.
struct StopNotingMuxer {
	// Atomic because libobs may call the output from its own threads while the test reads. The
	// values live on between passes, so a test compares with a count taken beforehand.
	static inline std::atomic<int> stops{0};
	static inline std::atomic<uint64_t> lastStopTime{0};

	static obs_output_info info()
	{
		obs_output_info info = {};
		// Takes the id of the real muxer, so the window creates this output without knowing the
		// difference.
		info.id = "ffmpeg_muxer";
		info.flags = OBS_OUTPUT_AV | OBS_OUTPUT_ENCODED;
		info.get_name = [](void *) { return "stop noting muxer"; };
		// The output pointer itself serves as the instance data. It is not null, which libobs
		// would take for a failed create, and it leaves destroy with nothing to free.
		info.create = [](obs_data_t *, obs_output_t *output) -> void * { return output; };
		info.destroy = [](void *) {};
		info.start = [](void *data) {
			auto *output = static_cast<obs_output_t *>(data);
			// The order is the one libobs asks for: check that capture can begin, initialise the
			// encoders, then begin. A false at any step skips the rest and is returned as a failed
			// start.
			return obs_output_can_begin_data_capture(output, 0) &&
			       obs_output_initialize_encoders(output, 0) && obs_output_begin_data_capture(output, 0);
		};
		info.stop = [](void *data, uint64_t ts) {
			// The time is stored before the counter goes up, so a reader that sees the new count
			// also sees the time that belongs to it.
			lastStopTime = ts;
			stops++;
			// Ending the capture is what makes libobs send the stop signal; without it
			// RecordingStop would not arrive.
			obs_output_end_data_capture(static_cast<obs_output_t *>(data));
		};
		// Packets are dropped, so this output writes no file.
		info.encoded_packet = [](void *, encoder_packet *) {};
		return info;
	}
};

class RecordingStopTest : public RecordingControlTest {
protected:
	// libobs keeps the first output registered under an id and rejects a second one. Registering
	// before the modules load makes this type win over the real muxer.
	void registerTypesBeforeModules() override
	{
		static const obs_output_info muxer = StopNotingMuxer::info();
		obs_register_output(&muxer);
	}
};

TEST_F(RecordingStopTest, StopIsForcedWhileTheStudioExits)
{
	window->ResetOutputs();
	for (const bool exiting : {false, true}) {
		SCOPED_TRACE(exiting ? "exiting" : "user stop");
		window->events.clear();
		const int stopsBefore = StopNotingMuxer::stops;
		window->StartRecording();
		ASSERT_TRUE(waitFor("RecordingStart", 5s));
		// The flag is set just around StopRecording, so the start of the next pass does not see
		// it.
		window->stoppingForExit = exiting;
		window->StopRecording();
		window->stoppingForExit = false;
		// Checked without a wait: libobs calls the output's stop from within StopRecording.
		ASSERT_EQ(StopNotingMuxer::stops, stopsBefore + 1);
		// A normal stop passes the current time, which is not 0. The comparison therefore has to
		// be true for the exit pass and false for the user's stop.
		EXPECT_EQ(StopNotingMuxer::lastStopTime == 0, exiting);
		ASSERT_TRUE(waitFor("RecordingStop", 10s));
		// The next pass starts a recording again, and that would be refused while the old one
		// still counts as active.
		ASSERT_TRUE(vto::test::waitUntil([&] { return !window->RecordingActive(); }, 5s));
	}
}

class RecordingInFrameTest : public RecordingControlTest {
protected:
	// Puts the window inside the main frame, so statusText and the tests below read the frame's
	// status bar instead of the form's own.
	bool withMainFrame() const override { return true; }
};

TEST_F(RecordingInFrameTest, ReplayBufferStartsSavesAndStopsThroughTheSlots)
{
	set("SimpleOutput", "RecQuality", "Stream");
	set("SimpleOutput", "RecRB", 1);
	set("SimpleOutput", "RecRBTime", 5);
	set("SimpleOutput", "RecRBSize", 512);
	window->ResetOutputs();
	QSignalSpy started(window.get(), &OBSBasic::ReplayBufStarted);
	QSignalSpy stopped(window.get(), &OBSBasic::ReplayBufStopped);

	window->ReplayBufferSave();
	EXPECT_FALSE(window->has("ReplayBufferSaved")) << "nothing to save while inactive";

	window->StartReplayBuffer();
	ASSERT_TRUE(waitFor("ReplayBufferStart", 5s));
	EXPECT_TRUE(window->ReplayBufferActive());
	EXPECT_EQ(started.count(), 1);
	// Something in the buffer to save.
	ASSERT_TRUE(waitForOutputFrames(handler()->replayBuffer, framesPerSecond()));

	window->ReplayBufferSave();
	ASSERT_TRUE(waitFor("ReplayBufferSaved", 10s));
	// The file name is not known beforehand. The message is filled in with the folder alone and
	// compared as a beginning.
	EXPECT_TRUE(statusText().startsWith(lookup_text("Basic.StatusBar.ReplayBufferSavedTo").arg(recordFolder)))
		<< statusText().toStdString();

	// The action toggles: the buffer is running, so this stops it.
	window->ReplayBufferActionTriggered();
	ASSERT_TRUE(waitFor("ReplayBufferStop", 10s));
	EXPECT_EQ(stopped.count(), 1);
	EXPECT_TRUE(vto::test::waitUntil([&] { return !window->ReplayBufferActive(); }, 10s));
	EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(RecordingInFrameTest, TheStatusBarShowsRecordingAndItsPause)
{
	window->ResetOutputs();
	VTOBasicStatusBar *bar = frame->bottomStatusBar();
	EXPECT_FALSE(bar->isRecordState());

	window->StartRecording();
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	// The bar takes up the recording state a moment after the start event, so this is polled. The
	// paused state below is read directly and has to change during the toggle.
	ASSERT_TRUE(vto::test::waitUntil([&] { return bar->isRecordState(); }, 2s)) << "the record timer runs";
	EXPECT_FALSE(bar->isRecordPaused());
	ASSERT_TRUE(waitForFrames());
	window->RecordPauseToggled();
	ASSERT_TRUE(obs_output_paused(handler()->fileOutput));
	EXPECT_TRUE(bar->isRecordPaused());
	// libobs ends a pause only once it has begun on a frame.
	ASSERT_TRUE(waitForMoreEngineFrames(3));
	window->RecordPauseToggled();
	ASSERT_FALSE(obs_output_paused(handler()->fileOutput));
	EXPECT_FALSE(bar->isRecordPaused());

	window->StopRecording();
	ASSERT_TRUE(waitFor("RecordingStop", 10s));
	EXPECT_TRUE(vto::test::waitUntil([&] { return !bar->isRecordState(); }, 2s));
	const QString path = QString::fromStdString(handler()->lastRecordingPath);
	EXPECT_EQ(bar->currentMessage(), lookup_text("Basic.StatusBar.RecordingSavedTo").arg(path));
	EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(RecordingInFrameTest, FailedAutoRemuxKeepsEveryExistingFileAndSaysSo)
{
	set("Video", "AutoRemux", 1);
	window->ResetOutputs();
	// A child widget counts as visible only when its parents are shown, so the frame must be on
	// screen for the label check at the end.
	frame->show();
	const QString broken = recordFolder + "/broken.mkv";
	const QString target = recordFolder + "/broken.mp4";
	// The bytes are no Matroska file, so the remux is bound to fail.
	ASSERT_TRUE(vto::test::writeFile(broken, QByteArray(4096, 'x')));
	// No target yet, and a target left from an earlier take.
	for (const bool earlier : {false, true}) {
		SCOPED_TRACE(earlier ? "earlier target" : "no target");
		const QByteArray kept = "an earlier take";
		if (earlier) {
			ASSERT_TRUE(vto::test::writeFile(target, kept));
		}
		// Both passes end with the same text, so the first message is removed to keep it from
		// satisfying the second check.
		frame->bottomStatusBar()->clearMessage();

		window->AutoRemux(broken, true);
		QPointer<OBSRemux> remux = window->AutoRemuxDialog();
		ASSERT_TRUE(remux);
		EXPECT_FALSE(remux->isVisible());
		QSignalSpy done(remux.data(), &OBSRemux::autoRemuxDone);
		ASSERT_TRUE(done.wait(20000) || done.count() == 1);
		EXPECT_FALSE(done.first().at(0).toBool());
		// The signal names the intended target even though the remux failed.
		EXPECT_EQ(done.first().at(1).toString(), target);

		EXPECT_EQ(vto::test::readFile(broken), QByteArray(4096, 'x'));
		if (earlier) {
			EXPECT_EQ(vto::test::readFile(target), kept) << "an existing file is never removed";
		} else {
			EXPECT_FALSE(QFile::exists(target)) << "no half-written target is left";
		}
		// The broken source plus the earlier target make 2; without an earlier target the source
		// stands alone.
		EXPECT_EQ(recordedFiles().size(), earlier ? 2 : 1) << recordedFiles().join(", ").toStdString();
		auto *shown = frame->bottomStatusBar()->findChild<QLabel *>("statusMessage");
		ASSERT_NE(shown, nullptr);
		EXPECT_TRUE(shown->isVisible());
		EXPECT_EQ(shown->text(), lookup_text("Basic.StatusBar.AutoRemuxFailed").arg(target));
	}
}

TEST_F(RecordingInFrameTest, AFileAlreadyInTheTargetContainerIsLeftAsItIs)
{
	set("Video", "AutoRemux", 1);
	set("SimpleOutput", "RecFormat2", "mp4");
	window->ResetOutputs();
	// These bytes could not be remuxed. If the content is unchanged and success is reported all
	// the same, the remux was skipped.
	const QByteArray replay = "a saved replay";
	const QString path = recordFolder + "/replay.mp4";
	ASSERT_TRUE(vto::test::writeFile(path, replay));
	// The same file however its name is spelt.
	for (const QString &spelling : {path, recordFolder + "/./replay.mp4"}) {
		SCOPED_TRACE(spelling.toStdString());
		frame->bottomStatusBar()->clearMessage();
		window->AutoRemux(spelling);
		QPointer<OBSRemux> remux = window->AutoRemuxDialog();
		// Waits just while a remux is running. With none under way no signal would come, and the
		// wait would use up its full 20 s.
		if (remux && remux->isWorking()) {
			QSignalSpy done(remux.data(), &OBSRemux::autoRemuxDone);
			ASSERT_TRUE(done.wait(20000) || done.count() == 1);
		}
		EXPECT_EQ(vto::test::readFile(path), replay);
		EXPECT_EQ(recordedFiles(), QStringList{"replay.mp4"});
		// The message repeats the path as it was passed in, "./" included, although the comparison
		// with the target sees through it.
		EXPECT_EQ(statusText(), lookup_text("Basic.StatusBar.AutoRemuxedTo").arg(spelling))
			<< "nothing to do is done";
	}
}

} // namespace
} // namespace outputs_test

namespace outputs_test {
namespace {

// The obs-ffmpeg-mux processes below this test process, from /proc.
std::vector<pid_t> rcMuxHelpers()
{
	// Maps each pid to its parent and name. The whole table is read before ancestry is worked out,
	// because /proc may list a child before its parent.
	std::map<pid_t, std::pair<pid_t, std::string>> all;
	if (DIR *dir = opendir("/proc")) {
		while (dirent *entry = readdir(dir)) {
			// atoi gives 0 for names that are not numbers, such as "meminfo", which drops
			// everything but processes.
			const pid_t pid = pid_t(std::atoi(entry->d_name));
			if (pid <= 0)
				continue;
			// One line. A process that ends between the listing and the read
			// fails the read, which an iterator throws out of: getline does not.
			std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
			std::string text;
			if (!std::getline(in, text))
				continue;
			// The line looks like "42 (obs-ffmpeg-mux) S 7 ...". A name may itself contain
			// parentheses, so the last closing one marks its end.
			const size_t open = text.find('('), close = text.rfind(')');
			if (open == std::string::npos || close == std::string::npos)
				continue;
			// Skips the parenthesis and the space after it, leaving "S 7 ...": state S, parent 7.
			std::istringstream rest(text.substr(close + 2));
			char state = 0;
			pid_t parent = 0;
			rest >> state >> parent;
			all[pid] = {parent, text.substr(open + 1, close - open - 1)};
		}
		closedir(dir);
	}
	std::vector<pid_t> helpers;
	for (const auto &[pid, entry] : all) {
		// Climbs from parent to parent until it meets this process, so a helper started through a
		// shell is found too. With 42 started by 40 and 40 by this process, up goes from 40 to
		// this pid and stops. An unknown parent gives 0 and ends the climb, as does pid 1 or the
		// eighth step.
		pid_t up = entry.first;
		for (int depth = 0; depth < 8 && up > 1 && up != getpid(); ++depth)
			up = all.count(up) ? all[up].first : 0;
		// Linux keeps 15 characters of a process name; this one has 14 and so is compared whole.
		if (up == getpid() && entry.second == "obs-ffmpeg-mux")
			helpers.push_back(pid);
	}
	return helpers;
}

bool rcGone(pid_t pid)
{
	// When the process is gone the file cannot be opened, and the text stays empty.
	std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
	std::string text;
	std::getline(in, text);
	// Gone, or a zombie no one waits on any more.
	return text.empty() || text.find(") Z") != std::string::npos;
}

// Stops (SIGSTOP) the first helper that appears, as the deadlocked one
// stands still; its pid, 0 when none came within the bound.
class RcHelperStopper {
public:
	RcHelperStopper()
		: thread([this] {
			  const auto until = std::chrono::steady_clock::now() + 10s;
			  // The search ends at the first helper, when the owner sets done, or after 10 s,
			  // whichever comes first, so the join in the destructor cannot hang.
			  while (!done && std::chrono::steady_clock::now() < until) {
				  for (pid_t pid : rcMuxHelpers()) {
					  ::kill(pid, SIGSTOP);
					  // Published after the signal was sent, so whoever sees a pid here knows that
					  // the stop is already on its way.
					  stopped = pid;
					  return;
				  }
				  // A healthy helper may finish quickly, so the pause between two looks is short.
				  std::this_thread::sleep_for(200us);
			  }
		  })
	{
	}
	// The thread is joined before stopped is read for the last time. A helper still standing is
	// killed, which works on a stopped process too, so none outlives the test.
	~RcHelperStopper()
	{
		done = true;
		thread.join();
		if (stopped && !rcGone(stopped))
			::kill(stopped, SIGKILL);
	}
	std::atomic<pid_t> stopped{0};

private:
	std::atomic<bool> done{false};
	// Declared last because members are built in this order: the thread starts in the constructor
	// and uses both atomics at once.
	std::thread thread;
};

// The watch's behaviour at its bound, not the bound's length, is what the
// cases below look at: a shorter one for the case's length.
class ShortIdleBound {
public:
	explicit ShortIdleBound(std::chrono::milliseconds bound) { ReplaySaveWatch::setIdleBoundForTesting(bound); }
	// Runs on an early return from a failed assertion as well, so the short bound does not reach
	// later tests.
	~ShortIdleBound() { ReplaySaveWatch::setIdleBoundForTesting(0ms); }
	// A copy would reset the bound when it is destroyed, while the original is still in use.
	ShortIdleBound(const ShortIdleBound &) = delete;
	ShortIdleBound &operator=(const ShortIdleBound &) = delete;
};

// The real helper stands still during a save: after the watch's bound it is
// ended and the user told the file may be incomplete; the next save works,
// and a close during a stuck save ends within the bound.
TEST_F(RecordingInFrameTest, AReplaySaveWhoseHelperStandsStillIsEndedAndTheNextSaveWorks)
{
	using Clock = std::chrono::steady_clock;
	// Still far above a healthy helper's pauses.
	const ShortIdleBound shortBound(2s);
	set("SimpleOutput", "RecQuality", "Stream");
	set("SimpleOutput", "RecRB", 1);
	set("SimpleOutput", "RecRBTime", 5);
	set("SimpleOutput", "RecRBSize", 512);
	window->ResetOutputs();
	window->StartReplayBuffer();
	ASSERT_TRUE(waitFor("ReplayBufferStart", 5s));
	ASSERT_TRUE(waitForOutputFrames(handler()->replayBuffer, framesPerSecond()));
	const std::chrono::milliseconds bound = ReplaySaveWatch::idleBound();

	pid_t first = 0;
	Clock::time_point stoppedAt;
	{
		// Made before the save, so the search is already running when the helper starts.
		RcHelperStopper stopper;
		window->ReplayBufferSave();
		ASSERT_TRUE(vto::test::waitUntil([&] { return stopper.stopped != 0; }, 10s)) << "the save's helper ran";
		// Kept in a variable of the test because the stopper goes away with this block.
		first = stopper.stopped;
		// Read after the stop was noticed and so a little late; the lower limit below allows 500
		// ms for that. With a bound of 2 s the alert may come after 1.5 s at the earliest.
		stoppedAt = Clock::now();
		ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, bound + 15s));
		const auto reported = Clock::now() - stoppedAt;
		EXPECT_GE(reported, bound - 500ms) << "a helper is given its bound";
		EXPECT_EQ(alerts.first(), lookup_text("Output.ReplayBuffer.SaveStalled.Title"));
		// Checked while the stopper still exists. Its destructor kills a standing helper too, so a
		// later check would not prove who ended it.
		EXPECT_TRUE(vto::test::waitUntil([&] { return rcGone(first); }, 5s)) << "the helper was ended";
	}

	// libobs finishes the cut save on its own thread; then a save works again.
	ASSERT_TRUE(vto::test::waitUntil([&] { return rcMuxHelpers().empty(); }, 5s));
	// The result is not checked: the cut save may or may not be announced. Waiting keeps a late
	// event from being taken for that of the next save, since the list is cleared right after.
	vto::test::waitUntil([&] { return window->has("ReplayBufferSaved"); }, 3s);
	window->events.clear();
	alerts.clear();
	window->ReplayBufferSave();
	ASSERT_TRUE(waitFor("ReplayBufferSaved", 10s));
	calldata_t cd = {};
	proc_handler_call(obs_output_get_proc_handler(handler()->replayBuffer), "get_last_replay", &cd);
	// The returned string belongs to cd, so it is copied into a QString before cd is freed.
	const QString saved = QString::fromUtf8(calldata_string(&cd, "path"));
	calldata_free(&cd);
	ASSERT_TRUE(QFileInfo(saved).isFile()) << saved.toStdString();
	auto probe = vto::test::ffprobe(saved);
	ASSERT_TRUE(probe) << saved.toStdString();
	EXPECT_NE(probe->firstOf("video"), nullptr);
	EXPECT_TRUE(alerts.isEmpty());

	// A close while a save's helper stands still ends within the bound.
	{
		RcHelperStopper stopper;
		window->ReplayBufferSave();
		ASSERT_TRUE(vto::test::waitUntil([&] { return stopper.stopped != 0; }, 10s));
		const pid_t stuck = stopper.stopped;
		// Stops the buffer while its save still hangs, which leaves the stuck helper to the
		// closing window.
		window->ReplayBufferActionTriggered();
		ASSERT_TRUE(waitFor("ReplayBufferStop", 10s));
		ASSERT_TRUE(vto::test::waitUntil([&] { return !window->ReplayBufferActive(); }, 5s));
		const Clock::time_point closing = Clock::now();
		// Destroys the window and everything it owns. The limit is the bound plus 2 s, so 4 s
		// here; waiting for the stopped helper to finish by itself would take forever.
		window.reset();
		EXPECT_LE(Clock::now() - closing, bound + 2s);
		// Again inside the block, before the stopper's destructor could end the helper itself.
		EXPECT_TRUE(vto::test::waitUntil([&] { return rcGone(stuck); }, 5s));
	}
}

// A save's helper that a loaded machine starts later than the idle bound is
// still watched, and ended when it stands still; a watch whose save never
// started a helper gives up in the end.
TEST_F(RecordingControlTest, ASaveWhoseHelperStartsLaterThanTheBoundIsStillWatched)
{
	using Clock = std::chrono::steady_clock;
	// With this bound, the 1500 ms wait below covers three bounds, and the six bounds of a watch
	// without a helper come to 3 s.
	const ShortIdleBound shortBound(500ms);
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "directory", recordFolder.toUtf8().constData());
	obs_data_set_string(settings, "extension", "mkv");
	OBSOutputAutoRelease replay = obs_output_create("replay_buffer", "late helper replay", settings, nullptr);
	ASSERT_NE(replay.Get(), nullptr);

	// A stand-in that never moves a byte: cat, under the helper's name,
	// waiting for a writer of the save's path.
	const QString helperProgram = QDir(folder).filePath("obs-ffmpeg-mux");
	// The copy's file name becomes the process name, and that is what makes cat look like the
	// helper in /proc.
	ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/cat"), helperProgram));
	ASSERT_TRUE(QFile::setPermissions(helperProgram, QFile::ReadOwner | QFile::ExeOwner));
	const QString save = recordFolder + "/late.mkv";
	// Opening a FIFO for reading blocks until a writer opens it too. None does here, so cat stands
	// still without needing a signal.
	ASSERT_EQ(::mkfifo(save.toUtf8().constData(), 0600), 0);

	ReplaySaveWatch watch(replay, nullptr, nullptr);
	QSignalSpy ended(&watch, &ReplaySaveWatch::helperEnded);
	watch.saveRequested();
	// Runs the event loop while waiting, so the watch's timers can fire.
	QTest::qWait(1500);
	ASSERT_TRUE(watch.watching()) << "three bounds without a helper are not yet the end of the look";

	QProcess helper;
	// Passes the save's path as the argument; the same path is expected back from helperEnded.
	helper.start(helperProgram, {save});
	ASSERT_TRUE(helper.waitForStarted(5000));
	const bool endedInTime = ended.wait(10000) || ended.count() == 1;
	// cat would wait on the FIFO without end, so when the watch failed the test ends it before the
	// assertion reports the failure.
	if (!endedInTime)
		helper.kill();
	helper.waitForFinished(5000);
	ASSERT_TRUE(endedInTime) << "the late helper was not ended";
	EXPECT_EQ(ended.first().first().toString(), save);
	// A process ended by a signal has no normal exit, which tells a kill from cat finishing by
	// itself.
	EXPECT_NE(helper.exitStatus(), QProcess::NormalExit);
	EXPECT_FALSE(watch.watching());

	const Clock::time_point armed = Clock::now();
	// Armed a second time with no helper to come, to see that the watch gives up on its own.
	watch.saveRequested();
	EXPECT_TRUE(vto::test::waitUntil([&] { return !watch.watching(); }, 15s));
	// Six bounds of 500 ms are 3000 ms; the limit is 500 ms lower to allow for timer slack.
	EXPECT_GE(Clock::now() - armed, 2500ms) << "a watch without a helper waits six bounds";
	// Still the one signal from before: giving up without a helper reports none as ended.
	EXPECT_EQ(ended.count(), 1);
}

} // namespace
} // namespace outputs_test
