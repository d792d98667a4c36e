#pragma once
// Fetches sticker files on a thread of its own, one task after another.

#include "VTOStickerTypes.h"

#include <QObject>
#include <QThread>

class QNetworkAccessManager;

class GiphyDownloader : public QObject {
	Q_OBJECT

public:
	static GiphyDownloader *instance();

	// Moves the downloader to its thread and starts it, once.
	void start();
	bool isStarted() const { return started; }
	// Where the files go; the user's sticker cache when not set.
	void setTargetFolder(const QString &folder) { targetFolder = folder; }
	// Only https, or http to this machine.
	static bool allowedUrl(const QUrl &url);

signals:
	// The path is empty when the download failed.
	void downloadResult(const TaskResponData &result);

public slots:
	void excuteTask(const DownloadTaskData &task);

private:
	GiphyDownloader();
	~GiphyDownloader() override;

	QThread thread;
	bool started = false;
	QString targetFolder;
	QNetworkAccessManager *network = nullptr;
};
