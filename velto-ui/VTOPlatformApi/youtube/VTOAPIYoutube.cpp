#include "VTOAPIYoutube.h"

#include "youtube-replies.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <host-api/source-names.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

namespace {

constexpr const char *k_module = "PlatformService";
// Taken off the lifetime the token endpoint gives, on top of the validity
// check's own margin.
constexpr int k_yt_token_margin_secs = 180;
constexpr int k_yt_token_reply_not_object = 1999;
constexpr int k_yt_error_body_bytes = 200;
constexpr int k_yt_start_delay_secs = 20;
const QString k_yt_json_type = QStringLiteral("application/json;charset=UTF-8");
const QString k_yt_form_type = QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8");

using Request = vto::http::Request;
using Reply = vto::http::Reply;

QUrl yt_api_url(const QString &path)
{
	return QUrl(QStringLiteral("%1%2").arg(vto::settings::youtubeApiHost(), path));
}

QString yt_lower_privacy(const QString &privacy)
{
	return privacy.toLower();
}

QString yt_uuid_of(const VTOPlatformBase *platform)
{
	return platform ? platform->getChannelUUID() : QString();
}

// The shared frame with YouTube's own failure log. Credentials are added by the callers.
void yt_frame(Request &request, const QObject *receiver, const VTOAPIYoutube::SucceedCallback &onSucceed,
	      const VTOAPIYoutube::FailedCallback &onFailed, const QString &requestName, bool setJsonContentType)
{
	if (setJsonContentType)
		request.contentType(k_yt_json_type);
	vto::service::Call call;
	call.name = requestName;
	call.receiver = receiver;
	call.ok = onSucceed;
	call.fail = onFailed;
	call.log = &VTOAPIYoutube::parseErrorReply;
	vto::service::frame(request, call);
}

// The platform's bearer and the optional API key.
void yt_credentials(Request &request, const QString &channelUuid)
{
	const QByteArray apiKey = vto::settings::youtubeApiKey();
	if (!apiKey.isEmpty())
		request.urlParams({{QStringLiteral("key"), QString::fromUtf8(apiKey)}});
	if (channelUuid.isEmpty())
		return;
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(channelUuid);
	if (record.isEmpty())
		return;
	const QString token = record.value(channel_data::g_channelToken).toString();
	request.rawHeader("Authorization", QStringLiteral("Bearer %1").arg(token).toUtf8());
}

// A Data API request for platform with the frame and credentials.
Request yt_request(const VTOPlatformBase *platform, const QObject *receiver,
		   const VTOAPIYoutube::SucceedCallback &onSucceed, const VTOAPIYoutube::FailedCallback &onFailed,
		   const QString &requestName)
{
	Request request(Request::ExcludeDefaultHeaders);
	VTOAPIYoutube::configDefaultRequest(yt_uuid_of(platform), request, receiver, onSucceed, onFailed, requestName,
					    true);
	return request;
}

// Form values percent-encoded whole: "+", "&" and "=" in a token arrive as written.
QByteArray yt_form_value(const QString &value)
{
	return QUrl::toPercentEncoding(value);
}

QByteArray yt_token_form(const QString &refreshToken)
{
	return "refresh_token=" + yt_form_value(refreshToken) +
	       "&client_id=" + yt_form_value(VTONetUrlValues::YOUTUBE_CLIENT_ID_ACT()) +
	       "&client_secret=" + yt_form_value(QString::fromUtf8(VTONetUrlValues::YOUTUBE_CLIENT_KEY_ACT())) +
	       "&grant_type=refresh_token";
}

// Runs the operation's start step after the token step, while the platform lives.
void yt_start(VTOPlatformYoutube *platform, int refreshType, const QObject *receiver,
	      const VTOAPIYoutube::SucceedCallback &onSucceed, const VTOAPIYoutube::FailedCallback &onFailed,
	      std::function<void(VTOPlatformYoutube *)> build)
{
	if (!platform) {
		log_error(false, k_module, __FILE__, __LINE__, "YouTube request without a platform; not sent");
		if (onFailed)
			onFailed(0, QByteArray(), QNetworkReply::UnknownNetworkError);
		return;
	}
	const vto::QObjectPtr<VTOPlatformYoutube> guard(platform);
	VTOAPIYoutube::refreshYoutubeTokenBeforeRequest(
		platform, refreshType,
		[guard, build = std::move(build)] {
			if (VTOPlatformYoutube *live = guard.get())
				build(live);
		},
		receiver, onSucceed, onFailed);
}

QJsonObject yt_broadcast_insert_body(const VTOYoutubeLiveinfoData &p, const QString &startTime)
{
	QJsonObject contentDetails{
		{"enableAutoStart", p.startData.enableAutoStart},
		{"enableAutoStop", p.startData.enableAutoStop},
		{"monitorStream", QJsonObject{{"enableMonitorStream", p.startData.enableMonitorStream}}}};
	VTOAPIYoutube::setLatency(contentDetails, p.latency);
	return {{"status", QJsonObject{{"privacyStatus", yt_lower_privacy(p.privacyStatus)},
				       {"selfDeclaredMadeForKids", p.isForKids}}},
		{"snippet", QJsonObject{{"title", p.title}, {"scheduledStartTime", startTime}}},
		{"contentDetails", contentDetails}};
}

QJsonObject yt_broadcast_update_body(const VTOYoutubeLiveinfoData &p, const VTOYoutubeStart &start)
{
	QJsonObject contentDetails = p.contentDetailsJson;
	VTOAPIYoutube::setLatency(contentDetails, p.latency);
	contentDetails.insert("enableAutoStart", start.enableAutoStart);
	contentDetails.insert("enableAutoStop", start.enableAutoStop);
	QJsonObject monitorStream = contentDetails.value("monitorStream").toObject();
	monitorStream.insert("enableMonitorStream", start.enableMonitorStream);
	if (start.enableMonitorStream && !monitorStream.contains("broadcastStreamDelayMs"))
		monitorStream.insert("broadcastStreamDelayMs", 0);
	contentDetails.insert("monitorStream", monitorStream);
	return {{"id", p.id},
		{"contentDetails", contentDetails},
		{"status", QJsonObject{{"privacyStatus", yt_lower_privacy(p.privacyStatus)}}}};
}

QJsonObject yt_stream_insert_body(const VTOYoutubeLiveinfoData &p, VTOYoutubeLiveinfoData::IngestionType type)
{
	// YouTube takes the secure ingest as "rtmp" too.
	const QString ingestion =
		type == VTOYoutubeLiveinfoData::IngestionType::Hls ? QStringLiteral("hls") : QStringLiteral("rtmp");
	if (p.isNormalLive) {
		return {{"snippet", QJsonObject{{"title", QUuid::createUuid().toString()}}},
			{"cdn", QJsonObject{{"frameRate", "variable"},
					    {"ingestionType", ingestion},
					    {"resolution", "variable"}}},
			{"contentDetails", QJsonObject{{"isReusable", false}}}};
	}
	const QJsonObject cdn = p.streamJson.value("cdn").toObject();
	return {{"snippet", p.streamJson.value("snippet").toObject()},
		{"cdn", QJsonObject{{"frameRate", cdn.value("frameRate").toString()},
				    {"ingestionType", ingestion},
				    {"resolution", cdn.value("resolution").toString()}}},
		{"contentDetails",
		 QJsonObject{{"isReusable",
			      p.streamJson.value("contentDetails").toObject().value("isReusable").toBool(false)}}}};
}

QJsonObject yt_video_update_body(const VTOYoutubeLiveinfoData &d)
{
	QJsonObject status = d.videoStatusJson;
	status.insert("privacyStatus", yt_lower_privacy(d.privacyStatus));
	status.insert("selfDeclaredMadeForKids", d.isForKids);
	if (d.isNormalLive)
		status.insert("embeddable", true);
	QJsonObject snippet = d.videoSnippetJson;
	snippet.insert("description", d.description);
	snippet.insert("title", d.title);
	snippet.insert("categoryId", d.categoryID);
	return {{"snippet", snippet}, {"status", status}, {"id", d.id}};
}

// The thumbnail reply: its items[0] medium URL.
std::pair<bool, QString> yt_upload_result(const QByteArray &body)
{
	QJsonParseError error;
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	if (error.error != QJsonParseError::NoError) {
		log_error(false, k_module, __FILE__, __LINE__, "dealUploadImageSucceed failed, reason: %s",
			  error.errorString().toUtf8().constData());
		return {false, QString()};
	}
	const QJsonArray items = document.object().value("items").toArray();
	const QString url = items.isEmpty()
				    ? QString()
				    : items.first().toObject().value("medium").toObject().value("url").toString();
	if (url.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__, "dealUploadImageSucceed failed");
		return {false, QString()};
	}
	log_info(false, k_module, __FILE__, __LINE__, "dealUploadImageSucceed success");
	return {true, url};
}

} // namespace

