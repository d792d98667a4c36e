/*
 * Connects a row of transport widgets to one source. Clicks go out as libobs media calls or as
 * private-data messages with a "method" key, and the play, pause and repeat looks follow the
 * source's own notifications. Those arrive through libobs's global signal and are queued to the
 * widget's thread before they touch any control. Call SetSource first and then UpdateControls,
 * because binding a source does not redraw the strip. Dragging the slider is a small state machine
 * over seekTimer, seekValue, lastSeekValue, isSeeking and wasPaused.
 */
#include "VTOBgmControlsView.h"

#include "VTOBgmClock.h"
#include "VTOBgmMedia.h"
#include "VTOBgmSharedStore.h"

#include "absolute-slider.hpp"
#include "locale.hpp"

#include <libobs-vto/private-data.h>
#include <libwidgetkit/VTODelayResponseButton.h>
#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// SliderValueToTime multiplies by 0.0009765625, which is 1/1024, so this maximum and that factor
// must change together.
constexpr int k_strip_slider_max = 1024;

// Builds a request, lets fill add its arguments and hands it to the source. fill runs before this
// returns, so its lambda may capture locals by reference.
void sendStripMethod(obs_source_t *source, const char *method, const std::function<void(obs_data_t *)> &fill)
{
	OBSDataAutoRelease data = obs_data_create();
	obs_data_set_string(data, "method", method);
	fill(data);
	vto_source_set_private_data(source, data);
}

} // namespace

VTOBgmControlsBase::VTOBgmControlsBase(QWidget *parent) : QWidget(parent)
{
	// Queued, so a tick can still be delivered after seekTimer has been stopped; SeekTimerCallback
	// must tolerate that.
	connect(&seekTimer, &QTimer::timeout, this, &VTOBgmControlsBase::SeekTimerCallback, Qt::QueuedConnection);
}

VTOBgmControlsBase::~VTOBgmControlsBase()
{
	seekTimer.stop();
	// No callback may run once this returns: libobs holds the signal while calling.
	signalConnections.clear();
	boundSource = nullptr;
	weakSource = nullptr;
}

// Rebinds the strip, or unbinds it when source is null. The old connection goes first, so no
// notification is handled while the two source fields change, and the new one is made only once
// both are set.
void VTOBgmControlsBase::SetSource(OBSSource source)
{
	signalConnections.clear();
	if (!source) {
		boundSource = nullptr;
		weakSource = nullptr;
		return;
	}
	weakSource = OBSGetWeakRef(source);
	boundSource = source.Get();
	// The global handler reports notifications of all sources, which is why OnSourceNotify
	// compares each one with boundSource.
	signalConnections.emplace_back(obs_get_signal_handler(), "source_notify", &VTOBgmControlsBase::OnSourceNotify,
				       this);
}

// Gives a strong reference for the length of one operation, or null once the source is gone. The
// strip itself holds only a weak one, so it does not keep a removed source alive.
OBSSource VTOBgmControlsBase::GetSource() const
{
	return OBSGetStrongRef(weakSource);
}

// Maps a slider position to milliseconds: 512 on a song of 180000 ms is 180000 * 512/1024 = 90000.
// Without a source the answer is 0.
int64_t VTOBgmControlsBase::SliderValueToTime(int value) const
{
	OBSSource source = GetSource();
	if (!source)
		return 0;
	const float duration = static_cast<float>(obs_source_media_get_duration(source));
	return static_cast<int64_t>(duration * (static_cast<float>(value) * 0.0009765625f));
}

