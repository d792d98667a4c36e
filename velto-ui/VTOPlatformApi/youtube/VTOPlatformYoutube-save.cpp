// The YouTube platform's save of the dialog's record (video, start options,
// thumbnail upload, new selection, in that order), its thumbnail cache, and
// the viewer and like counts of a rehearsal switched to live.

#include "VTOPlatformYoutube.h"

#include "VTOAPIYoutube.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOClock.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace {

constexpr const char *k_module = "PlatformService";

// Tells the latest thumbnail download of the process from earlier ones.
qint64 yts_thumbnail_downloads = 0;

// Writes to object only on success. On false the caller's object keeps its former content.
bool yts_json_object(const QByteArray &body, QJsonObject *object)
{
	QJsonParseError error;
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return false;
	*object = document.object();
	return true;
}

void yts_remove_file(const QString &path)
{
	if (!path.isEmpty() && QFile::exists(path))
		QFile::remove(path);
}

} // namespace

// The lower-case hexadecimal MD5 of the file's bytes; empty when it cannot be read.
QByteArray getFileMd5Hex(const QString &path)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return {};
	QCryptographicHash hash(QCryptographicHash::Md5);
	// Reads from the open file to its end. A read error gives the same empty result as a file that
	// cannot be opened, which dealThumbnailDownloaded treats as a failed download.
	if (!hash.addData(&file))
		return {};
	return hash.result().toHex();
}

// ---- Saving ---------------------------------------------------------------------------

void VTOPlatformYoutube::saveSettings(const Callback &callback, bool isNeedUpdate, const VTOYoutubeLiveinfoData &data,
				      const QObject *receiver)
{
	// Cleared for every save, because the final step reads it to tell whether this save sent a
	// picture. The record goes into m_trySaveData and becomes the selection only if all the steps
	// succeed.
	m_isUploadImage = false;
	m_trySaveData = data;
	const int status = VTOPlatformApi::instance()->getLiveStatus();
	if (status == VTOPlatformApi::PrepareLive) {
		m_isTestStarted = false;
		m_isRehearsalToLive.exchange(false);
		// The user's options must be kept before the next lines override them for a rehearsal.
		// saveTheScheduleSetting compares against this copy, and reArmRehearsedBroadcast writes it
		// back after the rehearsal.
		m_savedStart = m_trySaveData.startData;
		if (m_isRehearsal)
			m_trySaveData.startData = {false, false, true};
	}
	log_info(false, k_module, __FILE__, __LINE__, "Youtube call saveSettings");
	if (status == VTOPlatformApi::PrepareLive) {
		checkIngestionTypeBeforeLive();
		log_info(false, k_module, __FILE__, __LINE__, "youtube set ingestionType:%s",
			 youtube_enum_key(m_ingestionType));
	}

	QPointer<VTOPlatformYoutube> self(this);
	// Last step of every path. On failure the former selection stays and only the callback hears
	// of it. The selection is set first, since the id and thumbnail address used below are read
	// from it.
	const auto complete = [self, callback](bool ok) {
		if (!self)
			return;
		if (ok) {
			self->setSelectData(self->m_trySaveData);
			const VTOYoutubeLiveinfoData &selected = self->m_selectData;
			emit self->receiveVideoId(selected.isNormalLive, selected.id);
			const bool preparing =
				VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive;
			// After an upload the user's own picture goes into the cache, and the download merely
			// records the digest of YouTube's version. A normal rehearsal without an upload
			// fetches the picture itself.
			if (self->m_isUploadImage) {
				self->m_thumbnailCache[selected.id].pixmap = selected.pixmap;
				// YouTube's copy of the upload only needs to be known as seen.
				self->downloadThumImage({}, selected.thumbnailUrl, self, true);
			} else if (preparing && self->m_isRehearsal && self->m_trySaveData.isNormalLive) {
				self->downloadThumImage({}, selected.thumbnailUrl, self, false);
			}
		}
		if (callback)
			callback(ok);
	};
	// Runs after the video and start options are done and decides whether a picture must follow.
	// Without an upload the result is passed straight on; with one, the upload's result decides
	// the save.
	const auto finish = [self, complete, receiver](bool ok) {
		if (!self)
			return;
		const VTOYoutubeLiveinfoData &tried = self->m_trySaveData;
		const bool preparing = VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive;
		// A new broadcast starts without a picture on YouTube; a scheduled
		// one keeps its own unless the user chose another.
		const bool upload = ok && !tried.id.isEmpty() && !tried.pixmap.isNull() &&
				    ((tried.isNormalLive && preparing) ||
				     tried.pixmap.toImage() != self->getTempSelectData().pixmap.toImage());
		if (!upload) {
			complete(ok);
			return;
		}
		self->m_isUploadImage = true;
		self->requestUploadImage(tried.pixmap, complete, receiver);
	};

	// One of four ways leads to finish. A scheduled broadcast has its own chain, a normal one is
	// created while preparing, and during the live an existing one is updated if needed. In any
	// other state there is nothing to send, so finish runs at once with success.
	if (!m_trySaveData.isNormalLive) {
		saveTheScheduleSetting(finish, isNeedUpdate, receiver);
	} else if (status == VTOPlatformApi::PrepareLive) {
		requestStartToInsertLiveBroadcasts(finish, receiver);
	} else if (status == VTOPlatformApi::Living && !m_trySaveData.id.isEmpty() && isNeedUpdate) {
		requestUpdateVideoData(finish, m_trySaveData, receiver);
	} else {
		finish(true);
	}
}

