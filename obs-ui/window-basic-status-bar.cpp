/*
 * Keeps the main window's status bar current: stream and recording clocks, bit rate, dropped
 * frames, connection icon, delay countdown and messages. The Track and Untrack methods set or
 * clear weak references to the outputs, and those references decide which half of the bar
 * StartRefresh and StopRefresh switch on or off. One timer, shared by both outputs, calls
 * UpdateStatusBar each second and runs until the output handler reports nothing active. Reconnect
 * signals from the stream output are forwarded to the bar's own thread, where they set counters
 * that the next tick displays. The references must therefore be changed before the refresh methods
 * are called.
 */
#include "window-basic-status-bar.hpp"

#include "locale.hpp"
#include "ui_StatusBarWidget.h"
#include "window-basic-main-output-handlers.hpp"
#include "window-basic-main-outputs.hpp"
#include "window-basic-main.hpp"

#include <libbasekit/basekit.h>

#include <obs.h>
#include <util/platform.h>

#include <QLabel>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

// Also the unit of the clocks and countdowns: a tick adds or subtracts one second, so another
// interval would make them run fast or slow.
constexpr int k_status_refresh_ms = 1000;
constexpr int k_status_pixmap_size = 16;
constexpr int k_status_notice_ms = 4000;

QPixmap status_pixmap(const char *name)
{
	return QIcon(QStringLiteral(":/res/images/") + QLatin1String(name))
		.pixmap(k_status_pixmap_size, k_status_pixmap_size);
}

// Hours are not wrapped: 3725 seconds read "01:02:05" and 360000 read "100:00:00".
QString status_clock_text(int seconds)
{
	char text[32];
	std::snprintf(text, sizeof(text), "%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
	return QString::fromLatin1(text);
}

// Makes the current width the minimum, so the label can grow but does not shrink again and its
// neighbours stay put when a shorter number follows.
void fix_label_width(QLabel *label)
{
	label->setMinimumWidth(label->width());
}

} // namespace

StatusBarWidget::StatusBarWidget(QWidget *parent) : QWidget(parent), ui(new Ui::StatusBarWidget)
{
	ui->setupUi(this);
}

// Defined here, where the generated form header is included, so that the form's type is complete
// when `ui` is destroyed.
StatusBarWidget::~StatusBarWidget() = default;

OBSBasicStatusBar::OBSBasicStatusBar(QWidget *parent)
	: QStatusBar(parent), excellentPixmap(status_pixmap("network-excellent.svg")),
	  goodPixmap(status_pixmap("network-good.svg")), mediocrePixmap(status_pixmap("network-mediocre.svg")),
	  badPixmap(status_pixmap("network-bad.svg")), recordingActivePixmap(status_pixmap("recording-active.svg")),
	  recordingPausePixmap(status_pixmap("recording-pause.svg")),
	  streamingActivePixmap(status_pixmap("streaming-active.svg"))
{
	// UpdateDroppedFrames collects at most four congestion readings before it averages them.
	congestionArray.reserve(4);
	statusWidget = new StatusBarWidget(this);
	Ui::StatusBarWidget *form = statusWidget->ui.get();
	form->delayInfo->setText(QString());
	form->droppedFrames->setText(lookup_text("DroppedFrames").arg(QStringLiteral("0"), QStringLiteral("0.0")));
	form->streamTime->setDisabled(true);
	form->recordTime->setDisabled(true);
	form->delayFrame->hide();
	form->issuesFrame->hide();
	form->kbps->hide();
	// A permanent widget is not hidden by the temporary messages that showMessage passes to the
	// base class. The stretch of 1 lets it take the free width.
	addPermanentWidget(statusWidget, 1);
	setMinimumHeight(statusWidget->height());
	// Loads the inactive icons, which the initializer list leaves out, and sets them on the form;
	// statusWidget must exist by then.
	UpdateIcons();

	messageTimer = new QTimer(this);
	messageTimer->setSingleShot(true);
	connect(messageTimer, &QTimer::timeout, this, &OBSBasicStatusBar::clearMessage);
	clearMessage();
}

OBSBasicStatusBar::~OBSBasicStatusBar()
{
	// A callback must not reach a bar that is gone.
	DisconnectSignals();
}

QString OBSBasicStatusBar::messageText() const
{
	return statusWidget->ui->message->text();
}

// The base bar's message follows too, so that whoever holds the bar as a
// QStatusBar reads the same text.
void OBSBasicStatusBar::clearMessage()
{
	statusWidget->ui->message->setText(QString());
	QStatusBar::clearMessage();
}

