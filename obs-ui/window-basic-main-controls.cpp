// The requests of the controls panel and the dock actions. The outputs,
// studio mode, settings, scene list and preview editing come with their own
// work; until then each request is logged so that it is not lost silently.

#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"
#include "window-basic-preview.hpp"

namespace {

constexpr const char *k_module = "main/main-frame";

void log_request(const char *slot)
{
	log_info(false, k_module, __FILE__, __LINE__, "%s requested; not available yet", slot);
}

} // namespace

void OBSBasic::StreamActionTriggered()
{
	log_request("OBSBasic::StreamActionTriggered");
}

void OBSBasic::StartStreaming()
{
	log_request("OBSBasic::StartStreaming");
}

void OBSBasic::StopStreaming(bool userStop)
{
	log_request(userStop ? "OBSBasic::StopStreaming(user)" : "OBSBasic::StopStreaming");
}

void OBSBasic::ForceStopStreaming()
{
	log_request("OBSBasic::ForceStopStreaming");
}

void OBSBasic::BroadcastActionTriggered()
{
	log_request("OBSBasic::BroadcastActionTriggered");
}

void OBSBasic::RecordActionTriggered()
{
	log_request("OBSBasic::RecordActionTriggered");
}

void OBSBasic::RecordPauseToggled()
{
	log_request("OBSBasic::RecordPauseToggled");
}

void OBSBasic::ReplayBufferActionTriggered()
{
	log_request("OBSBasic::ReplayBufferActionTriggered");
}

void OBSBasic::ReplayBufferSave()
{
	log_request("OBSBasic::ReplayBufferSave");
}

void OBSBasic::VirtualCamActionTriggered()
{
	log_request("OBSBasic::VirtualCamActionTriggered");
}

void OBSBasic::OpenVirtualCamConfig()
{
	log_request("OBSBasic::OpenVirtualCamConfig");
}

void OBSBasic::TogglePreviewProgramMode()
{
	log_request("OBSBasic::TogglePreviewProgramMode");
}

void OBSBasic::on_action_Settings_triggered()
{
	log_request("OBSBasic::on_action_Settings_triggered");
}

void OBSBasic::CheckDiskSpaceRemaining()
{
	log_request("OBSBasic::CheckDiskSpaceRemaining");
}

void OBSBasic::EditSceneName()
{
	log_request("OBSBasic::EditSceneName");
}

void OBSBasic::EditSceneItemName()
{
	log_request("OBSBasic::EditSceneItemName");
}

void OBSBasic::TogglePreview()
{
	log_request("OBSBasic::TogglePreview");
}

void OBSBasic::addNudgeFunc(OBSBasicPreview *preview)
{
	// The arrow keys move the selection once preview editing exists.
	Q_UNUSED(preview)
}
