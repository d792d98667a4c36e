#pragma once
// The mixer strip of one audio source: name, volume text, level meter,
// fader, three-state mute box and monitoring switch. What the user does goes
// straight to the source; volume and mute changes are also undoable.

#include "absolute-slider.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <obs.hpp>

#include <vector>

class QLabel;

class QPushButton;
class VolumeMeter;
class VTOSwitchButton;

// Muted (2) goes to unmuted; unmuted and unassigned (0, 1) go to muted.
class MuteCheckBox : public QCheckBox {
	Q_OBJECT

public:
	using QCheckBox::QCheckBox;

protected:
	void nextCheckState() override;
};

// Bound to its strip's fader, which the accessible text reads.
class VolumeSlider : public AbsoluteSlider {
	Q_OBJECT

public:
	VolumeSlider(obs_fader_t *fader, Qt::Orientation orientation, QWidget *parent = nullptr);

	obs_fader_t *fad;
};

class VolControl : public QFrame {
	Q_OBJECT

public:
	VolControl(OBSSource source, bool showConfig = false, bool vertical = false);
	~VolControl() override;

	obs_source_t *GetSource() const { return source; }

	void EnableSlider(bool enabled);
	void SetMeterDecayRate(qreal rate);
	void SetPeakMeterType(int type);
	void RefreshMeterColors();
	void SetPressedMark(bool pressed);
	void SetHoverMark(bool hover);

	// "-inf dB" below -96 dB, else one decimal.
	static QString VolumeText(float db);
	// A source no track carries and nobody monitors alone.
	static bool Unassigned(obs_source_t *source);

	// The strip menu the main window shows for this strip, while shown.
	QPointer<QMenu> openMenu;

	// Read by tests and by the main window's strip menu.
	QLabel *NameLabel() const { return nameLabel; }
	QLabel *VolumeLabel() const { return volLabel; }
	VolumeMeter *Meter() const { return meter; }
	VolumeSlider *Slider() const { return slider; }
	MuteCheckBox *MuteBox() const { return muteBox; }
	VTOSwitchButton *MonitorSwitch() const { return monitorSwitch; }
	QPushButton *ConfigButton() const { return configButton; }

signals:
	void ConfigClicked();

public slots:
	void SetMuted(bool checked);

private slots:
	void VolumeChanged();
	void VolumeMuted(bool muted);
	void MixersOrMonitoringChanged();
	void SliderChanged(int vol);
	void updateText();
	void MonitorStateChange(int state);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	static void OnFaderChanged(void *data, float db);
	static void OnMeterLevels(void *data, const float magnitude[MAX_AUDIO_CHANNELS],
				  const float peak[MAX_AUDIO_CHANNELS], const float inputPeak[MAX_AUDIO_CHANNELS]);
	static void OnSourceMute(void *data, calldata_t *params);
	static void OnMixersOrMonitoring(void *data, calldata_t *params);
	static void OnSourceRename(void *data, calldata_t *params);
	static void OnFrontendEvent(int event, const QVariantList &parameters, void *data);

	void BuildHorizontalLayout(bool showConfig);
	void BuildVerticalLayout(bool showConfig);
	void RefreshNameLabel(const QString &name);
	void RefreshMonitorSwitch(int type);
	void ApplyMuteState(bool muted, bool warn);
	void ShowUnassignedWarning(const QString &name);
	void LogVolume();

	OBSSource source;
	std::vector<OBSSignal> sourceSignals;
	QLabel *nameLabel = nullptr;
	QLabel *volLabel = nullptr;
	VolumeMeter *meter = nullptr;
	VolumeSlider *slider = nullptr;
	MuteCheckBox *muteBox = nullptr;
	QPushButton *configButton = nullptr;
	obs_fader_t *fader = nullptr;
	obs_volmeter_t *volmeter = nullptr;
	bool vertical = false;
	VTOSwitchButton *monitorSwitch = nullptr;
	QString fullName;
	QTimer *logTimer = nullptr;
};
