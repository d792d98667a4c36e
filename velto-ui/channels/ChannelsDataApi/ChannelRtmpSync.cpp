/*
 * Keeps the custom stream destinations in the channel store in step with the lists on the back
 * end. updateAllRtmps fetches the newer list: one with items goes to an RtmpRun on a pool thread,
 * while an empty one starts the move from the older list and posts a flag item, so that the newer
 * list is not empty next time. Adding, changing or deleting one channel sends a single request and
 * settles the store record when the answer comes. A request takes a hold on the store with
 * holdLocker, and its answer must end that hold exactly once or hand it to a run.
 */
#include "ChannelRtmpSync.h"

#include "ChannelCommonFunctions.h"
#include "ChannelDataBaseHandler.h"
#include "ChannelReplyReaders.h"
#include "VTOChannelDataAPI.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"
#include "main/studio-widget.hpp"
#include "main/studio-window-calls.hpp"

#include <host-api/gpop-connection.h>
#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <optional>

using namespace channel_data;

namespace {

constexpr const char *rs_k_channels = "Channels";
constexpr const char *rs_k_handler = "channelDataHander";
constexpr const char *rs_k_flow_add = "Add Channel";
constexpr const char *rs_k_flow_update = "Update Channel";
constexpr const char *rs_k_flow_remove = "Remove Channel";
const QString rs_k_channel_name = QStringLiteral("channel_name");
const QString rs_k_custom_rtmp = QStringLiteral("Custom RTMP");

VTOChannelDataAPI *rs_store()
{
	return VTOChannelDataAPI::instance();
}

void rs_channels_log(const char *text)
{
	log_info(false, rs_k_channels, __FILE__, __LINE__, "Channels :%s ", text);
}

QByteArray rs_utf8(const QString &text)
{
	return text.toUtf8();
}

QString rs_seq_text(const QVariant &value)
{
	return value.toString();
}

// The id is percent-encoded, so a/b becomes a%2Fb and stays one path segment. Both places are
// filled in a single call, so a percent sequence in a value is not taken for another place marker.
// Leave seq out for templates with one place.
QString rs_endpoint(const QString &templ, const QString &seq = {})
{
	const QString base = vto_get_gpop_connection().apiBase;
	if (seq.isNull())
		return templ.arg(base);
	return templ.arg(base, QString::fromLatin1(QUrl::toPercentEncoding(seq)));
}

// The common part of the list, add, change and delete requests. The JSON content type and the body
// are left to the caller.
vto::http::Request rs_rtmp_request(int method, const QString &url)
{
	vto::http::Request request(vto::http::Request::ExcludeNothing);
	request.rawHeaders(getRtmpRequestHeaders())
		.cookie(getBackendTokenCookie())
		.url(QUrl(url))
		.hmacKey(VTONetUrlValues::VTO_PC_HMAC_KEY_ACT())
		.withLog(QString())
		.id(rs_k_custom_rtmp)
		.method(method);
	return request;
}

using RsAnswer = std::function<void(const vto::http::Reply &reply)>;

// Answers go to receiver's thread, else the main thread. Each ends a hold on
// the store, so it is heard while the application exits too.
void rs_send(vto::http::Request request, QObject *receiver, RsAnswer ok, RsAnswer fail)
{
	vto::service::Call call;
	call.receiver = receiver;
	call.timeoutMs = VELTO_NET_REQUEST_TIMEOUT();
	call.okReply = std::move(ok);
	call.failReply = std::move(fail);
	vto::service::frameThroughExit(request, call);
	vto::service::send(request);
}

// The list requests answer on the main window's thread.
QObject *rs_main_window()
{
	return studio_widget();
}

// A list that could not be read counts as a failed fetch.
void rs_report_unreadable_list(const vto::http::Reply &reply, const char *what)
{
	log_error(false, rs_k_channels, __FILE__, __LINE__, "Channels :%s ", what);
	VTOErrorHandler::ExtraData extra;
	// Only the method and the path go into the report; path() leaves out the host and the query.
	extra.urlPath = QString::fromLatin1(reply.request().method()) + QLatin1Char(' ') + reply.request().url().path();
	const VTOErrorHandler::RetData data = VTOErrorHandler::instance()->getAlertString(
		{reply.statusCode(), int(reply.error()), reply.data()}, rs_k_custom_rtmp,
		QStringLiteral("server.unknown.error"), extra);
	rs_store()->addErrorInfo(createErrorMap(rs_k_custom_rtmp, data));
	emit rs_store()->networkInvalidOcurred();
}

// Without a back end, or signed out of it, the destinations stay local:
// there is no account to keep them on.
bool rs_backend_configured()
{
	if (!vto_get_gpop_connection().apiBase.isEmpty() && !VTOLoginUserInfo::instance()->getToken().isEmpty())
		return true;
	// Logged once per process. The flag is atomic because uploads started by an RtmpRun get here
	// from a pool thread, too.
	static std::atomic<bool> logged{false};
	if (!logged.exchange(true))
		log_info(false, rs_k_channels, __FILE__, __LINE__,
			 "no back-end address configured; custom channels stay local");
	return false;
}

// What a reply echoes of the record that was sent: the stored values keep
// their types (a time, a number), and the upload's fixed encoder fields do
// not become the channel's own; only what the record lacks is taken.
QVariantMap rs_echo_values(const QString &uuid, const QVariantMap &values)
{
	static const QStringList uploadOnly{QStringLiteral("resolution"), QStringLiteral("bitrate"),
					    QStringLiteral("framerate"), QStringLiteral("interval")};
	const QVariantMap stored = rs_store()->getChannelInfo(uuid);
	QVariantMap taken;
	// If the record has a name and the reply echoes name, bitrate and one unknown field, only the
	// unknown field is taken: the name is stored already and the bitrate is upload-only.
	for (auto it = values.cbegin(); it != values.cend(); ++it)
		if (!stored.contains(it.key()) && !uploadOnly.contains(it.key()))
			taken.insert(it.key(), it.value());
	// The sequence id is the exception and replaces a stored one, since later changes and deletes
	// put it in their address.
	if (values.contains(g_customUserDataSeq))
		taken.insert(g_customUserDataSeq, values.value(g_customUserDataSeq));
	return taken;
}

// Types at or above RTMPType count as destinations given by an address. The caller decides through
// missingType how a record without a type is judged.
bool rs_is_address_channel(const QVariantMap &record, int missingType)
{
	return VTOChannelDataAPI::readValue<int>(record, g_data_type, missingType) >= RTMPType;
}

} // namespace

