#pragma once
// The fields behind Reply; filled once on the network thread.

#include "libwebfetch/reply-hook.h"
#include "libwebfetch/reply.h"

#include <QHash>

namespace vto::http {

struct ReplyData {
	Request request;
	int statusCode = 0;
	QNetworkReply::NetworkError error = QNetworkReply::NoError;
	QString errorString;
	QByteArray data;
	QUrl url;
	QList<QNetworkReply::RawHeaderPair> headers;
	bool timedOut = false;
	bool aborted = false;
	qint64 receivedBytes = 0;
	qint64 totalBytes = -1;
	QHash<int, QVariant> knownHeaders;
	bool success = false;
	QString downloadFilePath;
	bool downloadOk = false;
	bool renameFailed = false;
	QString requestContentType;
	QList<QNetworkReply::RawHeaderPair> requestHeaders;
	qint64 elapsedMs = 0;
	std::shared_ptr<IReplyHook> hook;
};

namespace detail {

struct ReplyAccess {
	static Reply make(std::shared_ptr<const ReplyData> data)
	{
		Reply reply;
		reply.d = std::move(data);
		return reply;
	}
};

} // namespace detail

} // namespace vto::http
