#include "adv-audio-control.hpp"

#include "absolute-slider.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "qt-wrappers.hpp"
#include "window-basic-main.hpp"

#include "app-access.hpp"
#include "frontend-api/OBSFrontendCallbacks.h"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTODoubleSpinBox.h>
#include <libwidgetkit/VTOSpinBox.h>
#include <obs-compat/obs-compat.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <atomic>
#include <cmath>
#include <limits>

namespace {

constexpr uint32_t k_force_mono_flag = 2;
constexpr int k_monitoring_changed_event = 3;
std::atomic<int> g_monitoring_override{-1};

QString named_text(const char *key, obs_source_t *source)
{
	const QString text = lookup_text(key);
	const QString name = QString::fromUtf8(obs_source_get_name(source));
	return text.contains(QLatin1String("%1")) ? text.arg(name) : text;
}

// Undo and redo find the source again by its uuid.
template<typename T, typename Setter> undo_redo_callback apply(T value, Setter setter)
{
	return [value, setter](const std::string &uuid) {
		if (OBSSourceAutoRelease found = obs_get_source_by_uuid(uuid.c_str()))
			setter(found.Get(), value);
	};
}

template<typename T, typename Setter>
void record(const char *key, obs_source_t *source, T undo, T redo, Setter setter, bool repeatable)
{
	OBSBasic *main = main_window();
	if (!main)
		return;
	const char *uuid = obs_source_get_uuid(source);
	main->UndoStack().add_action(named_text(key, source), apply(undo, setter), apply(redo, setter),
				     uuid ? uuid : "", uuid ? uuid : "", repeatable);
}

const char *monitoring_name(int type)
{
	switch (type) {
	case OBS_MONITORING_TYPE_MONITOR_ONLY:
		return "monitor only";
	case OBS_MONITORING_TYPE_MONITOR_AND_OUTPUT:
		return "monitor and output";
	default:
		return "none";
	}
}

OBSAdvAudioCtrl *row_of(void *data)
{
	return static_cast<OBSAdvAudioCtrl *>(data);
}

// Direct on the row's thread, queued from libobs' threads.
template<typename T> void invoke(void *data, void (OBSAdvAudioCtrl::*slot)(T), T value)
{
	OBSAdvAudioCtrl *row = row_of(data);
	QMetaObject::invokeMethod(
		row, [row, slot, value] { (row->*slot)(value); }, Qt::AutoConnection);
}

void set_active_status(QLabel *label, bool active)
{
	label->setText(lookup_text(active ? "Basic.Stats.Status.Active" : "Basic.Stats.Status.Inactive"));
	set_theme_id(label, active ? QStringLiteral("error") : QString());
}

QWidget *hbox(int left, int top, int right, int bottom, int spacing = -1)
{
	auto *widget = new QWidget;
	auto *layout = new QHBoxLayout(widget);
	layout->setContentsMargins(left, top, right, bottom);
	if (spacing >= 0)
		layout->setSpacing(spacing);
	return widget;
}

} // namespace

bool adv_audio_monitoring_available()
{
	const int forced = g_monitoring_override.load();
	return forced < 0 ? obs_audio_monitoring_available() : forced != 0;
}

void adv_audio_set_monitoring_available_for_testing(int available)
{
	g_monitoring_override = available;
}

void setMixer(obs_source_t *source, int track, bool checked)
{
	const uint32_t prev = obs_source_get_audio_mixers(source);
	const uint32_t bit = 1u << track;
	const uint32_t next = checked ? (prev | bit) : (prev & ~bit);
	obs_source_set_audio_mixers(source, next);
	record("Undo.Mixers.Change", source, prev, next, obs_source_set_audio_mixers, false);
}

