#include "media-controls.hpp"

#include "app-access.hpp"
#include "obs-app.hpp"
#include "ui_MediaControls.h"

#include <libwidgetkit/VTOStyle.h>

#include <util/config-file.h>

#include <QAction>
#include <QCursor>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <cstring>

namespace {

bool media_id_is(obs_source_t *source, const char *id)
{
	const char *own = obs_source_get_unversioned_id(source);
	return own && strcmp(own, id) == 0;
}

// libobs raises media signals on its own threads: the slot runs on the
// widget's, and a widget gone by then drops the call.
template<void (MediaControls::*Slot)()> void relay_media_signal(void *data, calldata_t *)
{
	auto *controls = static_cast<MediaControls *>(data);
	QMetaObject::invokeMethod(
		controls, [controls] { (controls->*Slot)(); }, Qt::AutoConnection);
}

struct MediaSignalRoute {
	const char *signal;
	signal_callback_t callback;
};

const MediaSignalRoute k_media_signal_routes[] = {
	{"media_play", &relay_media_signal<&MediaControls::SetPlayingState>},
	{"media_pause", &relay_media_signal<&MediaControls::SetPausedState>},
	{"media_restart", &relay_media_signal<&MediaControls::SetPlayingState>},
	{"media_stopped", &relay_media_signal<&MediaControls::SetRestartState>},
	{"media_started", &relay_media_signal<&MediaControls::SetPlayingState>},
	{"media_ended", &relay_media_signal<&MediaControls::SetRestartState>},
	{"media_next", &relay_media_signal<&MediaControls::UpdateSlideCounter>},
	{"media_previous", &relay_media_signal<&MediaControls::UpdateSlideCounter>},
};

} // namespace

MediaControls::MediaControls(QWidget *parent) : QWidget(parent), ui(new Ui::MediaControls)
{
	ui->setupUi(this);
	vto_add_css(this, {QStringLiteral("MediaControls")});
	ui->playPauseButton->setProperty("themeID", "playIcon");
	ui->previousButton->setProperty("themeID", "previousIcon");
	ui->stopButton->setProperty("themeID", "stopIcon");
	ui->nextButton->setProperty("themeID", "nextIcon");
	for (QWidget *button : {ui->playPauseButton, ui->previousButton, ui->stopButton, ui->nextButton})
		vto_flush_style(button);

	connect(&positionTimer, &QTimer::timeout, this, &MediaControls::SetSliderPosition);
	connect(&scrubTimer, &QTimer::timeout, this, &MediaControls::SeekTimerCallback);
	connect(ui->slider, &AbsoluteSlider::sliderPressed, this, &MediaControls::AbsoluteSliderClicked);
	connect(ui->slider, &AbsoluteSlider::sliderReleased, this, &MediaControls::AbsoluteSliderReleased);
	connect(ui->slider, &AbsoluteSlider::sliderMoved, this, &MediaControls::AbsoluteSliderMoved);
	connect(ui->slider, &AbsoluteSlider::absoluteSliderHovered, this, &MediaControls::AbsoluteSliderHovered);

	config_t *config = global_config();
	showRemainingTime = config && config_get_bool(config, "BasicWindow", "MediaControlsCountdownTimer");

	const auto addShortcut = [this](const char *name, Qt::Key key, auto slot) {
		auto *action = new QAction(this);
		action->setObjectName(QLatin1String(name));
		action->setShortcut(QKeySequence(key));
		action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
		connect(action, &QAction::triggered, this, slot);
		addAction(action);
	};
	addShortcut("restartShortcut", Qt::Key_R, [this] { RestartMedia(); });
	addShortcut("forwardShortcut", Qt::Key_Right, [this] { MoveSliderFoward(5); });
	addShortcut("backwardShortcut", Qt::Key_Left, [this] { MoveSliderBackwards(5); });
	// Space is the play button's own shortcut: a second one here would make
	// the key ambiguous while the controls have the focus, and do nothing.
	setFocusPolicy(Qt::StrongFocus);
}

