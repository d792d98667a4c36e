// The help menu's log entries: the log folders, the viewer, and the upload
// of a log, which leaves out the records flagged personal.

#include "window-basic-main.hpp"

#include "config-paths.hpp"
#include "locale.hpp"
#include "log-files.hpp"
#include "log-viewer.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "remote-text.hpp"
#include "ui_OBSBasic.h"
#include "window-log-reply.hpp"

#include <host-api/settings.h>

#include <obs.hpp>

#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <functional>

namespace {

constexpr const char *k_log_upload_module = "main/log-upload";

void log_open_folder(const char *folder)
{
	const std::string path = config_path_string(folder);
	if (path.empty())
		return;
	QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

} // namespace

void OBSBasic::on_actionShowLogs_triggered()
{
	log_open_folder(k_log_folder);
}

void OBSBasic::on_actionShowCrashLogs_triggered()
{
	log_open_folder(k_crash_folder);
}

void OBSBasic::on_actionUploadCurrentLog_triggered()
{
	SendLogFile(k_log_folder, current_log_file_name(), false);
}

void OBSBasic::on_actionUploadLastLog_triggered()
{
	SendLogFile(k_log_folder, last_log_file_name(), false);
}

void OBSBasic::on_actionUploadLastCrashLog_triggered()
{
	SendLogFile(k_crash_folder, last_crash_log_file_name(), true);
}

bool OBSBasic::LogUploadRunning() const
{
	return logUploadThread && logUploadThread->isRunning();
}

bool OBSBasic::SendLogFile(const char *folder, const std::string &file, bool crash)
{
	const std::string path = log_file_path(folder, file);
	if (path.empty())
		return false;
	QFile log(QString::fromStdString(path));
	if (!log.open(QIODevice::ReadOnly)) {
		log_warn(true, k_log_upload_module, __FILE__, __LINE__, "Failed to read log file %s", path.c_str());
		return false;
	}
	const QByteArray text = log.readAll();
	if (text.isEmpty())
		return false;

	const QString endpoint = vto::settings::value(vto::settings::k_log_upload_url);
	if (endpoint.isEmpty()) {
		log_warn(false, k_log_upload_module, __FILE__, __LINE__, "no log upload endpoint is set");
		return false;
	}
	// One at a time, and never waited for here: the window stays answering.
	if (LogUploadRunning()) {
		log_info(false, k_log_upload_module, __FILE__, __LINE__, "an upload is still running; refused");
		return false;
	}

	QByteArray body = "VeltoCast " + QByteArray(obs_get_version_string()) + " log file uploaded at " +
			  QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz").toUtf8() + "\n\n";
	// The snapshot, paths and ids of personal records stay on this machine.
	body += log_text_without_personal(text);

	ui->menuLogFiles->setEnabled(false);
	ui->menuCrashLogs->setEnabled(false);

	const int timeoutSeconds = (log_upload_timeout_ms() + 999) / 1000;
	auto *thread = new RemoteTextThread(endpoint.toStdString(), "text/plain", body.toStdString(), timeoutSeconds);
	if (crash)
		connect(thread, &RemoteTextThread::Result, this, &OBSBasic::crashUploadFinished);
	else
		connect(thread, &RemoteTextThread::Result, this, &OBSBasic::logUploadFinished);
	logUploadThread.reset(thread);
	logUploadThread->start();
	return true;
}

bool OBSBasic::WaitForLogUpload(std::chrono::milliseconds bound)
{
	if (!logUploadThread)
		return true;
	if (logUploadThread->wait(QDeadlineTimer(bound.count()))) {
		logUploadThread.reset();
		return true;
	}
	// Deleting a running thread aborts the program; it ends on its own
	// time-out.
	log_warn(false, k_log_upload_module, __FILE__, __LINE__, "log upload still running at close; left to end");
	QThread *running = logUploadThread.release();
	QObject::disconnect(running, nullptr, this, nullptr);
	connect(running, &QThread::finished, running, &QObject::deleteLater);
	return false;
}

// The thread has handed over its answer and is ending: let it end now, so that
// a retry the answer leads to is not refused as an upload still running. The
// log menus come back; the answer is shown, or why there is none.
static void finish_log_upload(std::unique_ptr<QThread> &thread, Ui::OBSBasic &ui, QWidget *parent, const QString &text,
			      const QString &error, const std::function<void()> &showAnswer)
{
	if (thread && thread->wait(QDeadlineTimer(1000)))
		thread.reset();
	ui.menuLogFiles->setEnabled(true);
	ui.menuCrashLogs->setEnabled(true);
	if (text.isEmpty())
		message_box_critical(parent, lookup_text("LogReturnDialog.ErrorUploadingLog"), error);
	else
		showAnswer();
}

void OBSBasic::logUploadFinished(const QString &text, const QString &error)
{
	finish_log_upload(logUploadThread, *ui, this, text, error, [&] { openLogDialog(text, false); });
}

void OBSBasic::crashUploadFinished(const QString &text, const QString &error)
{
	finish_log_upload(logUploadThread, *ui, this, text, error, [&] { openLogDialog(text, true); });
}

void OBSBasic::openLogDialog(const QString &text, bool crash)
{
	OBSDataAutoRelease reply = obs_data_create_from_json(text.toUtf8().constData());
	const QString url = reply ? QString::fromUtf8(obs_data_get_string(reply, "url")) : QString();
	OBSLogReply dialog(this, url, crash);
	dialog.exec();
}

void OBSBasic::on_actionViewCurrentLog_triggered()
{
	if (!logViewer)
		logViewer = new OBSLogViewer(nullptr);
	logViewer->show();
	logViewer->setWindowState((logViewer->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
	logViewer->activateWindow();
	logViewer->raise();
}

QWidget *OBSBasic::LogViewerWindow() const
{
	return logViewer.data();
}
