/*
 * Downloads stickers into a cache folder and keeps failed ones for another try. PostExcuteTask()
 * queues a task onto the object's thread, excuteTask() records it in running by URL and starts the
 * download, and downloadFinished() or downloadTimeout() reports it through downloadResult. Failed
 * or interrupted tasks that ask for a retry wait in retryList until the network comes back.
 * networkChanged() runs on the thread that signals the change, so lock guards both containers.
 */
#include "GiphyDownloader.h"

#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libassetkit/downloader.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>

#include <QCryptographicHash>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>

namespace {

constexpr const char *k_module = "main/giphy-sticker";

bool plain_name(const QString &name, int maxLength)
{
	static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]+$"));
	return !name.isEmpty() && name.size() <= maxLength && name != QLatin1String(".") &&
	       name != QLatin1String("..") && allowed.match(name).hasMatch();
}

QString url_digest(const QUrl &url)
{
	return QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Md5).toHex());
}

QUrl parsed_url(const DownloadTaskData &task)
{
	return QUrl::fromEncoded(task.url.toLocal8Bit(), QUrl::TolerantMode);
}

} // namespace

GiphyDownloader *GiphyDownloader::instance()
{
	static auto *downloader = new GiphyDownloader;
	return downloader;
}

GiphyDownloader::GiphyDownloader()
{
	vto_register_giphy_meta_types();
	qRegisterMetaType<vto::rsm::DownloadResult>("vto::rsm::DownloadResult");
	thread.setObjectName(QStringLiteral("GiphyDownloaderThread"));
	// The connection below is direct and has state as its context, so the lambda runs on the
	// emitting thread, not on this object's; the guard turns the call into nothing once the
	// downloader is destroyed.
	QPointer<GiphyDownloader> guard(this);
	vto::NetworkState *state = vto::NetworkState::instance();
	connect(
		state, &vto::NetworkState::stateChanged, state,
		[guard](bool available) {
			if (!vto_get_app_exiting() && guard)
				guard->networkChanged(available);
		},
		Qt::DirectConnection);
}

GiphyDownloader::~GiphyDownloader()
{
	thread.quit();
	thread.wait();
	QMutexLocker locker(&lock);
	running.clear();
}

void GiphyDownloader::Start()
{
	if (started)
		return;
	started = true;
	// Tasks posted before this are run by the creating thread's event loop, later ones by the
	// worker's. moveToThread() has to be called from the thread the object lives in.
	moveToThread(&thread);
	connect(
		&thread, &QThread::started, &thread,
		[] { log_info(false, k_module, __FILE__, __LINE__, "[%s] Thread started.", "GiphyDownloaderThread"); },
		Qt::DirectConnection);
	thread.start(QThread::InheritPriority);
}

void GiphyDownloader::PostExcuteTask(const DownloadTaskData &task)
{
	// The method is found by name at run time, so the string must match excuteTask's spelling; the
	// task is copied into the queued event.
	QMetaObject::invokeMethod(this, "excuteTask", Qt::QueuedConnection, Q_ARG(DownloadTaskData, task));
}

QString GiphyDownloader::CacheFolder()
{
	return vto_get_user_path(QStringLiteral("VeltoCast/sticker/cache"));
}

// Id "ab12" with imageType 0 gives "ab12_thumbnail", with 1 "ab12_original", with any other value
// "ab12_". An id that does not fit the pattern, say one of 65 characters, is replaced by the URL's
// digest. Without an id, a path ending in /cat.gif gives "cat.gif".
QString GiphyDownloader::CacheFileName(const DownloadTaskData &task)
{
	const QUrl url = parsed_url(task);
	QString name;
	if (!task.uniqueId.isEmpty()) {
		static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
		name = id.match(task.uniqueId).hasMatch() ? task.uniqueId : url_digest(url);
		name += QLatin1Char('_');
		if (task.imageType == 0)
			name += QStringLiteral("thumbnail");
		else if (task.imageType == 1)
			name += QStringLiteral("original");
	} else {
		name = url.fileName(QUrl::FullyDecoded);
		if (!plain_name(name, 128))
			name = url_digest(url);
	}
	// Last check, on the joined path: the file must lie directly in the cache folder. A name such
	// as "a/b" has a slash left after the folder and yields an empty string, which excuteTask()
	// refuses.
	const QString folder = QDir::cleanPath(CacheFolder());
	const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name);
	if (folder.isEmpty() || !path.startsWith(folder + QLatin1Char('/')) ||
	    path.mid(folder.size() + 1).contains('/'))
		return {};
	return name;
}

