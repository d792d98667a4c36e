// Recording control of the main window: starting and stopping the horizontal
// canvas's file output, pausing, the events the output handlers relay, the
// low-disk guard and the automatic remux of finished files.

#include "window-basic-main.hpp"
#include "window-main-frame.hpp"

#include "folder-opener.hpp"

#include "cut-recordings.hpp"
#include "launch-switches.hpp"
#include "locale.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "ui-validation.hpp"
#include "ui_OBSBasic.h"
#include "window-basic-main-output-handlers.hpp"
#include "window-remux.hpp"

#include "log/log-wrappers.hpp"

#include <host-api/toast.h>
#include <libobs-vto/vertical-canvas.h>
#include <platform/linux-platform.h>

#include <util/platform.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>

#include <strings.h>

namespace {

constexpr const char *k_module = "main/main-menu";
// 50 MiB: 50 * 1024 * 1024 bytes.
constexpr uint64_t k_lowDiskBytes = 52428800;

// A null never matches, not even another null, so a config value that is absent simply fails the
// comparison.
bool same(const char *a, const char *b)
{
	return a && b && strcmp(a, b) == 0;
}

bool same_nocase(const char *a, const char *b)
{
	return a && b && strcasecmp(a, b) == 0;
}

void record_abort(OBSBasic *main, const char *reason, int code)
{
	log_info(false, k_module, __FILE__, __LINE__, "record analytics: %s (%d)", reason, code);
	main->reportRecordAbort(QString::fromUtf8(reason), code);
}

// A file can be made there; the folder's mode alone does not say so for root
// or read-only mounts.
bool folder_writable(const QString &folder)
{
	// Qt replaces the XXXXXX with a unique ending, so no existing file is touched, and the probe
	// is removed when it goes out of scope.
	QTemporaryFile probe(folder + "/.veltocast-write-XXXXXX");
	return probe.open();
}

} // namespace

QPushButton *OBSBasic::RecordPauseButton() const
{
	return pause.data();
}

OBSRemux *OBSBasic::AutoRemuxDialog() const
{
	return autoRemuxDialog.data();
}

OBSRemux *OBSBasic::RemuxDialog() const
{
	return remuxDialog.data();
}

// Any mode other than "Advanced", a null one included, falls to the simple output's path. The
// result is empty when there is no profile or no path is set.
std::string OBSBasic::GetRecordingPath() const
{
	config_t *config = ProfileConfig();
	if (!config)
		return {};
	const char *mode = config_get_string(config, "Output", "Mode");
	const char *path = nullptr;
	if (same(mode, "Advanced")) {
		const char *type = config_get_string(config, "AdvOut", "RecType");
		path = config_get_string(config, "AdvOut", same(type, "FFmpeg") ? "FFFilePath" : "RecFilePath");
	} else {
		path = config_get_string(config, "SimpleOutput", "FilePath");
	}
	return path ? path : "";
}

// True only when all three hold: advanced mode, FFmpeg as the recording type, and writing to a
// file switched off. The folder and disk checks are skipped then, as no local folder is involved.
bool OBSBasic::IsFFmpegOutputToURL() const
{
	config_t *config = ProfileConfig();
	if (!config)
		return false;
	return same(config_get_string(config, "Output", "Mode"), "Advanced") &&
	       same(config_get_string(config, "AdvOut", "RecType"), "FFmpeg") &&
	       !config_get_bool(config, "AdvOut", "FFOutputToFile");
}

bool OBSBasic::OutputPathValid() const
{
	if (IsFFmpegOutputToURL())
		return true;
	const std::string path = GetRecordingPath();
	vto::platform::makeVideosFolderIfNamed(path);
	const QString folder = QString::fromStdString(path);
	if (folder.isEmpty() || !QFileInfo(folder).isDir())
		return false;
	return folder_writable(folder);
}

// The comparison is strict, so exactly 52428800 free bytes still pass. An empty path reports false
// because there is no folder to measure.
bool OBSBasic::LowDiskSpace() const
{
	const std::string folder = GetRecordingPath();
	if (folder.empty())
		return false;
	return os_get_free_disk_space(folder.c_str()) < k_lowDiskBytes;
}

