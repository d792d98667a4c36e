#include "output-failure-reports.hpp"

#include "VTOOutputHandler.h"
#include "window-basic-main-handle.hpp"

#include <host-api/host-api.h>

#include <QSystemTrayIcon>
#include <QWidget>

namespace {

enum class PlainError { Never, StreamCodes, Always };

// An encoder error fills the text with the output's error; other errors
// add it as a detail, but only where the user reads it at once.
VTOErrorHandler::ExtraData extra_data(QWidget *mainWindow, int code, const QString &lastError, PlainError plain)
{
	VTOErrorHandler::ExtraData extra;
	if (plain == PlainError::Never)
		return extra;
	if (code == OBS_OUTPUT_ENCODE_ERROR && !lastError.isEmpty()) {
		extra.args.insert(QStringLiteral("hasErrorCode"), QStringLiteral("1"));
		extra.args.insert(QStringLiteral("arg_lastError"), lastError);
		return extra;
	}
	const bool codeCarriesText = plain == PlainError::Always || code == OBS_OUTPUT_DISCONNECTED ||
				     code == OBS_OUTPUT_ERROR || code == OBS_OUTPUT_CONNECT_FAILED;
	if (!lastError.isEmpty() && codeCarriesText && mainWindow && mainWindow->isVisible())
		extra.args.insert(QStringLiteral("lastError"), lastError);
	return extra;
}

QString output_label(obs_output_t *output, const char *fallback)
{
	const char *id = output ? obs_output_get_id(output) : nullptr;
	return id && *id ? QString::fromUtf8(id) : QString::fromUtf8(fallback);
}

// The handlers, when the main window has a usable pair.
OBSOutputHandlers *usable_handlers(QWidget *mainWindow)
{
	OBSOutputHandlers *handlers = main_window_output_handlers(mainWindow);
	return handlers && *handlers ? handlers : nullptr;
}

void present(QWidget *mainWindow, bool alert, int code, const char *apiKey, const QString &customName,
	     const VTOErrorHandler::ExtraData &extra, QWidget *parent)
{
	VTOErrorHandler *errors = VTOErrorHandler::instance();
	const QString codeText = QString::number(code);
	if (alert) {
		errors->showAlertByErrCode(codeText, apiKey, customName, extra, parent);
		return;
	}
	const VTOErrorHandler::RetData text = errors->getAlertStringByErrCode(codeText, apiKey, customName, extra);
	if (mainWindow)
		QMetaObject::invokeMethod(mainWindow, "ShowTrayMessage", Qt::DirectConnection,
					  Q_ARG(QString, text.alertMsg),
					  Q_ARG(QSystemTrayIcon::MessageIcon, QSystemTrayIcon::Warning));
}

bool visible(QWidget *mainWindow)
{
	return mainWindow && mainWindow->isVisible();
}

} // namespace

void showRecordOutputError(QWidget *mainWindow, int code, const QString &lastError, QWidget *parent)
{
	if (code == 0)
		return;
	VTOErrorHandler::ExtraData extra = extra_data(mainWindow, code, lastError, PlainError::Always);
	OBSOutputHandlers *handlers = usable_handlers(mainWindow);
	extra.outputLabel = output_label(handlers ? (*handlers)->fileOutput.get() : nullptr, "record output");
	present(mainWindow, visible(mainWindow), code, VTOErrApiKey_OutputRecord,
		QString::fromUtf8(VTOErrCustomKey_OutputRecordFailed), extra, parent);
}

void showStreamOutputError(QWidget *mainWindow, int code, const QString &lastError, bool vertical, QWidget *parent)
{
	if (code == 0)
		return;
	VTOErrorHandler::ExtraData extra = extra_data(mainWindow, code, lastError, PlainError::StreamCodes);
	obs_output_t *output = nullptr;
	if (OBSOutputHandlers *handlers = usable_handlers(mainWindow)) {
		BasicOutputHandler *handler = vertical ? handlers->verticalHandler() : handlers->horizontalHandler();
		output = handler ? handler->streamOutput.get() : nullptr;
	}
	extra.outputLabel = output_label(output, "stream output");
	present(mainWindow, code == OBS_OUTPUT_ENCODE_ERROR || visible(mainWindow), code, VTOErrApiKey_OutputStream,
		QString(), extra, parent);
}

void showReplayBufferError(QWidget *mainWindow, int code, const QString &, QWidget *parent)
{
	if (code == 0)
		return;
	// The replay buffer's own error text is not shown.
	VTOErrorHandler::ExtraData extra = extra_data(mainWindow, code, QString(), PlainError::Never);
	OBSOutputHandlers *handlers = usable_handlers(mainWindow);
	extra.outputLabel = output_label(handlers ? (*handlers)->replayBuffer.get() : nullptr, "replay buffer");
	present(mainWindow, visible(mainWindow), code, VTOErrApiKey_OutputRecord,
		QString::fromUtf8(VTOErrCustomKey_OutputRecordFailed), extra, parent);
}

QString streamStopErrorText(QWidget *mainWindow, int code, const QString &lastError)
{
	if (code == 0)
		return {};
	VTOErrorHandler::ExtraData extra = extra_data(mainWindow, code, lastError, PlainError::StreamCodes);
	extra.outputLabel = QStringLiteral("Output error no url");
	return VTOErrorHandler::instance()
		->getAlertStringByErrCode(QString::number(code), VTOErrApiKey_OutputStream, QString(), extra)
		.alertMsg;
}
