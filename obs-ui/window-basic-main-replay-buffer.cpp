// Replay buffer control of the main window: what the controls panel asks and what the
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

void OBSBasic::ReplayBufferActionTriggered()
{
	log_request("OBSBasic::ReplayBufferActionTriggered");
}

void OBSBasic::ReplayBufferSave()
{
	log_request("OBSBasic::ReplayBufferSave");
}

void OBSBasic::ReplayBufferStart()
{
	emit OutputEventReceived(QStringLiteral("ReplayBufferStart"), {});
}

void OBSBasic::ReplayBufferSaved()
{
	emit OutputEventReceived(QStringLiteral("ReplayBufferSaved"), {});
}

void OBSBasic::ReplayBufferStopping()
{
	emit OutputEventReceived(QStringLiteral("ReplayBufferStopping"), {});
}

void OBSBasic::ReplayBufferStop(int code)
{
	emit OutputEventReceived(QStringLiteral("ReplayBufferStop"), {code});
}
