#include "transfer.h"
#include "global-settings.h"
#include "reply-data.h"
#include "request-data.h"
#include "request-log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include <algorithm>

namespace vto::http::detail {

namespace {

bool isHttpSuccess(int status)
{
	return status >= 200 && status < 300;
}

// Qt writes the whole URL into its error texts, and callers log those.
QString withMaskedUrl(QString text, const QUrl &url)
{
	const QString masked = maskedUrlForLog(url);
	for (const QString &form : {url.toString(QUrl::FullyEncoded), url.toString(), url.toDisplayString()})
		if (!form.isEmpty())
			text.replace(form, masked);
	return text;
}

// Under load Qt may send a request again when its connection closes, and
// then finish without error although the body stopped short. A decoded body
// has another length than the head gives, so only a plain one is measured.
bool bodyCutShort(QNetworkReply *reply, qint64 received)
{
	bool known = false;
	const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
	const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
	if (!known || (!encoding.isEmpty() && encoding != "identity"))
		return false;
	return received < length;
}

// A quote or a line break would end the header's file name early.
QString headerSafeFileName(QString name)
{
	for (const QChar bad : {QLatin1Char('"'), QLatin1Char('\\'), QLatin1Char('\r'), QLatin1Char('\n')})
		name.replace(bad, QLatin1Char('_'));
	return name;
}

// Null with error set when a file part cannot be read.
QHttpMultiPart *buildMultipart(const QList<MultipartFile> &files, QString &error)
{
	auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
	for (const MultipartFile &file : files) {
		QHttpPart part;
		if (file.textField) {
			part.setHeader(QNetworkRequest::ContentDispositionHeader,
				       QStringLiteral("form-data; name=\"%1\"").arg(headerSafeFileName(file.partName)));
			part.setBody(file.data);
			multipart->append(part);
			continue;
		}
		QByteArray data = file.data;
		if (!file.filePath.isEmpty()) {
			QFile source(file.filePath);
			if (!source.open(QIODevice::ReadOnly)) {
				error = QStringLiteral("cannot read the file \"%1\" of part \"%2\": %3")
						.arg(QFileInfo(file.filePath).fileName(), file.partName,
						     source.errorString());
				return nullptr;
			}
			data = source.readAll();
		}
		part.setHeader(QNetworkRequest::ContentDispositionHeader,
			       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
				       .arg(headerSafeFileName(file.partName), headerSafeFileName(file.fileName)));
		part.setHeader(QNetworkRequest::ContentTypeHeader, file.contentType);
		part.setBody(data);
		multipart->append(part);
	}
	return multipart.release();
}

} // namespace

Transfer::Transfer(std::shared_ptr<PendingRequest> pending, QObject *parent)
	: QObject(parent), pending(std::move(pending))
{
	timer.setSingleShot(true);
	connect(&timer, &QTimer::timeout, this, &Transfer::onTimeout);
	hookTimer.setSingleShot(true);
	// "No sooner than the delay": a coarse timer may fire a little early.
	hookTimer.setTimerType(Qt::PreciseTimer);
	connect(&hookTimer, &QTimer::timeout, this, &Transfer::finishHooked);
}

Transfer::~Transfer()
{
	releaseAbortToken();
	if (saveFile)
		saveFile->cancelWriting();
	if (reply) {
		reply->disconnect(this);
		reply->deleteLater();
	}
}

void Transfer::start(QNetworkAccessManager &manager)
{
	clock.start();
	startedAt = QDateTime::currentDateTime();
	logSent(pending->request, pending->logText);
	hook = hookFor(pending->request);
	if (hook) {
		// Queued even without a delay: callbacks never run inside request().
		hookTimer.start(std::max(0, hook->delay()));
	} else {
		reply = send(manager);
		if (!reply) {
			failUnsent();
			return;
		}
		connect(reply, &QNetworkReply::readyRead, this, &Transfer::onReadyRead);
		connect(reply, &QNetworkReply::finished, this, &Transfer::onFinished);
		// Qt chokes downloadProgress to one signal in 100 ms and drops the rest:
		// the bytes are counted as they are read instead.
		connect(reply, &QNetworkReply::downloadProgress, this, &Transfer::onProgress);
	}
	const int timeoutMs = pending->request.timeout();
	if (timeoutMs > 0) {
		// A large download may take long; only a stall should end it.
		if (pending->request.isDownload() && reply)
			connect(reply, &QNetworkReply::readyRead, &timer, qOverload<>(&QTimer::start));
		timer.start(timeoutMs);
	}

	// abort() on any thread reaches this transfer through the token.
	AbortToken &token = *RequestAccess::data(pending->request).abortToken;
	std::lock_guard lock(token.mutex);
	if (token.aborted) {
		QMetaObject::invokeMethod(this, &Transfer::cancel, Qt::QueuedConnection);
	} else {
		token.canceller = [this]() {
			QMetaObject::invokeMethod(this, &Transfer::cancel, Qt::QueuedConnection);
		};
	}
}

void Transfer::releaseAbortToken()
{
	AbortToken &token = *RequestAccess::data(pending->request).abortToken;
	std::lock_guard lock(token.mutex);
	token.canceller = {};
}

void Transfer::onProgress(qint64 received, qint64 total)
{
	if (finished)
		return;
	if (total >= 0)
		totalBytes = total;
	receivedBytes = std::max(receivedBytes, received);
	reportProgress();
}

void Transfer::reportProgress()
{
	if (receivedBytes == reportedBytes && totalBytes == reportedTotal)
		return;
	reportedBytes = receivedBytes;
	reportedTotal = totalBytes;
	if (const auto &callback = RequestAccess::data(pending->request).progress)
		pending->delivery->deliver(
			[callback, received = reportedBytes, total = reportedTotal]() { callback(received, total); });
}

QNetworkReply *Transfer::send(QNetworkAccessManager &manager)
{
	const QNetworkRequest &request = pending->network;
	const RequestData &data = RequestAccess::data(pending->request);
	if (!data.multipart.isEmpty() && data.method != Request::Get) {
		QHttpMultiPart *multipart = buildMultipart(data.multipart, localError);
		if (!multipart)
			return nullptr;
		QNetworkReply *sent = nullptr;
		if (!data.verb.isEmpty())
			sent = manager.sendCustomRequest(request, data.verb, multipart);
		else
			switch (data.method) {
			case Request::Put:
				sent = manager.put(request, multipart);
				break;
			case Request::Delete:
				sent = manager.sendCustomRequest(request, "DELETE", multipart);
				break;
			default:
				sent = manager.post(request, multipart);
				break;
			}
		multipart->setParent(sent);
		return sent;
	}
	const QByteArray body = pending->request.body();
	if (!data.verb.isEmpty())
		return manager.sendCustomRequest(request, data.verb, body);
	switch (data.method) {
	case Request::Post:
		return manager.post(request, body);
	case Request::Put:
		return manager.put(request, body);
	case Request::Delete:
		return body.isEmpty() ? manager.deleteResource(request)
				      : manager.sendCustomRequest(request, "DELETE", body);
	default:
		return manager.get(request);
	}
}

bool Transfer::isAbortable() const
{
	return pending->request.allowAbort();
}

void Transfer::cancel()
{
	if (finished)
		return;
	if (reply) {
		aborted = true;
		reply->abort();
	} else if (hook) {
		aborted = true;
		finishHooked();
	}
}

void Transfer::drop()
{
	finished = true;
	timer.stop();
	hookTimer.stop();
	if (reply) {
		reply->disconnect(this);
		reply->abort();
	}
}

QByteArray Transfer::remainingBody() const
{
	// An aborted reply is closed; reading it would only warn.
	return reply->isOpen() ? reply->readAll() : QByteArray();
}

qint64 Transfer::bodyLimit() const
{
	const Request &request = pending->request;
	// A download's error page is kept in memory like any reply.
	if (request.isDownload() && !isHttpSuccess(currentStatus()))
		return std::min(request.maxBodyBytes(), Request::k_max_body_bytes);
	return request.maxBodyBytes();
}

int Transfer::currentStatus() const
{
	return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

void Transfer::onReadyRead()
{
	if (finished)
		return;
	const QByteArray chunk = reply->readAll();
	receivedBytes += chunk.size();
	bool knownLength = false;
	const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&knownLength);
	if (knownLength && length >= 0)
		totalBytes = length;
	if (receivedBytes > bodyLimit() || (knownLength && length > bodyLimit())) {
		tooLarge = true;
		reply->abort(); // finishes the transfer; nothing may follow here
		return;
	}
	reportProgress();
	// An error page is kept for the reply rather than saved over the file.
	if (!pending->request.isDownload() || !isHttpSuccess(currentStatus())) {
		body += chunk;
		return;
	}
	if (!saveChunk(chunk))
		reply->abort(); // finishes the transfer; nothing may follow here
}

bool Transfer::saveChunk(const QByteArray &chunk)
{
	if (!saveError.isEmpty())
		return false;
	if (!saveFile) {
		const QString path = pending->request.downloadFilePath();
		saveFile = std::make_unique<QSaveFile>(path);
		if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !saveFile->open(QIODevice::WriteOnly)) {
			saveError = saveFile->errorString();
			saveFile.reset();
			return false;
		}
	}
	if (saveFile->write(chunk) != chunk.size()) {
		saveError = saveFile->errorString();
		saveFile->cancelWriting();
		saveFile.reset();
		return false;
	}
	return true;
}

