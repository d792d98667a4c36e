/*
 * Holds the one shared store, whose setters here save the new value before they signal and stay
 * silent when nothing changed.
 */
#include "VTOChannelDataAPI.h"

VTOChannelDataAPI *VTOChannelDataAPI::getInstance()
{
	static VTOChannelDataAPI *instance = new VTOChannelDataAPI(nullptr);
	return instance;
}

VTOChannelDataAPI::VTOChannelDataAPI(QObject *parent) : QObject(parent)
{
	connect(this, &VTOChannelDataAPI::rehearsalBegin, this, [this]() { setRehearsal(true); });
}

void VTOChannelDataAPI::setRehearsal(bool on)
{
	if (rehearsal.exchange(on) != on)
		emit liveTypeChanged();
}

void VTOChannelDataAPI::setBroadcastState(int state)
{
	if (state == broadcastState)
		return;
	broadcastState = state;
	emit liveStateChanged(state);
	// State 0 ends a rehearsal, but after liveStateChanged, so directly connected slots still see
	// the old flag.
	if (state == 0)
		setRehearsal(false);
}

void VTOChannelDataAPI::setRecordState(int state)
{
	if (state == recordState)
		return;
	recordState = state;
	emit recordingChanged(state);
}
