#pragma once
// The fields behind Request and Requests, for the library's own use.

#include "libwebfetch/request.h"
#include "libwebfetch/requests.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QSharedData>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace vto::http {

namespace detail {

// One part of a multipart body: bytes given with the request, a text
// field, or a file read when the request is sent.
struct MultipartFile {
	QString partName;
	QString fileName;
	QString contentType;
	QByteArray data;
	// Read at sending; the request fails when it cannot be.
	QString filePath;
	// A plain field: no file name in its header.
	bool textField = false;
};

// Shared by every copy of a request: abort() reaches the transfer it started.
struct AbortToken {
	std::mutex mutex;
	bool aborted = false;
	// Set by the running transfer; called under the mutex.
	std::function<void()> canceller;
};

} // namespace detail

struct RequestData : QSharedData {
	int exclusion = Request::ExcludeNothing;
	int method = Request::Get;
	// A verb of its own ("PATCH"); empty for the coded methods.
	QByteArray verb;
	QUrl url;
	QByteArray hmacKey;
	QVariantMap urlParams;
	QList<QPair<QByteArray, QByteArray>> headers;
	QStringList cookies;
	QString contentType;
	bool jsonBody = false;
	QByteArray body;
	QList<detail::MultipartFile> multipart;
	bool ignoreCache = false;
	QString id;
	int timeoutMs = 0;
	bool timeoutSet = false;
	qint64 maxBodyBytes = 0;
	bool abortable = true;
	std::shared_ptr<detail::AbortToken> abortToken = std::make_shared<detail::AbortToken>();
	QList<QPair<QNetworkRequest::KnownHeaders, QVariant>> knownHeaders;
	Request::ResultCheck check;
	Request::ProgressCallback progress;
	Request::Additional additional;
	QVariantMap attrs;
	bool newThread = false;

	bool log = false;
	QString logText;
	Request::LogText logTextFunction;
	Request::AfterLogText afterLogText;
	int afterLogInclude = Request::AfterLogTextOnly;

	bool hasReceiver = false;
	QPointer<QObject> receiver;
	Request::ReceiverCheck receiverCheck;
	bool mainThread = false;

	Request::ReplyCallback ok;
	Request::ReplyCallback fail;
	Request::ReplyCallback any;

	bool download = false;
	QString saveDir;
	QString saveFilePath;
	QString saveFilePrefix;

	QDateTime startTime;
	QDateTime endTime;
};

namespace detail {

struct RequestAccess {
	static const RequestData &data(const Request &request) { return *request.d; }

	// The copy a Reply keeps: a callback that keeps the Reply would otherwise
	// keep itself alive.
	static Request withoutCallbacks(Request request)
	{
		RequestData &d = *request.d;
		d.ok = {};
		d.fail = {};
		d.any = {};
		d.receiverCheck = {};
		d.logTextFunction = {};
		d.afterLogText = {};
		d.check = {};
		d.progress = {};
		d.additional = {};
		return request;
	}

	static void setTimes(Request &request, const QDateTime &start, const QDateTime &end)
	{
		request.d->startTime = start;
		request.d->endTime = end;
	}

	static bool batchHasReceiver(const Requests &batch) { return batch.hasReceiver; }
	static QObject *batchReceiver(const Requests &batch) { return batch.target; }
	static bool batchInMainThread(const Requests &batch) { return batch.mainThread; }
	static const Requests::ResultsCallback &batchCallback(const Requests &batch) { return batch.callback; }
};

} // namespace detail

} // namespace vto::http
