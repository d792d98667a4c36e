/*
 * Builds one mixer strip and keeps it in step with its audio source. The slider, mute box and
 * monitoring switch write to the source, and volume and mute changes also go on the undo stack as
 * closures that find the source again by uuid. Changes made elsewhere arrive in the static
 * callbacks and update the widgets without being written back. The strip owns its fader and volume
 * meter, so the destructor unhooks the callbacks before it frees either.
 */
#include "volume-control.hpp"

#include "app-access.hpp"
#include "frontend-api/OBSFrontendCallbacks.h"
#include "locale.hpp"
#include "obs-app.hpp"
#include "undo-stack.hpp"
#include "volume-meter.hpp"
#include "window-basic-main-handle.hpp"

#include <host-api/frontend-events.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOSwitchButton.h>
#include <obs-compat/obs-compat.h>

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

#include <obs-audio-controls.h>

namespace {

// Slider steps for a fader deflection of 0 to 1, so 2048 stands for 0.5. VolumeChanged multiplies
// by its own 4096.0, and the two must stay equal.
constexpr int k_slider_max = 4096;
// Each volume change restarts this wait, so a steady drag logs one line after its last move.
constexpr int k_log_delay_ms = 300;
// Event 3 comes in and makes OnFrontendEvent reread the source; event 4 goes out from
// MonitorStateChange. A strip does not react to its own event.
constexpr int k_host_event_monitoring_changed_elsewhere = 3;
constexpr int k_host_event_monitoring_switched = 4;

// An untranslated key has no %1 to fill.
QString named_text(const char *key, const QString &name)
{
	const QString text = lookup_text(key);
	return text.contains(QLatin1String("%1")) ? text.arg(name) : text;
}

OBSSourceAutoRelease source_by_uuid(const std::string &uuid)
{
	return obs_get_source_by_uuid(uuid.c_str());
}

// Both closures get the uuid back as their argument. Without an undo stack the change still stands
// but is not recorded.
void record_undo(const QString &name, const undo_redo_callback &undo, const undo_redo_callback &redo,
		 const std::string &uuid, bool repeatable)
{
	if (undo_stack *undo_actions = main_window_undo_stack(main_window()))
		undo_actions->add_action(name, undo, redo, uuid, uuid, repeatable);
}

} // namespace

