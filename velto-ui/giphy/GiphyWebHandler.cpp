/*
 * Queues requests for sticker pages and sends them one at a time. PostFetch and PostClearTask only
 * post to the handler's thread; there Append stores the task and schedules StartNextRequest if
 * nothing is running. A reply goes to RequestFinished, which emits the outcome and starts the next
 * request, while a time-out drops the whole queue. The mutex guards queue and current, and an
 * empty URL in current means that no request is in flight.
 */
#include "GiphyWebHandler.h"
#include "GiphyStickerReply.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <host-api/source-names.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrlQuery>

#include <atomic>

namespace {

constexpr const char *k_module = "main/giphy-sticker";

const QSet<QString> &languages()
{
	static const QSet<QString> codes = {
		"en", "es", "pt", "id", "fr", "ar", "tr", "th", "vi", "de", "it", "ja", "zh-CN", "zh-TW", "he", "no",
		"ru", "ko", "pl", "nl", "ro", "hu", "sv", "cs", "hi", "bn", "da", "fa", "tl",    "fi",    "ms", "uk",
	};
	return codes;
}

} // namespace

GiphyWebHandler::GiphyWebHandler(QObject *parent) : QObject(parent)
{
	// Done before the first queued call or signal, which could not carry the records otherwise.
	vto_register_giphy_meta_types();
}

void GiphyWebHandler::PostFetch(const RequestTaskData &task)
{
	QMutexLocker lock(&mutex);
	// current's URL is cleared once a request ends, so the same page can be asked for again later.
	// While idle it is empty, so a task without a URL, as BuildUrl gives when nothing is
	// configured, is dropped here.
	if (task.url == current.task.url)
		return;
	// The slot is found by its name at run time, so renaming GiphyFetch breaks this without a
	// compile error.
	QMetaObject::invokeMethod(this, "GiphyFetch", Qt::QueuedConnection, Q_ARG(RequestTaskData, task));
}

void GiphyWebHandler::PostClearTask()
{
	// Queued like the fetches, so it clears what the same thread posted earlier and leaves what it
	// posts afterwards.
	QMetaObject::invokeMethod(this, "ClearTask", Qt::QueuedConnection);
}

void GiphyWebHandler::GiphyFetch(const RequestTaskData &task)
{
	Append(task);
}

void GiphyWebHandler::ClearTask()
{
	QMutexLocker lock(&mutex);
	// The request in flight is not cancelled; its result is still emitted.
	queue.clear();
}

void GiphyWebHandler::Append(const RequestTaskData &task)
{
	QMutexLocker lock(&mutex);
	// One request at a time: the one in flight starts the next when it ends,
	// and its answer is told for the task current then.
	if (queue.isEmpty() && current.task.url.isEmpty()) {
		// Scheduled before the task is in the queue. StartNextRequest locks the same mutex, which
		// is not recursive, so it must run after this method has returned and not within the call.
		const quint64 id = vto_get_qobject_id(this);
		vto_async_invoke(this, [this, id] {
			if (vto_check_qobject_id(this, id))
				StartNextRequest();
		});
	}
	// BuildUrl has already percent-encoded the text; fromEncoded keeps it from being encoded a
	// second time.
	const QUrl url = QUrl::fromEncoded(task.url.toUtf8(), QUrl::TolerantMode);
	// Only the head is compared: with A and B waiting, another A is dropped but another B is
	// queued again.
	if (!queue.isEmpty() && task.url == queue.first().task.url)
		return;
	queue.append({url, task});
}

void GiphyWebHandler::StartNextRequest()
{
	Pending next;
	{
		QMutexLocker lock(&mutex);
		// Comes before the empty check: this is what marks the handler idle, and without it Append
		// would never schedule a start again.
		current.task.url.clear();
		if (queue.isEmpty())
			return;
		next = queue.takeFirst();
		current = next;
	}
	// Emitted after the lock is released, since a directly connected receiver may call PostFetch,
	// which locks the mutex itself.
	emit LoadingVisible(next.task, true);

	const int timeoutMs = requestTimeoutMs;
	vto::http::Request request;
	request.method(vto::http::Request::Get)
		.hmacUrl(next.url, QByteArray())
		.forDownload(false)
		.withLog()
		.additional([](QNetworkRequest &r) {
			// A redirect is reported, never followed.
			r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
		});
	vto::service::Call call;
	// No name: RequestFinished tells and logs a failure its own way.
	call.receiver = this;
	call.mainThread = true;
	call.timeoutMs = timeoutMs;
	call.okReply = [this](const vto::http::Reply &reply) { RequestFinished(reply); };
	call.failReply = [this, task = next.task, timeoutMs](const vto::http::Reply &reply) {
		if (!reply.isTimeout()) {
			RequestFinished(reply);
			return;
		}
		emit LoadingVisible(task, false);
		log_error(false, k_module, __FILE__, __LINE__, "Request time out %d s.", timeoutMs / 1000);
		RequestErrorInfo info;
		info.errorType = 0;
		info.networkError = 0;
		info.errorMsg = QStringLiteral("Request time out.");
		emit FetchError(task, info);
		// With both emptied, the next Append finds the handler idle and starts afresh;
		// StartNextRequest is not called here.
		QMutexLocker lock(&mutex);
		queue.clear();
		current.task.url.clear();
	};
	vto::service::send(request, call);
}

