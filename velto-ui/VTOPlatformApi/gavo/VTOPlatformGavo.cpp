#include "VTOPlatformGavo.h"

#include "gavo-replies.h"

#include "VTOLiveInfoGavo.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/ChannelHandlerFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOMainView.h"
#include "main/studio-widget.hpp"
#include "main/studio-window-calls.hpp"

#include <host-api/net-url-values.h>
#include <host-api/toast.h>
#include <libbasekit/url-safety.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrlQuery>

using namespace channel_data;

namespace {

constexpr const char *gvp_k_module = "Platform/Gavo";
constexpr const char *gvp_k_prepare = "prepare status: ";
constexpr const char *gvp_k_platform_name = "GAVO";
// The stored lifetime is the service's minus this, so a token is renewed
// while it still has half an hour left.
constexpr int gvp_k_expiry_margin_secs = 1800;
constexpr int gvp_k_failed_to_start = 33002;

QString gavo_name()
{
	return QString::fromLatin1(gvp_k_platform_name);
}

} // namespace

// ---- The request frame ------------------------------------------------------------------------

QString VTOPlatformGavo::maskedUrlText(const QUrl &url, bool maskLastSegment)
{
	QUrl masked = url;
	QUrlQuery query(url);
	QUrlQuery out;
	for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
		out.addQueryItem(name, vto_masking_person_info(value));
	masked.setQuery(out);
	// A code or refresh token the address template put into the path.
	const QStringList segments = url.path().split(QLatin1Char('/'));
	if (maskLastSegment && !segments.isEmpty())
		masked.setPath(url.path().left(url.path().size() - segments.last().size()) +
			       vto_masking_person_info(segments.last()));
	return masked.toString();
}

void VTOPlatformGavo::sendRequest(vto::http::Request request, const vto::service::Call &call, bool basicAuth,
				  bool throughExit)
{
	const QUrl url = request.url();
	if (!vto_is_safe_for_secrets(url)) {
		// The address carries the login code or a token.
		log_error(false, gvp_k_module, __FILE__, __LINE__, "gavo request refused: not https (%s)",
			  maskedUrlText(url, true).toUtf8().constData());
		vto::service::failWithoutSending(call, QNetworkReply::ProtocolUnknownError);
		return;
	}
	if (basicAuth) {
		const QByteArray credentials = VTONetUrlValues::CHANNEL_GAVO_ID_ACT().toUtf8() + ':' +
					       VTONetUrlValues::CHANNEL_GAVO_SECRET_ACT();
		request.rawHeader("Authorization", "Basic " + credentials.toBase64());
	}
	request.jsonContentType().id(gavo_name());
	if (!request.isLogged())
		request.withLog(maskedUrlText(url, basicAuth));
	vto::service::Call framed = call;
	if (framed.timeoutMs <= 0)
		framed.timeoutMs = VELTO_NET_REQUEST_TIMEOUT();
	if (!throughExit) {
		vto::service::send(request, framed);
		return;
	}
	vto::service::frameThroughExit(request, framed);
	vto::service::send(request);
}

VTOPlatformGavo::~VTOPlatformGavo() = default;

// ---- Token renewal ----------------------------------------------------------------------------

void VTOPlatformGavo::getGavoRefreshTokenInfo(const std::function<void(bool)> &callback, bool force)
{
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID());
	if (isTokenValid(record) && !force) {
		if (callback)
			callback(false);
		return;
	}
	const QUrl url(VTONetUrlValues::CHANNEL_GAVO_REFRESH_TOKEN_ACT().arg(
		QString::fromLatin1(QUrl::toPercentEncoding(record.value(g_refreshToken).toString()))));
	vto::http::Request request(vto::http::Request::ExcludeNothing);
	request.method(vto::http::Request::Get).url(url);
	vto::service::Call call;
	call.receiver = this;
	call.okReply = [this, callback](const vto::http::Reply &reply) {
		responseRefreshTokenHandler(callback, reply);
	};
	call.fail = [callback](int, const QByteArray &, QNetworkReply::NetworkError) {
		if (callback)
			callback(false);
	};
	call.log = [](const QString &, const vto::http::Reply &reply) {
		log_error(false, gvp_k_module, __FILE__, __LINE__,
			  "getGavoRefreshTokenInfo .refresh gavo token failed error: %d-%d", reply.statusCode(),
			  int(reply.error()));
	};
	sendRequest(request, call, true);
}