// ---- Building blocks ------------------------------------------------------------------------

void VTOAPIYoutube::configDefaultRequest(const QString &channelUuid, vto::http::Request &request,
					 const QObject *receiver, const SucceedCallback &onSucceed,
					 const FailedCallback &onFailed, const QString &requestName,
					 bool setJsonContentType)
{
	yt_credentials(request, channelUuid);
	yt_frame(request, receiver, onSucceed, onFailed, requestName, setJsonContentType);
}

void VTOAPIYoutube::refreshYoutubeTokenBeforeRequest(VTOPlatformBase *platform, int refreshType,
						     const StartStep &startStep, const QObject *receiver,
						     const SucceedCallback &onSucceed, const FailedCallback &onFailed)
{
	const QString uuid = yt_uuid_of(platform);
	const vto::QObjectPtr<VTOPlatformBase> platformGuard(platform);
	const auto refresh = [uuid, platformGuard, receiver](const vto::service::OkCallback &refreshed,
							     const vto::service::FailCallback &failed) {
		log_info(false, k_module, __FILE__, __LINE__, "refreshYoutubeTokenBeforeRequest start");
		const QString refreshToken = VTOChannelDataAPI::instance()
						     ->getChannelInfo(uuid)
						     .value(channel_data::g_refreshToken)
						     .toString();
		auto tokenSucceed = [uuid, platformGuard, refreshed, failed](const QByteArray &body) {
			log_info(false, k_module, __FILE__, __LINE__, "refreshYoutubeTokenBeforeRequest succeed");
			const QJsonDocument document = QJsonDocument::fromJson(body);
			if (!document.isObject()) {
				log_error(false, k_module, __FILE__, __LINE__,
					  "refreshYoutubeTokenBeforeRequest failed, doc is not object");
				if (failed)
					failed(k_yt_token_reply_not_object, body, QNetworkReply::InternalServerError);
				return;
			}
			saveTokenToChannel(uuid, document.object(), platformGuard.get());
			refreshed(body);
		};
		auto tokenFailed = [failed](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			log_error(false, k_module, __FILE__, __LINE__, "refreshYoutubeTokenBeforeRequest failed");
			if (failed)
				failed(statusCode, body, error);
		};
		// Neither the old bearer nor "key": the form alone identifies the client.
		Request request(Request::ExcludeDefaultHeaders);
		yt_frame(request, receiver, tokenSucceed, tokenFailed, VTOYoutubeRequest::tokenRefresh, false);
		request.contentType(k_yt_form_type)
			.method(Request::Post)
			.url(QUrl(vto::settings::youtubeTokenUrl()))
			.urlParams({{QStringLiteral("part"), QStringLiteral("snippet,status")}})
			.body(yt_token_form(refreshToken))
			.withLog();
		vto::service::send(request);
	};
	vto::service::sendAfterRefresh(
		refreshType, [uuid] { return isTokenValid(uuid); }, refresh, startStep, onSucceed, onFailed);
}