void GiphyWebHandler::RequestFinished(const vto::http::Reply &reply)
{
	RequestTaskData task;
	{
		QMutexLocker lock(&mutex);
		task = current.task;
	}
	emit LoadingVisible(task, false);
	RequestErrorInfo info;
	info.errorType = 1;
	info.networkError = reply.error();
	const int status = reply.statusCode();
	// A status from 300 to 399 passes by this branch even if the reply counts as failed, so that
	// redirects get their own message. A 304 is in neither branch and goes to the parser.
	if (reply.hasErrors() && !(status >= 300 && status < 400)) {
		// The key is a secret of every record (BuildUrl); the URL is masked too.
		log_error(false, k_module, __FILE__, __LINE__, "http response failed! url = %s, error info = %s\n",
			  vto::http::maskedUrlForLog(reply.url()).toUtf8().constData(),
			  reply.errorString().toUtf8().constData());
		info.errorMsg = reply.errorString();
		emit FetchError(task, info);
	} else if (status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308) {
		log_error(false, k_module, __FILE__, __LINE__, "Request was redirected.\n");
		info.errorMsg = QStringLiteral("Request was redirected.");
		emit FetchError(task, info);
	} else {
		ResponData data;
		data.task = task;
		if (ParseStickerList(reply.data(), data)) {
			emit FetchResult(data);
		} else {
			log_error(false, k_module, __FILE__, __LINE__, "parse sticker list json data error.");
			info.errorMsg = QStringLiteral("parse sticker list json data error.");
			emit FetchError(task, info);
		}
	}
	// Comes last: until it clears current, PostFetch still drops a repeat of the request just
	// answered.
	StartNextRequest();
}

bool GiphyWebHandler::ParseStickerList(const QByteArray &body, ResponData &data)
{
	return parseGiphyStickerList(body, data);
}

QString GiphyWebHandler::LanguageCode(const QString &locale)
{
	if (locale == QLatin1String("zh-CN") || locale == QLatin1String("zh-TW"))
		return locale;
	// "pt-BR" becomes "pt". "zh-HK" becomes "zh", which is not in the set, and so ends as "en";
	// that is why the two full Chinese codes are tested before the cut.
	const QString two = locale.left(2);
	return languages().contains(two) ? two : QStringLiteral("en");
}

QString GiphyWebHandler::BuildUrl(const QString &apiHost, const QByteArray &apiKey, const QString &words, int offset,
				  int limit, const QString &locale)
{
	// Masked in every record from now on, whoever logs the URL.
	vto_log_add_secret(apiKey.toStdString());
	// The host is joined as it stands, so it must not end in a slash. The parameters have a fixed
	// order: equal arguments give equal text, which the duplicate checks compare.
	QString url = apiHost + QStringLiteral("/v1/stickers/") +
		      (words.isEmpty() ? QStringLiteral("trending") : QStringLiteral("search")) + QLatin1Char('?');
	url += QStringLiteral("api_key=") + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8(apiKey)));
	url += QStringLiteral("&limit=") + QString::number(limit);
	url += QStringLiteral("&rating=G");
	url += QStringLiteral("&offset=") + QString::number(offset);
	url += QStringLiteral("&lang=") + LanguageCode(locale);
	// Words are encoded for the query, "cat dog" as "cat%20dog", so an "&" in them cannot start
	// another parameter.
	if (!words.isEmpty())
		url += QStringLiteral("&q=") + QString::fromLatin1(QUrl::toPercentEncoding(words));
	return url;
}

bool GiphyWebHandler::IsConfigured()
{
	return !vto::settings::giphyApiKey().isEmpty() && !vto::settings::giphyApiHost().isEmpty();
}

QString GiphyWebHandler::BuildUrl(const QString &words, int offset, int limit)
{
	if (!IsConfigured()) {
		static std::atomic<bool> logged{false};
		// exchange returns the old value in one step, so a single caller logs even when several
		// threads arrive together.
		if (!logged.exchange(true))
			log_warn(
				false, k_module, __FILE__, __LINE__,
				"no Giphy API key or host set ([giphy] api_key, api_host): no sticker request is made");
		return {};
	}
	return BuildUrl(vto::settings::giphyApiHost(), vto::settings::giphyApiKey(), words, offset, limit,
			vto_get_current_language());
}