OBSAdvAudioCtrl::OBSAdvAudioCtrl(obs_source_t *source_) : source(source_)
{
	const QString sourceName = QString::fromUtf8(obs_source_get_name(source));
	const float volume = obs_source_get_volume(source);
	const uint32_t flags = obs_source_get_flags(source);
	const uint32_t mixers = obs_source_get_audio_mixers(source);
	const bool monitoring = adv_audio_monitoring_available();

	trackContainer = hbox(0, 0, 0, 0, 11);
	balanceContainer = hbox(0, 0, 0, 0);
	monoContainer = hbox(0, 0, 1, 0);
	monoContainer->setObjectName(QStringLiteral("monoContainer"));
	nameContainer = hbox(0, 0, 0, 0);
	nameLabel = new QLabel;
	nameLabel->setObjectName(QStringLiteral("nameLabel"));
	nameLabel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
	activeLabel = new QLabel;
	activeLabel->setObjectName(QStringLiteral("activeLabel"));
	activeLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
	volumeStack = new QStackedWidget;
	volumeStack->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
	volumePercent = new VTOSpinBox;
	volumePercent->setRange(0, 2000);
	volumePercent->setSuffix(QStringLiteral("%"));
	volumeDb = new VTODoubleSpinBox;
	volumeDb->setRange(-96.1, 26.0);
	volumeDb->setSingleStep(0.1);
	volumeDb->setDecimals(1);
	volumeDb->setSuffix(QStringLiteral(" dB"));
	forceMono = new VTOCheckBox;
	forceMono->setObjectName(QStringLiteral("forceMono"));
	forceMono->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	balanceSlider = new AbsoluteSlider(Qt::Horizontal);
	balanceSlider->setRange(0, 100);
	balanceSlider->setTickPosition(QSlider::TicksAbove);
	balanceSlider->setTickInterval(50);
	leftLabel = new QLabel;
	rightLabel = new QLabel;
	syncOffsetBox = new VTOSpinBox;
	syncOffsetBox->setRange(-950, 20000);
	syncOffsetBox->setSuffix(QStringLiteral(" ms"));
	if (monitoring) {
		monitoringBox = new VTOComboBox;
		monitoringBox->setMinimumSize(184, 34);
		monitoringBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
		monitoringBox->addItem(lookup_text("Basic.AdvAudio.Monitoring.None"), int(OBS_MONITORING_TYPE_NONE));
		monitoringBox->addItem(lookup_text("Basic.AdvAudio.Monitoring.MonitorOnly"),
				       int(OBS_MONITORING_TYPE_MONITOR_ONLY));
		monitoringBox->addItem(lookup_text("Basic.AdvAudio.Monitoring.Both"),
				       int(OBS_MONITORING_TYPE_MONITOR_AND_OUTPUT));
	}
	for (int i = 0; i < 6; ++i)
		trackBoxes[i] = new VTOCheckBox(QString::number(i + 1));

	connectSignal("activate", [](void *data, calldata_t *) {
		invoke<bool>(data, &OBSAdvAudioCtrl::SourceActiveChanged, true);
	});
	connectSignal("deactivate", [](void *data, calldata_t *) {
		invoke<bool>(data, &OBSAdvAudioCtrl::SourceActiveChanged, false);
	});
	connectSignal("audio_activate", [](void *data, calldata_t *) {
		invoke<bool>(data, &OBSAdvAudioCtrl::SourceActiveChanged, true);
	});
	connectSignal("audio_deactivate", [](void *data, calldata_t *) {
		invoke<bool>(data, &OBSAdvAudioCtrl::SourceActiveChanged, false);
	});
	connectSignal("volume", [](void *data, calldata_t *cd) {
		invoke<float>(data, &OBSAdvAudioCtrl::SourceVolumeChanged, float(calldata_float(cd, "volume")));
	});
	connectSignal("audio_sync", [](void *data, calldata_t *cd) {
		invoke<int64_t>(data, &OBSAdvAudioCtrl::SourceSyncChanged, calldata_int(cd, "offset"));
	});
	connectSignal("update_flags", [](void *data, calldata_t *cd) {
		invoke<uint32_t>(data, &OBSAdvAudioCtrl::SourceFlagsChanged, uint32_t(calldata_int(cd, "flags")));
	});
	if (monitoring)
		connectSignal("audio_monitoring", [](void *data, calldata_t *cd) {
			invoke<int>(data, &OBSAdvAudioCtrl::SourceMonitoringTypeChanged, int(calldata_int(cd, "type")));
		});
	connectSignal("audio_mixers", [](void *data, calldata_t *cd) {
		invoke<uint32_t>(data, &OBSAdvAudioCtrl::SourceMixersChanged, uint32_t(calldata_int(cd, "mixers")));
	});
	connectSignal("audio_balance", [](void *data, calldata_t *cd) {
		invoke<int>(data, &OBSAdvAudioCtrl::SourceBalanceChanged,
			    int(float(calldata_float(cd, "balance")) * 100));
	});
	connectSignal("rename", [](void *data, calldata_t *cd) {
		invoke<QString>(data, &OBSAdvAudioCtrl::SetSourceName,
				QString::fromUtf8(calldata_string(cd, "new_name")));
	});

	balanceContainer->setFixedWidth(160);
	balanceContainer->layout()->addWidget(leftLabel);
	balanceContainer->layout()->addWidget(balanceSlider);
	balanceContainer->layout()->addWidget(rightLabel);
	balanceContainer->setEnabled(obs_source_get_speaker_layout(source) == SPEAKERS_STEREO);
	monoContainer->setFixedWidth(23);
	static_cast<QHBoxLayout *>(monoContainer->layout())->addWidget(forceMono, 0, Qt::AlignRight);
	nameContainer->layout()->addWidget(nameLabel);
	for (int i = 0; i < 6; ++i)
		trackContainer->layout()->addWidget(trackBoxes[i]);
	trackContainer->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
	leftLabel->setText(QStringLiteral("L"));
	rightLabel->setText(QStringLiteral("R"));

	set_active_status(activeLabel, obs_source_active(source) && obs_source_audio_active(source));

	volumeDb->setValue(obs_mul_to_db(volume));
	if (volumeDb->value() < -96.0) {
		volumeDb->setSpecialValueText(QStringLiteral("-inf dB"));
		volumeDb->setAccessibleDescription(QStringLiteral("-inf dB"));
	}
	volumePercent->setValue(static_cast<int>(volume * 100.0f));
	volumeStack->addWidget(volumeDb);
	volumeStack->addWidget(volumePercent);
	if (config_t *global = App() ? App()->GlobalConfig() : nullptr)
		SetVolumeUnit(static_cast<int>(config_get_int(global, "BasicWindow", "AdvAudioVolumeType")));
	else
		SetVolumeUnit(0);

	forceMono->setChecked((flags & k_force_mono_flag) != 0);
	OBSBasic *main = main_window();
	const char *channels = main && main->ProfileConfig()
				       ? config_get_string(main->ProfileConfig(), "Audio", "ChannelSetup")
				       : nullptr;
	balanceSlider->setEnabled(!(channels && strcmp(channels, "Mono") == 0));
	balanceSlider->setValue(static_cast<int>(obs_source_get_balance_value(source) * 100.0f));

	syncOffsetBox->setValue(static_cast<int>(obs_source_get_sync_offset(source) / 1000000));
	if (monitoringBox)
		monitoringBox->setCurrentIndex(monitoringBox->findData(int(obs_source_get_monitoring_type(source))));
	for (int i = 0; i < 6; ++i)
		trackBoxes[i]->setChecked((mixers & (1u << i)) != 0);

	volumeDb->setAccessibleName(lookup_text("Basic.AdvAudio.VolumeSource").arg(sourceName));
	volumePercent->setAccessibleName(lookup_text("Basic.AdvAudio.VolumeSource").arg(sourceName));
	forceMono->setAccessibleName(lookup_text("Basic.AdvAudio.MonoSource").arg(sourceName));
	balanceSlider->setAccessibleName(lookup_text("Basic.AdvAudio.BalanceSource").arg(sourceName));
	syncOffsetBox->setAccessibleName(lookup_text("Basic.AdvAudio.SyncOffsetSource").arg(sourceName));
	if (monitoringBox)
		monitoringBox->setAccessibleName(lookup_text("Basic.AdvAudio.MonitoringSource").arg(sourceName));
	for (int i = 0; i < 6; ++i) {
		const std::string key = "Basic.Settings.Output.Adv.Audio.Track" + std::to_string(i + 1);
		trackBoxes[i]->setAccessibleName(lookup_text(key.c_str()));
	}

	connect(volumeDb, &QDoubleSpinBox::valueChanged, this, &OBSAdvAudioCtrl::volumeChanged);
	connect(volumePercent, &QSpinBox::valueChanged, this, &OBSAdvAudioCtrl::percentChanged);
	connect(forceMono, &QCheckBox::clicked, this, &OBSAdvAudioCtrl::downmixMonoChanged);
	connect(balanceSlider, &QSlider::valueChanged, this, &OBSAdvAudioCtrl::balanceChanged);
	connect(balanceSlider, &AbsoluteSlider::doubleClicked, this, &OBSAdvAudioCtrl::ResetBalance);
	connect(syncOffsetBox, &QSpinBox::valueChanged, this, &OBSAdvAudioCtrl::syncOffsetChanged);
	if (monitoringBox)
		connect(monitoringBox, &QComboBox::currentIndexChanged, this, &OBSAdvAudioCtrl::monitoringTypeChanged);
	for (int i = 0; i < 6; ++i) {
		obs_source_t *raw = source;
		connect(trackBoxes[i], &QCheckBox::clicked, this,
			[raw, i](bool checked) { setMixer(raw, i, checked); });
	}

	setObjectName(sourceName);
	nameContainer->setFixedWidth(140);
	volumePercent->setFixedWidth(110);
	volumeDb->setFixedWidth(110);
	syncOffsetBox->setFixedWidth(110);
	volumeStack->setFixedWidth(110);
	if (monitoringBox)
		monitoringBox->setFixedWidth(200);

	// The label fills in once the row has been placed and sized.
	vto_async_invoke(this, [this, sourceName] { SetSourceName(sourceName); });
}