void OBSBasicStatusBar::showMessage(const QString &message, int timeout)
{
	// A timer left over from an earlier message would otherwise clear this one too soon.
	messageTimer->stop();
	statusWidget->ui->message->setText(message);
	// Passed on without the timeout, because messageTimer clears both texts together through
	// clearMessage. A timeout of 0 keeps the message until another replaces it or it is cleared.
	QStatusBar::showMessage(message);
	if (timeout)
		messageTimer->start(timeout);
}

void OBSBasicStatusBar::UpdateCPUUsage()
{
	auto *main = qobject_cast<OBSBasic *>(parent());
	// The figures come from the main window, so nothing is updated under another parent or while
	// the application is exiting.
	if (!main || vto_get_app_exiting())
		return;
	QLabel *cpu = statusWidget->ui->cpuUsage;
	cpu->setText(QStringLiteral("CPU: ") + QString::number(main->GetCPUUsage(), 'f', 1) + QLatin1Char('%'));
	fix_label_width(cpu);
	UpdateCurrentFPS();
}

void OBSBasicStatusBar::UpdateCurrentFPS()
{
	auto *main = qobject_cast<OBSBasic *>(parent());
	// Used when the parent is not the main window. The rate is a fraction: 60000/1001 shows as
	// 59.94, and a zero denominator as 0.00.
	uint32_t num = 30, den = 1;
	if (main)
		main->GetConfiguredFPS(num, den);
	const float configured = den ? float(num) / float(den) : 0.0f;
	char text[64];
	std::snprintf(text, sizeof(text), "%.2f / %.2f FPS", obs_get_active_fps(), double(configured));
	QLabel *fps = statusWidget->ui->fpsCurrent;
	fps->setText(QString::fromLatin1(text));
	fix_label_width(fps);
}

// Can be called again at any time to reload the inactive icons. Only labels in an inactive or
// disconnected state are repainted, so the icons of a running stream or recording stay.
void OBSBasicStatusBar::UpdateIcons()
{
	disconnectedPixmap = status_pixmap("network-disconnected.svg");
	inactivePixmap = status_pixmap("network-inactive.svg");
	streamingInactivePixmap = status_pixmap("streaming-inactive.svg");
	recordingInactivePixmap = status_pixmap("recording-inactive.svg");
	recordingPauseInactivePixmap = status_pixmap("recording-pause-inactive.svg");

	Ui::StatusBarWidget *form = statusWidget->ui.get();
	const OutputActivityFlags &flags = output_activity();
	if (!flags.streaming[0].load() && !flags.streaming[1].load()) {
		form->streamIcon->setPixmap(streamingInactivePixmap);
		form->statusIcon->setPixmap(inactivePixmap);
	} else if (disconnected) {
		form->statusIcon->setPixmap(disconnectedPixmap);
	}
	if (!flags.recording.load())
		form->recordIcon->setPixmap(recordingInactivePixmap);
}

// Turns the weak reference into a strong one for as long as the caller holds the result. It is
// null when no stream is tracked or the output has been destroyed, so callers test it.
OBSOutputAutoRelease OBSBasicStatusBar::StreamOutput() const
{
	return streamOutput ? obs_weak_output_get_output(streamOutput) : nullptr;
}

// Tells whether a recording is being tracked, not whether its output still exists.
bool OBSBasicStatusBar::HasRecordOutput() const
{
	return recordOutput.Get() != nullptr;
}

void OBSBasicStatusBar::OBSOutputReconnect(void *data, calldata_t *params)
{
	const int seconds = int(calldata_int(params, "timeout_sec"));
	// The signal may be raised on another thread. invokeMethod then queues the call to the bar's
	// thread, where widgets may be touched. The method is found by name, so renaming Reconnect or
	// changing its parameter breaks the call without a compile error.
	QMetaObject::invokeMethod(static_cast<OBSBasicStatusBar *>(data), "Reconnect", Q_ARG(int, seconds));
}

void OBSBasicStatusBar::OBSOutputReconnectSuccess(void *data, calldata_t *)
{
	QMetaObject::invokeMethod(static_cast<OBSBasicStatusBar *>(data), "ReconnectSuccess");
}

