#pragma once
// The mixer's "mute all" keeper, as the main window drives it: the studio
// registers its control at start; without one the mixer has no such state.

#include <obs.h>

#include <functional>

class OBSMixerMuteControl {
public:
	virtual ~OBSMixerMuteControl() = default;

	virtual void checkAllMuted() = 0;
	virtual void muteNewSource(obs_source_t *source) = 0;
	virtual void onAudioSourceDeactivated(obs_source_t *source) = 0;
	// True when the collection stored the state.
	virtual bool loadAllMuted(obs_data_t *data) = 0;
	virtual void applyAllMuted(obs_data_t *data, bool stored) = 0;
	virtual void onSceneRemoved(obs_source_t *scene) = 0;
	virtual void disconnectSignals() = 0;
};

using mixer_mute_provider = std::function<OBSMixerMuteControl *()>;

// The provider makes the control on its first call.
void set_mixer_mute_provider(mixer_mute_provider provider);
// Null when none was registered.
OBSMixerMuteControl *mixer_mute_control();