void VTOPlatformGavo::responseRefreshTokenHandler(const std::function<void(bool)> &callback,
						  const vto::http::Reply &reply)
{
	const QJsonObject object = gavo_reply::parse(reply.data());
	const QString token = gavo_reply::text(object, QStringLiteral("access_token"));
	const QString refreshToken = gavo_reply::text(object, QStringLiteral("refresh_token"));
	const int expires = gavo_reply::expiresInLess(object, gvp_k_expiry_margin_secs);
	// A reply without a token renews nothing: the records keep theirs and the
	// caller hears it failed.
	if (token.isEmpty() || reply.statusCode() != 200) {
		log_error(false, gvp_k_module, __FILE__, __LINE__,
			  "responseRefreshTokenHandler refresh gavo token failed: status %d, token %s",
			  reply.statusCode(), token.isEmpty() ? "missing" : "present");
		if (callback)
			callback(false);
		return;
	}
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QList<QVariantMap> records = store->getAllChannelInfoByPlatform(gavo_name(), ChannelType);
	const QDateTime now = QDateTime::currentDateTime();
	m_workRecord[QStringLiteral("access_token")] = token;
	m_workRecord[g_refreshToken] = refreshToken;
	m_workRecord[g_expires_in] = expires;
	m_workRecord[g_createTime] = now;
	QStringList uuids;
	for (const QVariantMap &record : records) {
		const QString uuid = record.value(g_channelUUID).toString();
		if (!store->isChannelInfoExists(uuid))
			continue;
		store->setChannelInfoValue(uuid, QStringLiteral("access_token"), token);
		store->setChannelInfoValue(uuid, g_refreshToken, refreshToken);
		store->setChannelInfoValue(uuid, g_createTime, now);
		store->setChannelInfoValue(uuid, g_expires_in, expires);
		uuids << uuid;
	}
	for (const QString &uuid : uuids) {
		emit store->channelModified(uuid);
		VTOPlatformApi::instance()->onUpdateChannel(uuid);
	}
	log_info(false, gvp_k_module, __FILE__, __LINE__, "responseRefreshTokenHandler refresh gavo token success");
	if (callback)
		callback(true);
}

// ---- The live ----------------------------------------------------------------------------------

void VTOPlatformGavo::requestLiveStreamKey(const ResultCallback &callback)
{
	const QPointer<VTOPlatformGavo> self(this);
	getGavoRefreshTokenInfo(
		[self, callback](bool) {
			if (!self)
				return;
			const QVariantMap record =
				VTOChannelDataAPI::instance()->getChannelInfo(self->getChannelUUID());
			QVariantMap params{
				{QStringLiteral("gavo_key"), record.value(g_subChannelId).toString()},
				{QStringLiteral("description"), QString::fromStdString(self->liveDescription)},
				{QStringLiteral("access_token"),
				 record.value(QStringLiteral("access_token")).toString()},
			};
			QPointer<QWidget> owner = self->receiverWidget;
			if (!owner)
				owner = studio_window_main_view();
			const QUrl url(VTONetUrlValues::CHANNEL_GAVO_LIVE_CREATE_ACT());
			vto::http::Request request(vto::http::Request::ExcludeNothing);
			request.method(vto::http::Request::Post).url(url).urlParams(params);
			vto::service::Call call;
			call.receiver = self.data();
			call.owner = owner.data();
			VTOPlatformGavo *live = self.data();
			call.okReply = [live, callback](const vto::http::Reply &reply) {
				live->responseStreamLiveKeyHandler(callback, reply);
			};
			call.fail = [live, callback, path = url.path(QUrl::FullyDecoded)](
					    int status, const QByteArray &body, QNetworkReply::NetworkError error) {
				const VTOErrorHandler::RetData result = live->startLiveError(status, body, error, path);
				callback(result);
				if (result.errorType != VTOErrorHandler::k_error_type_expired_login &&
				    result.veltoCode != gvp_k_failed_to_start &&
				    result.errorCode != gvp_k_failed_to_start)
					VTOErrorHandler::instance()->directShowAlert(result, nullptr);
			};
			call.log = [](const QString &, const vto::http::Reply &reply) {
				vto_log_fields_t fields = {{"platformName", "gavo"},
							   {"startLiveStatus", "Failed"},
							   {"startLiveFailed", "streamKey api error"}};
				log_ex(false, VTO_LOG_ERROR, gvp_k_module, __FILE__, __LINE__, fields,
				       "gavo start live failed");
				log_error(false, gvp_k_module, __FILE__, __LINE__, "requestLiveStreamKey .error: %d-%d",
					  reply.statusCode(), int(reply.error()));
			};
			sendRequest(request, call, false);
		},
		true);
}