// ---- Requests ---------------------------------------------------------------------

QVariantMap getRtmpRequestHeaders()
{
	QVariantMap headers{{QStringLiteral("Content-Type"), QStringLiteral("application/json;charset=UTF-8")}};
	studio_api_headers(headers, true);
	return headers;
}

QNetworkCookie getBackendTokenCookie()
{
	return QNetworkCookie("QUIB_SES", VTOLoginUserInfo::instance()->getToken().toUtf8());
}

// Builds the body from the record as it is in the store at this moment, so a channel has to be
// stored before it is sent. An empty id with no record gives the flag body, which applyNewApiRtmp
// later recognizes and skips; an unknown id that is not empty gives an empty object.
QJsonObject getRtmpRequestBody(const QString &uuid)
{
	// Held by value: the removals below change this copy and leave the store's record whole.
	QVariantMap record = rs_store()->getChannelInfoRef(uuid);
	if (record.isEmpty()) {
		log_info(false, rs_k_handler, __FILE__, __LINE__, "getChanelInfoRef return null,uuid is %s",
			 rs_utf8(uuid).constData());
		if (uuid.isEmpty())
			return {{g_customData, QJsonObject{{g_isUseNewAPI, true}}}};
		return {};
	}
	// These fields stay on this machine. As the back end never gets them from here, a later list
	// does not bring them back, and applying one must merge into the record instead of replacing
	// it.
	for (const QString &local : {g_channelUserStatus, g_customUserDataSeq, g_isUpdated, g_displayState,
				     g_displayOrder, g_channelDualOutput})
		record.remove(local);
	// JSON has no date type, so a time in the record leaves as text. That is why an echo is not
	// simply written over the stored values.
	QJsonObject data = QJsonObject::fromVariantMap(record);
	data.insert(QStringLiteral("resolution"), QStringLiteral("720"));
	data.insert(QStringLiteral("bitrate"), QStringLiteral("2000"));
	data.insert(QStringLiteral("framerate"), QStringLiteral("30"));
	data.insert(QStringLiteral("interval"), 2);
	return {{g_customData, data}};
}