// Chains up to three steps: the video update, the start options and, while preparing, the check
// for a duplicate stream key. The lambdas are written in reverse order because each captures the
// one that follows it. A failure skips the remaining requests and reaches the callback as false.
void VTOPlatformYoutube::saveTheScheduleSetting(const Callback &callback, bool isNeedUpdate, const QObject *receiver)
{
	QPointer<VTOPlatformYoutube> self(this);
	const auto last = [self, callback, receiver](bool ok) {
		if (!self)
			return;
		if (ok && VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive)
			self->checkDuplicateStreamKey(callback, receiver);
		else if (callback)
			callback(ok);
	};
	const auto next = [self, last, receiver](bool ok) {
		if (!self)
			return;
		const int status = VTOPlatformApi::instance()->getLiveStatus();
		bool writeStart = false;
		// Start options are not written during a live. A rehearsal being prepared writes them if
		// the user's saved ones differ from the rehearsal's: saved auto-start on is enough.
		// Otherwise only a changed latency calls for the request.
		if (ok && !self->m_trySaveData.isNormalLive && status != VTOPlatformApi::Living) {
			const VTOYoutubeStart &saved = self->m_savedStart;
			if (self->m_isRehearsal && status == VTOPlatformApi::PrepareLive &&
			    (saved.enableAutoStart || saved.enableAutoStop || !saved.enableMonitorStream))
				writeStart = true;
			else
				writeStart = self->isLatencyChanged(self->m_trySaveData);
		}
		if (!writeStart) {
			last(ok);
			return;
		}
		// A broadcast's options written right after its video update are
		// not always taken: a second later they are.
		QTimer::singleShot(vto::clock::interval(1000), receiver ? receiver : self.data(), [self, last] {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__,
				 "VTOPlatformYoutube::saveTheScheduleSetting singleShot to request live update");
			self->requestLiveBroadcastsUpdate(self->m_trySaveData.startData, last);
		});
	};
	if (isNeedUpdate)
		requestUpdateVideoData(next, m_trySaveData, receiver);
	else
		next(true);
}

// Compares with the scheduled list as last loaded. A broadcast that is not in the list counts as
// unchanged.
bool VTOPlatformYoutube::isLatencyChanged(const VTOYoutubeLiveinfoData &data) const
{
	bool changed = false;
	for (const VTOYoutubeLiveinfoData &scheduled : m_scheduleList)
		if (scheduled.id == data.id)
			changed = scheduled.latency != data.latency;
	return changed;
}

