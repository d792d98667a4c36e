// The Twitch platform: its three Helix requests, the ingest it streams to,
// the dialog step while preparing and the video lookup after a direct live.

#include "VTOPlatformTwitch.h"

#include "twitch-replies.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>

#include <utility>

using namespace channel_data;

namespace {

constexpr const char *k_twp_module = "Platform/twitch";
constexpr const char *k_twp_channel_module = "twitchPlatform";
constexpr const char *k_twp_prepare_prefix = "prepare status: ";
constexpr const char *k_twp_service = "Twitch";
constexpr const char *k_twp_broadcast_id = "broadcast_id";
constexpr const char *k_twp_key_path = "/helix/streams/key";
constexpr const char *k_twp_channels_path = "/helix/channels";
constexpr const char *k_twp_videos_path = "/helix/videos";
// QDialogButtonBox::Ok.
constexpr int k_twp_button_ok = 0x00000400;
constexpr int k_twp_expired_code = 10002;
// An error body goes into the structured log up to this length.
constexpr int k_twp_body_log_bytes = 512;

QString twp_broadcaster_id_of(const QString &uuid)
{
	return VTOChannelDataAPI::instance()->getChannelInfo(uuid).value(QLatin1String(k_twp_broadcast_id)).toString();
}

// A Helix URL of the broadcaster: the one requested (the id encoded, so
// that no stored value adds query items of its own), and the one the log
// shows with the id masked.
std::pair<QString, QString> twp_urls(const char *path, const QString &id)
{
	const QString base =
		vto::settings::twitchApiBaseUrl() + QLatin1String(path) + QLatin1String("?broadcaster_id=%1");
	return {base.arg(QString::fromLatin1(QUrl::toPercentEncoding(id))), base.arg(vto_masking_person_info(id))};
}

// A read of the broadcaster's Helix path, logged with the id masked.
vto::http::Request twp_broadcaster_get(const char *path, const QString &id, const QVariantMap &headers)
{
	const auto [url, logUrl] = twp_urls(path, id);
	vto::http::Request request;
	request.url(QUrl(url))
		.method(vto::http::Request::Get)
		.jsonContentType()
		.rawHeaders(headers)
		.id(QString::fromLatin1(k_twp_service))
		.withLog(logUrl);
	return request;
}

// The URL with the map's items as query items, in key order.
QString twp_build_url_with_query(const QString &url, const QVariantMap &query)
{
	QUrl result(url);
	QUrlQuery items(result);
	for (auto it = query.cbegin(); it != query.cend(); ++it)
		items.addQueryItem(it.key(), it.value().toString());
	result.setQuery(items);
	return result.toString();
}

// The object the body holds, or nothing when it holds none.
VTOErrorHandler::ExtraData twp_extra_data(const char *path)
{
	VTOErrorHandler::ExtraData extra;
	extra.phase = QString::fromLatin1(VTOErrPhaseChannel);
	extra.urlPath = QString::fromLatin1(path);
	extra.requestName = QStringLiteral("Twitch Get ") + QLatin1String(path);
	return extra;
}

// What a reply's continuation needs alive, taken on the main thread when
// the request is sent: the alert parent and the platform.
struct TwitchPlatformGuards {
	vto::QObjectPtr<QObject> parent;
	vto::QObjectPtr<VTOPlatformTwitch> platform;
	bool hadParent = false;

	TwitchPlatformGuards(QObject *alertParent, VTOPlatformTwitch *self)
		: parent(alertParent), platform(self), hadParent(alertParent != nullptr)
	{
	}

	// Runs fn while the alert parent and the platform both still exist
	// (the frame has brought the answer to the main thread); else drops it.
	void run(const std::function<void(VTOPlatformTwitch *)> &fn) const
	{
		if (!hadParent || vto_get_app_exiting() || !parent)
			return;
		if (VTOPlatformTwitch *live = platform.get())
			fn(live);
	}
};

} // namespace

VTOPlatformTwitch::~VTOPlatformTwitch() = default;

// ---- Preparing ------------------------------------------------------------------------

void VTOPlatformTwitch::onPrepareLive(bool value)
{
	if (!value) {
		prepareLiveCallback(false);
		return;
	}
	log_info(false, k_twp_module, __FILE__, __LINE__, "%s  show liveinfo value(%s)", k_twp_prepare_prefix, "true");
	const QString uuid = getChannelUUID();
	const QVariantMap record = syncChannelInfo();
	QPointer<VTOPlatformTwitch> self(this);
	const int result = execLiveInfoTwitch(uuid, record, VTOBasic::instance());
	if (!self)
		return;
	const bool accepted = result == QDialog::Accepted;
	log_info(false, k_twp_module, __FILE__, __LINE__, "%s  close liveinfo value(%s)", k_twp_prepare_prefix,
		 accepted ? "true" : "false");
	prepareLiveCallback(accepted);
}

// ---- Requests -------------------------------------------------------------------------

