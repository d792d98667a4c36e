/*
 * Fetches files by URL and delivers them as a file in the task's save folder or as bytes to its
 * data callback. excuteTask decides between refusing the task, using a file already there, sending
 * a request and reporting that the network is down. Replies come back through downloadFinished or
 * OnRequestTimeout, and results leave through report. Tasks that ask for a retry wait in
 * retryList, guarded by lock, until the network returns or RetryTasks takes them.
 */
#include "VTOFileDownloader.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/request.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <set>

namespace {

constexpr const char *k_file_download_module = "main/fileDownloader";

// Backslash is refused along with slash because it separates folders on Windows. The two dot names
// are refused because they mean folders.
bool is_plain_download_name(const QString &name)
{
	return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
	       !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QUrl file_download_url(const DownloadTaskData &task)
{
	return QUrl::fromEncoded(task.url.toUtf8());
}

// The folder and the name joined, or empty when the result would not be a
// file directly inside the folder.
QString path_in_save_dir(const QString &saveDir, const QString &name)
{
	if (saveDir.isEmpty() || !is_plain_download_name(name))
		return {};
	const QString folder = QDir::cleanPath(saveDir);
	const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name);
	// A second check after cleaning the path: the parent of the result must be the folder itself.
	// The added slash makes QFileInfo treat the folder as the path part; without it absolutePath
	// would give the folder's own parent.
	if (QFileInfo(path).absolutePath() != QFileInfo(folder + QLatin1Char('/')).absolutePath())
		return {};
	return path;
}

// Throughout, code 0 means success and 1 failure. The file path stays unset here and is filled in
// by callers that have one.
TaskResponData file_download_report(const DownloadTaskData &task, int code, const QString &error = {})
{
	TaskResponData result;
	result.taskData = task;
	result.resultCode = code;
	result.errorMsg = error;
	return result;
}

} // namespace

VTOFileDownloader *VTOFileDownloader::instance()
{
	static auto *downloader = new VTOFileDownloader;
	return downloader;
}

VTOFileDownloader::VTOFileDownloader()
{
	vto_register_giphy_meta_types();
	QPointer<VTOFileDownloader> guard(this);
	vto::NetworkState *state = vto::NetworkState::instance();
	// The connection is direct, so the slot runs in whichever thread emits the signal. The
	// signal's sender is also the context object, so the connection does not end with this object;
	// the guard covers that case.
	connect(
		state, &vto::NetworkState::stateChanged, state,
		[guard](bool available) {
			if (!vto_get_app_exiting() && guard)
				guard->OnNetworkAccessChanged(available);
		},
		Qt::DirectConnection);
}

VTOFileDownloader::~VTOFileDownloader()
{
	stopped = true;
}

QString VTOFileDownloader::LocalName(const DownloadTaskData &task)
{
	// The last segment as sent, decoded on its own: an encoded "/" stays in
	// the name and makes it refused.
	const QString last = QUrl::fromPercentEncoding(file_download_url(task).fileName(QUrl::FullyEncoded).toUtf8());
	QString name = last;
	if (!task.fileName.isEmpty()) {
		// The extension comes from the URL and the stem from the task: ".../cat.png" with the file
		// name "12" gives "12.png". A URL name without a dot gives "12.".
		const int dot = last.lastIndexOf(QLatin1Char('.'));
		name = task.fileName + QLatin1Char('.') + (dot < 0 ? QString() : last.mid(dot + 1));
		// The stem is tested by itself because adding an extension can hide a bad one: ".." would
		// turn into "...png" and pass.
		if (!is_plain_download_name(task.fileName))
			return {};
	}
	return is_plain_download_name(name) ? name : QString();
}

QList<DownloadTaskData> VTOFileDownloader::RetryList() const
{
	QMutexLocker locker(&lock);
	return retryList;
}

void VTOFileDownloader::Start(const DownloadTaskData &task, bool forceDownload)
{
	if (!started) {
		started = true;
		stopped = false;
	}
	excuteTask(task, forceDownload);
}

// Runs the data callback first, then the result callback, then the signal. Null data skips the
// data callback, whereas an empty array still calls it. The callbacks run in the calling thread,
// so retryList's lock must not be held here.
void VTOFileDownloader::report(const TaskResponData &result, const QByteArray *data, bool withResultCallback)
{
	if (data && result.taskData.dataCallback)
		result.taskData.dataCallback(*data, result);
	if (withResultCallback && result.taskData.resultCallback)
		result.taskData.resultCallback(result);
	emit downloadResult(result);
}

void VTOFileDownloader::queueForRetry(const DownloadTaskData &task)
{
	QMutexLocker locker(&lock);
	retryList.append(task);
}

