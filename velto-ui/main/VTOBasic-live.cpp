// The controller's live and record state of the interface, and the output
// error reports.

#include "VTOBasic.h"

#include "VTOBasicStatusBar.h"
#include "VTOMainView.h"
#include "VTOOutputHandler.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>

namespace {

constexpr const char *k_module = "main/main-frame";

VTOBasicStatusBar *status_bar(const VTOBasic *main)
{
	VTOMainView *frame = main->getMainView();
	return frame ? frame->bottomStatusBar() : nullptr;
}

QString output_label(obs_output_t *output, const char *fallback)
{
	const char *id = output ? obs_output_get_id(output) : nullptr;
	return id && *id ? QString::fromUtf8(id) : QString::fromUtf8(fallback);
}

// An encoder error names its text as an argument; other errors carry the
// text itself where the alert may show it.
VTOErrorHandler::ExtraData error_extra(int code, const QString &lastError, bool withPlainError)
{
	VTOErrorHandler::ExtraData extra;
	if (lastError.isEmpty())
		return extra;
	if (code == OBS_OUTPUT_ENCODE_ERROR) {
		extra.args.insert(QStringLiteral("hasErrorCode"), QStringLiteral("1"));
		extra.args.insert(QStringLiteral("arg_lastError"), lastError);
	} else if (withPlainError) {
		extra.args.insert(QStringLiteral("lastError"), lastError);
	}
	return extra;
}

// There is no tray icon yet: the message goes to the log.
void show_tray_message(const VTOErrorHandler::RetData &data)
{
	const QByteArray text = data.alertMsg.toUtf8();
	log_warn(false, k_module, __FILE__, __LINE__, "tray message: %s", text.constData());
}

} // namespace

// The preview title and the scene list take the live and record badges once
// they exist; the status bar is the only one so far.

void VTOBasic::enterLiveUiState()
{
	if (liveUiState)
		return;
	liveUiState = true;
	if (VTOBasicStatusBar *bar = status_bar(this))
		bar->setLiveState(true);
}

void VTOBasic::leaveLiveUiState()
{
	liveUiState = false;
	if (VTOBasicStatusBar *bar = status_bar(this))
		bar->setLiveState(false);
}

void VTOBasic::enterRecordUiState()
{
	if (VTOBasicStatusBar *bar = status_bar(this))
		bar->setRecordState(true);
}

void VTOBasic::leaveRecordUiState()
{
	if (VTOBasicStatusBar *bar = status_bar(this))
		bar->setRecordState(false);
}

void VTOBasic::showOutputStreamError(int code, const QString &lastError, bool vertical, QWidget *parent)
{
	if (code == 0)
		return;
	const bool visible = isVisible();
	const bool plainError = visible && (code == OBS_OUTPUT_DISCONNECTED || code == OBS_OUTPUT_ERROR ||
					    code == OBS_OUTPUT_CONNECT_FAILED);
	VTOErrorHandler::ExtraData extra = error_extra(code, lastError, plainError);
	obs_output_t *output = nullptr;
	if (outputHandler && *outputHandler) {
		BasicOutputHandler *handler = vertical ? outputHandler->verticalHandler()
						       : outputHandler->horizontalHandler();
		output = handler ? handler->streamOutput.get() : nullptr;
	}
	extra.outputLabel = output_label(output, "stream output");

	VTOErrorHandler *errors = VTOErrorHandler::instance();
	const QString codeText = QString::number(code);
	if (visible || code == OBS_OUTPUT_ENCODE_ERROR)
		errors->showAlertByErrCode(codeText, VTOErrApiKey_OutputStream, QString(), extra, parent);
	else
		show_tray_message(errors->getAlertStringByErrCode(codeText, VTOErrApiKey_OutputStream, QString(), extra));
}

void VTOBasic::showOutputRecordError(int code, const QString &lastError, QWidget *parent)
{
	if (code == 0)
		return;
	const bool visible = isVisible();
	VTOErrorHandler::ExtraData extra = error_extra(code, lastError, visible);
	obs_output_t *output = outputHandler && *outputHandler ? (*outputHandler)->fileOutput.get() : nullptr;
	extra.outputLabel = output_label(output, "record output");

	VTOErrorHandler *errors = VTOErrorHandler::instance();
	const QString codeText = QString::number(code);
	if (visible)
		errors->showAlertByErrCode(codeText, VTOErrApiKey_OutputRecord, VTOErrCustomKey_OutputRecordFailed, extra,
					   parent);
	else
		show_tray_message(errors->getAlertStringByErrCode(codeText, VTOErrApiKey_OutputRecord,
								  VTOErrCustomKey_OutputRecordFailed, extra));
}

void VTOBasic::showOutputReplayError(int code, const QString &, QWidget *parent)
{
	if (code == 0)
		return;
	// The replay buffer reports no error text of its own.
	VTOErrorHandler::ExtraData extra;
	obs_output_t *output = outputHandler && *outputHandler ? (*outputHandler)->replayBuffer.get() : nullptr;
	extra.outputLabel = output_label(output, "replay buffer");

	VTOErrorHandler *errors = VTOErrorHandler::instance();
	const QString codeText = QString::number(code);
	if (isVisible())
		errors->showAlertByErrCode(codeText, VTOErrApiKey_OutputRecord, VTOErrCustomKey_OutputRecordFailed, extra,
					   parent);
	else
		show_tray_message(errors->getAlertStringByErrCode(codeText, VTOErrApiKey_OutputRecord,
								  VTOErrCustomKey_OutputRecordFailed, extra));
}
