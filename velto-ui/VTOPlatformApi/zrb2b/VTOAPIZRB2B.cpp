#include "VTOAPIZRB2B.h"

#include "VTOPlatformZRB2B.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"

#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QUrl>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Platform/zrb2b";
constexpr const char *k_json_content_type = "application/json;charset=UTF-8";

using Request = vto::http::Request;
using Reply = vto::http::Reply;

QString zrb2b_service_path()
{
	return vto::service::backendApiBase() + QStringLiteral("/partner/zorp/service/") +
	       vto::service::pathSegment(VTOLoginUserInfo::instance()->getZORPServiceId());
}

Request zrb2b_request(const QObject *receiver, const VTOPlatformZRB2B *platform, const VTOAPIZRB2B::OkCallback &ok,
		      const VTOAPIZRB2B::FailCallback &fail, const char *logName, int method, const QUrl &url)
{
	Request request(Request::ExcludeDefaultHeaders);
	VTOAPIZRB2B::configDefaultRequest(request, receiver, platform, ok, fail, QByteArray(logName), true);
	request.method(method);
	request.hmacUrl(url, VTONetUrlValues::VTO_PC_HMAC_KEY_ACT());
	return request;
}

// The request goes once the token is fresh enough.
void zrb2b_send(const char *startLine, const QObject *receiver, const VTOPlatformZRB2B *platform, int refreshType,
		const VTOAPIZRB2B::FailCallback &fail, std::function<Request()> build)
{
	log_info(false, k_module, __FILE__, __LINE__, "%s", startLine);
	VTOAPIZRB2B::refreshTokenBeforeRequest(
		platform, refreshType, [build] { vto::service::send(build()); }, receiver, {}, fail);
}

} // namespace

// ---- The broadcast record ------------------------------------------------------------------

VTOZRB2BLiveinfoData::VTOZRB2BLiveinfoData(const QJsonObject &object)
{
	zrb2b_replies::readLive(*this, object);
	timeStamp = reservedAt.isEmpty() ? 0 : isoTextToSecs(reservedAt);
	startTimeShort = formatShortTime(timeStamp);
	startTimeFull = timeStamp > 0 ? formatTimeWithUtcOffset(timeStamp) : QString();
	// Held as a secret from here on, whoever logs it later.
	if (!streamKey.isEmpty())
		vto_log_add_secret(streamKey.toStdString());
}

VTOZRB2BLiveinfoData::VTOZRB2BLiveinfoData(const QString &channelUUID) : scope(QStringLiteral("PUBLIC"))
{
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(channelUUID);
	if (!record.isEmpty())
		title = QCoreApplication::translate("VTOPlatformZRB2B", "LiveInfo.live.title.suffix")
				.arg(record.value(g_nickName).toString());
}