VTOErrorHandler::RetData VTOPlatformGavo::startLiveError(int statusCode, const QByteArray &body, int networkError,
							 const QString &urlPath) const
{
	const VTOErrorHandler::NetworkData net = vto::service::networkData(statusCode, body, networkError);
	VTOErrorHandler::ExtraData extra;
	extra.phase = QString::fromLatin1(VTOErrPhaseChannel);
	extra.urlPath = urlPath;
	VTOErrorHandler::RetData result = VTOErrorHandler::instance()->getAlertString(
		net, gavo_name(), QStringLiteral("FailedToStartLive"), extra);
	// The table's code decides: the service's own number is only the detail.
	if (result.isExactMatch)
		result.veltoCode = result.errorCode;
	return result;
}

void VTOPlatformGavo::responseStreamLiveKeyHandler(const ResultCallback &callback, const vto::http::Reply &reply)
{
	VTOErrorHandler::RetData result;
	result.veltoCode = -1;
	const QJsonObject object = gavo_reply::parse(reply.data());
	const int resultCode = gavo_reply::number(object, QStringLiteral("result_code"));
	if (resultCode == 1) {
		// Only a live the service made replaces the last one's address.
		streamKey = gavo_reply::text(object, QStringLiteral("stream_key")).toStdString();
		streamServer = gavo_reply::text(object, QStringLiteral("publish_url_without_stream_key")).toStdString();
		m_liveId = gavo_reply::text(object, QStringLiteral("live_id"));
		vto_log_fields_t fields = {{"platformName", "gavo"}, {"startLiveStatus", "Success"}};
		log_ex(false, VTO_LOG_INFO, gvp_k_module, __FILE__, __LINE__, fields, "gavo start live success");
		log_info(false, gvp_k_module, __FILE__, __LINE__, "responseStreamLiveKeyHandler gavo perpare ok");
		m_isLiveCreated = true;
		result.veltoCode = 0;
	} else {
		result = startLiveError(reply.statusCode(), reply.data(), reply.error(),
					reply.request().originalUrl().path(QUrl::FullyDecoded));
		if (result.errorType != VTOErrorHandler::k_error_type_expired_login &&
		    result.veltoCode != gvp_k_failed_to_start)
			VTOErrorHandler::instance()->directShowAlert(result, nullptr);
	}
	callback(result);
}