void OBSBasicStatusBar::DisconnectSignals()
{
	for (OutputConnection &connection : signalHandlers) {
		// If the output is already gone, its signal handler went with it and there is nothing to
		// disconnect.
		OBSOutputAutoRelease output = obs_weak_output_get_output(connection.output);
		if (output)
			signal_handler_disconnect(obs_output_get_signal_handler(output), connection.signal,
						  connection.callback, connection.param);
	}
	signalHandlers.clear();
}

void OBSBasicStatusBar::TrackStreamOutput(obs_output_t *output)
{
	// A stream started again keeps one connection per signal, so each
	// reconnect is handled once however many streams came before.
	DisconnectSignals();
	streamOutput = output ? obs_output_get_weak_output(output) : nullptr;
	if (output) {
		signal_handler_t *handler = obs_output_get_signal_handler(output);
		signal_handler_connect(handler, "reconnect", OBSOutputReconnect, this);
		signal_handler_connect(handler, "reconnect_success", OBSOutputReconnectSuccess, this);
		// Records the same signal, callback and parameter as the connection above, since a
		// disconnect has to match all three.
		signalHandlers.push_back({obs_output_get_weak_output(output), "reconnect", OBSOutputReconnect, this});
		signalHandlers.push_back(
			{obs_output_get_weak_output(output), "reconnect_success", OBSOutputReconnectSuccess, this});
	}
	retries = 0;
	// The first bit rate is measured from zero bytes at this moment.
	lastBytesSent = 0;
	lastBytesSentTime = os_gettime_ns();
	// Comes after streamOutput is set, because StartRefresh checks it to decide whether to show
	// the stream fields.
	StartRefresh();
}

void OBSBasicStatusBar::UntrackStreamOutput()
{
	if (!streamOutput)
		return;
	// Signals go first, so the output raises no new reconnect calls while the state is being
	// cleared.
	DisconnectSignals();
	ResetReconnectState();
	// Must be cleared before StopRefresh, which resets the stream half of the bar only when no
	// stream is referenced.
	streamOutput = nullptr;
	clearMessage();
	StopRefresh();
}

void OBSBasicStatusBar::TrackRecordOutput(obs_output_t *output)
{
	recordOutput = output ? obs_output_get_weak_output(output) : nullptr;
	StartRefresh();
}

void OBSBasicStatusBar::UntrackRecordOutput()
{
	if (!recordOutput)
		return;
	recordOutput = nullptr;
	StopRefresh();
}

void OBSBasicStatusBar::ShowRecordPaused()
{
	if (HasRecordOutput()) {
		statusWidget->ui->recordIcon->setPixmap(recordingPausePixmap);
		// The full pause icon is already showing, so the next tick has to begin the blinking with
		// the inactive one.
		streamPauseIconToggle = true;
	}
	UpdateRecordTimeLabel();
}

void OBSBasicStatusBar::ShowRecordResumed()
{
	if (HasRecordOutput())
		statusWidget->ui->recordIcon->setPixmap(recordingActivePixmap);
	UpdateRecordTimeLabel();
}

void OBSBasicStatusBar::BeginDelayStart(int seconds)
{
	auto *main = qobject_cast<OBSBasic *>(parent());
	if (!main || !main->OutputHandler() || !*main->OutputHandler())
		return;
	// The output is referenced before the stream has started, so that the ticks run
	// UpdateStreamTime, which counts the delay down.
	OBSOutputAutoRelease output = horizontal_output_set().Get(OutputSlot::Stream);
	streamOutput = output ? obs_output_get_weak_output(output) : nullptr;
	delaySecStarting = seconds;
	// RefreshDelayText does nothing at zero, so this is set first. With 20 seconds the text counts
	// down from 20; when the countdown reaches 0, activeDelay is still 20 and the plain delay text
	// takes over.
	activeDelay = uint32_t(seconds);
	RefreshDelayText();
	StartRefresh();
}

// Leaves a running start countdown alone; RefreshDelayText has a combined text for the two.
void OBSBasicStatusBar::BeginDelayStop(int seconds)
{
	delaySecStopping = seconds;
	activeDelay = uint32_t(seconds);
	RefreshDelayText();
}

