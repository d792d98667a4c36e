#pragma once
// One request on the wire, from sending to handing its reply on. Lives on
// the network thread.

#include "pending-request.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

namespace vto::http {
struct ReplyData;
class IReplyHook;
} // namespace vto::http

namespace vto::http::detail {

class Transfer : public QObject {
	Q_OBJECT

public:
	Transfer(std::shared_ptr<PendingRequest> pending, QObject *parent);
	~Transfer() override;

	void start(QNetworkAccessManager &manager);
	bool isAbortable() const;
	// Ends the transfer; its failResult gets OperationCanceledError.
	void cancel();
	// Ends the transfer without any callback (the library is shutting down).
	void drop();

signals:
	void done(vto::http::detail::Transfer *transfer);

private:
	QNetworkReply *send(QNetworkAccessManager &manager);
	void onReadyRead();
	void onFinished();
	// Ends a hooked request with what its hook answers.
	void finishHooked();
	void fillRequestRecord(vto::http::ReplyData &data) const;
	void failUnsent();
	void deliverResult(std::shared_ptr<vto::http::ReplyData> data);
	void onTimeout();
	void onProgress(qint64 received, qint64 total);
	void reportProgress();
	void releaseAbortToken();
	bool saveChunk(const QByteArray &chunk);
	int currentStatus() const;
	qint64 bodyLimit() const;
	QByteArray remainingBody() const;

	std::shared_ptr<PendingRequest> pending;
	// The access manager owns it and may go first.
	QPointer<QNetworkReply> reply;
	QTimer timer;
	// Set when a hook answers instead of the network; then reply stays null.
	std::shared_ptr<vto::http::IReplyHook> hook;
	QTimer hookTimer;
	QDateTime startedAt;
	QElapsedTimer clock;
	std::unique_ptr<QSaveFile> saveFile;
	QByteArray body;
	QString saveError;
	QString localError;
	bool timedOut = false;
	bool tooLarge = false;
	bool aborted = false;
	bool finished = false;
	qint64 receivedBytes = 0;
	qint64 totalBytes = -1;
	qint64 reportedBytes = 0;
	qint64 reportedTotal = -1;
};

} // namespace vto::http::detail