// Runs on whichever thread raised the signal, so it touches no widget and only queues a call to a
// slot by name.
void VTOBgmControlsBase::OnSourceNotify(void *data, calldata_t *calldata)
{
	auto *strip = static_cast<VTOBgmControlsBase *>(data);
	auto *source = static_cast<obs_source_t *>(calldata_ptr(calldata, "source"));
	if (!strip || !source || source != strip->boundSource.load())
		return;
	const int message = static_cast<int>(calldata_int(calldata, "message"));
	const int subCode = static_cast<int>(calldata_int(calldata, "sub_code"));
	switch (message) {
	// For this message sub_code carries the media state; for the next two it carries the loop flag
	// and the play mode.
	case 22:
		QMetaObject::invokeMethod(strip, "OnMediaStateChanged", Qt::QueuedConnection,
					  Q_ARG(obs_media_state, obs_media_state(subCode)));
		break;
	case 23:
		QMetaObject::invokeMethod(strip, "OnMediaLoopStateChanged", Qt::QueuedConnection,
					  Q_ARG(bool, subCode != 0));
		break;
	case 24:
		QMetaObject::invokeMethod(strip, "OnMediaModeStateChanged", Qt::QueuedConnection, Q_ARG(int, subCode));
		break;
	default:
		break;
	}
}

void VTOBgmControlsBase::OnLoopButtonClicked(bool checked)
{
	if (OBSSource source = GetSource())
		sendStripMethod(source, "bgm_loop", [&](obs_data_t *d) { obs_data_set_bool(d, "is_loop", checked); });
}

void VTOBgmControlsBase::OnPreButtonClicked()
{
	if (OBSSource source = GetSource())
		vto::bgm::Media().previous(source);
}

void VTOBgmControlsBase::OnNextButtonClicked()
{
	if (OBSSource source = GetSource())
		vto::bgm::Media().next(source);
}

void VTOBgmControlsBase::OnMediaLoopStateChanged(bool) {}
void VTOBgmControlsBase::SetControlsDisabled(bool) {}
void VTOBgmControlsBase::ShowPlayingState() {}
void VTOBgmControlsBase::ShowPausedState() {}
void VTOBgmControlsBase::SetSliderPos() {}

// Turns a media state into a look through the virtual hooks. Opening and buffering leave the strip
// as it is, while a state without its own case, such as stopped or ended, disables it.
void VTOBgmControlsBase::OnMediaStateChanged(obs_media_state state)
{
	switch (state) {
	case OBS_MEDIA_STATE_PLAYING: {
		OBSSource source = GetSource();
		if (!source) {
			SetControlsDisabled(true);
			break;
		}
		// The same object is question and answer: the source fills "music" in reply. Playing with
		// no music there disables the strip. An unset string reads as "" and not null, so looking
		// at its first character is valid.
		OBSDataAutoRelease request = obs_data_create();
		obs_data_set_string(request, "method", "get_current_url");
		vto_source_get_private_data(source, request);
		if (*obs_data_get_string(request, "music"))
			ShowPlayingState();
		else
			SetControlsDisabled(true);
		break;
	}
	case OBS_MEDIA_STATE_PAUSED:
		ShowPausedState();
		break;
	case OBS_MEDIA_STATE_OPENING:
	case OBS_MEDIA_STATE_BUFFERING:
		break;
	default:
		SetControlsDisabled(true);
		break;
	}
}

// Only sends the command. The button's look changes later, when the source reports its new state.
void VTOBgmControlsBase::OnPlayButtonClicked()
{
	OBSSource source = GetSource();
	if (!source)
		return;
	switch (vto::bgm::Media().get_state(source)) {
	case OBS_MEDIA_STATE_NONE:
	case OBS_MEDIA_STATE_STOPPED:
	case OBS_MEDIA_STATE_ENDED:
		vto::bgm::Media().restart(source);
		break;
	case OBS_MEDIA_STATE_PLAYING:
		// The flag means pause: true pauses a playing source, false resumes a paused one.
		vto::bgm::Media().play_pause(source, true);
		break;
	case OBS_MEDIA_STATE_PAUSED:
		vto::bgm::Media().play_pause(source, false);
		break;
	default:
		break;
	}
}