MediaControls::~MediaControls()
{
	positionTimer.stop();
	scrubTimer.stop();
	// libobs holds a signal while it calls out: once these are gone no relay runs.
	signalConnections.clear();
	mediaSourceRef = nullptr;
}

void MediaControls::AttachSource(OBSSource source)
{
	signalConnections.clear();
	if (!source) {
		mediaSourceRef = nullptr;
	} else {
		mediaSourceRef = OBSGetWeakRef(source);
		signal_handler_t *handler = obs_source_get_signal_handler(source);
		signalConnections.reserve(std::size(k_media_signal_routes));
		for (const MediaSignalRoute &route : k_media_signal_routes)
			signalConnections.emplace_back(handler, route.signal, route.callback, this);
	}
	SyncControlsWithSource();
}

OBSSource MediaControls::CurrentSource() const
{
	return OBSGetStrongRef(mediaSourceRef);
}

obs_media_state MediaControls::MediaState() const
{
	OBSSource source = CurrentSource();
	return source ? obs_source_media_get_state(source) : OBS_MEDIA_STATE_NONE;
}

void MediaControls::SyncControlsWithSource()
{
	OBSSource source = CurrentSource();
	if (!source || !(obs_source_get_output_flags(source) & OBS_SOURCE_CONTROLLABLE_MEDIA)) {
		SetRestartState();
		setEnabled(false);
		hide();
		return;
	}
	setEnabled(true);
	show();

	const bool mediaFile = media_id_is(source, "ffmpeg_source");
	ui->previousButton->setVisible(!mediaFile);
	ui->nextButton->setVisible(!mediaFile);
	slideshowMode = media_id_is(source, "slideshow");
	ui->slider->setVisible(!slideshowMode);
	ui->emptySpaceAgain->setVisible(slideshowMode);

	OBSDataAutoRelease settings = obs_source_get_settings(source);
	if (mediaFile && !*obs_data_get_string(settings, "local_file")) {
		SetRestartState();
	} else {
		switch (obs_source_media_get_state(source)) {
		case OBS_MEDIA_STATE_NONE:
		case OBS_MEDIA_STATE_STOPPED:
		case OBS_MEDIA_STATE_ENDED:
			SetRestartState();
			break;
		case OBS_MEDIA_STATE_PLAYING:
			SetPlayingState();
			break;
		case OBS_MEDIA_STATE_OPENING:
			blog(LOG_INFO, "Media state is opening, refresh controls in 100ms");
			QTimer::singleShot(100, this, [this] { SyncControlsWithSource(); });
			return;
		case OBS_MEDIA_STATE_PAUSED:
			SetPausedState();
			break;
		default:
			break;
		}
	}

	if (slideshowMode)
		UpdateSlideCounter();
	else
		SetSliderPosition();
}

void MediaControls::SetPlayButton(const char *icon, const QString &tip)
{
	vto_flush_style(ui->playPauseButton, "themeID", QString::fromLatin1(icon));
	ui->playPauseButton->setToolTip(tip);
}

void MediaControls::SetPlayingState()
{
	ui->slider->setEnabled(true);
	SetPlayButton("pauseIcon", tr("ContextBar.MediaControls.PauseMedia"));
	wasPausedBeforeScrub = false;
	vto_flush_style(ui->timerLabel, "playing", true);
	UpdateSlideCounter();
	StartPositionTimer();
}

void MediaControls::SetPausedState()
{
	SetPlayButton("playIcon", tr("ContextBar.MediaControls.PlayMedia"));
	StopPositionTimer();
}