void VTOAPIYoutube::saveTokenToChannel(const QString &channelUuid, const QJsonObject &reply, VTOPlatformBase *platform)
{
	const QString token = reply.value(channel_data::g_channelToken).toString();
	const int lifetime = reply.value("expires_in").toInt() - k_yt_token_margin_secs;
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	store->setChannelInfoValue(channelUuid, channel_data::g_channelToken, token);
	store->setChannelInfoValue(channelUuid, channel_data::g_createTime, QDateTime::currentDateTime());
	store->setChannelInfoValue(channelUuid, channel_data::g_expires_in, lifetime);

	VTOPlatformApi::instance()->onUpdateChannel(channelUuid);
	emit store->channelModified(channelUuid);
	if (!platform)
		return;
	// An inactive platform is not refreshed by the platform core.
	platform->syncChannelInfo();
	if (auto *youtube = qobject_cast<VTOPlatformYoutube *>(platform))
		QMetaObject::invokeMethod(youtube, &VTOPlatformYoutube::refreshTokenSucceed, Qt::QueuedConnection);
}

void VTOAPIYoutube::getLatency(const QJsonObject &contentDetails, Latency &latency)
{
	latency = Latency(int(youtube_replies::latencyOf(contentDetails)));
}

void VTOAPIYoutube::setLatency(QJsonObject &contentDetails, Latency latency)
{
	switch (latency) {
	case Latency::Low:
		contentDetails.insert("latencyPreference", "low");
		break;
	case Latency::Normal:
		contentDetails.insert("latencyPreference", "normal");
		break;
	case Latency::UltraLow:
		contentDetails.insert("latencyPreference", "ultraLow");
		break;
	}
	contentDetails.remove("enableLowLatency");
}

