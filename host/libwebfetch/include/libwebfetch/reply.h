#pragma once
// What a finished request brought back. A cheap, immutable value.

#include "libwebfetch/request.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>

namespace vto::http {

struct ReplyData;

namespace detail {
struct ReplyAccess;
}

class Reply {
public:
	Reply();

	// 0 when no HTTP answer came.
	int statusCode() const;
	// Empty for a saved download (see downloadFilePath).
	QByteArray data() const;
	QNetworkReply::NetworkError error() const;
	QString errorString() const;
	// The time-out ended the transfer; error() is then TimeoutError.
	bool isTimeout() const;
	// abort(), abortAll() or the library ended the transfer; error() is
	// then OperationCanceledError.
	bool isAborted() const;
	// A network or saving error (an HTTP error status alone is none).
	bool hasErrors() const;
	// The error texts, empty without errors.
	QStringList errors() const;
	// A known header of the answer; SetCookieHeader gives a
	// QList<QNetworkCookie> (see cookies()).
	QVariant header(QNetworkRequest::KnownHeaders header) const;
	QList<QNetworkCookie> cookies() const;
	// Bytes of the body received, and the announced total (-1 when the
	// answer gave none).
	qint64 downloadedBytes() const;
	qint64 downloadTotalBytes() const;
	// No network error, a 2xx status (or what checkResult decided), and for
	// a download the file saved.
	bool isSuccess() const;
	bool isOk() const { return isSuccess(); }
	// Not ok for a reason other than the time-out, an abort or a download
	// whose file could not be put in place.
	bool isFailed() const;
	// The download arrived but its file could not be committed.
	bool isRenameFailed() const;
	// What was sent: the content type and every raw header, in order.
	QString requestContentType() const;
	QList<QNetworkReply::RawHeaderPair> requestRawHeaders() const;
	// The answer's raw headers, in order, repeated names included.
	QList<QNetworkReply::RawHeaderPair> replyRawHeaders() const;
	// The answer's content type, empty when it gave none.
	QString contentType() const;
	// The request as given, without its callbacks (they could keep this reply alive).
	const Request &request() const;
	// The URL that answered (after redirects).
	QUrl url() const;
	QByteArray rawHeader(const QByteArray &name) const;
	QString downloadFilePath() const;
	bool isDownloadOk() const;
	qint64 elapsedMs() const;

	// Parsed from data(); nullopt when it is not JSON of that kind.
	std::optional<QJsonDocument> json() const;
	std::optional<QJsonObject> object() const;
	std::optional<QJsonArray> array() const;

private:
	friend struct detail::ReplyAccess;
	std::shared_ptr<const ReplyData> d;
};

using Replies = QList<Reply>;

} // namespace vto::http
