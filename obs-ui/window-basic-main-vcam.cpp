// Virtual camera control of the main window: what the controls panel asks and what the
// output handlers report. Requests are only logged until the control is built.

#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"

namespace {

constexpr const char *k_module = "main/main-frame";

void log_request(const char *slot)
{
	log_info(false, k_module, __FILE__, __LINE__, "%s requested; not available yet", slot);
}

} // namespace

void OBSBasic::VirtualCamActionTriggered()
{
	log_request("OBSBasic::VirtualCamActionTriggered");
}

void OBSBasic::OpenVirtualCamConfig()
{
	log_request("OBSBasic::OpenVirtualCamConfig");
}

void OBSBasic::OnVirtualCamStart()
{
	emit OutputEventReceived(QStringLiteral("OnVirtualCamStart"), {});
}

void OBSBasic::OnVirtualCamStop(int code)
{
	emit OutputEventReceived(QStringLiteral("OnVirtualCamStop"), {code});
}