OBSAdvAudioCtrl::~OBSAdvAudioCtrl()
{
	// First: a libobs thread may be inside a handler of this row.
	sourceSignals.clear();
	for (QWidget *cell : {static_cast<QWidget *>(nameLabel.data()), static_cast<QWidget *>(activeLabel.data()),
			      static_cast<QWidget *>(volumeStack.data()), static_cast<QWidget *>(forceMono.data()),
			      balanceContainer.data(), monoContainer.data(), nameContainer.data(),
			      static_cast<QWidget *>(syncOffsetBox.data()),
			      static_cast<QWidget *>(monitoringBox.data()), trackContainer.data()})
		if (cell)
			cell->deleteLater();
	sourceSignals.clear();
}

void OBSAdvAudioCtrl::connectSignal(const char *signal, signal_callback_t callback)
{
	sourceSignals.emplace_back(obs_source_get_signal_handler(source), signal, callback, this);
}

void OBSAdvAudioCtrl::AddToGrid(QGridLayout *layout)
{
	const int row = layout->rowCount();
	layout->addWidget(nameContainer, row, 0);
	layout->addWidget(activeLabel, row, 1);
	layout->addWidget(volumeStack, row, 2);
	layout->addWidget(monoContainer, row, 3);
	layout->addWidget(balanceContainer, row, 4);
	layout->addWidget(syncOffsetBox, row, 5);
	if (monitoringBox)
		layout->addWidget(monitoringBox, row, 6);
	layout->addWidget(trackContainer, row, monitoringBox ? 7 : 6);
	layout->setAlignment(trackContainer, Qt::AlignVCenter);
	layout->setHorizontalSpacing(15);
}

