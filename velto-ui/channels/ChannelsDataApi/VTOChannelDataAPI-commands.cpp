// Channel commands the store calls on its own: exclusive platforms, the
// resolution tips and the launch wizard's messages.

#include "VTOChannelDataAPI.h"

#include "ChannelCommands.h"

#include "log/log-wrappers.hpp"

using namespace channel_data;

bool VTOChannelDataAPI::isExclusiveChannel(const QString &uuid) const
{
	return ::isExclusiveChannel(getChannelInfo(uuid));
}

void VTOChannelDataAPI::resolveExclusiveSelection(const QVariantMap &record)
{
	::resolveExclusiveSelection(record);
}

void VTOChannelDataAPI::showResolutionTips(const QString &platformName)
{
	// TODO(VTOMainView): invoke showResolutionTips on the main view by name.
	log_debug(false, "Channels", __FILE__, __LINE__, "resolution tips of %s requested; not available yet",
		  platformName.toUtf8().constData());
}

void VTOChannelDataAPI::notifyWizardRefreshState(bool refreshing)
{
	// TODO(VTOLaunchWizardView): send {type 5, g_veltoState} to the launch wizard.
	log_debug(false, "Channels", __FILE__, __LINE__, "launch wizard refresh state %d requested; not available yet",
		  refreshing ? 0 : 1);
}

void VTOChannelDataAPI::notifyWizardScheduleList(const QVariantMap &entry)
{
	// TODO(VTOLaunchWizardView): send {type 1, entry} to the launch wizard.
	log_debug(false, "Channels", __FILE__, __LINE__,
		  "launch wizard schedule (%d keys) requested; not available yet", static_cast<int>(entry.size()));
}

void VTOChannelDataAPI::stopStreaming()
{
	// A live ends through its stop check and the finish chain, a bare stream
	// at the main window (the request glue decides).
	emit toStopBroadcast(DualOutputBoth);
}
