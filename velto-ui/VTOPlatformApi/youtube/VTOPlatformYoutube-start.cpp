// The YouTube platform's start chains: the new broadcast's, the scheduled
// broadcast's stream check, and the broadcast a failed try leaves behind.

#include "VTOPlatformYoutube.h"

#include "VTOAPIYoutube.h"
#include "youtube-replies.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <optional>

namespace {

constexpr const char *k_module = "PlatformService";

// Sets ok only for a body that parses and has an object at its root: "{}" passes, "[]" does not.
// The object returned without ok is empty. The pointer is written without a check, so it must not
// be null.
QJsonObject json_object_of(const QByteArray &body, bool *ok)
{
	QJsonParseError error;
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	*ok = error.error == QJsonParseError::NoError && document.isObject();
	return document.object();
}

} // namespace

// The reply handlers of a request whose answer must be a JSON object. A body
// that is none ("<step> failed, doc is not object") and a failed request
// show the alert of errName and call back false; an object goes on to
// onObject. Nothing runs once the platform is gone.
struct YoutubeObjectReply {
	using OnObject = std::function<void(VTOPlatformYoutube *, const QJsonObject &)>;

	// Both handlers hold copies of what they need, so the struct itself can be a local of the
	// method that sends the request.
	VTOAPIYoutube::SucceedCallback succeeded;
	VTOAPIYoutube::FailedCallback failed;

	// The step text is kept as a bare pointer until the answer arrives, so pass a string literal.
	// The platform must not be null, as it is used at once for the failure handler. After onObject
	// this class does not run the callback, so onObject must do so or pass it on.
	YoutubeObjectReply(VTOPlatformYoutube *platform, const char *step, bool logSucceed, const QString &errName,
			   const QString &requestName, const VTOPlatformYoutube::Callback &callback, OnObject onObject)
	{
		QPointer<VTOPlatformYoutube> self(platform);
		succeeded = [self, step, logSucceed, errName, requestName, callback,
			     onObject = std::move(onObject)](const QByteArray &body) {
			if (!self)
				return;
			// Written before the body is parsed, so it tells only that the request went through;
			// the "failed, doc is not object" line may still follow it.
			if (logSucceed)
				log_info(false, k_module, __FILE__, __LINE__, "%s succeed", step);
			bool ok = false;
			const QJsonObject root = json_object_of(body, &ok);
			if (!ok) {
				log_error(false, k_module, __FILE__, __LINE__, "%s failed, doc is not object", step);
				self->showCustomNameAlert(errName, requestName, QStringLiteral("body not json"));
				if (callback)
					callback(false);
				return;
			}
			onObject(self, root);
		};
		failed = platform->alertThenFail(errName, requestName, callback);
	}
};

// ---- Start chain of a new broadcast ---------------------------------------------------

