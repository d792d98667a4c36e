// The back-end session's heartbeat, the registration of refreshed service
// tokens, and the analytics request.

#include "VTOPlatformVelto.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "VTOPlatformApi/gavo/VTOPlatformGavo.h"
#include "VTOPlatformApi/youtube/VTOAPIYoutube.h"
#include "VTOPlatformApi/zrb2b/VTOPlatformZRB2B.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/settings.h>
#include <host-api/toast.h>
#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOViews.h>

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

constexpr const char *k_module = "PlatformService";
constexpr const char *k_flow = "LiveStatus";
constexpr int k_toast_ms = 5000;

std::atomic<int> g_heartbeat_ms{10000};
std::atomic<bool> g_heartbeat_unconfigured_logged{false};

void log_live(vto_log_level_t level, const char *format, auto... args)
{
	const std::string seqs = VTOPlatformVelto::instance()->getVideoSeqsText();
	log_live_flow(false, level, k_module, k_flow, seqs.c_str(), __FILE__, __LINE__, format, args...);
}

// The channel's token can no longer be renewed: the store marks it, the user is told.
void mark_expired(const QString &uuid, const QString &shownName)
{
	VTOChannelDataAPI::instance()->setChannelStatus(uuid, channel_data::Expired);
	vto_toast_message(VTO_TOAST_WARNING, lookup_text("MQTT.Token.Expired").arg(shownName), k_toast_ms);
}

} // namespace

// ---- Heartbeat ------------------------------------------------------------------------------

int VTOPlatformVelto::heartbeatIntervalMs()
{
	return g_heartbeat_ms.load();
}

void VTOPlatformVelto::resetHeartbeatNoticeForTesting()
{
	g_heartbeat_unconfigured_logged = false;
}

void VTOPlatformVelto::setHeartbeatIntervalMs(int ms)
{
	g_heartbeat_ms = ms > 0 ? ms : 10000;
}

void VTOPlatformVelto::startHeartbeat()
{
	if (!m_heartbeatTimer) {
		m_heartbeatTimer = new QTimer(this);
		connect(m_heartbeatTimer, &QTimer::timeout, this, &VTOPlatformVelto::heartbeat);
	}
	m_heartbeatTimer->start(heartbeatIntervalMs());
}

void VTOPlatformVelto::stopHeartbeat()
{
	if (m_heartbeatTimer)
		m_heartbeatTimer->stop();
}

bool VTOPlatformVelto::isHeartbeatRunning() const
{
	return m_heartbeatTimer && m_heartbeatTimer->isActive();
}

void VTOPlatformVelto::heartbeat()
{
	if (vto::settings::backendBaseUrl().isEmpty()) {
		if (!g_heartbeat_unconfigured_logged.exchange(true))
			log_info(false, k_module, __FILE__, __LINE__,
				 "no back-end address configured; heartbeats are not sent");
		return;
	}
	for (int index : {0, 1}) {
		if (liveSeqs[index] <= 0)
			continue;
		log_live(VTO_LOG_DEBUG, "heartbeat of videoSeq %d", liveSeqs[index]);
		vto::service::Call call;
		call.receiver = this;
		// A missed heartbeat is only logged: the back end's own time-out decides.
		call.log = [](const QString &, const vto::http::Reply &reply) {
			const QByteArray url = vto::http::maskedUrlForLog(reply.request().url()).toUtf8();
			log_live(VTO_LOG_ERROR, "request url:%s error: %d-%s", url.constData(), reply.statusCode(),
				 reply.data().constData());
		};
		vto::service::send(requestHeartbeat(liveSeqs[index]), call);
	}
}

vto::http::Request VTOPlatformVelto::requestHeartbeat(int videoSeq) const
{
	return makeStatusRequest(QStringLiteral("/live/direct/v2/%1/heartbeat").arg(videoSeq));
}

// ---- Tokens ---------------------------------------------------------------------------------

vto::http::Request VTOPlatformVelto::requestToken(const VTOPlatformBase *platform) const
{
	const bool vertical = vto_is_dual_output_on() && VTOPlatformApi::isVerticalPlatform(platform);
	const int videoSeq = liveSeqs[vertical ? 1 : 0];
	const QJsonObject body{{"simulcastSeq", platform->simulcastSeq},
			       {"livePlatform", platform_code(platform->getServiceType())},
			       {"accessToken", platform->getChannelToken()}};
	vto::http::Request request = makeStatusRequest(QStringLiteral("/live/%1/token").arg(videoSeq));
	request.body(body).withLog();
	return request;
}

