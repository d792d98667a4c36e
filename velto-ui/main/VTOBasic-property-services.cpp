// What the properties dialog of the studio's sources asks of the main window.

#include "VTOBasic.h"

#include "frontend-event-state.hpp"
#include "platform-viewer-count.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <optional>

namespace {
// Tells whether a channel can chat and which viewer-count code fits the selected channels; a value
// set here for testing replaces the second answer until it is reset to nullopt.
std::optional<int> g_viewer_count_state_for_testing;
} // namespace

bool VTOBasic::hasChatCapableChannel()
{
	return hasChatPlatform();
}

int VTOBasic::viewerCountSupportState()
{
	if (g_viewer_count_state_for_testing)
		return *g_viewer_count_state_for_testing;
	QList<QVariantMap> channels;
	// Empty records are left out, so they do not influence the code.
	for (const QVariantMap &channel : VTOChannelDataAPI::instance()->getCurrentSelectedChannels(0))
		if (!channel.isEmpty())
			channels.append(channel);
	return viewer_count_support_code(channels);
}

void VTOBasic::setViewerCountSupportStateForTesting(std::optional<int> state)
{
	g_viewer_count_state_for_testing = state;
}