// Ends one earlier holdLocker. The list requests, the runs and the uploads of AddOrgDataToNewApi
// finish this way; adding, changing and deleting a single channel call releaseLocker and then
// channelUpdateFinished.
void finishChannelTask()
{
	rs_store()->finishChannelTask();
}

// Returns once the request is sent; the list is applied later. Every outcome has its own end of
// the hold: no back end, an unreadable list and a failed request finish the task here, a list with
// items passes the hold to the run, and an empty list releases it after the follow-up requests are
// started.
void updateAllRtmps()
{
	VTOChannelDataAPI *api = rs_store();
	rs_channels_log("update all new API RTMPs begin");
	emit api->holdOnChannelArea(true);
	api->holdLocker();
	if (!rs_backend_configured()) {
		finishChannelTask();
		return;
	}
	vto::http::Request request =
		rs_rtmp_request(vto::http::Request::Get, rs_endpoint(VTONetUrlValues::VTO_RTMP_LIST_V2_ACT()));
	request.jsonContentType();
	rs_send(
		request, rs_main_window(),
		[](const vto::http::Reply &reply) {
			rs_channels_log("use new API update all rtmp ok");
			const std::optional<QVariantList> items = channelRtmpListItems(reply.data());
			if (!items) {
				rs_report_unreadable_list(reply,
							  "use new API update all rtmp, the list is no JSON array");
				finishChannelTask();
				return;
			}
			if (!items->isEmpty()) {
				// The hold is not ended here, because the destructor of the run does it. A
				// finishChannelTask at this point would end it twice.
				startRtmpRun(reply.data(), true);
				return;
			}
			rs_channels_log("use new API update all rtmp,return size 0, request old API data");
			// Everything the move sends is on its way before this
			// request's hold goes: the rs_store is never idle in between.
			updateAllRtmpsV1();
			rs_store()->addSrtRistToNewApi();
			AddOrgDataToNewApi(QString(), true);
			rs_store()->releaseLocker();
		},
		[](const vto::http::Reply &reply) {
			log_error(false, rs_k_channels, __FILE__, __LINE__, "Channels :%s ",
				  "use new API update all rtmp error");
			handleRtmpReplyError(reply, true);
			finishChannelTask();
		});
	emit api->holdOnChannelArea(false);
}

// Fetches the older list with a hold of its own, independent of the caller's, so updateAllRtmps
// can release its hold while this request is still open.
void updateAllRtmpsV1()
{
	VTOChannelDataAPI *api = rs_store();
	rs_channels_log("update all old API RTMPs begin");
	emit api->holdOnChannelArea(true);
	api->holdLocker();
	vto::http::Request request =
		rs_rtmp_request(vto::http::Request::Get, rs_endpoint(VTONetUrlValues::VTO_RTMP_LIST_ACT()));
	rs_send(
		request, rs_main_window(),
		[](const vto::http::Reply &reply) {
			rs_channels_log("use old API update all rtmp ok");
			// Parsed here only to reject a body that is no list; the run parses it again on its
			// own thread. An empty list still goes to the run, which has to upload the local
			// channels that were never sent.
			if (!channelRtmpListItems(reply.data())) {
				rs_report_unreadable_list(reply,
							  "use old API update all rtmp, the list is no JSON array");
				finishChannelTask();
				return;
			}
			startRtmpRun(reply.data(), false);
		},
		[](const vto::http::Reply &reply) {
			log_error(false, rs_k_channels, __FILE__, __LINE__, "Channels :%s ",
				  "use old API update all rtmp error");
			handleRtmpReplyError(reply, true);
			finishChannelTask();
		});
	emit api->holdOnChannelArea(false);
}