void VTOPlatformYoutube::requestStartToInsertLiveBroadcasts(const Callback &callback, const QObject *receiver)
{
	// A broadcast inserted by an earlier try whose stream step failed is
	// used again when it carries the same start options; one that does not
	// is completed, and a fresh one inserted.
	if (!m_orphanBroadcast.id.isEmpty() && m_trySaveData.isNormalLive) {
		// Only the start options and the latency decide; a changed title, for example, does not
		// prevent reuse. If "a" was inserted and its stream step failed, a retry with equal
		// options goes on with "a", while one with another latency completes "a" and inserts a new
		// broadcast.
		if (m_orphanBroadcast.startData == m_trySaveData.startData &&
		    m_orphanBroadcast.latency == m_trySaveData.latency) {
			log_info(false, k_module, __FILE__, __LINE__,
				 "requestStartToInsertLiveBroadcasts reuses the broadcast of the last try");
			// These are the same three values the insert reply would have supplied, so the chain
			// can go straight on to the stream step. The orphan is kept, so that a further failure
			// can reuse it again.
			m_trySaveData.id = m_orphanBroadcast.id;
			m_trySaveData.contentDetailsJson = m_orphanBroadcast.contentDetailsJson;
			m_trySaveData.thumbnailUrl = m_orphanBroadcast.thumbnailUrl;
			requestStartToInsertLiveStreams(callback, receiver);
			return;
		}
		// The insert below does not wait for this request to be answered.
		completeOrphanBroadcast();
	}

	const YoutubeObjectReply reply(this, "requestStartToInsertLiveBroadcasts", true, getStartFailedErrName(),
				       VTOYoutubeRequest::broadcastsInsert, callback,
				       [callback, receiver](VTOPlatformYoutube *live, const QJsonObject &root) {
					       // The reply is written into m_trySaveData, which the later steps of the
					       // chain read, so each step must store its result before it starts the
					       // next.
					       VTOYoutubeLiveinfoData &data = live->m_trySaveData;
					       data.id = root.value(QStringLiteral("id")).toString();
					       data.thumbnailUrl = root.value(QStringLiteral("snippet"))
									   .toObject()
									   .value(QStringLiteral("thumbnails"))
									   .toObject()
									   .value(QStringLiteral("medium"))
									   .toObject()
									   .value(QStringLiteral("url"))
									   .toString();
					       data.contentDetailsJson =
						       root.value(QStringLiteral("contentDetails")).toObject();
					       // Remembered before the stream step begins, so that a failure in any
					       // later step leaves the broadcast available for the next try. A
					       // scheduled broadcast or a reply without an id is not remembered.
					       if (data.isNormalLive && !data.id.isEmpty())
						       live->m_orphanBroadcast = data;
					       live->requestStartToInsertLiveStreams(callback, receiver);
				       });
	VTOAPIYoutube::requestLiveBroadcastsInsert(this, receiver, reply.succeeded, reply.failed,
						   VTOAPICommon::ValidRefresh);
}

// Shared by both chains: a new broadcast comes here after its insert, a scheduled one when its
// stream cannot be used as it is. The new stream's values replace the old ones in m_trySaveData,
// and the bind step follows.
void VTOPlatformYoutube::requestStartToInsertLiveStreams(const Callback &callback, const QObject *receiver)
{
	const YoutubeObjectReply reply(this, "requestStartToInsertLiveStreams", true, getStartFailedErrName(),
				       VTOYoutubeRequest::liveStreamsInsert, callback,
				       [callback, receiver](VTOPlatformYoutube *live, const QJsonObject &root) {
					       const youtube_replies::Stream stream = youtube_replies::readStream(root);
					       VTOYoutubeLiveinfoData &data = live->m_trySaveData;
					       // Has to be set before the bind step, which sends m_trySaveData and
					       // takes the stream to bind from there.
					       data.boundStreamId = stream.id;
					       data.streamKey = stream.streamKey;
					       data.streamUrl = stream.streamUrl;
					       data.streamJson = root;
					       live->requestStartToBindTwo(callback, receiver);
				       });
	VTOAPIYoutube::requestLiveStreamsInsert(this, receiver, reply.succeeded, reply.failed,
						VTOAPICommon::ValidRefresh);
}

// Last step for a scheduled broadcast, which succeeds as soon as the bind is answered. A new one
// still has its video data updated, and the result of that update is what the callback gets.
void VTOPlatformYoutube::requestStartToBindTwo(const Callback &callback, const QObject *receiver)
{
	const YoutubeObjectReply reply(
		this, "requestStartToBindTwo", true, getStartFailedErrName(), VTOYoutubeRequest::broadcastsBind,
		callback, [callback, receiver](VTOPlatformYoutube *live, const QJsonObject &) {
			if (!live->m_trySaveData.isNormalLive) {
				if (callback)
					callback(true);
				return;
			}
			live->requestUpdateVideoData(
				[self = QPointer<VTOPlatformYoutube>(live), callback](bool updated) {
					// Once the whole chain went through, the broadcast is the selection's.
					if (self && updated)
						self->m_orphanBroadcast = VTOYoutubeLiveinfoData();
					// Outside the check of self, so here the caller gets its answer even if the
					// platform is gone by then.
					if (callback)
						callback(updated);
				},
				live->m_trySaveData, receiver);
		});
	VTOAPIYoutube::requestLiveBroadcastsBindOrUnbind(this, receiver, m_trySaveData, true, reply.succeeded,
							 reply.failed, VTOAPICommon::ValidRefresh);
}