void VTOFileDownloader::excuteTask(const DownloadTaskData &taskData, bool forceDownload)
{
	// A name taken from a URL decides where bytes are written: only a single
	// plain name inside the save folder is accepted.
	const QString localPath = path_in_save_dir(taskData.saveDir, LocalName(taskData));
	if (localPath.isEmpty()) {
		const QByteArray url = file_download_url(taskData).toEncoded();
		log_error(false, k_file_download_module, __FILE__, __LINE__, "Download refused, no file name: %s",
			  url.constData());
		TaskResponData refused = file_download_report(
			taskData, 1,
			QStringLiteral("Download of %1 refused: no plain file name.").arg(QString::fromUtf8(url)));
		report(refused, nullptr, true);
		return;
	}
	// A file already present answers the task without the network unless the download is forced.
	// Its bytes are read only when a data callback wants them, and if it cannot be opened the task
	// goes on to a download.
	if (!forceDownload && QFileInfo(localPath).isFile()) {
		TaskResponData present = file_download_report(taskData, 0);
		present.filePath = localPath;
		if (!taskData.dataCallback) {
			report(present, nullptr, true);
			return;
		}
		QFile file(localPath);
		if (file.open(QIODevice::ReadOnly)) {
			const QByteArray bytes = file.readAll();
			report(present, &bytes, true);
			return;
		}
		log_warn(false, k_file_download_module, __FILE__, __LINE__, "Open file: %s failed, redownload it.",
			 taskData.fileName.toUtf8().constData());
	}
	if (vto_get_network_state()) {
		StartRequest(taskData);
		return;
	}
	if (taskData.needRetry) {
		// The lock covers only the append and is released before the callbacks run below.
		QMutexLocker locker(&lock);
		qDebug("Network is not accessible,add task to retry list, current retry task size is:%llu",
		       static_cast<unsigned long long>(retryList.size()));
		retryList.append(taskData);
	}
	const QByteArray none;
	// The caller hears of the failure now, even when the task was queued, and gets a further
	// result once it is retried. The empty array makes the data callback run as well, unlike the
	// other failures.
	report(file_download_report(taskData, 1, QStringLiteral("Network is not accessible")), &none, true);
}

void VTOFileDownloader::StartRequest(const DownloadTaskData &task)
{
	const QUrl url = file_download_url(task);
	QPointer<VTOFileDownloader> guard(this);
	vto::http::Request request;
	request.url(url)
		.method(vto::http::Request::Get)
		.hmacUrl(url, QByteArray())
		.forDownload(false)
		.allowAbort(true)
		// Qt follows redirects unless told not to; a redirect is a failure here.
		.additional([](QNetworkRequest &r) {
			// A redirect therefore arrives as an ordinary reply with its 3xx status, which
			// downloadFinished turns into a failure.
			r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
		})
		.progress([guard, task](qint64 received, qint64 total) {
			if (!guard)
				return;
			TaskResponData progress = file_download_report(task, 0);
			// During progress the path holds only the name from the URL, not the place on disk.
			progress.filePath = file_download_url(task).fileName(QUrl::FullyDecoded);
			emit guard->downloadProgress(progress, received, total);
		});
	vto::service::Call call;
	call.receiver = this;
	call.mainThread = true;
	// The library's standard time-out, as before the frame.
	call.timeoutMs = vto::http::standardTimeout();
	call.okReply = [this, task](const vto::http::Reply &reply) { downloadFinished(reply, task); };
	// Time-outs take their own route because their report carries notTimedOut = 0 and no error
	// text.
	call.failReply = [this, task](const vto::http::Reply &reply) {
		if (reply.isTimeout())
			OnRequestTimeout(task);
		else
			downloadFinished(reply, task);
	};
	vto::service::send(request, call);
}

void VTOFileDownloader::OnRequestTimeout(const DownloadTaskData &taskData)
{
	// After a stop the result is dropped silently, with no callback and no signal. Otherwise the
	// time-out is only reported; the task is not queued for a retry here.
	if (stopped)
		return;
	TaskResponData timedOut = file_download_report(taskData, 1);
	timedOut.notTimedOut = 0;
	report(timedOut, nullptr, true);
}