// The channel must be in the store already; for an unknown id nothing is sent. The return value is
// always true and says nothing of the outcome, which arrives through channelUpdateFinished, with
// or without a back end.
bool RTMPAddToVelto(const QString &uuid)
{
	VTOChannelDataAPI *api = rs_store();
	log_flow(false, VTO_LOG_INFO, rs_k_channels, rs_k_flow_add, __FILE__, __LINE__, "add rtmp begin");
	emit api->addingHold(true);
	if (api->isChannelInfoExists(uuid) && !rs_backend_configured()) {
		channelUpdateFinished(uuid);
	} else if (api->isChannelInfoExists(uuid)) {
		api->holdLocker();
		vto::http::Request request =
			rs_rtmp_request(vto::http::Request::Post, rs_endpoint(VTONetUrlValues::VTO_RTMP_ADD_V2_ACT()));
		request.jsonContentType().body(getRtmpRequestBody(uuid));
		rs_send(
			request, api,
			[uuid](const vto::http::Reply &reply) {
				rs_store()->releaseLocker();
				const ChannelRtmpEcho echo = channelRtmpEcho(reply.data());
				const QString &seq = echo.seq;
				QVariantMap values = echo.values;
				// The id stands beside the echoed values in the reply, so it is put among them to
				// be merged in the same step. Without it in the record, RTMPDeleteToVelto would
				// take the channel for one the back end never had and remove it only here.
				values.insert(g_customUserDataSeq, seq);
				rs_store()->mergeChannelValues(uuid, rs_echo_values(uuid, values));
				log_flow(false, VTO_LOG_INFO, rs_k_channels, rs_k_flow_add, __FILE__, __LINE__,
					 "add rtmp success:%s", rs_utf8(seq).constData());
				channelUpdateFinished(uuid);
			},
			[uuid](const vto::http::Reply &reply) {
				rs_store()->releaseLocker();
				// The record was stored before the request went out, so a refused add has to take
				// it out again.
				rs_store()->removeChannelInfo(uuid, false, false);
				log_flow(false, VTO_LOG_ERROR, rs_k_channels, rs_k_flow_add, __FILE__, __LINE__,
					 "add rtmp failed");
				handleRtmpReplyError(reply, true);
				channelUpdateFinished(uuid);
			});
	}
	// Sent as soon as the request is on its way, not when it is answered; until then holdLocker
	// covers the wait.
	emit api->addingHold(false);
	return true;
}

// The store already has the new values when this is called, as the body is built from them. The
// backup decides what an answer does: success drops it, and failure calls recoverInfo, so the
// backup must not be removed before the answer is known.
bool RTMPUpdateToVelto(const QString &uuid)
{
	VTOChannelDataAPI *api = rs_store();
	log_flow(false, VTO_LOG_INFO, rs_k_channels, rs_k_flow_update, __FILE__, __LINE__, "Update RTMP Begin ");
	emit api->holdOnChannelArea(true);
	if (api->isChannelInfoExists(uuid) && !rs_backend_configured()) {
		// With no request there is no refusal to roll back from, so the change is final at once.
		api->removeBackupInfo(uuid);
		channelUpdateFinished(uuid);
	} else if (api->isChannelInfoExists(uuid)) {
		api->holdLocker();
		const QString seq = api->getChannelInfoValue<QString>(uuid, g_customUserDataSeq, {});
		vto::http::Request request = rs_rtmp_request(
			vto::http::Request::Put, rs_endpoint(VTONetUrlValues::VTO_RTMP_MODIFY_V2_ACT(), seq));
		request.jsonContentType().body(getRtmpRequestBody(uuid));
		rs_send(
			request, api,
			[uuid](const vto::http::Reply &reply) {
				rs_store()->releaseLocker();
				// The body was sent without the sequence id, and the id in the record is the one
				// used for the address, so only the echoed values are merged here.
				rs_store()->mergeChannelValues(
					uuid, rs_echo_values(uuid, channelRtmpEcho(reply.data()).values));
				rs_store()->removeBackupInfo(uuid);
				log_flow(false, VTO_LOG_INFO, rs_k_channels, rs_k_flow_update, __FILE__, __LINE__,
					 "Update RTMP success ");
				channelUpdateFinished(uuid);
			},
			[uuid](const vto::http::Reply &reply) {
				rs_store()->releaseLocker();
				rs_store()->recoverInfo(uuid);
				log_flow(false, VTO_LOG_ERROR, rs_k_channels, rs_k_flow_update, __FILE__, __LINE__,
					 "Update RTMP failed ");
				handleRtmpReplyError(reply, true);
				channelUpdateFinished(uuid);
			});
	}
	emit api->holdOnChannelArea(false);
	return true;
}

