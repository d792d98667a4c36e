// Address-entered channels (RTMP, SRT, RIST) kept in step with the back end.

#include "VTOChannelDataAPI.h"

#include "ChannelRtmpSync.h"

// Gives back the task's hold first, since the steps after it ask whether any hold is left. Queued
// work ends only with the last one.
void VTOChannelDataAPI::finishChannelTask()
{
	releaseLocker();
	initializeWhenIdle();
	emit holdOnChannelArea(false);
	if (hasPendingErrors())
		emit networkInvalidOcurred();
	if (isLocked())
		endTransactions();
}

void VTOChannelDataAPI::initializeWhenIdle()
{
	// The exchange lets one caller through: later calls find the flag already true.
	bool expected = false;
	if (isLocked() && initialized.compare_exchange_strong(expected, true))
		setInitialized(true);
}

void VTOChannelDataAPI::RTMPDeleteToVelto(const QString &uuid)
{
	::RTMPDeleteToVelto(uuid);
}

void VTOChannelDataAPI::AddOrgDataToNewApi(const QString &uuid, bool isFlag)
{
	::AddOrgDataToNewApi(uuid, isFlag);
}

void VTOChannelDataAPI::updateAllRtmps()
{
	::updateAllRtmps();
}