void VTOPlatformYoutube::requestUpdateVideoData(const Callback &callback, const VTOYoutubeLiveinfoData &data,
						const QObject *receiver)
{
	QPointer<VTOPlatformYoutube> self(this);
	const auto succeeded = [self, callback](const QByteArray &body) {
		if (!self)
			return;
		log_info(false, k_module, __FILE__, __LINE__, "requestUpdateVideoData succeed");
		QJsonObject root;
		// A reply that arrives but is not a JSON object counts as a failure: the user is alerted
		// and the callback gets false, just as for a failed request.
		if (!yts_json_object(body, &root)) {
			log_error(false, k_module, __FILE__, __LINE__,
				  "requestUpdateVideoData failed, doc is not object");
			self->showCustomNameAlert(VTOErrCustomKey_UpdateLiveInfoFailed, VTOYoutubeRequest::videosUpdate,
						  QStringLiteral("body not json"));
			if (callback)
				callback(false);
			return;
		}
		if (callback)
			callback(true);
	};
	const auto failed =
		alertThenFail(VTOErrCustomKey_UpdateLiveInfoFailed, VTOYoutubeRequest::videosUpdate, callback);
	VTOAPIYoutube::requestUpdateVideoData(this, receiver, succeeded, failed, VTOAPICommon::ValidRefresh, data);
}

// ---- Thumbnail upload -----------------------------------------------------------------

void VTOPlatformYoutube::requestUploadImage(const QPixmap &pixmap, const Callback &callback, const QObject *receiver)
{
	// A name no other user can guess, in the process's own 0700 folder.
	const QString folder = getTmpCacheDir();
	// If there is no folder the path is never opened, and a picture that cannot be opened or
	// encoded ends in the same failure branch. That branch also removes a partly written file
	// before it reports.
	const QString path = QStringLiteral("%1/%2.png").arg(folder, QUuid::createUuid().toString());
	bool written = false;
	if (!folder.isEmpty()) {
		QFile file(path);
		written = file.open(QIODevice::WriteOnly) && pixmap.save(&file, "PNG");
	}
	if (!written) {
		log_error(false, k_module, __FILE__, __LINE__,
			  "requestUploadImage failed, the picture cannot be written");
		yts_remove_file(path);
		showCustomNameAlert(VTOErrCustomKey_UploadImageFailed, VTOYoutubeRequest::thumbnailsSet,
				    QStringLiteral("picture not written"));
		if (callback)
			callback(false);
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "VTOPlatformYoutube::requestUploadImage start");

	QPointer<VTOPlatformYoutube> self(this);
	// Taken now because m_trySaveData may hold another record by the time the reply comes. The
	// picture must be cached under the video it was sent for.
	const QString videoId = m_trySaveData.id;
	VTOAPIYoutube::uploadImage(
		this, receiver, path,
		[self, videoId, pixmap, callback](bool ok, const QString &) {
			if (!self)
				return;
			// Taken whatever the reply says: the picture was sent.
			self->m_thumbnailCache[videoId].pixmap = pixmap;
			if (callback)
				callback(ok);
		},
		alertThenFail(VTOErrCustomKey_UploadImageFailed, VTOYoutubeRequest::thumbnailsSet, callback));
	// The client reads the picture before it returns: the file goes now,
	// whatever the reply, and also when the receiver is gone before it.
	yts_remove_file(path);
}

// ---- Thumbnail cache ------------------------------------------------------------------

bool VTOPlatformYoutube::canDownloadThumbnail(const QString &url) const
{
	return !url.isEmpty() && !getTempSelectData().id.isEmpty();
}

// If the address or the edited record's id is empty, or there is no temporary folder, this returns
// without calling the callback. With onlyRecordDigest the file serves just for its digest and no
// picture is replaced.
void VTOPlatformYoutube::downloadThumImage(const std::function<void()> &callback, const QString &url,
					   const QObject *receiver, bool onlyRecordDigest)
{
	if (!canDownloadThumbnail(url))
		return;
	const QString folder = getTmpCacheDir();
	if (folder.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__, "downloadThumImage failed, no temporary folder");
		return;
	}
	const qint64 number = ++yts_thumbnail_downloads;
	// Each download a file of its own: two of one address would share the
	// cache's file, and the first reply's deletion would take the second's.
	const QString target =
		QStringLiteral("%1/thumbnail-%2").arg(folder, QUuid::createUuid().toString(QUuid::Id128));
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPICommon::downloadImageAsync(
		receiver, url,
		[self, number, callback, onlyRecordDigest](bool ok, const QString &path) {
			// Only the latest download is used. If number 4 starts before number 3 has answered,
			// the reply to 3 is neither stored nor reported to its callback, so an older picture
			// cannot overwrite a newer one. Its file is removed all the same.
			if (self && number == yts_thumbnail_downloads) {
				self->dealThumbnailDownloaded(ok, path, onlyRecordDigest);
				if (callback)
					callback();
			}
			yts_remove_file(path);
		},
		true, target);
}