// The local record outlives the request: it is removed only when the back end confirms, and a
// failed delete leaves the channel in place and reports the error. An id that is not in the store
// is logged and still returns true.
bool RTMPDeleteToVelto(const QString &uuid)
{
	VTOChannelDataAPI *api = rs_store();
	log_flow(false, VTO_LOG_INFO, rs_k_channels, rs_k_flow_remove, __FILE__, __LINE__, "Remove RMP channel Begin");
	if (!api->isChannelInfoExists(uuid)) {
		log_error(false, rs_k_handler, __FILE__, __LINE__, "ChannelInfo not exist,uuid is %s",
			  rs_utf8(uuid).constData());
		return true;
	}
	const QString seq = api->getChannelInfoValue<QString>(uuid, g_customUserDataSeq, {});
	if (seq.isEmpty() || !rs_backend_configured()) {
		// The back end never had it: a delete by an empty id would reach
		// the list itself, and a refusal would keep a channel the user deleted.
		log_info(false, rs_k_handler, __FILE__, __LINE__, "no sequence id, removed here only,uuid is %s",
			 rs_utf8(uuid).constData());
		api->removeChannelInfo(uuid, true, false);
		return true;
	}
	api->holdLocker();
	log_info(false, rs_k_handler, __FILE__, __LINE__, "Delete data form new API seq is %s",
		 rs_utf8(seq).constData());
	vto::http::Request request = rs_rtmp_request(vto::http::Request::Delete,
						     rs_endpoint(VTONetUrlValues::VTO_RTMP_DELETE_V2_ACT(), seq));
	rs_send(
		request, api,
		[uuid](const vto::http::Reply &) {
			rs_store()->releaseLocker();
			log_flow(false, VTO_LOG_INFO, rs_k_channels, rs_k_flow_remove, __FILE__, __LINE__,
				 "Remove RMP channel end ,success");
			rs_store()->removeChannelInfo(uuid, true, false);
			channelUpdateFinished(uuid);
		},
		[uuid](const vto::http::Reply &reply) {
			rs_store()->releaseLocker();
			log_flow(false, VTO_LOG_ERROR, rs_k_channels, rs_k_flow_remove, __FILE__, __LINE__,
				 "Remove RMP channel end ,falied");
			handleRtmpReplyError(reply, true);
			channelUpdateFinished(uuid);
		});
	return true;
}

// Posts either the flag item, for which uuid is ignored, or a channel that is in the store but not
// on the newer list. It is called from the main window's thread and from pool threads, so the
// answer is delivered to the store's thread. True is returned in every case, also when nothing was
// sent.
bool AddOrgDataToNewApi(const QString &uuid, bool isFlag)
{
	VTOChannelDataAPI *api = rs_store();
	log_info(false, rs_k_handler, __FILE__, __LINE__, isFlag ? "Add flag to new API" : "Add OrgData to new API");
	if (!rs_backend_configured())
		return true;
	emit api->addingHold(true);
	// A hold for each upload: a run that moves five channels starts five of them, and the store
	// stays held until the last one is answered, even if the run itself is long gone.
	api->holdLocker();
	vto::http::Request request =
		rs_rtmp_request(vto::http::Request::Post, rs_endpoint(VTONetUrlValues::VTO_RTMP_ADD_V2_ACT()));
	request.jsonContentType().body(getRtmpRequestBody(isFlag ? QString() : uuid));
	rs_send(
		request, api,
		[uuid, isFlag](const vto::http::Reply &reply) {
			const ChannelRtmpEcho echo = channelRtmpEcho(reply.data());
			const QString &seq = echo.seq;
			// The flag belongs to no channel, so its id is only logged and no record is touched.
			if (isFlag) {
				log_info(false, rs_k_handler, __FILE__, __LINE__,
					 "Add flag to new API success,seq is %s", rs_utf8(seq).constData());
			} else {
				log_info(false, rs_k_handler, __FILE__, __LINE__,
					 "Add OrgData to new API success,seq is %s", rs_utf8(seq).constData());
				QVariantMap values = echo.values;
				values.insert(g_customUserDataSeq, seq);
				rs_store()->mergeChannelValues(uuid, rs_echo_values(uuid, values));
			}
			// After the id is in the record: the end may save the cache.
			finishChannelTask();
		},
		[isFlag](const vto::http::Reply &reply) {
			finishChannelTask();
			log_error(false, rs_k_handler, __FILE__, __LINE__,
				  isFlag ? "Add flag to new API failed" : "Add OrgData to new API failed");
			handleRtmpReplyError(reply, true);
		});
	emit api->addingHold(false);
	return true;
}

