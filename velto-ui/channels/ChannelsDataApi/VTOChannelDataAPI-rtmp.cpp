// Address-entered channels (RTMP, SRT, RIST) kept in step with the back end.

#include "VTOChannelDataAPI.h"

#include "ChannelRtmpSync.h"

void VTOChannelDataAPI::finishChannelTask()
{
	releaseLocker();
	if (isLocked() && !initialized)
		setInitialized(true);
	emit holdOnChannelArea(false);
	if (hasPendingErrors())
		emit networkInvalidOcurred();
	if (isLocked())
		endTransactions();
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