void OBSBasic::DiskSpaceMessage()
{
	blog(LOG_ERROR, "Recording stopped because of low disk space");
	alert_critical(this, lookup_text("Output.RecordNoSpace.Title"), lookup_text("Output.RecordNoSpace.Msg"));
}

void OBSBasic::OutputPathInvalidMessage()
{
	blog(LOG_ERROR, "Recording stopped because of bad output path");
	alert_critical(this, lookup_text("Output.BadPath.Title"), lookup_text("Output.BadPath.Text"));
}

namespace {

void set_record_tray(QAction *action, const char *key)
{
	if (action)
		action->setText(lookup_text(key));
}

} // namespace

bool OBSBasic::RecordingActive()
{
	// The handler can be absent at two levels, the pointer and what it holds, and both are tested
	// before it is used.
	return outputHandler && *outputHandler && outputHandler->horizontalHandler()->RecordingActive();
}

// Runs the checks in order and stops at the first that fails, reporting it with its own code.
// Success here means only that the request was accepted; the button, timer and started event
// follow in RecordingStart.
void OBSBasic::StartRecording()
{
	markState(4, 0);
	if (!outputHandler || !*outputHandler) {
		log_info(false, k_module, __FILE__, __LINE__, "record abort because outputHandler object is nul");
		record_abort(this, "record abort outputHandler object is null", 9009);
		return;
	}
	BasicOutputHandler *handler = outputHandler->horizontalHandler();
	if (handler->RecordingActive()) {
		log_info(false, k_module, __FILE__, __LINE__, "[%s] outputHandler->RecordingActive", "StartRecording");
		record_abort(this, "record abort because dupulicated record activel", 9010);
		return;
	}
	if (disableOutputsRef) {
		log_info(false, k_module, __FILE__, __LINE__, "[%s] disableOutputsRef", "StartRecording");
		record_abort(this, "record abort because disable output ref", 9011);
		return;
	}
	// Comes before the disk check, so free space is measured on a folder known to exist.
	if (!OutputPathValid()) {
		OutputPathInvalidMessage();
		log_info(false, k_module, __FILE__, __LINE__, "[%s] OutputPathValid", "StartRecording");
		record_abort(this, "record abort because output directory is not exist", 9013);
		return;
	}
	if (!IsFFmpegOutputToURL() && LowDiskSpace()) {
		DiskSpaceMessage();
		log_info(false, k_module, __FILE__, __LINE__, "[%s] LowDiskSpace", "StartRecording");
		record_abort(this, "record abort because low disk space", 9014);
		return;
	}
	if (vto_is_dual_output_on())
		vto_toast_message(vto_toast_info_type(3), lookup_text("Dualoutput.Recoding.Disable.Tips"), 5000);

	// Listeners hear that a recording is starting before the output is touched. If the handler
	// then refuses, the stopped event is sent so that they are not left waiting for a start.
	OnEvent(OBS_FRONTEND_EVENT_RECORDING_STARTING);
	SaveProject();

	if (!handler->StartRecording()) {
		OnEvent(OBS_FRONTEND_EVENT_RECORDING_STOPPED);
		record_abort(this, "record abort because start record failed", 9015);
	}
	// The caller learns that the request went through, started or not.
	markState(4, 1);
}

void OBSBasic::StopRecording()
{
	SaveProject();
	// The argument is true when a stop is already under way or the program is exiting, so a second
	// stop request during a slow stop differs from the first. recordingStopping is cleared again
	// by RecordingStart.
	if (RecordingActive())
		outputHandler->horizontalHandler()->StopRecording(recordingStopping || stoppingForExit);
	OnDeactivate();
}

void OBSBasic::RecordActionTriggered()
{
	log_info(false, "main/main-frame", __FILE__, __LINE__, "%s requested", "OBSBasic::RecordActionTriggered");
	if (RecordingActive()) {
		if (!stopRecordCheck())
			return;
		StopRecording();
	} else if (startRecordCheck()) {
		StartRecording();
	}
}