QString VTOAPIYoutube::errorReason(const QByteArray &body)
{
	return youtube_replies::errorReason(body);
}

bool VTOAPIYoutube::isExpiredLoginReply(int statusCode, const QByteArray &body)
{
	return youtube_replies::isExpiredLoginReply(statusCode, body);
}

void VTOAPIYoutube::parseErrorReply(const QString &requestName, const vto::http::Reply &reply)
{
	if (requestName.isEmpty())
		return;
	const QByteArray name = requestName.toUtf8();
	const QByteArray body = reply.data();
	const QJsonDocument document = QJsonDocument::fromJson(body);
	if (!document.isObject()) {
		// As text: the log's format must not read the body.
		const QByteArray head = body.left(k_yt_error_body_bytes);
		log_error(false, k_module, __FILE__, __LINE__, "%s failed. with not object data. data:%s",
			  name.constData(), head.constData());
		return;
	}
	const QJsonArray errors = document.object().value("error").toObject().value("errors").toArray();
	if (errors.isEmpty())
		return;
	const QJsonObject first = errors.first().toObject();
	log_error(false, k_module, __FILE__, __LINE__, "%s failed. code:%i reason:%s \tmsg:%s \textendedHelp:%s",
		  name.constData(), reply.statusCode(), first.value("reason").toString().toUtf8().constData(),
		  first.value("message").toString().toUtf8().constData(),
		  first.value("extendedHelp").toString().toUtf8().constData());
}

// ---- Broadcasts -----------------------------------------------------------------------------

void VTOAPIYoutube::requestScheduleList(VTOPlatformYoutube *platform, const QObject *receiver,
					const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					int refreshType)
{
	log_info(false, k_module, __FILE__, __LINE__, "requestScheduleList start");
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed](VTOPlatformYoutube *live) {
			 Request request =
				 yt_request(live, receiver, onSucceed, onFailed, VTOYoutubeRequest::scheduleList);
			 request.method(Request::Get)
				 .url(yt_api_url("/liveBroadcasts"))
				 .urlParams({{"part", "contentDetails,snippet,status"},
					     {"broadcastStatus", "upcoming"},
					     {"maxResults", "51"}})
				 .withLog();
			 vto::service::send(request);
		 });
}

void VTOAPIYoutube::requestCurrentSelectData(VTOPlatformYoutube *platform, const QObject *receiver,
					     const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					     int refreshType)
{
	log_info(false, k_module, __FILE__, __LINE__, "requestCurrentSelectData start");
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed](VTOPlatformYoutube *live) {
			 const QString id = live->getSelectID();
			 Request request =
				 yt_request(live, receiver, onSucceed, onFailed, VTOYoutubeRequest::currentSelectData);
			 request.method(Request::Get)
				 .url(yt_api_url("/liveBroadcasts"))
				 .urlParams({{"part", "contentDetails,snippet,status"}, {"id", id}});
			 VTOAPICommon::maskingUrlKeys(request, {id});
			 vto::service::send(request);
		 });
}

void VTOAPIYoutube::requestLiveBroadcastStatus(VTOPlatformYoutube *platform, const QObject *receiver,
					       const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					       int refreshType)
{
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed](VTOPlatformYoutube *live) {
			 const QString id = live->getSelectID();
			 Request request = yt_request(live, receiver, onSucceed, onFailed,
						      VTOYoutubeRequest::broadcastStatusInLoop);
			 request.method(Request::Get)
				 .url(yt_api_url("/liveBroadcasts"))
				 .urlParams({{"id", id}, {"part", "id,status,contentDetails,snippet"}});
			 // The request's own line too: a poll's id is no more public than the others'.
			 VTOAPICommon::maskingUrlKeys(request, {id});
			 VTOAPICommon::maskingAfterUrlKeys(request, {id});
			 vto::service::send(request);
		 });
}