void OBSBasicStatusBar::StartRefresh()
{
	Ui::StatusBarWidget *form = statusWidget->ui.get();
	// Only the first output sets up the timer and counters. One that starts later joins the
	// running timer without resetting the other's clock.
	if (!active) {
		refreshTimer = new QTimer(this);
		connect(refreshTimer, &QTimer::timeout, this, &OBSBasicStatusBar::UpdateStatusBar);
		video_t *video = obs_get_video();
		// CheckResourceUsage subtracts these, so frames skipped before this session do not count.
		startSkippedFrameCount = video ? int(video_output_get_skipped_frames(video)) : 0;
		startTotalFrameCount = video ? int(video_output_get_total_frames(video)) : 0;
		streamSeconds = 0;
		recordSeconds = 0;
		lastSkippedFrameCount = 0;
		refreshTimer->start(k_status_refresh_ms);
		active = true;
		if (!streamOutput) {
			if (HasRecordOutput()) {
				form->recordIcon->setPixmap(recordingActivePixmap);
				form->recordTime->setDisabled(false);
			}
			return;
		}
		form->statusIcon->setPixmap(inactivePixmap);
	}
	if (streamOutput) {
		form->streamIcon->setPixmap(streamingActivePixmap);
		form->streamTime->setDisabled(false);
		form->issuesFrame->show();
		form->kbps->show();
		// Lets the first congestion reading set the connection icon at once instead of waiting for
		// four.
		firstCongestionUpdate = true;
	}
	if (HasRecordOutput()) {
		form->recordIcon->setPixmap(recordingActivePixmap);
		form->recordTime->setDisabled(false);
	}
}

// Resets the half of the bar whose reference is gone. The timer and shared state go only when the
// output handler is inactive too, so stopping a recording does not disturb a stream.
void OBSBasicStatusBar::StopRefresh()
{
	auto *main = qobject_cast<OBSBasic *>(parent());
	if (!main)
		return;
	Ui::StatusBarWidget *form = statusWidget->ui.get();
	if (!streamOutput) {
		form->streamTime->setText(QStringLiteral("00:00:00"));
		form->streamTime->setDisabled(true);
		form->streamIcon->setPixmap(streamingInactivePixmap);
		form->statusIcon->setPixmap(inactivePixmap);
		form->delayFrame->hide();
		form->issuesFrame->hide();
		form->kbps->hide();
		streamSeconds = 0;
		congestionArray.clear();
		disconnected = false;
		firstCongestionUpdate = false;
	}
	if (!HasRecordOutput()) {
		form->recordTime->setText(QStringLiteral("00:00:00"));
		form->recordTime->setDisabled(true);
		form->recordIcon->setPixmap(recordingInactivePixmap);
		recordSeconds = 0;
	}
	OBSOutputHandlers *outputs = main->OutputHandler();
	if (outputs && *outputs && !outputs->Active()) {
		delete refreshTimer;
		form->delayInfo->setText(QString());
		form->droppedFrames->setText(
			lookup_text("DroppedFrames").arg(QStringLiteral("0"), QStringLiteral("0.0")));
		form->kbps->setText(QStringLiteral("0 kbps"));
		activeDelay = 0;
		delaySecStarting = 0;
		delaySecStopping = 0;
		reconnectTimeout = 0;
		// Makes the next StartRefresh create a new timer and take fresh baselines.
		active = false;
		// Allows one tray warning about overload again in the next session.
		overloadedNotify = true;
		form->statusIcon->setPixmap(inactivePixmap);
	}
}

void OBSBasicStatusBar::ResetReconnectState()
{
	// UpdateBandwidth increments this first and needs 2, so starting at -1 gives three ticks
	// before the first rate. It then restarts from 0 and measures on each second tick.
	bitrateUpdateSeconds = -1;
	retries = 0;
	reconnectTimeout = 0;
	lastBytesSent = 0;
	lastBytesSentTime = os_gettime_ns();
	activeDelay = 0;
	RefreshDelayText();
}

void OBSBasicStatusBar::RefreshDelayText()
{
	// Zero means that no delay is in force, and the label is left as it is.
	if (activeDelay == 0)
		return;
	QString text;
	// Tested first, because each of the single conditions below would also hold when both
	// countdowns run.
	if (delaySecStopping > 0 && delaySecStarting > 0)
		text = lookup_text("Basic.StatusBar.DelayStartingStoppingIn")
			       .arg(QString::number(delaySecStopping), QString::number(delaySecStarting));
	else if (delaySecStarting > 0)
		text = lookup_text("Basic.StatusBar.DelayStartingIn").arg(delaySecStarting);
	else if (delaySecStopping > 0)
		text = lookup_text("Basic.StatusBar.DelayStoppingIn").arg(delaySecStopping);
	else
		text = lookup_text("Basic.StatusBar.Delay").arg(activeDelay);
	statusWidget->ui->delayFrame->show();
	statusWidget->ui->delayInfo->setText(text);
}

