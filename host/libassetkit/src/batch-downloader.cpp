/*
 * Downloads files singly or in batches, with both kinds going through fetch(), which checks the
 * entry, sends the request and turns the reply into a DownloadResult. A batch collects its results
 * in a shared Batch until finish_entry() has counted down the last one. Completions then run on
 * the global thread pool, provided the receiver still exists.
 */
#include "libassetkit/downloader.h"

#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vto::rsm {

namespace {

bool usable_file(const QString &path)
{
	const QFileInfo file(path);
	// An empty file does not count, so it is fetched in full rather than asked about with a
	// conditional request.
	return file.isFile() && file.size() > 0;
}

// Fetches entry.url into path, for both kinds of download: finish gets the
// result once, on the network thread.
void fetch(const UrlAndHowSave &entry, const QString &path, std::function<void(DownloadResult)> finish)
{
	DownloadResult result{entry.url.toString(), path, false, {}};
	result.entry = entry;
	// Results carry the entry without its callback; download() calls done from its own captured
	// copy.
	result.entry.done = nullptr;
	// It moves result away, so each use must return at once. No request has gone out yet, and
	// finish runs directly on the caller's thread.
	const auto fail = [&](const QString &error) {
		result.error = error;
		result.state = Failed;
		result.hasUsableFile = usable_file(path);
		finish(std::move(result));
	};
	if (entry.url.isEmpty() || path.isEmpty())
		return fail(entry.url.isEmpty() ? QStringLiteral("no address") : QStringLiteral("no path"));
	if (!isAllowedUrl(entry.url))
		return fail(QStringLiteral("address refused (https only)"));
	if (!QDir().mkpath(QFileInfo(path).absolutePath()))
		return fail(QStringLiteral("folder not made"));
	// The copy's time is when it was written, which no server change
	// before it can be later than.
	const QFileInfo copy(path);
	const bool conditional = !entry.noCache && usable_file(path);
	vto::http::Request request;
	request.method(vto::http::Request::Get)
		.url(entry.url)
		.forDownload(true)
		.saveFilePath(path)
		.timeout(vto::settings::downloadTimeoutMs())
		.withLog()
		.workInNewThread();
	if (!entry.hmacKey.isEmpty())
		request.hmacKey(entry.hmacKey);
	if (conditional)
		request.header(QNetworkRequest::IfModifiedSinceHeader, copy.lastModified().toUTC());
	request.result([result, conditional, finish](const vto::http::Reply &reply) {
		DownloadResult done = result;
		done.statusCode = reply.statusCode();
		done.timeout = reply.isTimeout();
		// A redirect may not lead somewhere a first request could not go.
		const bool allowed = isAllowedUrl(reply.url());
		// A 304 brings no body, so it is a success only when a copy was there to ask about.
		if (conditional && done.statusCode == 304 && allowed) {
			done.ok = true;
			done.fromCopy = true;
		} else {
			done.ok = reply.isSuccess() && allowed;
			if (!done.ok && reply.isSuccess()) {
				// The refused body was saved to this path, so it is deleted before hasUsableFile
				// is worked out.
				QFile::remove(done.filePath);
				done.error = QStringLiteral("redirect refused");
			} else if (!done.ok) {
				done.error = reply.errorString();
			}
		}
		done.state = done.ok ? Ready : Failed;
		done.hasUsableFile = usable_file(done.filePath);
		finish(std::move(done));
	});
	vto::http::request(request);
}

// Kept alive by the callbacks that share it, from the first fetch until the completion has run.
struct Batch {
	std::mutex mutex;
	std::vector<DownloadResult> results;
	size_t left = 0;
	QObject *receiver = nullptr;
	quint64 receiverId = 0;
	IDownloader::Completion done;
};

void finish_entry(const std::shared_ptr<Batch> &batch, size_t index, DownloadResult result)
{
	bool last = false;
	{
		std::lock_guard lock(batch->mutex);
		// Each entry writes its own slot, so results keep the entries' order whichever ends first.
		batch->results[index] = std::move(result);
		// Counted under the lock, so exactly one caller sees 0 and queues the completion. No
		// writes follow, which is why the queued job reads results without locking.
		last = --batch->left == 0;
	}
	if (!last)
		return;
	// Off the network thread: the receiver's work may take its time.
	QThreadPool::globalInstance()->start([batch] {
		// Checked when the job runs, not when it is queued, so a receiver that went in between
		// gets no call.
		if (!batch->done || !vto_check_qobject_id(batch->receiver, batch->receiverId))
			return;
		const std::list<DownloadResult> results(batch->results.begin(), batch->results.end());
		batch->done(results);
	});
}

class BatchDownloader final : public IDownloader {
public:
	void downloadBatch(const std::list<UrlAndHowSave> &entries, QObject *receiver, quint64 receiverId,
			   Completion done) override
	{
		auto batch = std::make_shared<Batch>();
		batch->results.resize(entries.size());
		// Must be set before the first fetch, since a refused entry finishes inside the loop
		// below: of three entries with a bad first one, left is already 2 when the second starts.
		batch->left = entries.size();
		batch->receiver = receiver;
		batch->receiverId = receiverId;
		batch->done = std::move(done);
		// With no entries finish_entry() would never run, so the completion is queued here, still
		// on a worker thread.
		if (entries.empty()) {
			QThreadPool::globalInstance()->start([batch] {
				if (batch->done && vto_check_qobject_id(batch->receiver, batch->receiverId))
					batch->done({});
			});
			return;
		}
		size_t index = 0;
		for (const UrlAndHowSave &entry : entries) {
			fetch(entry, entry.savePath,
			      [batch, index](DownloadResult result) { finish_entry(batch, index, std::move(result)); });
			++index;
		}
	}

	void download(const UrlAndHowSave &entry, QObject *receiver, quint64 receiverId,
		      SingleCompletion completion) override
	{
		fetch(entry, entry.savedFilePath(),
		      [entry, receiver, receiverId, completion = std::move(completion)](DownloadResult result) {
			      // Off the network thread, as the batch results: receivers lock.
			      QThreadPool::globalInstance()->start([entry, receiver, receiverId, completion, result] {
				      if (!vto_check_qobject_id(receiver, receiverId))
					      return;
				      // A new file reports FromNetwork and true, an unchanged copy FromCache and
				      // false, a failure FromNetwork and false.
				      if (entry.done)
					      entry.done(result.entry, result.ok, result.filePath,
							 result.fromCopy ? FromCache : FromNetwork,
							 result.ok && !result.fromCopy);
				      if (completion)
					      completion(result);
			      });
		      });
	}
};

} // namespace

IDownloader::~IDownloader() = default;

IDownloader *getDownloader()
{
	// One instance serves the whole process and keeps no state of its own; callers must not delete
	// it.
	static BatchDownloader downloader;
	return &downloader;
}

} // namespace vto::rsm
