// The studio's share of the close: whether it may go on, what is kept and
// closed once it does, and the last work of the shutdown.

#include "VTOBasic.h"
#include "sticker/VTOFileDownloader.h"

#include "VTOMainView.h"
#include "app-access.hpp"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/Chat/VTOChatDialog.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductItemView.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/main-window-services.hpp"
#include "obs-app.hpp"
#include "ui_OBSBasic.h"

#include <libwebfetch/webfetch.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOViews.h>

#include <QCoreApplication>
#include <QDockWidget>

namespace {

constexpr const char *k_module = "main/main-frame";

} // namespace

bool VTOBasic::ConfirmExit(QCloseEvent *)
{
	config_t *config = global_config();
	if (config && !config_get_bool(config, "General", "ConfirmOnExit"))
		return true;
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const bool livingOrRecording =
		store->isLiving() || store->isRecording() || StreamingActive() || RecordingActive();
	if (!livingOrRecording && !VirtualCamActive())
		return true;
	if (exitForRestart || exitForLogout || exitForSignal)
		return true;
	return !askExitConfirmation();
}

bool VTOBasic::askExitConfirmation()
{
	SetShowing(true, true);
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const bool livingOrRecording =
		store->isLiving() || store->isRecording() || StreamingActive() || RecordingActive();
	const QString message = livingOrRecording ? lookup_text("main.message.exit_broadcasting_alert")
						  : lookup_text("main.message.exit_virtual_camera_on_alert");
	const auto answer = VTOAlertView::question(getMainView(), lookup_text("Confirm"), message,
						   QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
	return answer != QDialogButtonBox::Ok;
}

void VTOBasic::exitStep()
{
	if (VTOMainView *frame = getMainView())
		close_main_view(frame);
}

void VTOBasic::OnCloseAccepted()
{
	// While the scenes and their music sources still exist: no song plays on.
	ResetBgmSources();
	vto::http::abortAll(true);
	saveDocksVisibleState();
	// A frame never shown holds the form's layout, not the user's.
	if (!firstShowPending) {
		if (config_t *config = global_config()) {
			const QByteArray state = saveState().toBase64();
			config_set_string(config, "BasicWindow", "DockState", state.constData());
		}
	}
	sceneCollectionTimeTimer.stop();
	hideOtherInteractions(nullptr);
	saveInteractionWindowSize();
	CloseDialogs();
	SetShowing(false, true);
	vto_end_modal_views();
	VTOFileDownloader::instance()->StopInner();
	// The chat's pages go while the engine and the channel store still run.
	if (auto *chat = ui ? qobject_cast<VTOChatDialog *>(ui->chatWidget) : nullptr)
		chat->releaseBrowsersOnQuit();
	stopCamProcessCheck();
}

void VTOBasic::FinishShutdown()
{
	registerTorvuShoppingItemViewCaches();
	log_info(false, k_module, __FILE__, __LINE__, "main window shutdown finished");
}
