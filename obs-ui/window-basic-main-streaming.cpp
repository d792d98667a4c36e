// Streaming control of the main window: what the controls panel asks and what the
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

void OBSBasic::StreamDelayStarting(int seconds)
{
	emit OutputEventReceived(QStringLiteral("StreamDelayStarting"), {seconds});
}

void OBSBasic::StreamDelayStopping(int seconds)
{
	emit OutputEventReceived(QStringLiteral("StreamDelayStopping"), {seconds});
}

void OBSBasic::StreamingStart()
{
	log_info(false, "main/output", __FILE__, __LINE__,
		 "==== Streaming Start ===============================================");
	emit OutputEventReceived(QStringLiteral("StreamingStart"), {});
}

void OBSBasic::StreamStopping()
{
	emit OutputEventReceived(QStringLiteral("StreamStopping"), {});
}

void OBSBasic::StreamingStop(int code, const QString &lastError, int verticalCode, const QString &verticalLastError)
{
	emit OutputEventReceived(QStringLiteral("StreamingStop"), {code, lastError, verticalCode, verticalLastError});
}

void OBSBasic::StreamReconnecting(int seconds)
{
	emit OutputEventReceived(QStringLiteral("StreamReconnecting"), {seconds});
}

void OBSBasic::StreamReconnected()
{
	emit OutputEventReceived(QStringLiteral("StreamReconnected"), {});
}