// Begins a seek. A playing source is paused for the drag, and wasPaused records whether releasing
// the slider should resume it.
void VTOBgmControlsBase::OnMediaSliderClicked()
{
	OBSSource source = GetSource();
	if (!source)
		return;
	const obs_media_state state = vto::bgm::Media().get_state(source);
	if (state == OBS_MEDIA_STATE_PLAYING) {
		wasPaused = false;
		vto::bgm::Media().play_pause(source, true);
		StopSliderPlayingTimer();
	} else if (state == OBS_MEDIA_STATE_PAUSED) {
		wasPaused = true;
	}
	// Makes the view's ShowPausedState ignore the pause caused by the drag, so the play button
	// does not flicker to "play".
	isSeeking = true;
	// Limits seeking to one set_time per 100 dock milliseconds, however fast the slider moves.
	seekTimer.start(vto::bgm::Clock::Interval(100));
}

// Ends the seek and sends the last position if no tick has sent it yet. If a tick sent 512 and the
// handle is let go at 600, 600 is sent here; let go at 512, nothing more is sent.
void VTOBgmControlsBase::OnMediaSliderReleased()
{
	OBSSource source = GetSource();
	if (!source)
		return;
	if (seekTimer.isActive()) {
		isSeeking = false;
		seekTimer.stop();
		if (seekValue != lastSeekValue)
			vto::bgm::Media().set_time(source, SliderValueToTime(seekValue));
		// Equal values mean nothing is pending, so a tick still queued at this point does nothing.
		seekValue = lastSeekValue = -1;
	}
	if (!wasPaused) {
		vto::bgm::Media().play_pause(source, false);
		StartSliderPlayingTimer();
	}
}

// Only remembers the position; SeekTimerCallback or the release sends it. Moves outside a seek are
// dropped.
void VTOBgmControlsBase::OnMediaSliderMoved(int val)
{
	if (seekTimer.isActive())
		seekValue = val;
}

void VTOBgmControlsBase::SeekTimerCallback()
{
	if (seekValue == lastSeekValue)
		return;
	if (OBSSource source = GetSource())
		vto::bgm::Media().set_time(source, SliderValueToTime(seekValue));
	lastSeekValue = seekValue;
}

// An active timer is left alone, since starting it again would restart its interval and delay the
// next update.
void VTOBgmControlsBase::StartSliderPlayingTimer()
{
	if (!sliderPlayingTimer->isActive())
		sliderPlayingTimer->start(vto::bgm::Clock::Interval(1000));
}

void VTOBgmControlsBase::StopSliderPlayingTimer()
{
	if (sliderPlayingTimer->isActive())
		sliderPlayingTimer->stop();
}