// The same request as the bind, with the flag set to false, and therefore alerted under the same
// request name. The bound stream id in m_trySaveData is not cleared on success.
void VTOPlatformYoutube::requestUnBindStream(const Callback &callback, const QObject *receiver)
{
	const YoutubeObjectReply reply(this, "requestUnBindStream", true, VTOErrCustomKey_LoadLiveInfoFailed,
				       VTOYoutubeRequest::broadcastsBind, callback,
				       [callback](VTOPlatformYoutube *, const QJsonObject &) {
					       if (callback)
						       callback(true);
				       });
	VTOAPIYoutube::requestLiveBroadcastsBindOrUnbind(this, receiver, m_trySaveData, false, reply.succeeded,
							 reply.failed, VTOAPICommon::ValidRefresh);
}

// Does nothing when no broadcast is left over, so it can be called without checking first.
void VTOPlatformYoutube::completeOrphanBroadcast()
{
	if (m_orphanBroadcast.id.isEmpty())
		return;
	log_info(false, k_module, __FILE__, __LINE__, "youtube completes the broadcast of a failed try");
	// The id must be passed on before the next line empties the record. The record is dropped
	// without waiting for the answer, so this broadcast is not offered for reuse again.
	VTOAPIYoutube::requestStopLive(this, this, {}, m_orphanBroadcast.id);
	m_orphanBroadcast = VTOYoutubeLiveinfoData();
}

// ---- Start chain of a scheduled broadcast ---------------------------------------------

void VTOPlatformYoutube::requestLiveBroadcastsUpdate(const VTOYoutubeStart &start, const Callback &callback)
{
	log_info(false, k_module, __FILE__, __LINE__, "youtube start update live broadcasts");
	// The success log is turned off here because dealLiveBroadcastsUpdateSucceed writes that line
	// itself.
	const YoutubeObjectReply reply(this, "dealLiveBroadcastsUpdateSucceed", false,
				       VTOErrCustomKey_UpdateLiveInfoFailed, VTOYoutubeRequest::broadcastsUpdate,
				       callback, [callback](VTOPlatformYoutube *live, const QJsonObject &root) {
					       live->dealLiveBroadcastsUpdateSucceed(root, callback);
				       });
	VTOAPIYoutube::requestLiveBroadcastsUpdate(this, this, start, reply.succeeded, reply.failed,
						   VTOAPICommon::ValidRefresh);
}

// Takes over what YouTube answered, not what was asked for, and then checks that the latency
// really changed. A start option missing from the answer is read as false.
void VTOPlatformYoutube::dealLiveBroadcastsUpdateSucceed(const QJsonObject &root, const Callback &callback)
{
	log_info(false, k_module, __FILE__, __LINE__, "dealLiveBroadcastsUpdateSucceed succeed");
	const QJsonObject details = root.value(QStringLiteral("contentDetails")).toObject();
	VTOYoutubeStart &start = m_trySaveData.startData;
	start.enableAutoStart = details.value(QStringLiteral("enableAutoStart")).toBool();
	start.enableAutoStop = details.value(QStringLiteral("enableAutoStop")).toBool();
	start.enableMonitorStream = details.value(QStringLiteral("monitorStream"))
					    .toObject()
					    .value(QStringLiteral("enableMonitorStream"))
					    .toBool();
	VTOYoutubeLiveinfoData::Latency latency = VTOYoutubeLiveinfoData::Latency::Low;
	VTOAPIYoutube::getLatency(details, latency);
	// An answered update is not enough. If "ultraLow" was wanted and the answer still says
	// "normal", the alert is shown, the callback gets false and contentDetailsJson keeps its
	// earlier value, though the start options above are already replaced.
	if (latency == m_trySaveData.latency) {
		m_trySaveData.contentDetailsJson = details;
		if (callback)
			callback(true);
		return;
	}
	// Filled only to get the wanted latency as YouTube's own word, so that the log shows both
	// sides in the same terms.
	QJsonObject wanted;
	VTOAPIYoutube::setLatency(wanted, m_trySaveData.latency);
	log_error(false, k_module, __FILE__, __LINE__,
		  "dealLiveBroadcastsUpdateSucceed failed, latency not change succeed, want to %s, but is %s",
		  wanted.value(QStringLiteral("latencyPreference")).toString().toUtf8().constData(),
		  details.value(QStringLiteral("latencyPreference")).toString().toUtf8().constData());
	showCodeAlert(28012, VTOErrCustomKey_UpdateLiveInfoFailed, VTOYoutubeRequest::broadcastsUpdate,
		      QStringLiteral("latency change failed"));
	if (callback)
		callback(false);
}