void OBSAdvAudioCtrl::SetVolumeUnit(int unit)
{
	if (unit == 0 || unit == 1)
		volumeStack->setCurrentIndex(unit);
}

void OBSAdvAudioCtrl::SourceActiveChanged(bool active)
{
	if (activeLabel)
		set_active_status(activeLabel, active && obs_source_audio_active(source));
}

void OBSAdvAudioCtrl::SourceFlagsChanged(uint32_t flags)
{
	if (!forceMono)
		return;
	QSignalBlocker block(forceMono.data());
	forceMono->setChecked((flags & k_force_mono_flag) != 0);
}

void OBSAdvAudioCtrl::SourceVolumeChanged(float volume)
{
	if (!volumeDb || !volumePercent)
		return;
	QSignalBlocker blockDb(volumeDb.data());
	QSignalBlocker blockPercent(volumePercent.data());
	volumeDb->setValue(obs_mul_to_db(volume));
	volumePercent->setValue(static_cast<int>(std::lround(volume * 100.0f)));
}

void OBSAdvAudioCtrl::SourceSyncChanged(int64_t offset)
{
	if (!syncOffsetBox)
		return;
	QSignalBlocker block(syncOffsetBox.data());
	syncOffsetBox->setValue(static_cast<int>(offset / 1000000));
}

void OBSAdvAudioCtrl::SourceMonitoringTypeChanged(int type)
{
	if (!monitoringBox)
		return;
	QSignalBlocker block(monitoringBox.data());
	monitoringBox->setCurrentIndex(monitoringBox->findData(type));
}

void OBSAdvAudioCtrl::SourceMixersChanged(uint32_t mixers)
{
	for (int i = 0; i < 6; ++i) {
		if (!trackBoxes[i])
			continue;
		QSignalBlocker block(trackBoxes[i].data());
		trackBoxes[i]->setChecked((mixers & (1u << i)) != 0);
	}
}