void VTOPlatformGavo::requesetLiveEnd(const std::function<void()> &callback)
{
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID());
	QUrl url(VTONetUrlValues::CHANNEL_GAVO_LIVE_OFF_ACT());
	QUrlQuery query(url);
	query.addQueryItem(QStringLiteral("gavo_key"), record.value(g_subChannelId).toString());
	query.addQueryItem(QStringLiteral("live_id"), m_liveId);
	query.addQueryItem(QStringLiteral("access_token"), record.value(QStringLiteral("access_token")).toString());
	url.setQuery(query);
	const QPointer<VTOPlatformGavo> self(this);
	getGavoRefreshTokenInfo(
		[self, url, callback](bool) {
			if (!self) {
				if (callback)
					callback();
				return;
			}
			vto::http::Request request(vto::http::Request::ExcludeNothing);
			request.method(vto::http::Request::Post)
				.url(vto::http::Url(url, maskedUrlText(url), false))
				.withLog(maskedUrlText(url));
			vto::service::Call call;
			call.receiver = self.data();
			call.okReply = [callback](const vto::http::Reply &reply) {
				if (reply.statusCode() == 200)
					log_info(false, gvp_k_module, __FILE__, __LINE__,
						 "requesetLiveEnd .success: %d", reply.statusCode());
				if (callback)
					callback();
			};
			call.fail = [callback](int, const QByteArray &, QNetworkReply::NetworkError) {
				if (callback)
					callback();
			};
			call.log = [](const QString &, const vto::http::Reply &reply) {
				log_error(false, gvp_k_module, __FILE__, __LINE__, "requesetLiveEnd .error: %d-%d",
					  reply.statusCode(), int(reply.error()));
			};
			// The live's end waits for it, while the studio exits too.
			sendRequest(request, call, false, true);
		},
		false);
}

void VTOPlatformGavo::clearDescriptions(bool deleteLiveInfo)
{
	if (!deleteLiveInfo)
		return;
	for (VTOPlatformBase *platform : VTOPlatformApi::instance()->getExistedPlatformsByType(6))
		if (auto *gavo = qobject_cast<VTOPlatformGavo *>(platform))
			gavo->setDescription({});
}

// ---- The live-status chain ----------------------------------------------------------------------

void VTOPlatformGavo::onPrepareLive(bool value)
{
	if (!value) {
		prepareLiveCallback(false);
		return;
	}
	log_info(false, gvp_k_module, __FILE__, __LINE__, "%s %s show liveinfo value(%s)", gvp_k_prepare,
		 "VTOPlatformGavo::onPrepareLive", "true");
	const QPointer<VTOPlatformGavo> self(this);
	const int code = execLiveInfoGavo(getChannelUUID(), syncChannelInfo(), studio_widget());
	if (!self)
		return;
	const bool ok = code == 1;
	log_info(false, gvp_k_module, __FILE__, __LINE__, "%s %s liveinfo closed value(%s)", gvp_k_prepare,
		 "VTOPlatformGavo::onPrepareLive", ok ? "true" : "false");
	prepareLiveCallback(ok);
}

void VTOPlatformGavo::onAllPrepareLive(bool value)
{
	if (!value && m_isLiveCreated) {
		// The live this platform made must not stay open on the service.
		m_isLiveCreated = false;
		requesetLiveEnd({});
	}
}

void VTOPlatformGavo::onAlLiveStarted(bool value)
{
	if (value && isActive)
		vto_toast_message(VTO_TOAST_WARNING, lookup_text("Live.Check.Gavo.Broardcast.Start.Tip"), 5000);
}

void VTOPlatformGavo::onLiveEnded()
{
	const bool created = m_isLiveCreated;
	m_isLiveCreated = false;
	setDescription({});
	if (!created) {
		// Nothing of ours is open on the service: the last live id may be
		// an earlier broadcast's, or another device's.
		liveEndedCallback();
		return;
	}
	const QPointer<VTOPlatformGavo> self(this);
	requesetLiveEnd([self] {
		if (self)
			self->liveEndedCallback();
	});
}

QJsonObject VTOPlatformGavo::getLiveStartParams() const
{
	QJsonObject params = VTOPlatformBase::getLiveStartParams();
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID());
	params.insert(QStringLiteral("liveId"), m_liveId);
	params.insert(QStringLiteral("gavoKey"), record.value(g_subChannelId).toString());
	params.insert(QStringLiteral("simulcastChannel"), record.value(g_nickName).toString());
	return params;
}
