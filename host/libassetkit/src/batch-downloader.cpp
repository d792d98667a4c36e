#include "libassetkit/downloader.h"

#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <memory>
#include <mutex>
#include <vector>

namespace vto::rsm {

namespace {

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
		batch->results[index] = std::move(result);
		last = --batch->left == 0;
	}
	if (!last)
		return;
	// Off the network thread: the receiver's work may take its time.
	QThreadPool::globalInstance()->start([batch] {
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
		batch->left = entries.size();
		batch->receiver = receiver;
		batch->receiverId = receiverId;
		batch->done = std::move(done);
		if (entries.empty()) {
			QThreadPool::globalInstance()->start([batch] {
				if (batch->done && vto_check_qobject_id(batch->receiver, batch->receiverId))
					batch->done({});
			});
			return;
		}
		size_t index = 0;
		for (const UrlAndHowSave &entry : entries)
			start(batch, index++, entry);
	}

	void download(const UrlAndHowSave &entry, SingleCompletion completion) override
	{
		DownloadResult result{entry.url.toString(), entry.savedFilePath(), false, {}};
		result.entry = entry;
		result.entry.done = nullptr;
		auto finish = [entry, completion = std::move(completion)](DownloadResult done) {
			done.state = done.ok ? Ready : Failed;
			// Off the network thread, as the batch results: receivers lock.
			QThreadPool::globalInstance()->start([entry, completion, done] {
				if (entry.done)
					entry.done(done.entry, done.ok, done.filePath, FromNetwork, done.ok);
				if (completion)
					completion(done);
			});
		};
		if (entry.url.isEmpty() || result.filePath.isEmpty()) {
			result.error = entry.url.isEmpty() ? QStringLiteral("no address") : QStringLiteral("no path");
			finish(std::move(result));
			return;
		}
		if (!isAllowedUrl(entry.url)) {
			result.error = QStringLiteral("address refused (https only)");
			finish(std::move(result));
			return;
		}
		if (!QDir().mkpath(QFileInfo(result.filePath).absolutePath())) {
			result.error = QStringLiteral("folder not made");
			finish(std::move(result));
			return;
		}
		vto::http::Request request;
		request.method(vto::http::Request::Get)
			.url(entry.url)
			.forDownload(true)
			.saveFilePath(result.filePath)
			.timeout(vto::settings::downloadTimeoutMs())
			.withLog()
			.workInNewThread()
			.result([result, finish](const vto::http::Reply &reply) {
				DownloadResult done = result;
				done.ok = reply.isSuccess() && isAllowedUrl(reply.url());
				done.timeout = reply.isTimeout();
				if (!done.ok && reply.isSuccess()) {
					QFile::remove(done.filePath);
					done.error = QStringLiteral("redirect refused");
				} else if (!done.ok) {
					done.error = reply.errorString();
				}
				finish(std::move(done));
			});
		vto::http::request(request);
	}

private:
	static void start(const std::shared_ptr<Batch> &batch, size_t index, const UrlAndHowSave &entry)
	{
		DownloadResult result{entry.url.toString(), entry.savePath, false, {}};
		if (entry.url.isEmpty() || entry.savePath.isEmpty()) {
			result.error = entry.url.isEmpty() ? QStringLiteral("no address") : QStringLiteral("no path");
			finish_entry(batch, index, std::move(result));
			return;
		}
		if (!isAllowedUrl(entry.url)) {
			result.error = QStringLiteral("address refused (https only)");
			finish_entry(batch, index, std::move(result));
			return;
		}
		if (!QDir().mkpath(QFileInfo(entry.savePath).absolutePath())) {
			result.error = QStringLiteral("folder not made");
			finish_entry(batch, index, std::move(result));
			return;
		}
		vto::http::Request request;
		request.method(vto::http::Request::Get)
			.url(entry.url)
			.forDownload(true)
			.saveFilePath(entry.savePath)
			.timeout(vto::settings::downloadTimeoutMs())
			.withLog()
			.workInNewThread()
			.result([batch, index, result](const vto::http::Reply &reply) {
				DownloadResult done = result;
				// A redirect may not lead somewhere a first request could not go.
				done.ok = reply.isSuccess() && isAllowedUrl(reply.url());
				if (!done.ok && reply.isSuccess()) {
					QFile::remove(done.filePath);
					done.error = QStringLiteral("redirect refused");
				} else if (!done.ok) {
					done.error = reply.errorString();
				}
				finish_entry(batch, index, std::move(done));
			});
		vto::http::request(request);
	}
};

} // namespace

IDownloader::~IDownloader() = default;

IDownloader *getDownloader()
{
	static BatchDownloader downloader;
	return &downloader;
}

} // namespace vto::rsm