void VTOAPIYoutube::requestLiveBroadcastsInsert(VTOPlatformYoutube *platform, const QObject *receiver,
						const SucceedCallback &onSucceed, const FailedCallback &onFailed,
						int refreshType)
{
	if (!platform) {
		yt_start(platform, refreshType, receiver, onSucceed, onFailed, {});
		return;
	}
	const QString startTime = formatUtcIsoTime(getCurrentSecsSinceEpoch() + k_yt_start_delay_secs);
	log_info(false, k_module, __FILE__, __LINE__, "requestLiveBroadcastsInsert start with start time: %s",
		 startTime.toUtf8().constData());
	const QJsonObject body = yt_broadcast_insert_body(platform->getTrySaveData(), startTime);
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed, body](VTOPlatformYoutube *live) {
			 const QString id = live->getSelectID();
			 Request request =
				 yt_request(live, receiver, onSucceed, onFailed, VTOYoutubeRequest::broadcastsInsert);
			 request.method(Request::Post)
				 .url(yt_api_url("/liveBroadcasts"))
				 .urlParams({{"part", "snippet,status,contentDetails"}})
				 .body(body);
			 VTOAPICommon::maskingUrlKeys(request, {id});
			 vto::service::send(request);
		 });
}

void VTOAPIYoutube::requestLiveBroadcastsUpdate(VTOPlatformYoutube *platform, const QObject *receiver,
						const VTOYoutubeStart &start, const SucceedCallback &onSucceed,
						const FailedCallback &onFailed, int refreshType)
{
	log_info(false, k_module, __FILE__, __LINE__, "requestLiveBroadcastsUpdate start");
	const QJsonObject body = platform ? yt_broadcast_update_body(platform->getTrySaveData(), start) : QJsonObject();
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed, body](VTOPlatformYoutube *live) {
			 Request request =
				 yt_request(live, receiver, onSucceed, onFailed, VTOYoutubeRequest::broadcastsUpdate);
			 request.method(Request::Put)
				 .url(yt_api_url("/liveBroadcasts"))
				 .urlParams({{"part", "contentDetails,status"}})
				 .body(body)
				 .withLog();
			 vto::service::send(request);
		 });
}

void VTOAPIYoutube::requestLiveBroadcastsBindOrUnbind(VTOPlatformYoutube *platform, const QObject *receiver,
						      const VTOYoutubeLiveinfoData &data, bool isBind,
						      const SucceedCallback &onSucceed, const FailedCallback &onFailed,
						      int refreshType)
{
	log_info(false, k_module, __FILE__, __LINE__, "requestLiveBroadcastsBindOrUnbind start");
	const QString id = data.id;
	const QString streamId = data.boundStreamId;
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed, id, streamId, isBind](VTOPlatformYoutube *live) {
			 Request request =
				 yt_request(live, receiver, onSucceed, onFailed, VTOYoutubeRequest::broadcastsBind);
			 QVariantMap params{{"id", id}, {"part", "id,contentDetails,status"}};
			 QStringList masked{id};
			 if (isBind) {
				 params.insert("streamId", streamId);
				 masked << streamId;
			 }
			 request.method(Request::Post).url(yt_api_url("/liveBroadcasts/bind")).urlParams(params);
			 VTOAPICommon::maskingUrlKeys(request, masked);
			 vto::service::send(request);
		 });
}

void VTOAPIYoutube::requestTestLive(VTOPlatformYoutube *platform, const QObject *receiver,
				    const SucceedCallback &onSucceed, const FailedCallback &onFailed, int refreshType)
{
	log_info(false, k_module, __FILE__, __LINE__, "requestTestLive start");
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed](VTOPlatformYoutube *live) {
			 const QString id = live->getSelectID();
			 Request request =
				 yt_request(live, receiver, onSucceed, onFailed, VTOYoutubeRequest::transitionTesting);
			 request.method(Request::Post)
				 .url(yt_api_url("/liveBroadcasts/transition"))
				 .urlParams({{"broadcastStatus", "testing"},
					     {"id", id},
					     {"part", "status,snippet,contentDetails"}});
			 VTOAPICommon::maskingUrlKeys(request, {id});
			 vto::service::send(request);
		 });
}

