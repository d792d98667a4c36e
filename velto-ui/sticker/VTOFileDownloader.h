#pragma once
// The process-wide downloader of the reaction-sticker panel: answers from
// the local copy when there is one, keeps tasks that failed for want of
// network and runs them again when it returns, never follows a redirect.

#include "giphy/GiphyTypes.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>

namespace vto::http {
class Reply;
}

class VTOFileDownloader : public QObject {
	Q_OBJECT

public:
	static VTOFileDownloader *instance();
	~VTOFileDownloader() override;

	void Start(const DownloadTaskData &task, bool forceDownload);
	// Runs again, in order, the queued tasks the filter accepts (all without one).
	void RetryTasks(bool (*filter)(const DownloadTaskData &) = nullptr);

	// The file name a task is saved under: a single plain name, or empty
	// when the URL or the task's name cannot give one.
	static QString LocalName(const DownloadTaskData &task);
	QList<DownloadTaskData> RetryList() const;

public slots:
	void excuteTask(const DownloadTaskData &taskData, bool forceDownload);
	void StopInner();
	void OnNetworkAccessChanged(bool accessible);

signals:
	void downloadResult(const TaskResponData &result);
	void downloadProgress(const TaskResponData &result, qint64 bytesReceived, qint64 bytesTotal);

private slots:
	void downloadFinished(const vto::http::Reply &reply, const DownloadTaskData &responData);
	void OnRequestTimeout(const DownloadTaskData &taskData);

private:
	VTOFileDownloader();
	void StartRequest(const DownloadTaskData &task);
	void report(const TaskResponData &result, const QByteArray *data, bool withResultCallback);
	void queueForRetry(const DownloadTaskData &task);

	mutable QMutex lock;
	QList<DownloadTaskData> retryList;
	bool started = false;
	std::atomic<bool> stopped{false};
};