// Works in two steps: the stream's current state is fetched first, which also brings the stream
// URL up to date, and only then is it decided whether the stream can be kept. A failed first step
// has shown its alert already, so only false is passed on.
void VTOPlatformYoutube::checkDuplicateStreamKey(const Callback &callback, const QObject *receiver)
{
	QPointer<VTOPlatformYoutube> self(this);
	requestLiveStreamKey(
		[self, callback, receiver](bool ok) {
			if (!self)
				return;
			if (!ok) {
				if (callback)
					callback(false);
				return;
			}
			self->dealStreamKeyChecked(callback, receiver);
		},
		receiver);
}

// Asks for the one stream bound to the broadcast being started. Of the parts requested, cdn
// carries the key, address and ingestion type, and status the stream status that
// dealStreamKeySucceed tests.
void VTOPlatformYoutube::requestLiveStreamKey(const Callback &callback, const QObject *receiver)
{
	const YoutubeObjectReply reply(this, "requestLiveStreamKey", true, VTOErrCustomKey_LoadLiveInfoFailed,
				       VTOYoutubeRequest::liveStreams, callback,
				       [callback](VTOPlatformYoutube *live, const QJsonObject &root) {
					       live->dealStreamKeySucceed(root, callback);
				       });
	VTOAPIYoutube::requestLiveStream(this, {m_trySaveData.boundStreamId}, receiver, reply.succeeded, reply.failed,
					 VTOAPICommon::ValidRefresh,
					 QStringLiteral("snippet,cdn,contentDetails,status"),
					 VTOYoutubeRequest::liveStreams);
}