void OBSBasicStatusBar::Reconnect(int seconds)
{
	// The main frame's bar raises the reconnect tray notice; this one only
	// counts and shows the countdown.
	reconnectTimeout = seconds;
	// An attempt counts only while the stream output still exists. UpdateStreamTime shows the
	// number together with the countdown.
	if (OBSOutputAutoRelease output = StreamOutput()) {
		activeDelay = obs_output_get_active_delay(output);
		RefreshDelayText();
		retries++;
	}
}

void OBSBasicStatusBar::ReconnectSuccess()
{
	showMessage(lookup_text("Basic.StatusBar.ReconnectSuccessful"), k_status_notice_ms);
	// Zeroes activeDelay, so the delay has to be read from the output again afterwards.
	ResetReconnectState();
	if (OBSOutputAutoRelease output = StreamOutput()) {
		activeDelay = obs_output_get_active_delay(output);
		RefreshDelayText();
		// Lets UpdateDroppedFrames choose the connection icon again; the flag below makes it do so
		// with its next reading.
		disconnected = false;
		firstCongestionUpdate = true;
	}
}

void OBSBasicStatusBar::UpdateBandwidth()
{
	if (!streamOutput)
		return;
	if (++bitrateUpdateSeconds < 2)
		return;
	OBSOutputAutoRelease output = StreamOutput();
	if (!output)
		return;
	uint64_t bytesSent = obs_output_get_total_bytes(output);
	const uint64_t now = os_gettime_ns();
	// A lower count means that the output began again. Both values become zero, so the unsigned
	// subtraction cannot wrap.
	if (bytesSent < lastBytesSent)
		bytesSent = 0;
	if (bytesSent == 0)
		lastBytesSent = 0;
	const double seconds = double(now - lastBytesSentTime) / 1000000000.0;
	// Bytes to bits to kilobits per second: 1,500,000 bytes in 2 seconds give 6000 kbps.
	const double kbitsPerSec = double(bytesSent - lastBytesSent) * 8.0 / seconds / 1000.0;
	QLabel *kbps = statusWidget->ui->kbps;
	kbps->setText(QString::number(kbitsPerSec, 'f', 0) + QStringLiteral(" kbps"));
	fix_label_width(kbps);
	if (!kbps->isVisible())
		kbps->show();
	lastBytesSent = bytesSent;
	lastBytesSentTime = now;
	bitrateUpdateSeconds = 0;
}

void OBSBasicStatusBar::UpdateStreamTime()
{
	Ui::StatusBarWidget *form = statusWidget->ui.get();
	streamSeconds++;
	form->streamTime->setText(status_clock_text(streamSeconds));
	if (!form->streamTime->isEnabled())
		form->streamTime->setDisabled(false);

	// With a timeout of 10 the message counts from 10 to 1. Later ticks find the timeout at zero
	// but retries above zero and show the attempt text, until ReconnectSuccess clears the retries
	// or a new Reconnect call restarts the countdown.
	if (reconnectTimeout > 0) {
		showMessage(lookup_text("Basic.StatusBar.Reconnecting")
				    .arg(QString::number(retries), QString::number(reconnectTimeout)));
		disconnected = true;
		form->statusIcon->setPixmap(disconnectedPixmap);
		// Readings from before the connection was lost must not enter the average shown after it
		// returns.
		congestionArray.clear();
		reconnectTimeout--;
	} else if (retries > 0) {
		showMessage(lookup_text("Basic.StatusBar.AttemptingReconnect").arg(retries));
	}

	if (delaySecStopping > 0 || delaySecStarting > 0) {
		if (delaySecStopping > 0)
			--delaySecStopping;
		if (delaySecStarting > 0)
			--delaySecStarting;
		RefreshDelayText();
	}
}

void OBSBasicStatusBar::UpdateRecordTimeLabel()
{
	QString text = status_clock_text(recordSeconds);
	if (output_activity().recordingPaused.load())
		text += QStringLiteral(" (PAUSED)");
	statusWidget->ui->recordTime->setText(text);
}