// A three-state QCheckBox would step through the partial state on clicks. Here a click cannot
// reach it: only code sets it, for an unassigned source.
void MuteCheckBox::nextCheckState()
{
	setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

VolumeSlider::VolumeSlider(obs_fader_t *fader, Qt::Orientation orientation, QWidget *parent)
	: AbsoluteSlider(orientation, parent), fad(fader)
{
}

// The comparison is strict: -96.0 still reads "-96.0 dB", while -96.1 and minus infinity read
// "-inf dB".
QString VolControl::VolumeText(float db)
{
	if (db < -96.0f)
		return QStringLiteral("-inf dB");
	return QString::number(db, 'f', 1) + QStringLiteral(" dB");
}

// The mask keeps the six track bits of libobs, so a mixer value of 0x40 counts as no track and
// 0x01 as one. A source that is only monitored is heard without a track, so it does not count as
// unassigned.
bool VolControl::Unassigned(obs_source_t *source)
{
	return (obs_source_get_audio_mixers(source) & 0x3F) == 0 &&
	       obs_source_get_monitoring_type(source) != OBS_MONITORING_TYPE_MONITOR_ONLY;
}

VolControl::VolControl(OBSSource source_, bool showConfig, bool vertical_)
	: source(std::move(source_)), fader(obs_fader_create(OBS_FADER_LOG)),
	  volmeter(obs_volmeter_create(OBS_FADER_LOG)), vertical(vertical_)
{
	logTimer = new QTimer(this);
	// A coarse timer may fire up to 5% early.
	logTimer->setTimerType(Qt::PreciseTimer);

	nameLabel = new QLabel(this);
	volLabel = new QLabel(this);
	muteBox = new MuteCheckBox(this);
	muteBox->setTristate(true);
	volLabel->setObjectName(QStringLiteral("volLabel"));
	volLabel->setAlignment(Qt::AlignCenter);
	// Has no parent yet, like the meter and slider below; setLayout in the build methods makes
	// them children of the strip.
	monitorSwitch = new VTOSwitchButton();
	nameLabel->setObjectName(QStringLiteral("nameLabel"));
	// Presses on the texts belong to the strip (the containers drag it).
	nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
	volLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
	installEventFilter(this);
	setAttribute(Qt::WA_StyledBackground);
	vto_set_css(this, {QStringLiteral("VTOAudioMixer")});

	vto_frontend_add_event_callback(OnFrontendEvent, this);
	const QString sourceName = QString::fromUtf8(obs_source_get_name(source));
	setObjectName(sourceName);

	if (showConfig) {
		configButton = new QPushButton(this);
		configButton->setProperty("themeID", "menuIconSmall");
		configButton->setAutoDefault(false);
		configButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
		configButton->setAccessibleName(named_text("VolControl.Properties", sourceName));
		configButton->setObjectName(QStringLiteral("volumeMenuButton"));
		connect(configButton, &QPushButton::clicked, this, &VolControl::ConfigClicked);
	}

	// The meter must exist before the callbacks are registered, as OnMeterLevels uses it without a
	// null check.
	meter = new VolumeMeter(nullptr, volmeter, vertical);
	slider = new VolumeSlider(fader, vertical ? Qt::Vertical : Qt::Horizontal);
	slider->setLayoutDirection(Qt::LeftToRight);
	meter->setFocusProxy(slider);
	if (vertical)
		BuildVerticalLayout(showConfig);
	else
		BuildHorizontalLayout(showConfig);

	// Comes after the layout, because the vertical one shrinks the font that the name is measured
	// with.
	RefreshNameLabel(sourceName);
	// The range is set before VolumeChanged fills in the value, which a smaller range would cut
	// off.
	slider->setMinimum(0);
	slider->setMaximum(k_slider_max);

	const bool muted = obs_source_muted(source);
	const bool unassigned = Unassigned(source);
	muteBox->setCheckState(muted ? Qt::Checked : unassigned ? Qt::PartiallyChecked : Qt::Unchecked);
	meter->muted = muted || unassigned;
	muteBox->setAccessibleName(named_text("VolControl.Mute", sourceName));

	// The callbacks hold a raw pointer to the strip, so each needs its removal in the destructor.
	obs_fader_add_callback(fader, OnFaderChanged, this);
	obs_volmeter_add_callback(volmeter, OnMeterLevels, this);
	signal_handler_t *handler = obs_source_get_signal_handler(source);
	sourceSignals.emplace_back(handler, "mute", OnSourceMute, this);
	sourceSignals.emplace_back(handler, "audio_mixers", OnMixersOrMonitoring, this);
	sourceSignals.emplace_back(handler, "audio_monitoring", OnMixersOrMonitoring, this);
	sourceSignals.emplace_back(handler, "rename", OnSourceRename, this);

	connect(slider, &QSlider::valueChanged, this, &VolControl::SliderChanged);
	// clicked comes from the user's clicks and not from setCheckState, so ApplyMuteState does not
	// end up in SetMuted.
	connect(muteBox, &QCheckBox::clicked, this, &VolControl::SetMuted);

	RefreshMonitorSwitch(obs_source_get_monitoring_type(source));
	monitorSwitch->setObjectName(QStringLiteral("volumeMonitorCheck"));
	connect(monitorSwitch, &VTOSwitchButton::stateChanged, this, &VolControl::MonitorStateChange);

	obs_fader_attach_source(fader, source);
	obs_volmeter_attach_source(volmeter, source);
	VolumeChanged();

	setProperty("vertical", vertical);
	vto_flush_style(this);
	// VolumeChanged has already started the timer, but it cannot fire before the event loop runs
	// again, so the starting volume is logged once too.
	logTimer->setSingleShot(true);
	connect(logTimer, &QTimer::timeout, this, &VolControl::LogVolume);
}

// Whatever can call into the strip is cut off first; the objects those calls use are freed after
// that.
VolControl::~VolControl()
{
	logTimer->stop();
	obs_fader_remove_callback(fader, OnFaderChanged, this);
	obs_volmeter_remove_callback(volmeter, OnMeterLevels, this);
	vto_frontend_remove_event_callback(OnFrontendEvent, this);
	sourceSignals.clear();
	if (openMenu)
		openMenu->close();
	// The meter holds the volume meter: it goes first.
	delete meter;
	meter = nullptr;
	obs_volmeter_destroy(volmeter);
	obs_fader_destroy(fader);
}

void VolControl::BuildHorizontalLayout(bool showConfig)
{
	auto *textRow = new QHBoxLayout;
	textRow->setAlignment(Qt::AlignLeft);
	textRow->setContentsMargins(0, 0, 0, 0);
	textRow->setSpacing(5);
	auto *separator = new QLabel(this);
	separator->setObjectName(QStringLiteral("volumeSperatorLabel"));
	textRow->addWidget(nameLabel);
	textRow->addWidget(separator);
	textRow->addWidget(volLabel);

	auto *switchRow = new QHBoxLayout;
	switchRow->setAlignment(Qt::AlignRight);
	switchRow->setContentsMargins(15, 0, 0, 2);
	switchRow->setSpacing(0);
	switchRow->addWidget(monitorSwitch);

	auto *topRow = new QHBoxLayout;
	topRow->setContentsMargins(0, 0, 12, 8);
	topRow->setSpacing(0);
	topRow->addLayout(textRow);
	topRow->addLayout(switchRow);

	auto *bottomRow = new QHBoxLayout;
	bottomRow->setContentsMargins(0, 3, 0, 0);
	bottomRow->setSpacing(10);
	bottomRow->addWidget(slider);
	bottomRow->addWidget(muteBox);
	if (showConfig)
		bottomRow->addWidget(configButton);

	auto *mainLayout = new QVBoxLayout;
	mainLayout->setContentsMargins(12, 4, 0, 13);
	mainLayout->setSpacing(0);
	mainLayout->addLayout(topRow);
	mainLayout->addWidget(meter);
	mainLayout->addLayout(bottomRow);
	setLayout(mainLayout);
}

void VolControl::BuildVerticalLayout(bool showConfig)
{
	auto *nameBox = new QVBoxLayout;
	nameBox->setContentsMargins(0, 0, 0, 0);
	nameBox->setSpacing(2);
	nameLabel->setAlignment(Qt::AlignCenter);
	nameBox->addWidget(nameLabel);
	nameBox->addWidget(volLabel);

	auto *switchRow = new QHBoxLayout;
	switchRow->setAlignment(Qt::AlignCenter);
	switchRow->setContentsMargins(0, 0, 0, 0);
	switchRow->setSpacing(0);
	switchRow->addWidget(monitorSwitch);

	auto *meterRow = new QHBoxLayout;
	meterRow->setAlignment(Qt::AlignCenter);
	meterRow->setContentsMargins(0, 0, 0, 0);
	meterRow->setSpacing(6);
	meterRow->addWidget(meter);
	meterRow->addWidget(slider);

	auto *buttonRow = new QHBoxLayout;
	buttonRow->setAlignment(Qt::AlignCenter);
	buttonRow->setContentsMargins(0, 0, 0, 0);
	buttonRow->setSpacing(13);
	buttonRow->addWidget(muteBox);
	buttonRow->addItem(new QSpacerItem(3, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
	if (showConfig) {
		buttonRow->addItem(new QSpacerItem(3, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
		buttonRow->addWidget(configButton);
	}

	auto *mainLayout = new QVBoxLayout;
	mainLayout->setContentsMargins(0, 6, 0, 10);
	mainLayout->setSpacing(10);
	mainLayout->addLayout(nameBox);
	mainLayout->addLayout(switchRow);
	mainLayout->addLayout(meterRow);
	mainLayout->addLayout(buttonRow);
	setLayout(mainLayout);

	slider->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	meter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	QFont font = nameLabel->font();
	font.setPointSizeF(font.pointSizeF() * 0.8);
	nameLabel->setFont(font);
	setMinimumHeight(246);
	setFixedWidth(120);
}

void VolControl::EnableSlider(bool enabled)
{
	slider->setEnabled(enabled);
	vto_flush_style(this);
}

void VolControl::SetMeterDecayRate(qreal rate)
{
	meter->setProperty("peakDecayRate", rate);
}

void VolControl::SetPeakMeterType(int type)
{
	meter->ApplyPeakMeterType(type);
}

void VolControl::RefreshMeterColors()
{
	// Writing each colour again lets the accessibility override decide anew.
	meter->setBackgroundNominalColor(meter->getBackgroundNominalColor());
	meter->setBackgroundWarningColor(meter->getBackgroundWarningColor());
	meter->setBackgroundErrorColor(meter->getBackgroundErrorColor());
	meter->setForegroundNominalColor(meter->getForegroundNominalColor());
	meter->setForegroundWarningColor(meter->getForegroundWarningColor());
	meter->setForegroundErrorColor(meter->getForegroundErrorColor());
}

void VolControl::SetPressedMark(bool pressed)
{
	setProperty("pressed", pressed);
	vto_flush_style(nameLabel);
	vto_flush_style(volLabel);
}

// An unset property also reads as false. The isValid check lets a first call with false through,
// so that the property gets written.
void VolControl::SetHoverMark(bool hover)
{
	// Mouse moves repeat it; re-polishing costs more than the check.
	if (property("hover").toBool() == hover && property("hover").isValid())
		return;
	setProperty("hover", hover);
	vto_flush_style(this);
	vto_flush_style(meter);
}

// Keeps the full name apart from the shown one, so that a later resize can shorten it anew. A
// horizontal strip sets 148 pixels aside: at a width of 348, a name wider than 200 gets an
// ellipsis and a tooltip.
void VolControl::RefreshNameLabel(const QString &name)
{
	fullName = name;
	const int available = width() - (vertical ? 20 : 148);
	const QFontMetrics metrics(nameLabel->font());
	if (metrics.horizontalAdvance(fullName) > available) {
		nameLabel->setText(metrics.elidedText(fullName, Qt::ElideRight, available));
		nameLabel->setToolTip(fullName);
	} else {
		nameLabel->setText(fullName);
		nameLabel->setToolTip(QString());
	}
}

// Reads the fader and not the slider, so a volume set elsewhere is not rounded to a slider step.
void VolControl::updateText()
{
	volLabel->setText(VolumeText(obs_fader_get_db(fader)));
	const char *key = obs_source_muted(source) ? "VolControl.SliderMuted" : "VolControl.SliderUnmuted";
	slider->setAccessibleName(named_text(key, QString::fromUtf8(obs_source_get_name(source))));
}

// Turns the step into a deflection: 1024 becomes 0.25. The volume is read before and after the
// change, and these two values are what undo and redo restore.
void VolControl::SliderChanged(int vol)
{
	const float prev = obs_source_get_volume(source);
	obs_fader_set_deflection(fader, static_cast<float>(static_cast<float>(vol) * (1.0 / k_slider_max)));
	updateText();
	const float next = obs_source_get_volume(source);

	// The undo entry may outlive the strip and the source, hence no pointer. If the source is
	// gone, the closures do nothing.
	const std::string uuid = obs_source_get_uuid(source);
	auto setVolume = [](float volume) {
		return [volume](const std::string &data) {
			if (OBSSourceAutoRelease found = source_by_uuid(data))
				obs_source_set_volume(found, volume);
		};
	};
	record_undo(named_text("Undo.Volume.Change", QString::fromUtf8(obs_source_get_name(source))), setVolume(prev),
		    setVolume(next), uuid, true);
	logTimer->start(k_log_delay_ms);
}

// Undo reaches the slider this way too: the closure sets the source's volume, the fader reports it
// and OnFaderChanged calls this.
void VolControl::VolumeChanged()
{
	if (vto_get_app_exiting())
		return;
	{
		// Unblocked, setValue would run SliderChanged, which writes the volume back in whole
		// slider steps and records another undo action.
		const QSignalBlocker blocker(slider);
		slider->setValue(static_cast<int>(static_cast<double>(obs_fader_get_deflection(fader)) * 4096.0));
	}
	updateText();
	logTimer->start(k_log_delay_ms);
}

// The percentage is of slider travel and is cut, not rounded: 2048 logs 50, 4095 logs 99.
void VolControl::LogVolume()
{
	const int range = slider->maximum() - slider->minimum();
	if (range <= 0)
		return;
	const int percent = static_cast<int>(static_cast<double>(slider->value()) / range * 100.0);
	blog(LOG_INFO, "Audio source:'%s'(%p) volume changed: %d%%", obs_source_get_name(source),
	     static_cast<void *>(source.Get()), percent);
}

// The signal's bool is ignored because it is true for both checked and partially checked;
// checkState tells them apart.
void VolControl::SetMuted(bool)
{
	const bool muted = muteBox->checkState() == Qt::Checked;
	const bool prev = obs_source_muted(source);
	// The "mute" signal comes back through VolumeMuted, which turns the box partial if the source
	// is now unmuted but unassigned.
	obs_source_set_muted(source, muted);

	auto setMute = [](bool mute) {
		return [mute](const std::string &data) {
			if (OBSSourceAutoRelease found = source_by_uuid(data))
				obs_source_set_muted(found, mute);
		};
	};
	const char *key = muted ? "Undo.Volume.Mute" : "Undo.Volume.Unmute";
	record_undo(named_text(key, QString::fromUtf8(obs_source_get_name(source))), setMute(prev), setMute(muted),
		    obs_source_get_uuid(source), false);
}

// Muted comes before unassigned: a muted source with no track shows as checked, an unmuted one as
// partial. VolumeMuted asks for the warning, while a change of tracks or monitoring passes false
// and stays quiet.
void VolControl::ApplyMuteState(bool muted, bool warn)
{
	const bool unassigned = Unassigned(source);
	const Qt::CheckState state = muted ? Qt::Checked : unassigned ? Qt::PartiallyChecked : Qt::Unchecked;
	if (muteBox->checkState() != state)
		muteBox->setCheckState(state);
	if (!muted && !unassigned) {
		meter->muted = false;
		return;
	}
	meter->muted = true;
	if (warn && !muted && unassigned) {
		config_t *global = global_config();
		if (global && !config_get_bool(global, "General", "WarnedAboutUnassignedSources"))
			ShowUnassignedWarning(QString::fromUtf8(obs_source_get_name(source)));
	}
}

void VolControl::VolumeMuted(bool muted)
{
	if (vto_get_app_exiting())
		return;
	ApplyMuteState(muted, true);
}

void VolControl::MixersOrMonitoringChanged()
{
	ApplyMuteState(obs_source_muted(source), false);
}

// The dialog runs from a queued call, so it does not open inside the signal handling that asked
// for it. The closure holds just the name, so the strip may go first.
void VolControl::ShowUnassignedWarning(const QString &name)
{
	config_t *global = global_config();
	auto *app = App();
	if (!global || !app || config_get_bool(global, "General", "WarnedAboutUnassignedSources"))
		return;
	const VoidFunc work = [name] {
		config_t *config = global_config();
		if (!config)
			return;
		const VTOAlertView::Result result = VTOAlertView::information(
			main_window_widget(main_window()), lookup_text("Alert.Title"),
			named_text("audio.mixer.unassigned.warning.text", name), lookup_text("DoNotShowAgain"), false,
			QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		// Unless the box was ticked, the next unmuting of an unassigned source warns again.
		if (!result.checkBoxChecked)
			return;
		config_set_bool(config, "General", "WarnedAboutUnassignedSources", true);
		config_save_safe(config, "tmp", nullptr);
	};
	QMetaObject::invokeMethod(app, "Exec", Qt::QueuedConnection, Q_ARG(VoidFunc, work));
}

// Without the blocker, MonitorStateChange would take this for the user's choice and set a
// monitor-only source to monitor and output.
void VolControl::RefreshMonitorSwitch(int type)
{
	const QSignalBlocker blocker(monitorSwitch);
	switch (type) {
	case OBS_MONITORING_TYPE_NONE:
		monitorSwitch->setChecked(false);
		monitorSwitch->setToolTip(lookup_text("audio.mixer.monitor.on"));
		break;
	case OBS_MONITORING_TYPE_MONITOR_ONLY:
	case OBS_MONITORING_TYPE_MONITOR_AND_OUTPUT:
		monitorSwitch->setChecked(true);
		monitorSwitch->setToolTip(lookup_text("audio.mixer.monitor.off"));
		break;
	default:
		break;
	}
}

void VolControl::MonitorStateChange(int state)
{
	QString text;
	switch (state) {
	case Qt::Unchecked:
		obs_source_set_monitoring_type(source, OBS_MONITORING_TYPE_NONE);
		monitorSwitch->setToolTip(lookup_text("audio.mixer.monitor.on"));
		text = QStringLiteral("none");
		break;
	case Qt::PartiallyChecked:
		monitorSwitch->setToolTip(lookup_text("audio.mixer.monitor.off"));
		text = QStringLiteral("monitor only");
		break;
	case Qt::Checked:
		obs_source_set_monitoring_type(source, OBS_MONITORING_TYPE_MONITOR_AND_OUTPUT);
		monitorSwitch->setToolTip(lookup_text("audio.mixer.monitor.off"));
		text = QStringLiteral("monitor and output");
		break;
	default:
		break;
	}

	if (OBSFrontendCallbacks *api = main_window_api(main_window()))
		api->dispatchHostEvent(k_host_event_monitoring_switched, {});
	const QString line = QStringLiteral("[%1 : %2] monitoring control: %3")
				     .arg(QString::fromUtf8(obs_source_get_id(source)),
					  QString::fromUtf8(obs_source_get_name(source)), text);
	blog(LOG_INFO, "%s", line.toUtf8().constData());
}

bool VolControl::eventFilter(QObject *watched, QEvent *event)
{
	switch (event->type()) {
	case QEvent::Enter:
	case QEvent::MouseMove:
		SetHoverMark(true);
		break;
	case QEvent::Leave:
		SetHoverMark(false);
		break;
	case QEvent::Resize:
		if (watched == this) {
			// The name is fitted again in a deferred call, which checks the id once more because
			// the strip may be gone by then.
			const quint64 id = vto_get_qobject_id(this);
			if (vto_check_qobject_id(this, id)) {
				vto_async_invoke(this, [this, id] {
					if (vto_get_app_exiting() || !vto_check_qobject_id(this, id))
						return;
					RefreshNameLabel(fullName);
				});
			}
			return true;
		}
		break;
	default:
		break;
	}
	return QFrame::eventFilter(watched, event);
}

void VolControl::OnFaderChanged(void *data, float)
{
	if (vto_get_app_exiting())
		return;
	QMetaObject::invokeMethod(static_cast<VolControl *>(data), "VolumeChanged", Qt::AutoConnection);
}

// Levels are not handed to the UI thread: PushLevels stores them under the meter's mutex, and the
// meter's timer draws them later.
void VolControl::OnMeterLevels(void *data, const float magnitude[MAX_AUDIO_CHANNELS],
			       const float peak[MAX_AUDIO_CHANNELS], const float inputPeak[MAX_AUDIO_CHANNELS])
{
	if (vto_get_app_exiting())
		return;
	static_cast<VolControl *>(data)->meter->PushLevels(magnitude, peak, inputPeak);
}

// The parameters last only as long as the signal, so the value is copied out before a possibly
// queued call.
void VolControl::OnSourceMute(void *data, calldata_t *params)
{
	const bool muted = calldata_bool(params, "muted");
	if (vto_get_app_exiting())
		return;
	QMetaObject::invokeMethod(static_cast<VolControl *>(data), "VolumeMuted", Qt::AutoConnection,
				  Q_ARG(bool, muted));
}

// Queued even on the UI thread: MixersOrMonitoringChanged reads the source itself, and libobs can
// send these signals before it stores the new value.
void VolControl::OnMixersOrMonitoring(void *data, calldata_t *)
{
	QMetaObject::invokeMethod(static_cast<VolControl *>(data), "MixersOrMonitoringChanged", Qt::QueuedConnection);
}

void VolControl::OnSourceRename(void *data, calldata_t *params)
{
	if (vto_get_app_exiting())
		return;
	auto *strip = static_cast<VolControl *>(data);
	const QString name = QString::fromUtf8(calldata_string(params, "new_name"));
	// Direct on the main thread, queued from any other.
	QMetaObject::invokeMethod(
		strip, [strip, name] { strip->RefreshNameLabel(name); }, Qt::AutoConnection);
}

// Takes the type from the source, not from the event's parameters.
void VolControl::OnFrontendEvent(int event, const QVariantList &, void *data)
{
	if (event != k_host_event_monitoring_changed_elsewhere || vto_get_app_exiting())
		return;
	auto *strip = static_cast<VolControl *>(data);
	strip->RefreshMonitorSwitch(obs_source_get_monitoring_type(strip->source));
}