namespace VTOAPIZRB2B {

QString authBase()
{
	return QStringLiteral("%1/%2").arg(vto::settings::apiGatewayBaseUrl(),
					   vto_velto_is_dev() ? QStringLiteral("velto_pc/auth-api")
							      : QStringLiteral("velto_pc/velto-auth-api"));
}

void configDefaultRequest(Request &request, const QObject *receiver, const VTOPlatformZRB2B *, const OkCallback &ok,
			  const FailCallback &fail, const QByteArray &logName, bool withCredentials)
{
	if (withCredentials) {
		VTOLoginUserInfo *user = VTOLoginUserInfo::instance();
		const QString session = QString::fromUtf8(user->getSessionCookie());
		const QString token = user->getZORPAccessToken();
		vto_log_add_secret(session.toStdString());
		vto_log_add_secret(token.toStdString());
		if (!session.isEmpty())
			request.cookie(session);
		request.rawHeader("X-velto-access-token", token.toUtf8());
	}
	request.contentType(QString::fromLatin1(k_json_content_type));
	vto::service::Call call;
	call.name = QString::fromUtf8(logName);
	call.receiver = receiver;
	call.mainThread = true;
	call.ok = ok;
	call.fail = fail;
	call.log = [](const QString &name, const Reply &reply) {
		logRequestFailed(name.toUtf8(), reply.statusCode(), reply.data());
	};
	call.timeoutMs = VELTO_NET_REQUEST_TIMEOUT();
	vto::service::frame(request, call);
}

void logRequestFailed(const QByteArray &logName, int statusCode, const QByteArray &body)
{
	if (logName.isEmpty())
		return;
	zrb2b_replies::Failure failure;
	if (!zrb2b_replies::readFailure(body, failure)) {
		log_error(false, k_module, __FILE__, __LINE__, "%s failed. with not object data.", logName.constData());
		return;
	}
	log_error(false, k_module, __FILE__, __LINE__, "%s failed. code:%i reason:%s \tmsg:%s", logName.constData(),
		  statusCode, failure.reason.toUtf8().constData(), failure.message.toUtf8().constData());
}

void refreshTokenBeforeRequest(const VTOPlatformZRB2B *platform, int refreshType, const RequestFunction &request,
			       const QObject *receiver, const OkCallback &ok, const FailCallback &fail)
{
	const auto refresh = [platform, receiver](const OkCallback &refreshed, const FailCallback &failed) {
		log_info(false, k_module, __FILE__, __LINE__, "refreshTokenBeforeRequest start");
		const auto onRefreshed = [refreshed, failed](const QByteArray &body) {
			zrb2b_replies::RefreshedToken token;
			if (!zrb2b_replies::readRefreshedToken(body, getCurrentSecsSinceEpoch(), token)) {
				log_error(false, k_module, __FILE__, __LINE__,
					  "refreshTokenBeforeRequest failed, doc is not object");
				if (failed)
					failed(1999, body, QNetworkReply::NetworkError(401));
				return;
			}
			log_info(false, k_module, __FILE__, __LINE__, "refreshTokenBeforeRequest succeed");
			vto_log_add_secret(token.accessToken.toStdString());
			vto_log_add_secret(token.refreshToken.toStdString());
			VTOLoginUserInfo::instance()->setZRB2BTokenInfo(token.accessToken, token.refreshToken,
									token.expiresAt);
			refreshed(body);
		};
		VTOLoginUserInfo *user = VTOLoginUserInfo::instance();
		Request refreshRequest(Request::ExcludeDefaultHeaders);
		configDefaultRequest(refreshRequest, receiver, platform, onRefreshed, failed,
				     QByteArrayLiteral("refreshTokenBeforeRequest"), false);
		refreshRequest.method(Request::Post);
		refreshRequest.hmacUrl(QUrl(authBase() + QStringLiteral("/oauth/zorp/refresh")),
				       VTONetUrlValues::VTO_PC_HMAC_KEY_ACT());
		refreshRequest.urlParams({{QStringLiteral("serviceId"), user->getZORPServiceId()}});
		refreshRequest.withLog(QString());
		refreshRequest.body(QJsonObject{{"refreshToken", user->getZORPRefreshToken()}});
		vto::service::send(refreshRequest);
	};
	vto::service::sendAfterRefresh(
		refreshType, [] { return isTokenStillValid(int(VTOLoginUserInfo::instance()->getZORPExpiresIn())); },
		refresh, request, ok, fail);
}

void requestChannelList(const QObject *receiver, const VTOPlatformZRB2B *platform, const OkCallback &ok,
			const FailCallback &fail, int refreshType)
{
	zrb2b_send("requestChannelList start", receiver, platform, refreshType, fail, [=] {
		Request request = zrb2b_request(receiver, platform, ok, fail, "requestChannelList", Request::Get,
						QUrl(zrb2b_service_path() + QStringLiteral("/channel/list")));
		request.withLog(QString());
		return request;
	});
}

void requestScheduleList(const QObject *receiver, const QString &channelId, const VTOPlatformZRB2B *platform,
			 const OkCallback &ok, const FailCallback &fail, int refreshType)
{
	zrb2b_send("requestScheduleList start", receiver, platform, refreshType, fail, [=] {
		Request request = zrb2b_request(receiver, platform, ok, fail, "requestScheduleList", Request::Get,
						QUrl(zrb2b_service_path() + QLatin1Char('/') +
						     vto::service::pathSegment(channelId) + QStringLiteral("/lives")));
		request.urlParams({{QStringLiteral("status"), QStringLiteral("RESERVED")}});
		VTOAPICommon::maskingUrlKeys(request, {vto::service::pathSegment(channelId)});
		return request;
	});
}

void requestCreateLive(const QObject *receiver, const VTOZRB2BLiveinfoData &data, const VTOPlatformZRB2B *platform,
		       const OkCallback &ok, const FailCallback &fail, int refreshType)
{
	zrb2b_send("requestCreateLive start", receiver, platform, refreshType, fail, [=] {
		const QString channelId = platform ? platform->getSubChannelId() : QString();
		Request request = zrb2b_request(receiver, platform, ok, fail, "requestCreateLive", Request::Post,
						QUrl(zrb2b_service_path() + QLatin1Char('/') +
						     vto::service::pathSegment(channelId) + QStringLiteral("/live")));
		VTOAPICommon::maskingUrlKeys(request, {vto::service::pathSegment(channelId)});
		// The service starts it at once; a time a little ahead is what it accepts.
		request.body(QJsonObject{{"title", data.title},
					 {"description", data.description},
					 {"scope", data.scope},
					 {"reservedAt", formatUtcIsoTime(getCurrentSecsSinceEpoch() + 20)}});
		return request;
	});
}

void requestUpdateLive(const QObject *receiver, const VTOZRB2BLiveinfoData &data, const VTOPlatformZRB2B *platform,
		       const OkCallback &ok, const FailCallback &fail, int refreshType)
{
	zrb2b_send("requestUpdateLive start", receiver, platform, refreshType, fail, [=] {
		Request request = zrb2b_request(
			receiver, platform, ok, fail, "requestUpdateLive", Request::Put,
			QUrl(zrb2b_service_path() + QStringLiteral("/live/") + vto::service::pathSegment(data.liveId)));
		VTOAPICommon::maskingUrlKeys(request, {vto::service::pathSegment(data.liveId)});
		request.body(QJsonObject{{"title", data.title},
					 {"description", data.description},
					 {"scope", data.scope},
					 {"reservedAt", data.reservedAt}});
		return request;
	});
}

void requestGetLiveInfo(const QObject *receiver, const QString &liveId, const VTOPlatformZRB2B *platform,
			const OkCallback &ok, const FailCallback &fail, int refreshType)
{
	zrb2b_send("requestGetLiveInfo start", receiver, platform, refreshType, fail, [=] {
		return zrb2b_request(
			receiver, platform, ok, fail, "requestGetLiveInfo", Request::Get,
			QUrl(zrb2b_service_path() + QStringLiteral("/live/") + vto::service::pathSegment(liveId)));
	});
}

} // namespace VTOAPIZRB2B
