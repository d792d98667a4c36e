#pragma once
// Fetches Giphy sticker files (a label's preview, the original a scene
// shows) into the user's sticker cache on a thread of its own, through the
// resource library's downloader. Every result goes to every receiver; each
// keeps the ones whose owner is its own. Downloads cut off by a network loss
// start again when the network returns.

#include "GiphyTypes.h"

#include <libassetkit/assetkit.h>

#include <QMap>
#include <QObject>
#include <QRecursiveMutex>
#include <QThread>
#include <QUrl>

class GiphyDownloader : public QObject {
	Q_OBJECT

public:
	static GiphyDownloader *instance();

	// Moves the downloader to its thread and starts it, once.
	void Start();
	bool IsStarted() const { return started; }
	void PostExcuteTask(const DownloadTaskData &task);

	// "VeltoCast/sticker/cache" in the user's folder.
	static QString CacheFolder();
	// The task's file name in the cache: a Giphy id of letters, digits, "_"
	// and "-" (at most 64), else the URL's digest, with the rendition's
	// suffix; without an id, the URL's last segment when it is a plain
	// name. Empty when the path would leave the cache folder.
	static QString CacheFileName(const DownloadTaskData &task);

	// For checks: the running tasks' URLs and the retry list, in order.
	QList<QUrl> RunningUrls() const;
	QList<DownloadTaskData> RetryTasks() const;

signals:
	void downloadResult(const TaskResponData &result);
	void downloadProgress(const TaskResponData &result, qint64 bytesReceived, qint64 bytesTotal);

private slots:
	void excuteTask(const DownloadTaskData &taskData);
	void downloadFinished(const vto::rsm::DownloadResult &result);
	void downloadTimeout(const vto::rsm::DownloadResult &result);

private:
	GiphyDownloader();
	~GiphyDownloader() override;
	void networkChanged(bool available);

	QThread thread;
	bool started = false;
	mutable QRecursiveMutex lock;
	QMap<QUrl, DownloadTaskData> running;
	QList<DownloadTaskData> retryList;
};

Q_DECLARE_METATYPE(vto::rsm::DownloadResult)