void OBSAdvAudioCtrl::SourceBalanceChanged(int balance)
{
	if (!balanceSlider)
		return;
	QSignalBlocker block(balanceSlider.data());
	balanceSlider->setValue(balance);
}

void OBSAdvAudioCtrl::SetSourceName(QString newName)
{
	if (!nameLabel)
		return;
	const QFontMetrics metrics(nameLabel->font());
	const int width = nameLabel->width();
	if (metrics.horizontalAdvance(newName) > width) {
		nameLabel->setText(metrics.elidedText(newName, Qt::ElideRight, width));
		nameLabel->setToolTip(newName);
	} else {
		nameLabel->setText(newName);
	}
}

void OBSAdvAudioCtrl::volumeChanged(double db)
{
	const float prev = obs_source_get_volume(source);
	if (db < -96.0) {
		volumeDb->setSpecialValueText(QStringLiteral("-inf dB"));
		db = -std::numeric_limits<double>::infinity();
	}
	const float next = obs_db_to_mul(static_cast<float>(db));
	obs_source_set_volume(source, next);
	record("Undo.Volume.Change", source, prev, next, obs_source_set_volume, true);
}

void OBSAdvAudioCtrl::percentChanged(int percent)
{
	const float prev = obs_source_get_volume(source);
	const float next = static_cast<float>(percent) / 100.0f;
	obs_source_set_volume(source, next);
	record("Undo.Volume.Change", source, prev, next, obs_source_set_volume, true);
}

void OBSAdvAudioCtrl::downmixMonoChanged(bool checked)
{
	const uint32_t flags = obs_source_get_flags(source);
	if (((flags & k_force_mono_flag) != 0) == checked)
		return;
	obs_source_set_flags(source, checked ? (flags | k_force_mono_flag) : (flags & ~k_force_mono_flag));
	auto setMono = [](obs_source_t *target, bool on) {
		const uint32_t current = obs_source_get_flags(target);
		obs_source_set_flags(target, on ? (current | k_force_mono_flag) : (current & ~k_force_mono_flag));
	};
	record(checked ? "Undo.ForceMono.On" : "Undo.ForceMono.Off", source, !checked, checked, setMono, false);
}

void OBSAdvAudioCtrl::balanceChanged(int value)
{
	const float prev = obs_source_get_balance_value(source);
	float next = static_cast<float>(value) / 100.0f;
	if (std::abs(value - 50) < 10) {
		QSignalBlocker block(balanceSlider.data());
		balanceSlider->setValue(50);
		next = 0.5f;
	}
	obs_source_set_balance_value(source, next);
	record("Undo.Balance.Change", source, prev, next, obs_source_set_balance_value, true);
}

void OBSAdvAudioCtrl::syncOffsetChanged(int milliseconds)
{
	const int64_t prev = obs_source_get_sync_offset(source);
	if (prev / 1000000 == milliseconds)
		return;
	const int64_t next = int64_t(milliseconds) * 1000000;
	obs_source_set_sync_offset(source, next);
	record("Undo.SyncOffset.Change", source, prev, next, obs_source_set_sync_offset, true);
}

void OBSAdvAudioCtrl::monitoringTypeChanged(int index)
{
	if (!monitoringBox)
		return;
	const int prev = obs_source_get_monitoring_type(source);
	const int next = monitoringBox->itemData(index).toInt();
	obs_source_set_monitoring_type(source, static_cast<obs_monitoring_type>(next));
	const char *name = obs_source_get_name(source);
	blog(LOG_INFO, "User changed audio monitoring for source '%s' to: %s", name ? name : "(null)",
	     monitoring_name(next));
	auto setType = [](obs_source_t *target, int type) {
		obs_source_set_monitoring_type(target, static_cast<obs_monitoring_type>(type));
	};
	record("Undo.MonitoringType.Change", source, prev, next, setType, false);
	log_info(false, "audio-mixer-adv", __FILE__, __LINE__, "[%s : %s]Audio Monitoring ComboBox %s",
		 obs_source_get_id(source), name ? name : "", monitoring_name(next));
	if (OBSBasic *main = main_window(); main && main->Api())
		main->Api()->dispatchHostEvent(k_monitoring_changed_event, {});
}

void OBSAdvAudioCtrl::ResetBalance()
{
	balanceSlider->setValue(50);
}
