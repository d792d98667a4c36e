#include "transfer.h"
#include "global-settings.h"
#include "reply-data.h"
#include "request-data.h"
#include "request-log.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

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

} // namespace

Transfer::Transfer(std::shared_ptr<PendingRequest> pending, QObject *parent)
	: QObject(parent), pending(std::move(pending))
{
	timer.setSingleShot(true);
	connect(&timer, &QTimer::timeout, this, &Transfer::onTimeout);
}

Transfer::~Transfer()
{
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
	logSent(pending->request, pending->logText);
	reply = send(manager);
	connect(reply, &QNetworkReply::readyRead, this, &Transfer::onReadyRead);
	connect(reply, &QNetworkReply::finished, this, &Transfer::onFinished);
	const int timeoutMs = pending->request.timeout();
	if (timeoutMs > 0) {
		// A large download may take long; only a stall should end it.
		if (pending->request.isDownload())
			connect(reply, &QNetworkReply::downloadProgress, &timer, qOverload<>(&QTimer::start));
		timer.start(timeoutMs);
	}
}

QNetworkReply *Transfer::send(QNetworkAccessManager &manager)
{
	const QNetworkRequest &request = pending->network;
	const QByteArray body = pending->request.body();
	switch (RequestAccess::data(pending->request).method) {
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
	if (reply && !finished)
		reply->abort();
}

void Transfer::drop()
{
	finished = true;
	timer.stop();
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

int Transfer::currentStatus() const
{
	return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

void Transfer::onReadyRead()
{
	if (finished)
		return;
	const QByteArray chunk = reply->readAll();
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
	reply->abort();
}

void Transfer::onFinished()
{
	if (finished)
		return;
	finished = true;
	timer.stop();

	auto data = std::make_shared<ReplyData>();
	const Request &request = pending->request;
	data->request = RequestAccess::withoutCallbacks(request);
	data->statusCode = currentStatus();
	data->error = reply->error();
	data->errorString = withMaskedUrl(reply->errorString(), reply->url());
	data->url = reply->url();
	data->headers = reply->rawHeaderPairs();
	data->elapsedMs = clock.elapsed();
	if (timedOut) {
		data->timedOut = true;
		data->error = QNetworkReply::TimeoutError;
		data->errorString = QStringLiteral("no answer within %1 ms").arg(request.timeout());
	}

	if (request.isDownload()) {
		data->downloadFilePath = request.downloadFilePath();
		const bool transferOk = data->error == QNetworkReply::NoError && isHttpSuccess(data->statusCode);
		if (transferOk) {
			// An empty body still makes a file; saveChunk opens it.
			if (saveChunk(remainingBody()))
				data->downloadOk = saveFile->commit();
			if (!data->downloadOk && saveError.isEmpty() && saveFile)
				saveError = saveFile->errorString();
		} else {
			body += remainingBody();
		}
		if (!saveError.isEmpty()) {
			data->error = QNetworkReply::UnknownContentError;
			data->errorString = QStringLiteral("cannot save the download: %1").arg(saveError);
		}
		saveFile.reset();
		data->data = body;
	} else {
		data->data = body + remainingBody();
	}

	if (const ReplyHookFactory factory = hookFactory()) {
		if ((data->hook = factory(request))) {
			IReplyHook &hook = *data->hook;
			data->url = hook.url(data->url);
			data->statusCode = hook.statusCode(data->statusCode);
			data->error = hook.error(data->error);
			data->errorString = hook.errorString(data->errorString);
			data->data = hook.data(data->data);
		}
	}

	data->success = data->error == QNetworkReply::NoError && isHttpSuccess(data->statusCode) &&
			(!request.isDownload() || data->downloadOk);

	const Reply result = ReplyAccess::make(std::move(data));
	logFinished(request, result, pending->logText);
	if (const auto observer = monitorObserver())
		observer({request.id(), pending->network.url(), result.statusCode(), result.elapsedMs(),
			  result.error()});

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
