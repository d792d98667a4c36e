#include "VTORemoteControlActions.h"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <host-api/live-controls.h>
#include <host-api/remote-control.h>

#include <obs-frontend-api.h>
#include <obs.h>

void vto_register_remote_control_actions()
{
	vto_remote_control_actions actions;
	actions.stream = [](bool start) {
		// The go-live flow asks the user nothing for a remote request.
		vto_set_broadcast_control(ControlSrcRemote);
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		if (start)
			emit store->toStartBroadcast();
		else
			emit store->toStopBroadcast(DualOutputBoth);
	};
	actions.record = [](bool start) {
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		if (start)
			emit store->toStartRecord();
		else
			emit store->toStopRecord();
	};
	// The window's own switch (a transition in studio mode).
	actions.scene = [](obs_source_t *scene) { obs_frontend_set_current_scene(scene); };
	// The mixer's strips follow the source's mute signal.
	actions.mute = [](obs_source_t *source, bool muted) { obs_source_set_muted(source, muted); };
	vto_set_remote_control_actions(actions);
}