void VTOPlatformVelto::requestRefreshAccessToken(const VTOPlatformBase *platform,
						 const std::function<void(bool)> &callback, bool force,
						 int retryCount) const
{
	if (!platform) {
		if (callback)
			callback(false);
		return;
	}
	const int type = platform->getServiceType();
	const QByteArray name = platform_display_name(type).toUtf8();
	vto_info(false, k_module, __FILE__, __LINE__, 1, "start refresh %s token", name.constData());

	QPointer<VTOPlatformBase> guard(const_cast<VTOPlatformBase *>(platform));
	QPointer<const VTOPlatformVelto> self(this);
	auto success = [callback, name]() {
		vto_info(false, k_module, __FILE__, __LINE__, 1, "refresh %s token success", name.constData());
		if (callback)
			callback(true);
	};
	auto failure = [self, guard, callback, force, retryCount, name](int status, int networkError) {
		vto_error(false, k_module, __FILE__, __LINE__, 4, "refresh %s token error: %d-%d, retryCount:%d",
			  name.constData(), status, networkError, retryCount);
		if (retryCount > 0 && self && guard) {
			self->requestRefreshAccessToken(guard.data(), callback, force, retryCount - 1);
			return;
		}
		if (callback)
			callback(false);
	};
	auto registerToken = [self, guard, success, failure]() {
		if (!self || !guard)
			return;
		vto::http::Request request = self->requestToken(guard.data());
		request.contentType(QStringLiteral("application/json;charset=UTF-8"));
		vto::service::Call call;
		call.receiver = guard.data();
		call.ok = [success](const QByteArray &) { success(); };
		call.fail = [failure](int status, const QByteArray &, QNetworkReply::NetworkError error) {
			failure(status, int(error));
		};
		vto::service::send(request, call);
	};
	auto refreshFailed = [failure](int status, const QByteArray &, int networkError) {
		failure(status, networkError);
	};
	const int refreshType = force ? VTOAPICommon::ForceRefresh : VTOAPICommon::NotRefresh;

	switch (type) {
	case 2:
		// The platform's own channel record is refreshed, and it guards the callbacks.
		VTOAPIYoutube::refreshYoutubeTokenBeforeRequest(
			guard.data(), refreshType, registerToken, guard.data(),
			[success](const QByteArray &) { success(); }, refreshFailed);
		break;
	case 11:
		if (auto *cloud = qobject_cast<VTOPlatformZRB2B *>(guard.data()))
			VTOAPIZRB2B::refreshTokenBeforeRequest(
				cloud, refreshType, registerToken, guard.data(),
				[success](const QByteArray &) { success(); },
				[refreshFailed](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
					refreshFailed(status, body, int(error));
				});
		else
			refreshFailed(0, QByteArray(), 0);
		break;
	default:
		if (callback)
			callback(false);
		break;
	}
}

void VTOPlatformVelto::mqttRequestRefreshToken(VTOPlatformBase *platform,
					       const std::function<void(bool)> &callback) const
{
	if (!platform || platform->tokenRefreshState == 2) {
		if (callback)
			callback(false);
		return;
	}
	const int type = platform->getServiceType();
	if (type == 2 || type == 11) {
		if (platform->tokenRefreshState == 1)
			return;
		platform->tokenRefreshState = 1;
		QPointer<VTOPlatformBase> guard(platform);
		requestRefreshAccessToken(
			platform,
			[guard, callback](bool ok) {
				if (guard) {
					guard->tokenRefreshState = ok ? 0 : 2;
					const QString uuid = guard->getChannelUUID();
					if (!ok && VTOChannelDataAPI::instance()->getChannelStatus(uuid) !=
							   channel_data::Expired)
						mark_expired(uuid, guard->getChannelName());
				}
				if (callback)
					callback(ok);
			},
			true, 1);
		return;
	}
	if (type == 6) {
		if (platform->tokenRefreshState == 1)
			return;
		platform->tokenRefreshState = 1;
		requestGavoRefreshToken(callback, platform, platform->getChannelUUID(), true);
		return;
	}
	// No other service can renew its token during a live.
	if (platform->tokenRefreshState == 0) {
		platform->tokenRefreshState = 2;
		mark_expired(platform->getChannelUUID(), translatePlatformName(platform->getChannelName()));
	}
	if (callback)
		callback(false);
}

void VTOPlatformVelto::requestGavoRefreshToken(const std::function<void(bool)> &callback, VTOPlatformBase *platform,
					       const QString &channelUuid, bool force) const
{
	if (!platform)
		return;
	vto_info(false, k_module, __FILE__, __LINE__, 0, "start refresh gavo token request");
	QPointer<VTOPlatformBase> guard(platform);
	QPointer<const VTOPlatformVelto> self(this);
	const QString channelName = platform->getChannelName();
	auto handler = [self, guard, callback, channelUuid, channelName](bool ok) {
		if (guard)
			guard->tokenRefreshState = ok ? 0 : 2;
		if (!ok) {
			vto_toast_message(VTO_TOAST_WARNING,
					  lookup_text("Live.Check.LiveInfo.Refresh.Gavo.Expired").arg(channelName),
					  k_toast_ms);
			VTOChannelDataAPI::instance()->setChannelStatus(channelUuid, channel_data::Expired);
			vto_info(false, k_module, __FILE__, __LINE__, 0, "refresh gavo token expired");
			if (callback)
				callback(false);
			return;
		}
		vto_info(false, k_module, __FILE__, __LINE__, 0, "refresh gavo token success");
		if (self && guard) {
			// The registration's outcome is not waited for.
			vto::service::Call call;
			call.receiver = self.data();
			vto::service::send(self->requestToken(guard.data()), call);
		}
		if (callback)
			callback(true);
	};
	if (auto *gavo = qobject_cast<VTOPlatformGavo *>(platform))
		gavo->getGavoRefreshTokenInfo(handler, force);
	else
		handler(false);
}

// ---- Reports --------------------------------------------------------------------------------

vto::http::Request VTOPlatformVelto::createAnalogRequest(const QString &path) const
{
	// The stored user's cookies: the back end's session cookie is not added.
	vto::http::Request request = makeLiveRequest(vto::settings::analyticsBaseUrl() + path, false);
	request.allowAbort(false);
	return request;
}