QVariantMap VTOPlatformTwitch::getHeader() const
{
	return {{QStringLiteral("Client-ID"), VTONetUrlValues::TWITCH_CLIENT_ID_ACT()},
		{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + getChannelToken()},
		{QStringLiteral("Accept"), QStringLiteral("application/vnd.twitchtv.v5+json")}};
}

QWidget *VTOPlatformTwitch::getAlertParent() const
{
	if (receiverWidget)
		return receiverWidget;
	VTOBasic *main = VTOBasic::instance();
	return main ? main->getMainView() : nullptr;
}

void VTOPlatformTwitch::getChannelInfo(const std::function<void(bool)> &callback)
{
	log_info(false, k_twp_channel_module, __FILE__, __LINE__, "start get channel infos");
	const QString uuid = getChannelUUID();
	const TwitchPlatformGuards guards(getAlertParent(), this);
	const vto::http::Request request =
		twp_broadcaster_get(k_twp_channels_path, twp_broadcaster_id_of(uuid), getHeader());
	// The store keeps the game even when the platform went meanwhile (its
	// records are locked, so the main thread may write them); the caller
	// hears of it only while the platform is there.
	vto::service::Call call;
	call.mainThread = true;
	call.timeoutMs = VELTO_NET_REQUEST_TIMEOUT();
	call.ok = [uuid, guards, callback](const QByteArray &body) {
		const QString game = twitch_replies::gameName(body);
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		QVariantMap record = store->getChannelInfo(uuid);
		if (!record.isEmpty()) {
			record.insert(g_catogry, game);
			record.insert(g_displayLine2, game);
			store->setChannelInfo(record, true, false);
		}
		guards.run([callback](VTOPlatformTwitch *) {
			if (callback)
				callback(true);
		});
	};
	call.fail = [guards, callback](int, const QByteArray &, QNetworkReply::NetworkError) {
		guards.run([callback](VTOPlatformTwitch *) {
			if (callback)
				callback(false);
		});
	};
	call.log = [](const QString &, const vto::http::Reply &reply) {
		log_error(false, k_twp_channel_module, __FILE__, __LINE__, "channel error status code %d",
			  reply.statusCode());
	};
	vto::service::send(request, call);
}

void VTOPlatformTwitch::requestStreamKey(bool showFailure, const std::function<void(bool)> &callback)
{
	const QString id = twp_broadcaster_id_of(getChannelUUID());
	m_broadcasterId = id.toStdString();
	const TwitchPlatformGuards guards(getAlertParent(), this);
	const vto::http::Request request = twp_broadcaster_get(k_twp_key_path, id, getHeader());
	vto::service::Call call;
	call.receiver = this;
	call.timeoutMs = VELTO_NET_REQUEST_TIMEOUT();
	call.okReply = [guards, callback](const vto::http::Reply &reply) {
		const int status = reply.statusCode();
		const QByteArray body = reply.data();
		guards.run([status, body, callback](VTOPlatformTwitch *live) {
			live->dealStreamKeySucceed(status, body, callback);
		});
	};
	call.fail = [guards, showFailure, callback](int status, const QByteArray &body,
						    QNetworkReply::NetworkError error) {
		const VTOErrorHandler::RetData data = vto::service::failureRecord(
			status, body, error, QString::fromLatin1(k_twp_service), twp_extra_data(k_twp_key_path));
		if (!showFailure) {
			// Nobody is to see an alert, but the caller still hears the outcome.
			guards.run([callback](VTOPlatformTwitch *) {
				if (callback)
					callback(false);
			});
			return;
		}
		guards.run([data, callback](VTOPlatformTwitch *live) {
			live->handleStreamKeyError(data);
			if (callback)
				callback(false);
		});
	};
	call.log = [](const QString &, const vto::http::Reply &reply) {
		log_ex(false, VTO_LOG_ERROR, k_twp_module, __FILE__, __LINE__, {{"channel start error", "twitch"}},
		       "request streamKey api error, code = %d error = %d.", reply.statusCode(), int(reply.error()));
	};
	vto::service::send(request, call);
}

void VTOPlatformTwitch::dealStreamKeySucceed(int statusCode, const QByteArray &body,
					     const std::function<void(bool)> &callback)
{
	QJsonObject root;
	if (!twitch_replies::readObject(body, root)) {
		log_error(false, k_twp_module, __FILE__, __LINE__, "requestStreamKey.error: %d", statusCode);
		const QByteArray shown = maskValuesInText(QString::fromUtf8(body.left(k_twp_body_log_bytes)),
							  {QString::fromStdString(m_broadcasterId), getChannelToken()})
						 .toUtf8();
		log_ex(false, VTO_LOG_ERROR, k_twp_module, __FILE__, __LINE__, {{"channel start error", "twitch"}},
		       "request streamKey api error, code = %d error = %s.", statusCode, shown.constData());
		VTOErrorHandler::instance()->showAlert(
			vto::service::networkData(statusCode, body, 0), QString::fromLatin1(k_twp_service),
			QStringLiteral("FailedToStartLive"), twp_extra_data(k_twp_key_path), getAlertParent());
		if (callback)
			callback(false);
		return;
	}
	streamKey = twitch_replies::streamKey(root).toStdString();
	if (!streamKey.empty())
		vto_log_add_secret(streamKey);
	selectIngestServer();
	getChannelInfo(callback);
}

