#pragma once
// Batch downloads: a list of files fetched at once, one result each, reported
// together when the last one ended.

#include "libassetkit/assetkit.h"

#include <QObject>

#include <functional>
#include <list>

namespace vto::rsm {

class IDownloader {
public:
	// One result per entry, in the entries' order.
	using Completion = std::function<void(const std::list<DownloadResult> &results)>;

	virtual ~IDownloader();
	// Fetches every entry's url into its savePath (a file is replaced only by
	// a complete 2xx answer; the folder is made when missing), signed with
	// its hmacKey when it has one; a copy already there is asked for only
	// when it changed, unless the entry says noCache. Only https, or http
	// from a loopback host, is fetched; an entry without a URL or a path
	// fails at once. The entries are copied: the caller's list may go.
	// done runs once, on a worker thread, while receiver (the object of
	// receiverId, vto_get_qobject_id) still exists; never when it is gone.
	virtual void downloadBatch(const std::list<UrlAndHowSave> &entries, QObject *receiver, quint64 receiverId,
				   Completion done) = 0;

	// One entry: url into savedFilePath() under the same rules. The entry's
	// done runs first, then completion, both once and on a worker thread,
	// and neither once receiver (as above) is gone; the result carries the
	// entry, Ready or Failed, and the time-out flag.
	using SingleCompletion = std::function<void(const DownloadResult &result)>;
	virtual void download(const UrlAndHowSave &entry, QObject *receiver, quint64 receiverId,
			      SingleCompletion completion) = 0;
};

IDownloader *getDownloader();

} // namespace vto::rsm
