#pragma once
// The mixer's mute-all master: mutes every audio source at once and gives
// each back its own state afterwards, and keeps the master button in step
// with single sources being muted, added, removed, shown or hidden.

#include "mixer-mute-control.hpp"

#include <obs.hpp>

#include <QObject>
#include <QString>

#include <atomic>
#include <vector>

struct AudioMuteCount {
	int count = 0;
	bool allMuted = true;
};

class VTOAudioControl : public QObject, public OBSMixerMuteControl {
	Q_OBJECT

public:
	static VTOAudioControl *instance();

	// Joins libobs' global "source_create" and "source_remove" (again after
	// an engine restart); disconnectSignals drops them.
	void connectSignals();
	void disconnectSignals() override;

	bool isAllMuted() const { return allMuted.load() == 1; }
	void setAllMuted(bool muted);
	void toggleAllMuted();

	bool loadAllMuted(obs_data_t *collection) override;
	void applyAllMuted(obs_data_t *collection, bool loaded) override;

	void checkAllMuted() override;
	void muteNewSource(obs_source_t *source) override;
	void onAudioSourceDeactivated(obs_source_t *source) override;
	void onSceneRemoved(obs_source_t *scene) override;
	void onSceneItemRemoved(obs_sceneitem_t *item);
	void onSceneItemVisibleChanged(obs_sceneitem_t *item, bool visible);

	AudioMuteCount countAudioSources(obs_source_t *excludeItemSource, obs_source_t *excludeSource) const;
	AudioMuteCount countPreviousMuted() const;

public slots:
	void VolumeMuted(const QString &sourceName, bool muted);

private:
	VTOAudioControl();

	bool sceneCheckQueued = false;

	void muteAll();
	void unmuteAll();
	void updateMasterControl(bool on);
	// UI thread: records the state to give back, unless the file had one.
	void initSourceMute(const OBSSource &source);

	static void onSourceCreated(void *data, calldata_t *params);
	static void onSourceRemoved(void *data, calldata_t *params);
	static void onSourceMute(void *data, calldata_t *params);

	// -1 unset (reads as off), 0 off, 1 on; libobs threads read it.
	std::atomic<int> allMuted{-1};
	signal_handler_t *globalHandler = nullptr;
};