// The checks run in a fixed order: transport error, redirect, body length, and only then delivery.
// Transport errors and short bodies are queued again if the task asks for it; redirects and failed
// writes are not.
void VTOFileDownloader::downloadFinished(const vto::http::Reply &reply, const DownloadTaskData &responData)
{
	if (stopped)
		return;
	const QUrl url = reply.request().url();
	const QByteArray encoded = url.toEncoded();
	if (reply.error() != QNetworkReply::NoError) {
		if (responData.needRetry)
			queueForRetry(responData);
		const QString errors = reply.errors().join(QLatin1Char(' '));
		log_error(false, k_file_download_module, __FILE__, __LINE__, "Download of %s failed: %s\n",
			  encoded.constData(), errors.toUtf8().constData());
		report(file_download_report(
			       responData, 1,
			       QStringLiteral("Download of %1 failed: %2").arg(QString::fromUtf8(encoded), errors)),
		       nullptr, true);
		return;
	}
	static const std::set<int> redirects{301, 302, 303, 305, 307, 308};
	if (redirects.count(reply.statusCode())) {
		log_error(false, k_file_download_module, __FILE__, __LINE__, "Request was redirected.url=%s",
			  encoded.constData());
		report(file_download_report(responData, 1, QStringLiteral("Request was redirected.")), nullptr, true);
		return;
	}
	const QString name = LocalName(responData);
	const QByteArray bytes = reply.data();
	const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
	// Without a Content-Length header there is nothing to compare, and the body is taken as it is.
	if (length.isValid() && length.toLongLong() != bytes.size()) {
		// A body cut short is a failed download: what is on disk stays.
		log_warn(false, k_file_download_module, __FILE__, __LINE__,
			 "[FILE-DOWNLOAD]%s download finished. Contentlength: %llu, received size: %d",
			 name.toUtf8().constData(), static_cast<unsigned long long>(length.toLongLong()),
			 int(bytes.size()));
		if (responData.needRetry)
			queueForRetry(responData);
		report(file_download_report(responData, 1,
					    QStringLiteral("Download of %1 failed: %2 of %3 bytes received")
						    .arg(QString::fromUtf8(encoded))
						    .arg(bytes.size())
						    .arg(length.toLongLong())),
		       nullptr, true);
		return;
	}
	if (responData.dataCallback) {
		// Bytes go to the data callback and the signal but not to the result callback, and nothing
		// is written to disk. A task answered from an existing file gets both callbacks.
		report(file_download_report(responData, 0), &bytes, false);
		return;
	}
	const QString path = path_in_save_dir(responData.saveDir, name);
	QSaveFile file(path);
	// The order matters: the path must be known before its folder is made, and the folder must
	// exist before the file is opened. QSaveFile puts the new content in place only on commit, so
	// any earlier failure keeps the old file.
	if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
	    file.write(bytes) != bytes.size() || !file.commit()) {
		log_warn(false, k_file_download_module, __FILE__, __LINE__, "Could not open %s for writing: %s\n",
			 name.toUtf8().constData(), file.errorString().toUtf8().constData());
		log_error(false, k_file_download_module, __FILE__, __LINE__, "Save file to disk failed.File name=%s",
			  name.toUtf8().constData());
		report(file_download_report(responData, 1, QStringLiteral("Save file to disk failed")), nullptr, true);
		return;
	}
	TaskResponData written = file_download_report(responData, 0);
	written.filePath = path;
	report(written, nullptr, true);
}

void VTOFileDownloader::OnNetworkAccessChanged(bool accessible)
{
	if (!accessible)
		return;
	QList<DownloadTaskData> tasks;
	{
		QMutexLocker locker(&lock);
		// The list is emptied under the lock and worked through outside it, since excuteTask takes
		// the same lock to queue a task again. Tasks queued during the loop wait for the next
		// round.
		tasks.swap(retryList);
	}
	if (tasks.isEmpty())
		return;
	qDebug("retry task size=%d,retry download...", int(tasks.size()));
	for (const DownloadTaskData &task : tasks) {
		excuteTask(task, false);
		// Spaces the requests out but blocks the calling thread: 20 tasks hold it for at least a
		// second.
		QThread::msleep(50);
	}
}

void VTOFileDownloader::RetryTasks(bool (*filter)(const DownloadTaskData &))
{
	QList<DownloadTaskData> taken;
	{
		QMutexLocker locker(&lock);
		const qsizetype held = retryList.size();
		for (auto it = retryList.begin(); it != retryList.end();) {
			// A null filter takes every task. The filter runs with the lock held, so it should not
			// call back into methods that take it. Tasks it rejects stay queued in their order.
			if (!filter || filter(*it)) {
				taken.append(*it);
				it = retryList.erase(it);
			} else {
				++it;
			}
		}
		// Logs the number held before filtering, which can be larger than the number retried.
		if (held > 0)
			qDebug("retry task size=%d,retry download...", int(held));
	}
	for (const DownloadTaskData &task : taken)
		Start(task, false);
}

void VTOFileDownloader::StopInner()
{
	// Requests under way are not aborted; their replies are discarded on arrival because both
	// reply handlers test this flag first.
	stopped = true;
}
