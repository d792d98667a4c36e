// What the properties dialog of the studio's sources asks of the main window.

#include "VTOBasic.h"

#include "log/log-wrappers.hpp"
#include "platform-viewer-count.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <host-api/cam-deck.h>
#include <libwidgetkit/VTOAlertView.h>

#include <atomic>

namespace {
constexpr const char *k_services_module = "main/main-frame";
std::optional<int> g_viewer_count_state_for_testing;
std::optional<bool> g_cam_deck_installed_for_testing;
} // namespace

bool VTOBasic::CheckCamDeckInstalled(QString &program)
{
	if (g_cam_deck_installed_for_testing)
		return *g_cam_deck_installed_for_testing;
	return vto_is_install_cam_deck(program);
}

void VTOBasic::setCamDeckInstalledForTesting(std::optional<bool> installed)
{
	g_cam_deck_installed_for_testing = installed;
}

void VTOBasic::ShowInstallCamDeckTips(QWidget *parent, const QString &title, const QString &content,
				      const QString &okTip, const QString &cancelTip)
{
	const VTOAlertView::Button answer = VTOAlertView::information(
		parent, title, content, {{QDialogButtonBox::Ok, okTip}, {QDialogButtonBox::Cancel, cancelTip}},
		QDialogButtonBox::Cancel);
	if (answer == QDialogButtonBox::Ok)
		log_info(false, k_services_module, __FILE__, __LINE__,
			 "camera app install requested; not available yet");
}

bool VTOBasic::hasChatCapableChannel()
{
	// TODO(VTOBasic chat channels): the broadcast's channels that show chat
	return false;
}

int VTOBasic::viewerCountSupportState()
{
	if (g_viewer_count_state_for_testing)
		return *g_viewer_count_state_for_testing;
	QList<QVariantMap> channels;
	for (const QVariantMap &channel : VTOChannelDataAPI::instance()->getCurrentSelectedChannels(0))
		if (!channel.isEmpty())
			channels.append(channel);
	return viewer_count_support_code(channels);
}

void VTOBasic::setViewerCountSupportStateForTesting(std::optional<int> state)
{
	g_viewer_count_state_for_testing = state;
}