// Builds the widgets, all owned through Qt parents, and connects them to this class's slots,
// several of which hide base slots of the same name.
VTOBgmControlsView::VTOBgmControlsView(QWidget *parent) : VTOBgmControlsBase(parent)
{
	setObjectName("VTOBgmControlsView");
	vto_add_css(this, {"VTOBgmControlsView"});
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(5);
	layout->setAlignment(Qt::Alignment(5));

	loopBtn = new QRadioButton(this);
	loopBtn->setObjectName("loopBtn");
	loopBtn->setToolTip(lookup_text("Bgm.Repeat"));
	// Qt emits clicked for the user's action but not for setChecked, so showing a reported loop
	// state does not send bgm_loop back.
	connect(loopBtn, &QRadioButton::clicked, this, &VTOBgmControlsView::OnLoopButtonClicked);

	modeBtn = new QPushButton(this);
	modeBtn->setObjectName("modeBtn");
	modeBtn->setToolTip(lookup_text("Bgm.Shuffle"));
	vto_flush_style(modeBtn, "playMode", "random");
	connect(modeBtn, &QPushButton::clicked, this, &VTOBgmControlsView::OnModeButtonClicked);

	preBtn = new VTODelayResponseButton(this);
	preBtn->setObjectName("preBtn");
	preBtn->setToolTip(lookup_text("Bgm.Previous"));
	preBtn->SetDelayMs(200);
	connect(preBtn, &VTODelayResponseButton::buttonClicked, this, &VTOBgmControlsView::OnPreButtonClicked);

	playBtn = new QPushButton(this);
	playBtn->setObjectName("playBtn");
	connect(playBtn, &QPushButton::clicked, this, &VTOBgmControlsView::OnPlayButtonClicked);

	nextBtn = new VTODelayResponseButton(this);
	nextBtn->setObjectName("nextBtn");
	nextBtn->setToolTip(lookup_text("Bgm.Next"));
	nextBtn->SetDelayMs(200);
	connect(nextBtn, &VTODelayResponseButton::buttonClicked, this, &VTOBgmControlsView::OnNextButtonClicked);

	auto *timeWidget = new QWidget(this);
	auto *timeLayout = new QHBoxLayout(timeWidget);
	timeLayout->setContentsMargins(0, 0, 0, 0);
	timeLayout->setSpacing(5);
	currentTimeLabel = new QLabel("00:00", timeWidget);
	currentTimeLabel->setObjectName("currentTimeLabel");
	auto *slash = new QLabel("/", timeWidget);
	slash->setObjectName("timeLabel");
	durationLabel = new QLabel("00:00", timeWidget);
	durationLabel->setObjectName("durationLabel");
	timeLayout->addWidget(currentTimeLabel);
	timeLayout->addWidget(slash);
	timeLayout->addWidget(durationLabel);

	playingSlider = new AbsoluteSlider(this);
	playingSlider->setObjectName("playingSlider");
	playingSlider->setOrientation(Qt::Horizontal);
	playingSlider->setMaximum(k_strip_slider_max);
	connect(playingSlider, &QSlider::sliderPressed, this, &VTOBgmControlsView::OnMediaSliderClicked);
	connect(playingSlider, &QSlider::sliderReleased, this, &VTOBgmControlsView::OnMediaSliderReleased);
	// Qt emits sliderMoved only while the handle is held down, so the setValue of the playing
	// timer does not count as a seek.
	connect(playingSlider, &QSlider::sliderMoved, this, &VTOBgmControlsView::OnMediaSliderMoved);

	layout->addWidget(preBtn);
	layout->addWidget(playBtn);
	layout->addWidget(nextBtn);
	layout->addWidget(loopBtn);
	layout->addWidget(modeBtn);
	layout->addSpacing(13);
	layout->addWidget(playingSlider);
	layout->addSpacing(5);
	layout->addWidget(timeWidget);
	layout->addSpacing(15);

	// Must exist before anything starts or stops it, which includes every path into
	// SetControlsDisabled(true).
	sliderPlayingTimer = new QTimer(this);
	connect(sliderPlayingTimer, &QTimer::timeout, this, &VTOBgmControlsView::SetSliderPos, Qt::QueuedConnection);
}

// Reads the present state of the source once, as notifications tell only of later changes.
void VTOBgmControlsView::UpdateControls()
{
	OBSSource source = GetSource();
	if (!source) {
		SetControlsDisabled(true);
		return;
	}
	SetSliderPos();
	OnMediaModeStateChanged(0);
	OnMediaStateChanged(obs_source_media_get_state(source));
}

void VTOBgmControlsView::OnLoopButtonClicked(bool checked)
{
	vto_flush_style(loopBtn, "pressed", checked);
	VTOBgmControlsBase::OnLoopButtonClicked(checked);
}

// Ignores its argument and reads "is_loop" from the private settings, so ShowPlayingState can pass
// any value. When the button already agrees, as after the user's own click, nothing is restyled.
void VTOBgmControlsView::OnMediaLoopStateChanged(bool)
{
	OBSSource source = GetSource();
	if (!source)
		return;
	OBSDataAutoRelease settings = obs_source_get_private_settings(source);
	const bool loop = obs_data_get_bool(settings, "is_loop");
	if (loop == loopBtn->isChecked())
		return;
	loopBtn->setChecked(loop);
	vto_flush_style(loopBtn, "pressed", loop);
}

// Mode 0 is playing in order; any other value shows as random. The field is set first because the
// lines below read it.
void VTOBgmControlsView::ShowMode(int newMode)
{
	mode = newMode;
	modeBtn->setToolTip(lookup_text(mode == 0 ? "Bgm.PlayInOrder" : "Bgm.Shuffle"));
	vto_flush_style(modeBtn, "playMode", mode == 0 ? "inOrder" : "random");
}

