#include "VTOChannelDataAPI.h"

VTOChannelDataAPI *VTOChannelDataAPI::getInstance()
{
	static VTOChannelDataAPI *instance = new VTOChannelDataAPI(nullptr);
	return instance;
}

void VTOChannelDataAPI::setBroadcastState(int state)
{
	if (state == broadcastState)
		return;
	broadcastState = state;
	emit liveStateChanged(state);
}

void VTOChannelDataAPI::setRecordState(int state)
{
	if (state == recordState)
		return;
	recordState = state;
	emit recordingChanged(state);
}