// Copies the fetched stream into the records that use it and refuses the start unless the stream
// is idle and of a supported type.
void VTOPlatformYoutube::dealStreamKeySucceed(const QJsonObject &root, const Callback &callback)
{
	const QJsonArray items = root.value(QStringLiteral("items")).toArray();
	if (items.isEmpty())
		log_error(false, k_module, __FILE__, __LINE__, "dealStreamKeySucceed failed, item count is zero");
	// The starting values stand for refusal. If no item matches the bound stream, the status stays
	// "active" and the type empty, which ends in alert 28011 and false.
	QString streamStatus = QStringLiteral("active");
	QString ingestionType;
	const auto fill = [](VTOYoutubeLiveinfoData &data, const QJsonObject &item) {
		const youtube_replies::Stream stream = youtube_replies::readStream(item);
		data.streamKey = stream.streamKey;
		data.streamUrl = stream.streamUrl;
		data.streamJson = item;
	};
	for (const QJsonValue &value : items) {
		const QJsonObject item = value.toObject();
		const youtube_replies::Stream stream = youtube_replies::readStream(item);
		const QString &id = stream.id;
		// Goes on after a match, since several scheduled broadcasts can be bound to the same
		// stream and each needs the new values.
		for (VTOYoutubeLiveinfoData &scheduled : m_scheduleList)
			if (id == scheduled.boundStreamId)
				fill(scheduled, item);
		// Matched apart from the schedule list: the broadcast being started
		// may not be in it (a schedule picked outside the dialog).
		if (!id.isEmpty() && id == m_trySaveData.boundStreamId) {
			ingestionType = stream.ingestionType;
			streamStatus = stream.streamStatus;
			fill(m_trySaveData, item);
		}
	}
	log_info(false, k_module, __FILE__, __LINE__, "dealStreamKeySucceed streamStatus=%s \t ingestionType:%s",
		 streamStatus.toUtf8().constData(), ingestionType.toUtf8().constData());
	// Lowered so that the letter case of the reply does not matter. Only the exact words "rtmp"
	// and "hls" pass; "dash", for example, does not.
	const QString type = ingestionType.toLower();
	const bool supported = type == QLatin1String("rtmp") || type == QLatin1String("hls");
	const QString name = VTOYoutubeRequest::liveStreams;
	// A stream that is already receiving data or is in error cannot be started on. "active" with
	// "rtmp" gives 28010, "active" with "dash" gives 28011, and "ready" with "rtmp" gets past both
	// checks.
	if (streamStatus == QLatin1String("active") || streamStatus == QLatin1String("error")) {
		if (supported)
			showCodeAlert(28010, getStartFailedErrName(), name, QStringLiteral("remote status invalid"));
		else
			showCodeAlert(28011, getStartFailedErrName(), name,
				      QStringLiteral("ingestion type not support"));
		if (callback)
			callback(false);
		return;
	}
	if (!supported) {
		showCodeAlert(28011, getStartFailedErrName(), name, QStringLiteral("ingestion type not support"));
		if (callback)
			callback(false);
		return;
	}
	// Reached only when the status and the type have both passed; the refusals above leave the
	// flag as it was.
	m_isStreamChecked = true;
	if (callback)
		callback(true);
}

// Keeps the bound stream if no other broadcast uses it and its type agrees with the local setting.
// Otherwise a new stream is inserted and bound in its place, and that chain runs the callback.
void VTOPlatformYoutube::dealStreamKeyChecked(const Callback &callback, const QObject *receiver)
{
	if (isDuplicateBoundStreamId()) {
		log_info(false, k_module, __FILE__, __LINE__, "check have duplicate boundStreamID: %s",
			 vto_masking_person_info(m_trySaveData.boundStreamId).toUtf8().constData());
		requestStartToInsertLiveStreams(callback, receiver);
		return;
	}
	// The type is read from the start of the address: "http" also covers "https", and "rtmp" also
	// covers "rtmps", both of which count as Rtmps.
	const QString &url = m_trySaveData.streamUrl;
	std::optional<VTOYoutubeLiveinfoData::IngestionType> type;
	if (url.startsWith(QLatin1String("http")))
		type = VTOYoutubeLiveinfoData::IngestionType::Hls;
	else if (url.startsWith(QLatin1String("rtmp")))
		type = VTOYoutubeLiveinfoData::IngestionType::Rtmps;
	// An address with neither beginning, an empty one included, leaves the type unset and is
	// accepted without a comparison.
	if (!type || *type == m_ingestionType) {
		if (callback)
			callback(true);
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__,
		 "ingestionType local is %s, is not support by local setting, so crate a new liveStream",
		 youtube_enum_key(*type));
	requestStartToInsertLiveStreams(callback, receiver);
}

// Looks only through m_scheduleList, so an empty list gives false. The broadcast itself is skipped
// by its id: with "a" and "b" both bound to stream "s", starting "a" finds "b" and returns true.
bool VTOPlatformYoutube::isDuplicateBoundStreamId() const
{
	for (const VTOYoutubeLiveinfoData &scheduled : m_scheduleList)
		if (scheduled.id != m_trySaveData.id && scheduled.boundStreamId == m_trySaveData.boundStreamId)
			return true;
	return false;
}
