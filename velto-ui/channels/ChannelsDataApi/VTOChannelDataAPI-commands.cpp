// Channel commands the store calls on its own: exclusive platforms, the
// resolution tips and the launch wizard's messages.

#include "VTOChannelDataAPI.h"

#include "log/log-wrappers.hpp"

using namespace channel_data;

bool VTOChannelDataAPI::isExclusiveChannel(const QString &uuid) const
{
	const QVariantMap record = getChannelInfo(uuid);
	return !record.isEmpty() && readValue<int>(record, g_data_type, NoType) == ChannelType &&
	       g_exclusivePlatform.contains(readValue<QString>(record, QStringLiteral("channel_name"), {}));
}

void VTOChannelDataAPI::resolveExclusiveSelection(const QVariantMap &record)
{
	const QString uuid = readValue<QString>(record, g_channelUUID, {});
	const bool exclusive =
		readValue<int>(record, g_data_type, NoType) == ChannelType &&
		g_exclusivePlatform.contains(readValue<QString>(record, QStringLiteral("channel_name"), {}));
	const QMap<QString, QVariantMap> selected = getCurrentSelectedChannels();
	for (auto it = selected.cbegin(); it != selected.cend(); ++it) {
		if (it.key() == uuid)
			continue;
		// An exclusive channel goes live alone; any other pushes the
		// selected exclusive one out.
		if (exclusive || isExclusiveChannel(it.key()))
			setChannelUserStatus(it.key(), Disabled, true);
	}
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
	// TODO(VTOChannelDataAPI commands): the stop checks of the main window run first.
	emit toStopBroadcast(DualOutputBoth);
}