void VTOAPIYoutube::requestStopLive(VTOPlatformYoutube *platform, const QObject *receiver,
				    const FinishedCallback &onFinished, const QString &broadcastId,
				    const FailedCallback &onFailed)
{
	log_info(false, k_module, __FILE__, __LINE__, "requestStopLive start");
	if (!platform) {
		log_error(false, k_module, __FILE__, __LINE__, "YouTube request without a platform; not sent");
		if (onFinished)
			onFinished();
		return;
	}
	const QString id = broadcastId.isEmpty() ? platform->getSelectID() : broadcastId;
	Request request = yt_request(
		platform, receiver,
		[onFinished](const QByteArray &) {
			if (onFinished)
				onFinished();
		},
		[onFinished, onFailed](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			if (onFailed)
				onFailed(statusCode, body, error);
			if (onFinished)
				onFinished();
		},
		VTOYoutubeRequest::transitionComplete);
	request.method(Request::Post)
		.url(yt_api_url("/liveBroadcasts/transition"))
		.urlParams({{"broadcastStatus", "complete"}, {"id", id}, {"part", "status"}})
		.allowAbort(false);
	VTOAPICommon::maskingUrlKeys(request, {id});
	vto::service::send(request);
}

// ---- Streams --------------------------------------------------------------------------------

void VTOAPIYoutube::requestLiveStream(VTOPlatformYoutube *platform, const QList<QString> &streamIds,
				      const QObject *receiver, const SucceedCallback &onSucceed,
				      const FailedCallback &onFailed, int refreshType, const QString &part,
				      const QString &requestName)
{
	const QStringList masked(streamIds);
	const QString ids = masked.join(QLatin1Char(','));
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed, ids, masked, part, requestName](VTOPlatformYoutube *live) {
			 Request request = yt_request(live, receiver, onSucceed, onFailed, requestName);
			 request.method(Request::Get)
				 .url(yt_api_url("/liveStreams"))
				 .urlParams({{"part", part}, {"id", ids}, {"maxResults", "50"}})
				 .withLog();
			 // A stream's id names its ingest: no more public than its key.
			 VTOAPICommon::maskingUrlKeys(request, masked);
			 VTOAPICommon::maskingAfterUrlKeys(request, masked);
			 vto::service::send(request);
		 });
}

void VTOAPIYoutube::requestLiveStreamsInsert(VTOPlatformYoutube *platform, const QObject *receiver,
					     const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					     int refreshType)
{
	log_info(false, k_module, __FILE__, __LINE__, "requestLiveStreamsInsert start");
	const QJsonObject body =
		platform ? yt_stream_insert_body(platform->getTrySaveData(), platform->getIngestionType())
			 : QJsonObject();
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed, body](VTOPlatformYoutube *live) {
			 const QString id = live->getSelectID();
			 Request request =
				 yt_request(live, receiver, onSucceed, onFailed, VTOYoutubeRequest::liveStreamsInsert);
			 request.method(Request::Post)
				 .url(yt_api_url("/liveStreams"))
				 .urlParams({{"part", "snippet,cdn,contentDetails,status"}})
				 .body(body);
			 VTOAPICommon::maskingUrlKeys(request, {id});
			 vto::service::send(request);
		 });
}

void VTOAPIYoutube::requestDeleteStream(VTOPlatformYoutube *platform, const QObject *receiver, const QString &streamId,
					const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					int refreshType)
{
	log_info(false, k_module, __FILE__, __LINE__, "requestDeleteStream start");
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed, streamId](VTOPlatformYoutube *live) {
			 Request request =
				 yt_request(live, receiver, onSucceed, onFailed, VTOYoutubeRequest::liveStreamsDelete);
			 request.method(Request::Delete).url(yt_api_url("/liveStreams")).urlParams({{"id", streamId}});
			 VTOAPICommon::maskingUrlKeys(request, {streamId});
			 vto::service::send(request);
		 });
}

// ---- Videos and categories ------------------------------------------------------------------

void VTOAPIYoutube::requestCategoryID(VTOPlatformYoutube *platform, const QObject *receiver,
				      const SucceedCallback &onSucceed, const FailedCallback &onFailed, int refreshType,
				      const QString &id)
{
	log_info(false, k_module, __FILE__, __LINE__, "requestCategoryID start");
	QStringList ids;
	if (!id.isEmpty()) {
		ids << id;
	} else if (platform) {
		for (const VTOYoutubeLiveinfoData &schedule : platform->getYoutubeScheduleList())
			if (!schedule.id.isEmpty())
				ids << schedule.id;
	}
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed, ids](VTOPlatformYoutube *live) {
			 Request request = yt_request(live, receiver, onSucceed, onFailed, VTOYoutubeRequest::videos);
			 request.method(Request::Get)
				 .url(yt_api_url("/videos"))
				 .urlParams({{"id", ids.join(QLatin1Char(','))}, {"part", "snippet,status"}});
			 VTOAPICommon::maskingUrlKeys(request, ids);
			 vto::service::send(request);
		 });
}