void MediaControls::SetRestartState()
{
	SetPlayButton("restartIcon", tr("ContextBar.MediaControls.RestartMedia"));
	ui->slider->setValue(0);
	vto_flush_style(ui->slider, "enter", false);
	if (slideshowMode) {
		ui->timerLabel->setText(QStringLiteral("-"));
		ui->durationLabel->setText(QStringLiteral("-"));
	} else {
		ui->timerLabel->setText(QStringLiteral("--:--:--"));
		ui->durationLabel->setText(QStringLiteral("--:--:--"));
		vto_flush_style(ui->timerLabel, "playing", false);
	}
	ui->slider->setEnabled(false);
	StopPositionTimer();
}

void MediaControls::StartPositionTimer()
{
	if (slideshowMode || positionTimer.isActive())
		return;
	positionTimer.start(1000);
}

void MediaControls::StopPositionTimer()
{
	if (positionTimer.isActive())
		positionTimer.stop();
}

void MediaControls::on_playPauseButton_clicked()
{
	switch (MediaState()) {
	case OBS_MEDIA_STATE_NONE:
	case OBS_MEDIA_STATE_STOPPED:
	case OBS_MEDIA_STATE_ENDED:
		RestartMedia();
		break;
	case OBS_MEDIA_STATE_PLAYING:
		PauseMedia();
		break;
	case OBS_MEDIA_STATE_PAUSED:
		PlayMedia();
		break;
	default:
		break;
	}
}

void MediaControls::on_stopButton_clicked()
{
	StopMedia();
}

void MediaControls::on_nextButton_clicked()
{
	PlaylistNext();
}

void MediaControls::on_previousButton_clicked()
{
	PlaylistPrevious();
}

void MediaControls::PlayMedia()
{
	if (OBSSource source = CurrentSource())
		obs_source_media_play_pause(source, false);
}

void MediaControls::PauseMedia()
{
	if (OBSSource source = CurrentSource())
		obs_source_media_play_pause(source, true);
}

void MediaControls::RestartMedia()
{
	if (OBSSource source = CurrentSource())
		obs_source_media_restart(source);
}

void MediaControls::StopMedia()
{
	if (OBSSource source = CurrentSource())
		obs_source_media_stop(source);
}

void MediaControls::PlaylistNext()
{
	if (OBSSource source = CurrentSource())
		obs_source_media_next(source);
}

void MediaControls::PlaylistPrevious()
{
	if (OBSSource source = CurrentSource())
		obs_source_media_previous(source);
}

void MediaControls::MoveSliderFoward(int seconds)
{
	SeekBy(int64_t(seconds) * 1000);
}

void MediaControls::MoveSliderBackwards(int seconds)
{
	SeekBy(-int64_t(seconds) * 1000);
}

// A seek before the start or past the end is held at that end: libobs
// passes the time to the source as it is.
void MediaControls::SeekBy(int64_t milliseconds)
{
	OBSSource source = CurrentSource();
	if (!source)
		return;
	const int64_t duration = obs_source_media_get_duration(source);
	int64_t target = std::max<int64_t>(obs_source_media_get_time(source) + milliseconds, 0);
	if (duration > 0)
		target = std::min(target, duration);
	obs_source_media_set_time(source, target);

	// The source seeks on its own thread: show the target now, not the time
	// it still reports.
	const int maximum = ui->slider->maximum();
	const int value = duration > 0 ? int(float(target) / float(duration) * float(maximum)) : 0;
	ui->slider->setValue(value);
	UpdateLabels(value);
}

void MediaControls::SetSliderPosition()
{
	OBSSource source = CurrentSource();
	if (!source)
		return;
	const float time = float(obs_source_media_get_time(source));
	const float duration = float(obs_source_media_get_duration(source));
	if (time < 1.0f)
		return;
	const int maximum = ui->slider->maximum();
	const float position = duration > 0.0f ? time / duration * float(maximum) : 0.0f;
	const int value = std::min(int(position), maximum);
	ui->slider->setValue(value);
	UpdateLabels(value);
}

