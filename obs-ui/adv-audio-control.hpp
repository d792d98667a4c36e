#pragma once
// One row of the advanced audio properties window: status, name, volume (dB
// or percent), mono, balance, sync offset, monitoring and the six tracks of
// one source. Edits go to the source and onto the undo stack; the source's
// own signals bring the row up to date without recording anything.

#include "absolute-slider.hpp"

#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTODoubleSpinBox.h>
#include <libwidgetkit/VTOSpinBox.h>
#include <obs.hpp>

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>

#include <vector>

class QGridLayout;

// A seam over obs_audio_monitoring_available, for tests.
bool adv_audio_monitoring_available();
void adv_audio_set_monitoring_available_for_testing(int available); // -1: ask libobs

class OBSAdvAudioCtrl : public QObject {
	Q_OBJECT

public:
	explicit OBSAdvAudioCtrl(obs_source_t *source);
	~OBSAdvAudioCtrl() override;

	obs_source_t *GetSource() const { return source; }
	void AddToGrid(QGridLayout *layout);
	void SetVolumeUnit(int unit);

	// Read by the window and by tests.
	QLabel *NameLabel() const { return nameLabel; }
	QLabel *ActiveLabel() const { return activeLabel; }
	QStackedWidget *VolumeStack() const { return volumeStack; }
	VTODoubleSpinBox *VolumeDb() const { return volumeDb; }
	VTOSpinBox *VolumePercent() const { return volumePercent; }
	VTOCheckBox *ForceMono() const { return forceMono; }
	AbsoluteSlider *BalanceSlider() const { return balanceSlider; }
	QWidget *BalanceContainer() const { return balanceContainer; }
	VTOSpinBox *SyncOffset() const { return syncOffsetBox; }
	VTOComboBox *Monitoring() const { return monitoringBox; }
	VTOCheckBox *TrackBox(int track) const { return trackBoxes[track]; }
	QWidget *TrackContainer() const { return trackContainer; }

public slots:
	void SourceActiveChanged(bool active);
	void SourceFlagsChanged(uint32_t flags);
	void SourceVolumeChanged(float volume);
	void SourceSyncChanged(int64_t offset);
	void SourceMonitoringTypeChanged(int type);
	void SourceMixersChanged(uint32_t mixers);
	void SourceBalanceChanged(int balance);
	void SetSourceName(QString newName);

	void volumeChanged(double db);
	void percentChanged(int percent);
	void downmixMonoChanged(bool checked);
	void balanceChanged(int value);
	void syncOffsetChanged(int milliseconds);
	void monitoringTypeChanged(int index);
	void ResetBalance();

private:
	void connectSignal(const char *signal, signal_callback_t callback);

	OBSSource source;
	QPointer<QWidget> trackContainer;
	QPointer<QWidget> balanceContainer;
	QPointer<QWidget> monoContainer;
	QPointer<QWidget> nameContainer;
	QPointer<QLabel> nameLabel;
	QPointer<QLabel> activeLabel;
	QPointer<QStackedWidget> volumeStack;
	QPointer<VTOSpinBox> volumePercent;
	QPointer<VTODoubleSpinBox> volumeDb;
	QPointer<VTOCheckBox> forceMono;
	QPointer<AbsoluteSlider> balanceSlider;
	QPointer<QLabel> leftLabel;
	QPointer<QLabel> rightLabel;
	QPointer<VTOSpinBox> syncOffsetBox;
	QPointer<VTOComboBox> monitoringBox;
	QPointer<VTOCheckBox> trackBoxes[6];
	std::vector<OBSSignal> sourceSignals;
};

void setMixer(obs_source_t *source, int track, bool checked);