void VTOAPIYoutube::requestUpdateVideoData(VTOPlatformYoutube *platform, const QObject *receiver,
					   const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					   int refreshType, const VTOYoutubeLiveinfoData &data)
{
	log_info(false, k_module, __FILE__, __LINE__, "requestUpdateVideoData start");
	const QJsonObject body = yt_video_update_body(data);
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed, body](VTOPlatformYoutube *live) {
			 Request request =
				 yt_request(live, receiver, onSucceed, onFailed, VTOYoutubeRequest::videosUpdate);
			 request.method(Request::Put)
				 .url(yt_api_url("/videos"))
				 .urlParams({{"part", "snippet,status"}})
				 .body(body)
				 .withLog();
			 vto::service::send(request);
		 });
}

void VTOAPIYoutube::requestVideoStatus(VTOPlatformYoutube *platform, const QObject *receiver,
				       const SucceedCallback &onSucceed, const FailedCallback &onFailed,
				       int refreshType)
{
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed](VTOPlatformYoutube *live) {
			 const QString id = live->getSelectID();
			 Request request =
				 yt_request(live, receiver, onSucceed, onFailed, VTOYoutubeRequest::videosInLoop);
			 request.method(Request::Get)
				 .url(yt_api_url("/videos"))
				 .urlParams({{"part", "statistics, liveStreamingDetails"}, {"id", id}});
			 VTOAPICommon::maskingUrlKeys(request, {id});
			 VTOAPICommon::maskingAfterUrlKeys(request, {id});
			 vto::service::send(request);
		 });
}

void VTOAPIYoutube::requestCategoryList(VTOPlatformYoutube *platform, const QObject *receiver,
					const SucceedCallback &onSucceed, const FailedCallback &onFailed,
					int refreshType)
{
	log_info(false, k_module, __FILE__, __LINE__, "requestCategoryList start");
	yt_start(platform, refreshType, receiver, onSucceed, onFailed,
		 [receiver, onSucceed, onFailed](VTOPlatformYoutube *live) {
			 Request request =
				 yt_request(live, receiver, onSucceed, onFailed, VTOYoutubeRequest::videoCategories);
			 request.method(Request::Get)
				 .url(yt_api_url("/videoCategories"))
				 .urlParams({{"hl", vto_get_current_language()},
					     {"regionCode", "US"},
					     {"part", "snippet"}})
				 .withLog();
			 vto::service::send(request);
		 });
}

void VTOAPIYoutube::uploadImage(VTOPlatformYoutube *platform, const QObject *receiver, const QString &imagePath,
				const UploadCallback &onSucceed, const FailedCallback &onFailed)
{
	log_info(false, k_module, __FILE__, __LINE__, "uploadImage start");
	QFile file(imagePath);
	if (!platform || !file.open(QIODevice::ReadOnly)) {
		log_error(false, k_module, __FILE__, __LINE__, "uploadImage failed: %s",
			  platform ? "the picture cannot be read" : "no platform");
		if (onFailed)
			onFailed(0, QByteArray(), QNetworkReply::ContentNotFoundError);
		return;
	}
	const QByteArray picture = file.readAll();
	const QString videoId = platform->getTrySaveData().id;
	Request request(Request::ExcludeDefaultHeaders);
	configDefaultRequest(
		platform->getChannelUUID(), request, receiver,
		[onSucceed](const QByteArray &reply) {
			const auto [ok, url] = yt_upload_result(reply);
			if (onSucceed)
				onSucceed(ok, url);
		},
		onFailed, VTOYoutubeRequest::thumbnailsSet, false);
	request.urlParams({{"videoId", videoId}})
		.timeout(vto::settings::downloadTimeoutMs())
		.method(Request::Post)
		.url(QUrl(vto::settings::youtubeGoogleApiHost() + QStringLiteral("/upload/youtube/v3/thumbnails/set")))
		.multipartFile(QStringLiteral("name"), QFileInfo(imagePath).fileName(), picture);
	VTOAPICommon::maskingUrlKeys(request, {videoId});
	vto::service::send(request);
}
