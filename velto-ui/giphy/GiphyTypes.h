#pragma once
// The records the Giphy picker, its request thread, the downloaders and the
// main window hand to each other, mostly through queued signals. A receiver
// keeps a result only when its owner is the receiver's own identity.

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>

struct GiphyData {
	QString id;
	QString type;
	QString title;
	QString rating;
	QSize previewSize;
	QSize originalSize;
	QString previewUrl;
	QString originalUrl;

	// The form kept in the sticker list file.
	QJsonObject toJson() const;
	// Missing or mistyped members read as empty strings and 0.
	static GiphyData fromJson(const QJsonObject &object);
};

struct RequestTaskData {
	QString keyword;
	// The whole request URL, also what tells two requests apart.
	QString url;
	// The page the result is meant for; only carried, never used.
	QObject *owner = nullptr;
};

struct RequestErrorInfo {
	// 0 the request timed out, 1 any other failure.
	int errorType = 1;
	// In QNetworkReply::NetworkError's numbering; 0 on a time-out.
	int networkError = 0;
	QString errorMsg;
};

struct ResponData {
	RequestTaskData task;
	QList<GiphyData> data;
	int status = 0;
	QString msg;
	QString responseId;
	int totalCount = 0;
	int count = 0;
	int offset = 0;
};

struct TaskResponData;

struct DownloadTaskData {
	QString uniqueId;
	QString url;
	QString saveDir;
	QString fileName;
	qint64 version = 0;
	// 0 the preview, 1 the original.
	int imageType = 0;
	QSize imageSize;
	// Who asked; compared, never dereferenced.
	void *owner = nullptr;
	QVariant extraData;
	bool needRetry = true;
	int reserved = 0;
	std::function<void(const TaskResponData &)> resultCallback;
	std::function<void(const QByteArray &, const TaskResponData &)> dataCallback;
};

struct TaskResponData {
	// 0 success, 1 failure.
	int resultCode = 0;
	DownloadTaskData taskData;
	QString filePath;
	QString errorMsg;
	// 0 when the download timed out.
	int notTimedOut = 1;
};

Q_DECLARE_METATYPE(GiphyData)
Q_DECLARE_METATYPE(RequestTaskData)
Q_DECLARE_METATYPE(RequestErrorInfo)
Q_DECLARE_METATYPE(ResponData)
Q_DECLARE_METATYPE(DownloadTaskData)
Q_DECLARE_METATYPE(TaskResponData)

// Registers the records and "QList<GiphyData>" under their names.
void vto_register_giphy_meta_types();