bool OBSBasic::startRecordCheck()
{
	return UIValidation::NoSourcesConfirmation(this);
}

// True means the stop may go ahead. The user is asked only when a recording runs, the warning is
// enabled and the top window is visible; with the window hidden the stop goes ahead without a
// question. "No" is the default button.
bool OBSBasic::stopRecordCheck()
{
	if (!RecordingActive())
		return true;
	config_t *global = App() ? App()->GlobalConfig() : nullptr;
	QWidget *top = MainFrame() ? MainFrame() : this;
	if (global && config_get_bool(global, "BasicWindow", "WarnBeforeStoppingRecord") && top->isVisible()) {
		const auto answer = alert_question_with_buttons(
			this, lookup_text("ConfirmStopRecord.Title"), lookup_text("ConfirmStopRecord.Text"),
			QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
		return answer == QDialogButtonBox::Yes;
	}
	return true;
}

// Does the work that must wait until the output really runs: tray text, events, disk watch and
// pause button.
void OBSBasic::RecordingStart()
{
	emit OutputEventReceived(QStringLiteral("RecordingStart"), {});
	emit RecordingStarted(true);
	set_record_tray(sysTrayRecord, "Basic.Main.StopRecording");
	recordingStopping = false;
	OnEvent(OBS_FRONTEND_EVENT_RECORDING_STARTED);

	// Created at the first recording and reused by later ones. It checks the free space every 1000
	// ms until RecordingStop stops it.
	if (!diskSpaceTimer) {
		diskSpaceTimer = new QTimer(this);
		connect(diskSpaceTimer, &QTimer::timeout, this, &OBSBasic::CheckDiskSpaceRemaining);
	}
	if (!diskSpaceTimer->isActive())
		diskSpaceTimer->start(1000);
	enterRecordUiState();
	OnActivate();

	UpdatePause(true);
	blog(LOG_INFO, "==== Recording Start ===============================================");
	NoteRecordingInProgress();
}

void OBSBasic::NoteRecordingInProgress()
{
	BasicOutputHandler *handler = outputHandler && *outputHandler ? outputHandler->horizontalHandler() : nullptr;
	const QString file = handler ? QString::fromStdString(handler->lastRecordingPath) : QString();
	// An empty list is noted when there is no handler or it has no path, the same call
	// RecordingStop uses to clear the note.
	note_recordings_in_progress(file.isEmpty() ? QStringList() : QStringList{file});
}

void OBSBasic::RecordStopping()
{
	emit OutputEventReceived(QStringLiteral("RecordStopping"), {});
	emit RecordingStopping();
	set_record_tray(sysTrayRecord, "Basic.Main.StoppingRecording");
	recordingStopping = true;
	OnEvent(OBS_FRONTEND_EVENT_RECORDING_STOPPING);
	leaveRecordUiState();
}

void OBSBasic::RecordingStop(int code, const QString &lastError)
{
	note_recordings_in_progress({});
	emit OutputEventReceived(QStringLiteral("RecordingStop"), {code, lastError});
	emit RecordingStopped();
	set_record_tray(sysTrayRecord, "Basic.Main.StartRecording");
	blog(LOG_INFO, "==== Recording Stop ================================================");

	BasicOutputHandler *handler = outputHandler && *outputHandler ? outputHandler->horizontalHandler() : nullptr;
	// Copied once up front, so the status message and the remux name the same file even if a
	// listener of the stopped event changes the handler's path.
	const QString lastPath = handler ? QString::fromStdString(handler->lastRecordingPath) : QString();
	if (code != 0) {
		showRecordOutputFailure(code, lastError);
	} else if (handler) {
		ShowStatusBarMessage(lookup_text("Basic.StatusBar.RecordingSavedTo").arg(lastPath));
	}

	OnEvent(OBS_FRONTEND_EVENT_RECORDING_STOPPED);
	leaveRecordUiState();
	if (diskSpaceTimer && diskSpaceTimer->isActive())
		diskSpaceTimer->stop();

	// Also runs after a failed stop, so whatever file was written is still converted. An empty
	// path is turned away inside AutoRemux.
	AutoRemux(lastPath);
	OnDeactivate();
	UpdatePause(false);
}

// One file is finished while the recording goes on into another. The finished path is remuxed
// without a dialog, so no window pops up in the middle of a recording.
void OBSBasic::RecordingFileChanged(const QString &finishedPath)
{
	emit OutputEventReceived(QStringLiteral("RecordingFileChanged"), {finishedPath});
	NoteRecordingInProgress();
	ShowStatusBarMessage(lookup_text("Basic.StatusBar.RecordingSavedTo").arg(finishedPath));
	AutoRemux(finishedPath, true);
}

void OBSBasic::ShowStatusBarMessage(const QString &message)
{
	// The form's own bar is hidden and keeps the text; inside the main frame
	// the frame's bar is the one seen.
	ui->statusbar->clearMessage();
	// Each message stays for 10000 ms, ten seconds.
	ui->statusbar->showMessage(message, 10000);
	if (OBSFrameStatusBar *bar = frameStatusBar()) {
		bar->clearMessage();
		bar->showMessage(message, 10000);
	}
}

// The pause button exists only while a recording that can be paused is running, and PauseRecording
// and UnpauseRecording do nothing without it. Every other case ends at the delete on the last
// line.
void OBSBasic::UpdatePause(bool activate)
{
	if (activate && RecordingActive()) {
		config_t *config = ProfileConfig();
		const char *mode = config_get_string(config, "Output", "Mode");
		bool shared;
		if (!same_nocase(mode, "Advanced")) {
			// Quality "Stream" means the recording uses the stream's encoder. Pausing that encoder
			// would affect the stream too, so no button is offered; the "none" encoder in advanced
			// mode is the same case.
			shared = same(config_get_string(config, "SimpleOutput", "RecQuality"), "Stream");
		} else if (!same_nocase(config_get_string(config, "AdvOut", "RecType"), "FFmpeg")) {
			shared = same_nocase(config_get_string(config, "AdvOut", "RecEncoder"), "none");
		} else {
			shared = config_get_bool(config, "AdvOut", "FFOutputToFile");
		}

		if (!shared) {
			// Any earlier button goes first, so the status bar does not collect one per recording.
			// Deleting a null pointer does nothing.
			delete pause.data();
			pause = new QPushButton(ui->statusbar);
			pause->setAccessibleName(lookup_text("setting.pausebtn.tooltip"));
			pause->setToolTip(lookup_text("setting.pausebtn.tooltip"));
			pause->setCheckable(true);
			pause->setChecked(false);
			pause->setObjectName("RecPauseBtn");
			QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
			policy.setHeightForWidth(true);
			pause->setSizePolicy(policy);
			connect(pause.data(), &QAbstractButton::clicked, this, &OBSBasic::RecordPauseToggled);
			ui->statusbar->addPermanentWidget(pause);
			return;
		}
	}
	delete pause.data();
}

void OBSBasic::PauseRecording()
{
	if (!pause || !outputHandler || !*outputHandler)
		return;
	// The output pointer is borrowed from the handler, so it is not released here.
	obs_output_t *output = outputHandler->horizontalHandler()->fileOutput;
	if (!output || output_activity().recordingPaused.load())
		return;
	// libobs places a pause on the encoder's frame grid, which it learns from
	// the first frame: a pause begun before that never ends, and the
	// recording then never stops.
	if (obs_output_get_total_frames(output) <= 0 || !obs_output_pause(output, true)) {
		log_info(false, k_module, __FILE__, __LINE__, "%s: the recording cannot pause yet", "PauseRecording");
		// A click has already checked the button although nothing was paused. It is set back with
		// signals blocked, so the correction is not announced as another toggle.
		pause->blockSignals(true);
		pause->setChecked(false);
		pause->blockSignals(false);
		return;
	}

	pause->setAccessibleName(lookup_text("setting.unpausebtn.tooltip"));
	pause->setToolTip(lookup_text("setting.unpausebtn.tooltip"));
	pause->blockSignals(true);
	pause->setChecked(true);
	pause->blockSignals(false);

	// Changed only after libobs accepted the pause, so the flag never claims a pause that was
	// refused. It also makes a repeated call return early above.
	output_activity().recordingPaused = true;
	// The icon of a paused recording: the bookkeeping picks it from the outputs.
	OnDeactivate();
	OnEvent(OBS_FRONTEND_EVENT_RECORDING_PAUSED);
	if (output_activity().replayBuffer.load())
		ShowReplayBufferPauseWarning();
	if (OBSFrameStatusBar *bar = frameStatusBar())
		bar->setRecordPaused(true);
}

// Mirrors PauseRecording: it leaves early unless the recording is marked paused, and changes flag,
// button and status bar only once libobs has resumed.
void OBSBasic::UnpauseRecording()
{
	if (!pause || !outputHandler || !*outputHandler)
		return;
	obs_output_t *output = outputHandler->horizontalHandler()->fileOutput;
	if (!output || !output_activity().recordingPaused.load())
		return;
	if (!obs_output_pause(output, false)) {
		// A click has already unchecked the button; it must still show the pause.
		pause->blockSignals(true);
		pause->setChecked(true);
		pause->blockSignals(false);
		return;
	}

	pause->setAccessibleName(lookup_text("setting.pausebtn.tooltip"));
	pause->setToolTip(lookup_text("setting.pausebtn.tooltip"));
	pause->blockSignals(true);
	pause->setChecked(false);
	pause->blockSignals(false);

	output_activity().recordingPaused = false;
	OnDeactivate();
	OnEvent(OBS_FRONTEND_EVENT_RECORDING_UNPAUSED);
	if (OBSFrameStatusBar *bar = frameStatusBar())
		bar->setRecordPaused(false);
}

void OBSBasic::RecordPauseToggled()
{
	log_info(false, "main/main-frame", __FILE__, __LINE__, "%s requested", "OBSBasic::RecordPauseToggled");
	if (!pause || !outputHandler || !*outputHandler)
		return;
	obs_output_t *output = outputHandler->horizontalHandler()->fileOutput;
	if (!output)
		return;
	// The output is asked, not the button, since the click has already flipped the button's
	// checked state.
	if (!obs_output_paused(output))
		PauseRecording();
	else
		UnpauseRecording();
}

void OBSBasic::CheckDiskSpaceRemaining()
{
	log_info(false, "main/main-frame", __FILE__, __LINE__, "%s requested", "OBSBasic::CheckDiskSpaceRemaining");
	if (LowDiskSpace()) {
		// Both outputs are told to stop before the message appears, so writing does not go on
		// while the message waits for an answer.
		StopRecording();
		StopReplayBuffer();
		DiskSpaceMessage();
	}
}

// Converts a finished recording to another container beside the original. Does nothing when the
// setting is off, for FFmpeg recordings in advanced mode, for AVI files and for an empty path.
void OBSBasic::AutoRemux(const QString &input, bool noDialog)
{
	config_t *config = ProfileConfig();
	if (!config || !config_get_bool(config, "Video", "AutoRemux"))
		return;
	const char *mode = config_get_string(config, "Output", "Mode");
	// A mode that is not set counts as simple, for the FFmpeg test here and for the format lookup
	// below.
	const bool simple = !mode || strcmp(mode, "Simple") == 0;
	if (!simple && same_nocase(config_get_string(config, "AdvOut", "RecType"), "FFmpeg"))
		return;

	const QFileInfo file(input);
	const QString suffix = file.suffix();
	if (input.isEmpty() || suffix.compare("avi", Qt::CaseInsensitive) == 0)
		return;

	// Only the suffix is cut and its dot stays: "/rec/a.mkv" becomes "/rec/a.", and adding "mp4"
	// gives "/rec/a.mp4".
	QString target = input.left(input.size() - suffix.size());
	const char *format = config_get_string(config, simple ? "SimpleOutput" : "AdvOut", "RecFormat2");
	// Compares the first 10 characters, the length of "fragmented", so any format starting with
	// that word matches. The container is kept then, and the added word keeps the names apart:
	// "a.mp4" becomes "a.remuxed.mp4".
	if (format && strncmp(format, "fragmented", 10) == 0) {
		target += "remuxed." + suffix;
	} else {
		obs_encoder_t *encoder = nullptr;
		if (outputHandler && *outputHandler && outputHandler->horizontalHandler()->fileOutput)
			encoder = obs_output_get_video_encoder(outputHandler->horizontalHandler()->fileOutput);
		// ProRes video goes into MOV and everything else into MP4. Without an encoder the codec is
		// null, which matches nothing, so the result is MP4.
		target += same(encoder ? obs_encoder_get_codec(encoder) : nullptr, "prores") ? "mov" : "mp4";
	}

	auto report = [this](bool success, const QString &target) {
		const char *key = success ? "Basic.StatusBar.AutoRemuxedTo" : "Basic.StatusBar.AutoRemuxFailed";
		ShowStatusBarMessage(lookup_text(key).arg(target));
	};
	// Already in the target container (a replay saved as MP4): nothing to do.
	if (OBSRemux::SameFile(input, target)) {
		report(true, target);
		return;
	}

	auto *remux = new OBSRemux(QDir::toNativeSeparators(file.absolutePath()).toUtf8().constData(), this, true);
	remux->setAttribute(Qt::WA_DeleteOnClose);
	// Connected before the remux starts, so that even one that finishes at once is reported.
	connect(remux, &OBSRemux::autoRemuxDone, this, report);
	autoRemuxDialog = remux;
	if (!noDialog)
		remux->show();
	// Runs whether or not the dialog was shown; noDialog only keeps it hidden.
	remux->runAutoRemux(input, target);
}

void OBSBasic::on_actionShow_Recordings_triggered()
{
	config_t *config = ProfileConfig();
	if (!config)
		return;
	const char *mode = config_get_string(config, "Output", "Mode");
	const char *path;
	if (same(mode, "Advanced")) {
		const char *type = config_get_string(config, "AdvOut", "RecType");
		// The FFmpeg folder is used for any advanced type other than "Standard".
		path = config_get_string(config, "AdvOut", same(type, "Standard") ? "RecFilePath" : "FFFilePath");
	} else {
		path = config_get_string(config, "SimpleOutput", "FilePath");
	}
	vto::showFolder(this, QString::fromUtf8(path ? path : ""));
}

void OBSBasic::on_actionRemux_triggered()
{
	// At most one manual remux dialog exists: an open one is brought to the front. Closing it
	// deletes it, which empties remuxDialog and lets the next call build a new one.
	if (OBSRemux *open = remuxDialog.data()) {
		open->show();
		open->raise();
		return;
	}
	config_t *config = ProfileConfig();
	const char *mode = config ? config_get_string(config, "Output", "Mode") : nullptr;
	const char *path = nullptr;
	if (config)
		path = same(mode, "Advanced") ? config_get_string(config, "AdvOut", "RecFilePath")
					      : config_get_string(config, "SimpleOutput", "FilePath");
	auto *remux = new OBSRemux(path ? path : "", this);
	remux->setAttribute(Qt::WA_DeleteOnClose);
	remuxDialog = remux;
	remux->show();
}

// Safe mode returns before either switch is read and leaves both set.
void OBSBasic::StartRecordingOutputsFromSwitches()
{
	if (launch_switches::safe_mode)
		return;
	if (launch_switches::start_recording) {
		// Cleared before the start, so a later call does not begin a second recording from the
		// same switch, even if this attempt fails. The replay buffer switch is handled the same
		// way.
		launch_switches::start_recording = false;
		log_info(false, "main/main-frame", __FILE__, __LINE__,
			 "Starting recording due to command line parameter");
		StartRecording();
	}
	if (launch_switches::start_replay_buffer) {
		launch_switches::start_replay_buffer = false;
		log_info(false, "main/main-frame", __FILE__, __LINE__,
			 "Starting replay buffer due to command line parameter");
		StartReplayBuffer();
	}
}