void Transfer::onTimeout()
{
	if (finished)
		return;
	timedOut = true;
	if (reply)
		reply->abort();
	else if (hook)
		finishHooked();
}

void Transfer::onFinished()
{
	if (finished)
		return;
	finished = true;
	timer.stop();
	releaseAbortToken();

	auto data = std::make_shared<ReplyData>();
	const Request &request = pending->request;
	fillRequestRecord(*data);
	data->statusCode = currentStatus();
	data->error = reply->error();
	data->errorString = withMaskedUrl(reply->errorString(), reply->url());
	data->url = reply->url();
	data->headers = reply->rawHeaderPairs();
	data->elapsedMs = clock.elapsed();
	for (const QNetworkRequest::KnownHeaders header :
	     {QNetworkRequest::ContentTypeHeader, QNetworkRequest::ContentLengthHeader, QNetworkRequest::LocationHeader,
	      QNetworkRequest::LastModifiedHeader, QNetworkRequest::SetCookieHeader,
	      QNetworkRequest::ContentDispositionHeader, QNetworkRequest::ServerHeader, QNetworkRequest::ETagHeader}) {
		const QVariant value = reply->header(header);
		if (value.isValid())
			data->knownHeaders.insert(int(header), value);
	}
	data->aborted = aborted && !timedOut;
	const qint64 limit = bodyLimit();
	QByteArray rest = remainingBody();
	if (!tooLarge && receivedBytes + rest.size() > limit)
		tooLarge = true;
	if (tooLarge) {
		data->error = QNetworkReply::UnknownContentError;
		data->errorString = QStringLiteral("the reply is longer than %1 bytes").arg(limit);
		body.clear();
		rest.clear();
		if (saveFile) {
			saveFile->cancelWriting();
			saveFile.reset();
		}
	}
	if (timedOut) {
		data->timedOut = true;
		data->error = QNetworkReply::TimeoutError;
		data->errorString = QStringLiteral("no answer within %1 ms").arg(request.timeout());
	}

	if (request.isDownload()) {
		data->downloadFilePath = request.downloadFilePath();
		bool transferOk = data->error == QNetworkReply::NoError && isHttpSuccess(data->statusCode);
		receivedBytes += rest.size();
		if (transferOk && bodyCutShort(reply, receivedBytes)) {
			transferOk = false;
			data->error = QNetworkReply::RemoteHostClosedError;
			data->errorString =
				QStringLiteral("the connection closed after %1 of %2 bytes")
					.arg(receivedBytes)
					.arg(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
		}
		if (transferOk) {
			// An empty body still makes a file; saveChunk opens it.
			if (saveChunk(rest)) {
				data->downloadOk = saveFile->commit();
				data->renameFailed = !data->downloadOk;
			}
			if (!data->downloadOk && saveError.isEmpty() && saveFile)
				saveError = saveFile->errorString();
		} else {
			body += rest;
		}
		if (!saveError.isEmpty()) {
			data->error = QNetworkReply::UnknownContentError;
			data->errorString = QStringLiteral("cannot save the download: %1").arg(saveError);
		}
		saveFile.reset();
		data->data = body;
	} else {
		data->data = body + rest;
	}

	data->receivedBytes = receivedBytes;
	data->totalBytes = totalBytes;
	if (!request.isDownload() && data->receivedBytes < data->data.size())
		data->receivedBytes = data->data.size();
	deliverResult(std::move(data));
}

// What could not be put on the wire (a file part that is not readable)
// fails as a transfer error would, once and with its reason.
void Transfer::failUnsent()
{
	finished = true;
	releaseAbortToken();
	auto data = std::make_shared<ReplyData>();
	fillRequestRecord(*data);
	data->url = pending->network.url();
	data->error = QNetworkReply::ProtocolFailure;
	data->errorString = localError;
	data->elapsedMs = clock.elapsed();
	QMetaObject::invokeMethod(
		this, [this, data]() mutable { deliverResult(std::move(data)); }, Qt::QueuedConnection);
}

void Transfer::fillRequestRecord(ReplyData &data) const
{
	data.request = RequestAccess::withoutCallbacks(pending->request);
	RequestAccess::setTimes(data.request, startedAt, QDateTime::currentDateTime());
	const QNetworkRequest &sent = pending->network;
	data.requestContentType = sent.header(QNetworkRequest::ContentTypeHeader).toString();
	for (const QByteArray &name : sent.rawHeaderList())
		data.requestHeaders.append({name, sent.rawHeader(name)});
}

void Transfer::finishHooked()
{
	if (finished)
		return;
	finished = true;
	timer.stop();
	hookTimer.stop();
	releaseAbortToken();

	auto data = std::make_shared<ReplyData>();
	const Request &request = pending->request;
	fillRequestRecord(*data);
	IReplyHook &answers = *hook;
	data->url = answers.url();
	data->elapsedMs = clock.elapsed();
	const int status = timedOut ? IReplyHook::Timeout : aborted ? IReplyHook::Aborted : answers.status();
	if (status == IReplyHook::Timeout) {
		data->timedOut = true;
		data->error = QNetworkReply::TimeoutError;
		data->errorString = QStringLiteral("no answer within %1 ms").arg(request.timeout());
	} else if (status == IReplyHook::Aborted) {
		data->aborted = true;
		data->error = QNetworkReply::OperationCanceledError;
		data->errorString = QStringLiteral("Operation canceled");
	} else {
		data->hook = hook;
		data->statusCode = answers.statusCode();
		data->error = answers.error();
		// Failed must fail, whatever error the hook names.
		if (status != IReplyHook::Ok && data->error == QNetworkReply::NoError)
			data->error = QNetworkReply::UnknownNetworkError;
		data->errorString = data->error == QNetworkReply::NoError ? QString()
				    : answers.error() == data->error      ? answers.errorString()
								     : QStringLiteral("a hooked reply that failed");
		data->headers = answers.rawHeaders();
		const QVariant type = answers.header(QNetworkRequest::ContentTypeHeader);
		if (type.isValid())
			data->knownHeaders.insert(int(QNetworkRequest::ContentTypeHeader), type);
		std::optional<QByteArray> body = answers.body();
		if (!body) {
			data->error = QNetworkReply::ContentNotFoundError;
			data->errorString = QStringLiteral("cannot read the hooked reply's file \"%1\"")
						    .arg(answers.filePath().value_or(QString()));
			body = QByteArray();
		}
		if (request.isDownload()) {
			data->downloadFilePath = request.downloadFilePath();
			if (data->error == QNetworkReply::NoError && isHttpSuccess(data->statusCode)) {
				if (saveChunk(*body)) {
					data->downloadOk = saveFile->commit();
					data->renameFailed = !data->downloadOk;
				}
				if (!data->downloadOk) {
					if (saveError.isEmpty() && saveFile)
						saveError = saveFile->errorString();
					data->error = QNetworkReply::UnknownContentError;
					data->errorString =
						QStringLiteral("cannot save the download: %1").arg(saveError);
				}
				saveFile.reset();
			} else {
				data->data = *body;
			}
		} else {
			data->data = *body;
		}
		data->receivedBytes = body->size();
		data->totalBytes = body->size();
	}
	deliverResult(std::move(data));
}

void Transfer::deliverResult(std::shared_ptr<ReplyData> data)
{
	const Request &request = pending->request;
	const RequestData &requestData = RequestAccess::data(request);
	if (data->error != QNetworkReply::NoError || (request.isDownload() && !data->downloadOk))
		data->success = false;
	else if (requestData.check)
		data->success = requestData.check(ReplyAccess::make(data));
	else
		data->success = isHttpSuccess(data->statusCode);

	const Reply result = ReplyAccess::make(std::move(data));
	logFinished(request, result, pending->logText);
	for (const MonitorCallback &callback : monitorsFor(request.id()))
		callback(result.request(), result);

	pending->delivery->deliver([result, request]() {
		const RequestData &d = RequestAccess::data(request);
		if (const auto &callback = result.isSuccess() ? d.ok : d.fail)
			callback(result);
		if (d.any)
			d.any(result);
	});
	if (pending->afterDelivery)
		pending->afterDelivery(result);
	emit done(this);
}

} // namespace vto::http::detail
