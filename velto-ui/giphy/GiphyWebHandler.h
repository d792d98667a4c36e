#pragma once
// Fetches pages of the Giphy sticker catalogue for the picker, on a thread
// the picker owns. Requests queue in arrival order; one equal to the request
// in flight or to the queue's head is dropped. Each reply gives one
// LoadingVisible false and then one FetchResult or FetchError.

#include "GiphyTypes.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QUrl>

namespace vto::http {
class Reply;
}

class GiphyWebHandler : public QObject {
	Q_OBJECT

public:
	explicit GiphyWebHandler(QObject *parent = nullptr);

	// Any thread.
	void PostFetch(const RequestTaskData &task);
	void PostClearTask();

	// The language the catalogue is asked in for a locale such as "pt-BR".
	static QString LanguageCode(const QString &locale);
	// A page's URL: trending without words, else a search for them.
	static QString BuildUrl(const QString &apiHost, const QByteArray &apiKey, const QString &words, int offset,
				int limit, const QString &locale);
	// The same from the settings and the studio's locale; empty without an
	// API key or host (logged once).
	static QString BuildUrl(const QString &words, int offset, int limit);
	// Whether the settings name the catalogue's host and an API key.
	static bool IsConfigured();
	// Parses a list reply into data; false when it is no such reply.
	static bool ParseStickerList(const QByteArray &body, ResponData &data);

	// The whole-request time-out (10 s); tests shorten it.
	void SetRequestTimeoutMs(int ms) { requestTimeoutMs = ms; }

public slots:
	void GiphyFetch(const RequestTaskData &task);
	void ClearTask();

signals:
	void FetchResult(const ResponData &data);
	void FetchError(const RequestTaskData &task, const RequestErrorInfo &errorInfo);
	void LoadingVisible(const RequestTaskData &task, bool visible);

private slots:
	void StartNextRequest();
	void RequestFinished(const vto::http::Reply &reply);

private:
	struct Pending {
		QUrl url;
		RequestTaskData task;
	};
	void Append(const RequestTaskData &task);

	QMutex mutex;
	QList<Pending> queue;
	Pending current;
	int requestTimeoutMs = 10000;
};