void OBSBasicStatusBar::UpdateRecordTime()
{
	Ui::StatusBarWidget *form = statusWidget->ui.get();
	if (output_activity().recordingPaused.load()) {
		// Alternates two icons once per tick, so a paused recording blinks. The clock stands still
		// meanwhile, because recordSeconds only grows in the other branch.
		form->recordIcon->setPixmap(streamPauseIconToggle ? recordingPauseInactivePixmap
								  : recordingPausePixmap);
		streamPauseIconToggle = !streamPauseIconToggle;
	} else {
		recordSeconds++;
		if (!form->recordTime->isEnabled())
			form->recordTime->setDisabled(false);
	}
	UpdateRecordTimeLabel();
}

void OBSBasicStatusBar::UpdateDroppedFrames()
{
	OBSOutputAutoRelease output = StreamOutput();
	if (!output)
		return;
	const int totalFrames = obs_output_get_total_frames(output);
	// Nothing to show before the first frame, and the percentage would divide by zero.
	if (!totalFrames)
		return;
	Ui::StatusBarWidget *form = statusWidget->ui.get();
	const int dropped = obs_output_get_frames_dropped(output);
	const double percent = double(dropped) / double(totalFrames) * 100.0;
	form->droppedFrames->setText(
		lookup_text("DroppedFrames").arg(QString::number(dropped), QString::number(percent, 'f', 1)));
	if (!form->issuesFrame->isVisible())
		form->issuesFrame->show();

	const float congestion = obs_output_get_congestion(output);
	float average = (congestion + lastCongestion) * 0.5f;
	// Congestion rises at once but falls gradually. From 0.2 to 0.8 the mean is 0.5, lifted to
	// 0.8; from 0.8 to 0.2 it stays 0.5. The upper limit keeps the value within the icon ranges
	// below.
	average = std::min(std::max(average, congestion), 1.0f);
	lastCongestion = congestion;
	// While disconnected, the icon set by UpdateStreamTime stays. The last reading has been stored
	// already, so smoothing continues from it.
	if (disconnected)
		return;

	float level = average;
	if (congestionArray.size() < 4) {
		congestionArray.push_back(average);
		// The first reading after a start or reconnect goes on to set the icon. The next three are
		// only collected, and the tick after them shows the mean of the four and empties the
		// array, which keeps the icon from flickering.
		if (!firstCongestionUpdate)
			return;
	} else {
		level = std::accumulate(congestionArray.begin(), congestionArray.end(), 0.0f) /
			float(congestionArray.size());
		congestionArray.clear();
	}

	// Four bands: 0 is excellent, 0.2 good, 0.5 mediocre and 0.8 bad.
	if (level <= 0.0001f)
		form->statusIcon->setPixmap(excellentPixmap);
	else if (level <= 0.3333f)
		form->statusIcon->setPixmap(goodPixmap);
	else if (level <= 0.6667f)
		form->statusIcon->setPixmap(mediocrePixmap);
	else if (level <= 1.0f)
		form->statusIcon->setPixmap(badPixmap);
	firstCongestionUpdate = false;
}

void OBSBasicStatusBar::CheckResourceUsage()
{
	video_t *video = obs_get_video();
	if (!video)
		return;
	const int skipped = int(video_output_get_skipped_frames(video)) - startSkippedFrameCount;
	const int total = int(video_output_get_total_frames(video)) - startTotalFrameCount;
	// Skipped frames since the previous tick, so the warning is about a current problem and not an
	// old total.
	const int diff = skipped - lastSkippedFrameCount;
	const double percentage = total ? double(skipped) / double(total) * 100.0 : 0.0;
	// Both conditions are needed. With 12 newly skipped frames out of 6000 the share is 0.2
	// percent and the message appears; the same 12 out of 60000 are 0.02 percent and are ignored.
	if (diff > 10 && percentage >= double(0.1f)) {
		const QString text = lookup_text("HighResourceUsage");
		showMessage(text, k_status_notice_ms);
		auto *main = qobject_cast<OBSBasic *>(parent());
		// The tray notice is for a hidden main window and comes once; StopRefresh enables it again
		// when all output has ended.
		if (main && !main->isVisible() && overloadedNotify) {
			main->ShowTrayMessage(text, QSystemTrayIcon::Warning);
			overloadedNotify = false;
		}
	}
	lastSkippedFrameCount = skipped;
}

void OBSBasicStatusBar::UpdateStatusBar()
{
	UpdateBandwidth();
	// Runs before UpdateDroppedFrames, so a lost connection is already flagged when that method
	// decides whether to change the icon.
	if (streamOutput)
		UpdateStreamTime();
	if (HasRecordOutput())
		UpdateRecordTime();
	UpdateDroppedFrames();
	CheckResourceUsage();
}