// The caller must hold the store and must have checked that the body is a JSON array, as both list
// replies do. The pool owns the run and deletes it after run() returns, which ends the hold.
void startRtmpRun(const QByteArray &body, bool isNewApi)
{
	auto *run = new RtmpRun(body, isNewApi);
	run->setAutoDelete(true);
	QThreadPool::globalInstance()->start(run, 0);
}

// ---- Applying a list --------------------------------------------------------------

RtmpRun::RtmpRun(const QByteArray &body, bool isNewApi) : body(body), isNewApi(isNewApi) {}

// Ends the hold taken for the list request. It sits in the destructor so that it comes after all
// store changes of run(), including the removals.
RtmpRun::~RtmpRun()
{
	rs_channels_log("End RTMP update...");
	finishChannelTask();
}

// Works in three steps whose order matters: index the stored destinations by their back-end id,
// apply the listed items while noting the matched or added channels in kept, then remove what was
// not kept. Removing earlier would delete channels that the list still has.
void RtmpRun::run()
{
	// A body that is no array would count as an empty list here, and the last step would then
	// remove every destination that has an id.
	const QVariantList items = channelRtmpListItems(body).value_or(QVariantList());
	snapshot = rs_store()->getAllChannelInfo();
	kept.clear();
	bySeq.clear();
	// The newer list is matched by g_customUserDataSeq and covers all types from RTMPType up; the
	// older one is matched by g_rtmpSeq and covers RTMPType alone. If two records share an id, the
	// first one met stays in the index.
	for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
		const QVariantMap &record = it.value();
		const bool candidate =
			isNewApi ? rs_is_address_channel(record, ChannelType)
				 : VTOChannelDataAPI::readValue<int>(record, g_data_type, ChannelType) == RTMPType;
		if (candidate && !bySeq.contains(VTOChannelDataAPI::readValue<QString>(
					 record, isNewApi ? g_customUserDataSeq : g_rtmpSeq, {})))
			bySeq.insert(VTOChannelDataAPI::readValue<QString>(
					     record, isNewApi ? g_customUserDataSeq : g_rtmpSeq, {}),
				     it.key());
	}
	if (isNewApi) {
		log_info(false, "RTMPUpdate", __FILE__, __LINE__, "New API Data processing");
		// Items are applied from the last to the first, so of several new channels the one listed
		// last is added first.
		for (auto it = items.crbegin(); it != items.crend(); ++it)
			applyNewApiRtmp(it->toMap());
	} else {
		log_info(false, "RTMPUpdate", __FILE__, __LINE__, "Old API Data processing");
		QJsonObject mapper;
		vto_read_json(mapper, QStringLiteral(":/configs/configs/RTMPJsonMapper.json"));
		const QVariantMap mapping = mapper.toVariantMap();
		for (auto it = items.crbegin(); it != items.crend(); ++it)
			applyOldApiRtmp(it->toMap(), mapping);
	}
	removeStaleRtmps();
}

void RtmpRun::applyNewApiRtmp(const QVariantMap &item)
{
	QVariantMap data = item.value(g_customData).toMap();
	const QString seq = rs_seq_text(item.value(g_customUserDataSeq));
	// The flag item made by AddOrgDataToNewApi is no destination; without this check it would be
	// added as a channel.
	if (data.contains(g_isUseNewAPI))
		return;
	data[g_isUpdated] = true;
	const auto match = bySeq.constFind(seq);
	if (match != bySeq.cend()) {
		// The merge goes over the stored record: {name: A, order: 3} with an item {name: B} gives
		// {name: B, order: 3}. Fields that uploads leave out, such as the display order, survive
		// this way.
		QVariantMap &record = snapshot[match.value()];
		for (auto value = data.cbegin(); value != data.cend(); ++value)
			record.insert(value.key(), value.value());
		kept.insert(record.value(g_channelUUID).toString());
		rs_store()->setChannelInfo(record, true, false);
		return;
	}
	QString uuid = data.value(g_channelUUID).toString();
	// An item some other client made may carry no id of ours.
	if (uuid.isEmpty()) {
		uuid = createUUID();
		data[g_channelUUID] = uuid;
	}
	kept.insert(uuid);
	// Needed only for an added channel; a matched record was found by this very id and has it
	// already.
	data[g_customUserDataSeq] = seq;
	rs_store()->addChannelInfo(data, false);
	rs_store()->getSortedChannels();
	emit rs_store()->channelAdded(uuid);
}