void MediaControls::UpdateLabels(int value)
{
	OBSSource source = CurrentSource();
	if (!source)
		return;
	const float duration = float(obs_source_media_get_duration(source));
	const float time = float(value) / float(ui->slider->maximum()) * duration;
	ui->timerLabel->setText(FormatClockTime(int(time / 1000.0f)));
	if (showRemainingTime)
		ui->durationLabel->setText(QStringLiteral("-") + FormatClockTime(int((duration - time) / 1000.0f)));
	else
		ui->durationLabel->setText(FormatClockTime(int(duration / 1000.0f)));
}

QString MediaControls::FormatClockTime(int seconds)
{
	const int hours = seconds / 3600;
	const int minutes = seconds / 60 - hours * 60;
	return QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds % 60);
}

int64_t MediaControls::SliderValueToTime(int value) const
{
	OBSSource source = CurrentSource();
	if (!source)
		return 0;
	const float duration = float(obs_source_media_get_duration(source));
	return int64_t(float(value) / float(ui->slider->maximum()) * duration);
}

bool MediaControls::IsSourcePaused() const
{
	return MediaState() == OBS_MEDIA_STATE_PAUSED;
}

void MediaControls::UpdateSlideCounter()
{
	if (!slideshowMode)
		return;
	OBSSource source = CurrentSource();
	if (!source)
		return;
	proc_handler_t *procs = obs_source_get_proc_handler(source);
	calldata_t data = {};
	proc_handler_call(procs, "current_index", &data);
	const long long current = calldata_int(&data, "current_index");
	proc_handler_call(procs, "total_files", &data);
	const long long total = calldata_int(&data, "total_files");
	calldata_free(&data);

	if (total < 1) {
		ui->timerLabel->setText(QStringLiteral("-"));
		ui->durationLabel->setText(QStringLiteral("-"));
	} else {
		ui->timerLabel->setText(QString::number(current + 1));
		ui->durationLabel->setText(QString::number(total));
	}
}

void MediaControls::on_durationLabel_clicked()
{
	showRemainingTime = !showRemainingTime;
	if (config_t *config = global_config())
		config_set_bool(config, "BasicWindow", "MediaControlsCountdownTimer", showRemainingTime);
	if (IsSourcePaused())
		SetSliderPosition();
}

void MediaControls::AbsoluteSliderClicked()
{
	OBSSource source = CurrentSource();
	if (!source)
		return;
	const obs_media_state state = obs_source_media_get_state(source);
	if (state == OBS_MEDIA_STATE_PAUSED) {
		wasPausedBeforeScrub = true;
	} else if (state == OBS_MEDIA_STATE_PLAYING) {
		wasPausedBeforeScrub = false;
		PauseMedia();
		StopPositionTimer();
	}
	pendingSeekValue = ui->slider->value();
	scrubTimer.start(100);
}

void MediaControls::AbsoluteSliderMoved(int value)
{
	if (scrubTimer.isActive()) {
		pendingSeekValue = value;
		UpdateLabels(value);
	}
	ui->slider->setValue(value);
}

void MediaControls::SeekTimerCallback()
{
	if (pendingSeekValue == appliedSeekValue)
		return;
	if (OBSSource source = CurrentSource())
		obs_source_media_set_time(source, SliderValueToTime(pendingSeekValue));
	appliedSeekValue = pendingSeekValue;
}

void MediaControls::AbsoluteSliderReleased()
{
	OBSSource source = CurrentSource();
	if (!source)
		return;
	if (scrubTimer.isActive()) {
		scrubTimer.stop();
		if (pendingSeekValue != appliedSeekValue)
			obs_source_media_set_time(source, SliderValueToTime(pendingSeekValue));
		UpdateLabels(pendingSeekValue);
		pendingSeekValue = -1;
		appliedSeekValue = -1;
	}
	if (!wasPausedBeforeScrub) {
		PlayMedia();
		StartPositionTimer();
	}
}

void MediaControls::AbsoluteSliderHovered(int value)
{
	QToolTip::showText(QCursor::pos(), FormatClockTime(int(SliderValueToTime(value) / 1000)), this);
}