QList<QUrl> GiphyDownloader::RunningUrls() const
{
	QMutexLocker locker(&lock);
	return running.keys();
}

QList<DownloadTaskData> GiphyDownloader::RetryTasks() const
{
	QMutexLocker locker(&lock);
	return retryList;
}

void GiphyDownloader::excuteTask(const DownloadTaskData &taskData)
{
	QMutexLocker locker(&lock);
	const QUrl url = parsed_url(taskData);
	const QString fileName = CacheFileName(taskData);
	if (fileName.isEmpty()) {
		TaskResponData refused;
		refused.resultCode = 1;
		refused.taskData = taskData;
		refused.errorMsg = QStringLiteral("Failed to download '%1'.").arg(QString::fromUtf8(url.toEncoded()));
		log_error(false, k_module, __FILE__, __LINE__, "sticker cache name refused");
		emit downloadResult(refused);
		return;
	}
	// Recorded before download() starts, so that a result finds its task however soon it comes.
	running.insert(url, taskData);
	vto::rsm::UrlAndHowSave entry;
	entry.setKeyPrefix(QStringLiteral("giphy-") + fileName)
		.setSaveName(fileName)
		.setSaveDir(CacheFolder())
		.setUrl(url)
		.setDone([](const vto::rsm::UrlAndHowSave &how, bool ok, const QString &, vto::rsm::PathFrom, bool) {
			log_info(false, k_module, __FILE__, __LINE__, "Download '%s' done. result: %s",
				 how.saveName.toUtf8().constData(), ok ? "Succeeded" : "Failed");
		});
	vto::rsm::getDownloader()->download(entry, this, vto_get_qobject_id(this),
					    [this](const vto::rsm::DownloadResult &result) {
						    if (vto_get_app_exiting())
							    return;
						    if (result.timeout)
							    downloadTimeout(result);
						    else
							    downloadFinished(result);
					    });
}

void GiphyDownloader::downloadFinished(const vto::rsm::DownloadResult &result)
{
	QMutexLocker locker(&lock);
	const QUrl url = result.entry.url;
	TaskResponData respon;
	// A URL no task waits for any more (a network loss took it, or an
	// earlier result of the same URL) is reported with nobody's owner and
	// is not retried: its task, if any, is already on the retry list.
	const auto it = running.constFind(url);
	const bool known = it != running.constEnd();
	if (known)
		respon.taskData = it.value();
	if (result.state == vto::rsm::Ready) {
		respon.filePath = result.entry.savedFilePath();
	} else {
		if (known && respon.taskData.needRetry)
			retryList.append(respon.taskData);
		const QByteArray encoded = url.toEncoded();
		log_error(false, k_module, __FILE__, __LINE__, "Failed to download '%s'.", encoded.constData());
		respon.errorMsg = QStringLiteral("Failed to download '%1'.").arg(QString::fromUtf8(encoded));
		respon.resultCode = 1;
	}
	emit downloadResult(respon);
	running.remove(url);
}

void GiphyDownloader::downloadTimeout(const vto::rsm::DownloadResult &result)
{
	QMutexLocker locker(&lock);
	TaskResponData respon;
	// The entry stays in running, so a later result for this URL still finds its task, and a
	// network loss can still put it up for retry.
	respon.taskData = running.value(result.entry.url);
	respon.resultCode = 1;
	respon.errorMsg = QStringLiteral("Request was timeout.");
	respon.notTimedOut = 0;
	emit downloadResult(respon);
}

void GiphyDownloader::networkChanged(bool available)
{
	if (!available) {
		QMutexLocker locker(&lock);
		// Clearing running below prevents a double retry: a task moved to the list here is unknown
		// when its failed result arrives, so downloadFinished() does not append it again. Tasks
		// without needRetry are dropped.
		for (const DownloadTaskData &task : std::as_const(running))
			if (task.needRetry)
				retryList.append(task);
		running.clear();
		return;
	}
	// Taken under the lock, started without it: other results are not held up.
	QList<DownloadTaskData> again;
	{
		QMutexLocker locker(&lock);
		// The swap empties retryList, so a second signal does not start the same tasks again.
		again.swap(retryList);
	}
	if (again.isEmpty())
		return;
	log_debug(false, k_module, __FILE__, __LINE__, "retry task size=%llu,retry download...",
		  static_cast<unsigned long long>(again.size()));
	for (const DownloadTaskData &task : std::as_const(again))
		excuteTask(task);
}
