/*
 * Downloads sticker files to disk on a worker thread and reports each outcome through
 * downloadResult, with an empty path for a failure. start moves the object to its thread, so
 * excuteTask reaches that thread when invoked through a queued connection. The call returns once
 * the request is issued, and the finished handler writes the file and reports.
 */
#include "GiphyDownloader.h"

#include "log/log-wrappers.hpp"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr const char *k_module = "main/giphy-sticker";
// A sticker larger than this is no sticker.
constexpr qint64 k_max_bytes = 64 * 1024 * 1024;

// The Giphy id as a file name: nothing that leaves the folder.
QString safe_file_name(const QString &id)
{
	// Dropping every other character removes dots and slashes: "a/../b" becomes "ab". An id with
	// nothing left gets a fixed name.
	QString name;
	for (const QChar c : id)
		if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
			name.append(c);
	return name.isEmpty() ? QStringLiteral("sticker") : name;
}

} // namespace

GiphyDownloader *GiphyDownloader::instance()
{
	static auto *downloader = new GiphyDownloader;
	return downloader;
}

GiphyDownloader::GiphyDownloader()
{
	// Both types cross threads in queued signals, which needs them registered.
	qRegisterMetaType<DownloadTaskData>("DownloadTaskData");
	qRegisterMetaType<TaskResponData>("TaskResponData");
	thread.setObjectName(QStringLiteral("GiphyDownloader"));
}

GiphyDownloader::~GiphyDownloader()
{
	thread.quit();
	thread.wait();
}

void GiphyDownloader::start()
{
	if (started)
		return;
	started = true;
	// Must be called from the thread the object currently lives in, since Qt cannot pull an object
	// over from another thread.
	moveToThread(&thread);
	thread.start();
}

bool GiphyDownloader::allowedUrl(const QUrl &url)
{
	if (url.scheme() == QLatin1String("https"))
		return !url.host().isEmpty();
	if (url.scheme() != QLatin1String("http"))
		return false;
	const QHostAddress host(url.host());
	return host.isLoopback() || url.host() == QLatin1String("localhost");
}

void GiphyDownloader::excuteTask(const DownloadTaskData &task)
{
	const QUrl url(task.url);
	if (!allowedUrl(url)) {
		log_warn(false, k_module, __FILE__, __LINE__, "sticker download refused: not https");
		emit downloadResult({task, QString()});
		return;
	}
	// Made on first use rather than in the constructor, so that it belongs to the thread running
	// the tasks.
	if (!network)
		network = new QNetworkAccessManager(this);
	QString folder = targetFolder;
	if (folder.isEmpty())
		folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/giphy");
	QDir().mkpath(folder);
	const QString path = folder + QLatin1Char('/') + safe_file_name(task.id) + QStringLiteral(".gif");

	QNetworkRequest request(url);
	request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
	request.setTransferTimeout(30000);
	QNetworkReply *reply = network->get(request);
	connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
		// Counts the bytes received and does not rely on an announced size. The abort still raises
		// finished, with an error, so the task is reported as failed.
		if (received > k_max_bytes)
			reply->abort();
	});
	connect(reply, &QNetworkReply::finished, this, [this, reply, task, path] {
		reply->deleteLater();
		QString saved;
		if (reply->error() == QNetworkReply::NoError) {
			// The target file is replaced only by a successful commit; a failed write leaves an
			// earlier copy as it was.
			QSaveFile file(path);
			if (file.open(QIODevice::WriteOnly) && file.write(reply->readAll()) >= 0 && file.commit())
				saved = path;
		}
		if (saved.isEmpty())
			log_warn(false, k_module, __FILE__, __LINE__, "sticker download failed: %s",
				 reply->errorString().toUtf8().constData());
		emit downloadResult({task, saved});
	});
}