void VTOPlatformTwitch::handleStreamKeyError(const VTOErrorHandler::RetData &data)
{
	const VTOErrorHandler::RetData shown = VTOErrorHandler::instance()->directShowAlert(data, getAlertParent());
	if (data.errorCode != k_twp_expired_code || shown.clickedBtn != k_twp_button_ok)
		return;
	emit closeDialogByExpired();
	emit VTOChannelDataAPI::instance()->channelExpired(getChannelUUID(), false);
}

void VTOPlatformTwitch::selectIngestServer()
{
	const QJsonArray ingests =
		VTOLoginDataHandler::instance()->getTwitchIngestsObject().value(QStringLiteral("ingests")).toArray();
	if (!ingests.isEmpty()) {
		const QString urlTemplate = ingests.first().toObject().value(QStringLiteral("url_template")).toString();
		const qsizetype slash = urlTemplate.lastIndexOf(QLatin1Char('/'));
		streamServer = (slash < 0 ? urlTemplate : urlTemplate.left(slash)).toStdString();
		log_info(false, k_twp_module, __FILE__, __LINE__,
			 "get twitch service list success, selected server = %s", streamServer.c_str());
		return;
	}
	streamServer = (QStringLiteral("rtmp://") + vto::settings::twitchGlobalIngestHost() + QStringLiteral("/app"))
			       .toStdString();
	log_info(false, k_twp_module, __FILE__, __LINE__, "get twitch service list failed, will use globalServer = %s",
		 streamServer.c_str());
}

// ---- The end of a live ----------------------------------------------------------------

void VTOPlatformTwitch::onLiveEnded()
{
	// The link names this live's video or none: a link of an earlier live
	// would go out with the next start as if it were the latest.
	m_latestVideoUrl.clear();
	if (VTOPlatformApi::instance()->isRelayLive()) {
		liveEndedCallback();
		return;
	}
	requestVideos();
}

void VTOPlatformTwitch::requestVideos()
{
	const QString id = QString::fromStdString(m_broadcasterId);
	const QString logUrl = twp_build_url_with_query(vto::settings::twitchApiBaseUrl() + k_twp_videos_path,
							{{QStringLiteral("user_id"), vto_masking_person_info(id)}});
	const vto::QObjectPtr<VTOPlatformTwitch> self(this);
	// The frame answers on the platform's thread while it lives.
	const auto resume = [self] {
		if (VTOPlatformTwitch *live = self.get())
			live->liveEndedCallback();
	};

	vto::http::Request request;
	request.url(QUrl(vto::settings::twitchApiBaseUrl() + k_twp_videos_path))
		.method(vto::http::Request::Get)
		.urlParams({{QStringLiteral("user_id"), id}})
		.jsonContentType()
		.rawHeaders(getHeader())
		.withLog(logUrl);
	vto::service::Call call;
	call.receiver = this;
	call.timeoutMs = VELTO_NET_REQUEST_TIMEOUT();
	call.okReply = [self, resume](const vto::http::Reply &reply) {
		VTOPlatformTwitch *live = self.get();
		if (!live)
			return;
		QJsonObject root;
		if (twitch_replies::readObject(reply.data(), root))
			live->m_latestVideoUrl = twitch_replies::latestVideoUrl(root);
		else
			log_error(false, k_twp_module, __FILE__, __LINE__, "requestVideos.error: %d",
				  reply.statusCode());
		resume();
	};
	call.fail = [resume](int, const QByteArray &, QNetworkReply::NetworkError) { resume(); };
	call.log = [](const QString &, const vto::http::Reply &reply) {
		log_error(false, k_twp_module, __FILE__, __LINE__, "requestVideos.error: %d-%d", reply.statusCode(),
			  int(reply.error()));
	};
	// The live's end waits for it, while the studio exits too.
	vto::service::frameThroughExit(request, call);
	vto::service::send(request);
}

// ---- What the platform core reads -----------------------------------------------------

QString VTOPlatformTwitch::getShareUrl() const
{
	return VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID()).value(g_shareUrl).toString();
}

QString VTOPlatformTwitch::getShareUrlMasked() const
{
	return vto_masking_person_info(getShareUrl());
}

QString VTOPlatformTwitch::getServiceLiveLinkMasked() const
{
	return vto_masking_person_info(m_latestVideoUrl);
}

QJsonObject VTOPlatformTwitch::getWebChatInitParams() const
{
	QJsonObject params = VTOPlatformBase::getWebChatInitParams();
	params.insert(QStringLiteral("clientId"), VTONetUrlValues::TWITCH_CLIENT_ID_ACT());
	return params;
}

QJsonObject VTOPlatformTwitch::getLiveStartParams() const
{
	QJsonObject params = VTOPlatformBase::getLiveStartParams();
	params.insert(QStringLiteral("simulcastChannel"), QString::fromStdString(simulcastChannel));
	return params;
}