// Brings an item of the older list into the store, as a changed or a new channel, and then posts
// it to the newer list. Both branches mark the channel as kept, so removeStaleRtmps passes it
// over.
void RtmpRun::applyOldApiRtmp(const QVariantMap &item, const QVariantMap &mapper)
{
	QVariantMap rec = channelOldApiRtmpRecord(item, mapper);

	const QString url = rec.value(g_channelRtmpUrl).toString();
	const QString key = rec.value(g_streamKey).toString();
	QString name = rec.value(rs_k_channel_name).toString();
	// The address has the last word on the platform: if it gives another name than the item does,
	// the derived one is used. The three names listed below are exceptions. An item without a name
	// whose address gives GAVO stays Custom RTMP.
	const QString derived = getPlatformNameOfRtmpUrl(url);
	name = name.isEmpty() ? rs_k_custom_rtmp : getStandardPlatformName(name, false);
	static const QStringList keepsItsName{QStringLiteral("GAVO"), QStringLiteral("ZIBBO"),
					      QStringLiteral("Torvu Shopping LIVE")};
	if (derived != name && !keepsItsName.contains(derived))
		name = derived;
	const QString line =
		QStringLiteral("platform :%1 rtmp:%2->stream key: %3").arg(name, url, vto_masking_person_info(key));
	rs_channels_log(rs_utf8(line).constData());

	rec[rs_k_channel_name] = name;
	rec[g_displayLine1] = rec.value(g_nickName);
	rec[g_isUpdated] = true;
	const QString seq = rec.value(g_rtmpSeq).toString();

	QString uuid;
	const auto match = bySeq.constFind(seq);
	if (match != bySeq.cend()) {
		QVariantMap &record = snapshot[match.value()];
		for (auto value = rec.cbegin(); value != rec.cend(); ++value)
			record.insert(value.key(), value.value());
		// Set after the merge, so a status carried by the item cannot replace it.
		record[g_channelStatus] = int(Valid);
		uuid = record.value(g_channelUUID).toString();
		kept.insert(uuid);
		rs_store()->setChannelInfo(record, true, false);
	}
	// Reached when no record matched, and also when the matched record has no channel id; both get
	// a new record.
	if (uuid.isEmpty()) {
		// The defaults come first and the item's values go over them, so a default remains only
		// where the item has no value of that name.
		QVariantMap added = createDefaultChannelInfo(name, RTMPType);
		for (auto value = rec.cbegin(); value != rec.cend(); ++value)
			added.insert(value.key(), value.value());
		added[g_channelStatus] = int(Valid);
		uuid = added.value(g_channelUUID).toString();
		kept.insert(uuid);
		rs_store()->addChannelInfo(added, false);
		rs_store()->getSortedChannels();
		emit rs_store()->channelAdded(uuid);
	}
	// Has to follow the store change in both branches, because the upload reads the record from
	// the store by this id.
	AddOrgDataToNewApi(uuid, false);
}

void RtmpRun::removeStaleRtmps()
{
	// The snapshot dates from the start of the run, so channels added since then are not looked at
	// and cannot be removed here.
	for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
		const QVariantMap &record = it.value();
		// A record without a type counts as RTMPType here and so goes through the checks below in
		// both kinds of run.
		const int type = VTOChannelDataAPI::readValue<int>(record, g_data_type, RTMPType);
		const bool candidate = isNewApi ? type >= RTMPType : type == RTMPType;
		const QString uuid = record.value(g_channelUUID).toString();
		if (!candidate || kept.contains(uuid))
			continue;
		// A channel the back end never had is not gone from it: it goes there now.
		const bool neverSent =
			VTOChannelDataAPI::readValue<QString>(record, g_customUserDataSeq, {}).isEmpty() &&
			VTOChannelDataAPI::readValue<QString>(record, g_rtmpSeq, {}).isEmpty();
		// Both ids must be empty. A local channel with neither is uploaded and stays; a single id
		// is enough to treat the channel as one a list has had.
		if (neverSent) {
			AddOrgDataToNewApi(uuid, false);
			continue;
		}
		// It has an id but the list no longer names it, so the local copy goes as well.
		rs_store()->removeChannelInfo(uuid, true, false);
	}
}
