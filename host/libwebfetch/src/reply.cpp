#include "reply-data.h"

namespace vto::http {

namespace {

std::optional<QJsonDocument> parseJson(const QByteArray &data)
{
	QJsonParseError error{};
	QJsonDocument document = QJsonDocument::fromJson(data, &error);
	if (error.error != QJsonParseError::NoError)
		return std::nullopt;
	return document;
}

const std::shared_ptr<const ReplyData> &emptyData()
{
	static const std::shared_ptr<const ReplyData> empty = std::make_shared<ReplyData>();
	return empty;
}

} // namespace

Reply::Reply() : d(emptyData()) {}

int Reply::statusCode() const
{
	return d->statusCode;
}

QByteArray Reply::data() const
{
	return d->data;
}

QNetworkReply::NetworkError Reply::error() const
{
	return d->error;
}

QString Reply::errorString() const
{
	return d->errorString;
}

bool Reply::isTimeout() const
{
	return d->timedOut;
}

bool Reply::isAborted() const
{
	return d->aborted;
}

bool Reply::hasErrors() const
{
	return d->error != QNetworkReply::NoError;
}

QStringList Reply::errors() const
{
	if (!hasErrors())
		return {};
	return {d->errorString.isEmpty() ? QStringLiteral("network error %1").arg(int(d->error)) : d->errorString};
}

QVariant Reply::header(QNetworkRequest::KnownHeaders header) const
{
	return d->knownHeaders.value(int(header));
}

QList<QNetworkCookie> Reply::cookies() const
{
	return header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
}

qint64 Reply::downloadedBytes() const
{
	return d->receivedBytes;
}

qint64 Reply::downloadTotalBytes() const
{
	return d->totalBytes;
}

bool Reply::isSuccess() const
{
	return d->success;
}

bool Reply::isFailed() const
{
	return !d->success && !d->timedOut && !d->aborted && !d->renameFailed;
}

bool Reply::isRenameFailed() const
{
	return d->renameFailed;
}

QString Reply::requestContentType() const
{
	return d->requestContentType;
}

QList<QNetworkReply::RawHeaderPair> Reply::requestRawHeaders() const
{
	return d->requestHeaders;
}

QList<QNetworkReply::RawHeaderPair> Reply::replyRawHeaders() const
{
	return d->headers;
}

QString Reply::contentType() const
{
	const QVariant known = header(QNetworkRequest::ContentTypeHeader);
	return known.isValid() ? known.toString() : QString::fromUtf8(rawHeader("Content-Type"));
}

const Request &Reply::request() const
{
	return d->request;
}

QUrl Reply::url() const
{
	return d->url;
}

QByteArray Reply::rawHeader(const QByteArray &name) const
{
	if (d->hook && d->hook->hasRawHeader(name))
		return d->hook->rawHeader(name);
	for (const auto &[key, value] : d->headers)
		if (key.compare(name, Qt::CaseInsensitive) == 0)
			return value;
	return {};
}

QString Reply::downloadFilePath() const
{
	return d->downloadFilePath;
}

bool Reply::isDownloadOk() const
{
	return d->downloadOk;
}

qint64 Reply::elapsedMs() const
{
	return d->elapsedMs;
}

std::optional<QJsonDocument> Reply::json() const
{
	return d->hook ? d->hook->json() : parseJson(d->data);
}

std::optional<QJsonObject> Reply::object() const
{
	if (d->hook)
		return d->hook->object();
	const auto document = parseJson(d->data);
	std::optional<QJsonObject> value;
	if (document && document->isObject())
		value = document->object();
	return value;
}

std::optional<QJsonArray> Reply::array() const
{
	if (d->hook)
		return d->hook->array();
	const auto document = parseJson(d->data);
	std::optional<QJsonArray> value;
	if (document && document->isArray())
		value = document->array();
	return value;
}

} // namespace vto::http