// Uses the digest of the file to tell whether this picture was met before for the broadcast. A new
// one is recorded and, unless only the digest is wanted, becomes the cached and edited picture. A
// known one leaves the user's current picture alone.
void VTOPlatformYoutube::dealThumbnailDownloaded(bool ok, const QString &path, bool onlyRecordDigest)
{
	// The record being edited when the reply came; not a copy.
	VTOYoutubeLiveinfoData &edited = const_cast<VTOYoutubeLiveinfoData &>(getTempSelectData());
	const QString key = edited.id;
	const QString digest = ok ? QString::fromLatin1(getFileMd5Hex(path)) : QString();
	if (ok && digest.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__,
			  "dealThumbnailDownloaded failed, the file cannot be read");
		ok = false;
	}
	bool seen = false;
	if (ok) {
		const auto it = m_thumbnailCache.find(key);
		// Digests sit in one string, each preceded by a comma and a space. As each has 32
		// hexadecimal digits, a match cannot run across two neighbours, so a plain text search is
		// enough.
		seen = !key.isEmpty() && it != m_thumbnailCache.end() && it->second.digests.contains(digest);
		if (!seen) {
			ThumbnailEntry &entry = m_thumbnailCache[key];
			entry.digests += QStringLiteral(", ") + digest;
			if (!onlyRecordDigest) {
				const QPixmap image(path);
				entry.pixmap = image;
				edited.pixmap = image;
			}
		}
	}
	// A known picture is not loaded again, but a record without any picture still gets the one in
	// the cache.
	if (edited.pixmap.isNull() && ok && seen)
		edited.pixmap = m_thumbnailCache[key].pixmap;
}

QPixmap VTOPlatformYoutube::getCachedThumbnail(const QString &broadcastId) const
{
	// Looks up with find, so asking for an unknown broadcast adds no entry and gives a null
	// pixmap.
	const auto it = m_thumbnailCache.find(broadcastId);
	return it == m_thumbnailCache.end() ? QPixmap() : it->second.pixmap;
}

QString VTOPlatformYoutube::getThumbnailDigestsForTesting(const QString &broadcastId) const
{
	const auto it = m_thumbnailCache.find(broadcastId);
	return it == m_thumbnailCache.end() ? QString() : it->second.digests;
}

// ---- Statistics -----------------------------------------------------------------------

void VTOPlatformYoutube::requestStatisticsInfo() const
{
	// There are no counts to show during a rehearsal. The timer calls this on each tick anyway,
	// and it starts to take effect once switchRehearsalToLive has cleared the flag.
	if (m_isRehearsal)
		return;
	auto *platform = const_cast<VTOPlatformYoutube *>(this);
	QPointer<VTOPlatformYoutube> self(platform);
	// A failed poll is ignored: the counts keep their last values.
	VTOAPIYoutube::requestVideoStatus(
		platform, platform,
		[self](const QByteArray &body) {
			if (!self)
				return;
			QJsonObject root;
			if (!yts_json_object(body, &root)) {
				log_error(false, k_module, __FILE__, __LINE__,
					  "requestStatisticsInfo failed, doc is not object");
				return;
			}
			const QJsonArray items = root.value(QStringLiteral("items")).toArray();
			// YouTube sends both counts as JSON strings. An absent item or field, such as the
			// viewers of a video that is not live, becomes an empty string and is stored as such.
			const QJsonObject item = items.isEmpty() ? QJsonObject() : items.first().toObject();
			const QString viewers = item.value(QStringLiteral("liveStreamingDetails"))
							.toObject()
							.value(QStringLiteral("concurrentViewers"))
							.toString();
			const QString likes = item.value(QStringLiteral("statistics"))
						      .toObject()
						      .value(QStringLiteral("likeCount"))
						      .toString();
			VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
			const QString uuid = self->getChannelUUID();
			store->setChannelInfoValue(uuid, channel_data::g_viewers, viewers);
			store->setChannelInfoValue(uuid, channel_data::g_likes, likes);
		},
		{}, VTOAPICommon::NotRefresh);
}