void VTOBgmControlsView::OnModeButtonClicked()
{
	// Switches before sending, as the lambda reads the new mode: from 1 to 0 it sends "play in
	// order" true and "random play" false.
	ShowMode(mode == 0 ? 1 : 0);
	if (OBSSource source = GetSource())
		sendStripMethod(source, "bgm_play_mode", [&](obs_data_t *d) {
			obs_data_set_bool(d, "play in order", mode == 0);
			obs_data_set_bool(d, "random play", mode == 1);
		});
}

// Ignores its argument too. An unset "play in order" reads as false and so gives random, the same
// as the field's initial value.
void VTOBgmControlsView::OnMediaModeStateChanged(int)
{
	OBSSource source = GetSource();
	if (!source || !modeBtn)
		return;
	OBSDataAutoRelease settings = obs_source_get_private_settings(source);
	ShowMode(obs_data_get_bool(settings, "play in order") ? 0 : 1);
}

void VTOBgmControlsView::OnMediaSliderClicked()
{
	// Set before the base starts the timer, so a press without a move still seeks: lastSeekValue
	// is -1 and therefore differs.
	seekValue = playingSlider->value();
	VTOBgmControlsBase::OnMediaSliderClicked();
}

void VTOBgmControlsView::OnMediaSliderMoved(int val)
{
	VTOBgmControlsBase::OnMediaSliderMoved(val);
	playingSlider->setValue(val);
}

// Refreshes times and slider from the source. At 45000 of 180000 ms it shows "00:45" and "03:00"
// and puts the slider at 1024 * 0.25 = 256.
void VTOBgmControlsView::SetSliderPos()
{
	OBSSource source = GetSource();
	if (!source)
		return;
	const float t = static_cast<float>(obs_source_media_get_time(source));
	const float d = static_cast<float>(obs_source_media_get_duration(source));
	// Before the first millisecond the labels and slider keep what they show.
	if (t < 1.0f)
		return;
	currentTimeLabel->setText(TimeText(static_cast<int>(t / 1000.0f)));
	durationLabel->setText(TimeText(static_cast<int>(d / 1000.0f)));
	// An unknown duration of 0 puts the slider at the start and avoids dividing by zero.
	playingSlider->setValue(d > 0 ? static_cast<int>(static_cast<float>(playingSlider->maximum()) * (t / d)) : 0);
}

// Disabling also clears the times and stops the refresh timer; enabling leaves both to the caller.
void VTOBgmControlsView::SetControlsDisabled(bool disable)
{
	if (disable) {
		StopSliderPlayingTimer();
		currentTimeLabel->setText("00:00");
		durationLabel->setText("00:00");
		playingSlider->setValue(0);
		vto_flush_style(currentTimeLabel, "playing", false);
	}
	for (QWidget *w : std::initializer_list<QWidget *>{playBtn, loopBtn, modeBtn, preBtn, nextBtn, playingSlider})
		w->setDisabled(disable);
	const char *text = disable ? "disable" : "enable";
	vto_flush_style(playingSlider, "enter", !disable);
	vto_flush_style(playBtn, "state", text);
	for (QWidget *w : std::initializer_list<QWidget *>{loopBtn, modeBtn, preBtn, nextBtn})
		vto_flush_style(w, "status", text);
}

void VTOBgmControlsView::ShowPlayingState()
{
	OnMediaLoopStateChanged(false);
	OnMediaModeStateChanged(0);
	StartSliderPlayingTimer();
	// Has to come before the play button's style below, because it sets the same "state" property
	// to "enable".
	SetControlsDisabled(false);
	wasPaused = false;
	// The property names what a click will do, so it is "pause" while playing.
	vto_flush_style(playBtn, "state", "pause");
	vto_flush_style(currentTimeLabel, "playing", true);
	playBtn->setToolTip(lookup_text("Bgm.Pause"));
}

void VTOBgmControlsView::ShowPausedState()
{
	if (isSeeking)
		return;
	StopSliderPlayingTimer();
	vto_flush_style(playBtn, "state", "play");
	playBtn->setToolTip(lookup_text("Bgm.Play"));
}
