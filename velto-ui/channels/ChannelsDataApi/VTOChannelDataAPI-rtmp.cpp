// Address-entered channels (RTMP, SRT, RIST) kept in step with the back end.

#include "VTOChannelDataAPI.h"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>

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
	// TODO(VTOChannelDataAPI RTMP): send the deletion to the back end; until then it is confirmed at once.
	vto_async_call(this, [this, uuid]() { removeChannelInfo(uuid, true, false); });
}

void VTOChannelDataAPI::AddOrgDataToNewApi(const QString &uuid, bool notify)
{
	// TODO(VTOChannelDataAPI RTMP): move the channel to the back end's destination list.
	Q_UNUSED(notify)
	log_info(false, "RTMPUpdate", __FILE__, __LINE__,
		 "moving %s to the new destination list requested; not available yet", uuid.toUtf8().constData());
}

void VTOChannelDataAPI::updateAllRtmps()
{
	// TODO(VTOChannelDataAPI RTMP): synchronise every address channel with the back end.
	log_info(false, "RTMPUpdate", __FILE__, __LINE__,
		 "address channel synchronisation requested; not available yet");
	if (!initialized)
		setInitialized(true);
}
