// Recording control of the main window: what the controls panel asks and what the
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

void OBSBasic::RecordActionTriggered()
{
	log_request("OBSBasic::RecordActionTriggered");
}

void OBSBasic::RecordPauseToggled()
{
	log_request("OBSBasic::RecordPauseToggled");
}

void OBSBasic::CheckDiskSpaceRemaining()
{
	log_request("OBSBasic::CheckDiskSpaceRemaining");
}

void OBSBasic::RecordingStart()
{
	emit OutputEventReceived(QStringLiteral("RecordingStart"), {});
}

void OBSBasic::RecordStopping()
{
	emit OutputEventReceived(QStringLiteral("RecordStopping"), {});
}

void OBSBasic::RecordingStop(int code, const QString &lastError)
{
	emit OutputEventReceived(QStringLiteral("RecordingStop"), {code, lastError});
}

void OBSBasic::RecordingFileChanged(const QString &finishedPath)
{
	emit OutputEventReceived(QStringLiteral("RecordingFileChanged"), {finishedPath});
}
