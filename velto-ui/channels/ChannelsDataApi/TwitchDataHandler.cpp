#include "TwitchDataHandler.h"

#include "ChannelCommonFunctions.h"
#include "ChannelReplyReaders.h"
#include "VTOChannelDataAPI.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QUrl>

using namespace channel_data;

namespace {

constexpr const char *tw_k_users_path = "/helix/users";
// The error table's rows of an expired or revoked Twitch token.
constexpr int tw_k_code_token_expired = 10003;

QMutex tw_g_mappingMutex;
QMap<QString, QVariantMap> tw_g_platformFieldMappings;

QString tw_twitch_web_base()
{
	QString root = vto::settings::twitchSiteRoot();
	while (root.endsWith(QLatin1Char('/')))
		root.chop(1);
	return root;
}

vto::http::Request tw_twitch_request(const QUrl &url, const QString &token)
{
	vto::http::Request request;
	request.method(vto::http::Request::Get)
		.jsonContentType()
		.url(url)
		.rawHeader("client-id", VTONetUrlValues::TWITCH_CLIENT_ID_ACT().toUtf8())
		.rawHeader("Authorization", QByteArray("Bearer ") + token.toUtf8())
		.rawHeader("Accept", "application/vnd.twitchtv.v5+json");
	return request;
}

// Answered on the channel store's thread, like every step of a refresh.
vto::service::Call tw_refresh_call()
{
	vto::service::Call call;
	call.receiver = VTOChannelDataAPI::instance();
	call.timeoutMs = VELTO_NET_REQUEST_TIMEOUT();
	return call;
}

// The mapping files compiled in, one per platform that has one.
QString tw_field_mapping_path(const QString &platformName)
{
	const QString key = platformName.toLower();
	if (key == QLatin1String("twitch"))
		return QStringLiteral(":/configs/configs/twitch.json");
	if (key == QLatin1String("youtube"))
		return QStringLiteral(":/configs/configs/youtube.json");
	return {};
}

} // namespace

void loadPlatformFieldMapping(const QString &platformName)
{
	QMutexLocker locker(&tw_g_mappingMutex);
	if (tw_g_platformFieldMappings.contains(platformName))
		return;
	const QString path = tw_field_mapping_path(platformName);
	if (path.isEmpty())
		return;
	QJsonObject mapping;
	vto_read_json(mapping, path);
	if (!mapping.isEmpty())
		tw_g_platformFieldMappings.insert(platformName, mapping.toVariantMap());
}

TwitchDataHandler::~TwitchDataHandler() = default;

void TwitchDataHandler::initialize()
{
	loadPlatformFieldMapping(getPlatformName());
}

QVariantMap TwitchDataHandler::getFieldMapping() const
{
	QMutexLocker locker(&tw_g_mappingMutex);
	return tw_g_platformFieldMappings.value(getPlatformName());
}

void TwitchDataHandler::applyFieldMapping(const QVariantMap &object)
{
	const QVariantMap mapped = channelMappedFields(object, getFieldMapping());
	for (auto it = mapped.cbegin(); it != mapped.cend(); ++it)
		m_info.insert(it.key(), it.value());
}

bool TwitchDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	// Two Twitch channels refreshed together take turns: m_info is one record.
	if (waitForRunningRefresh(info, callback))
		return true;
	const QUrl url(vto::settings::twitchApiBaseUrl() + QLatin1String(tw_k_users_path));
	vto::http::Request request = tw_twitch_request(url, m_info.value(g_channelToken).toString());
	request.withLog(QString());
	vto::service::Call call = tw_refresh_call();
	call.ok = [this](const QByteArray &body) {
		const QVariantMap user = channelFirstDataItem(body);
		applyFieldMapping(user);
		m_info[g_channelStatus] = int(Valid);
		m_info[g_broadcastID] = user.value(QStringLiteral("id"));
		m_info[g_viewers] = QStringLiteral("0");
		m_info[g_userName] = user.value(QStringLiteral("login"));
		// The strip names the account, not the service.
		const QString displayName = user.value(QStringLiteral("display_name")).toString();
		m_info[g_nickName] = displayName.isEmpty() ? m_info.value(g_userName) : displayName;
		m_info[g_viewersPix] = g_defaultViewerIcon;
		m_info[g_shareUrl] =
			tw_twitch_web_base() + QStringLiteral("/%1").arg(m_info.value(g_userName).toString());
		m_info[g_channelStatus] = int(Valid);
		m_info[g_profileThumbnailUrl] = user.value(QStringLiteral("profile_image_url")).toString();
		getChannelsInfo();
	};
	call.fail = [this, url](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
		VTOErrorHandler::ExtraData extra;
		extra.phase = QLatin1String(VTOErrPhaseLogin);
		extra.urlPath = url.path();
		const VTOErrorHandler::RetData result =
			vto::service::failureRecord(status, body, error, getPlatformName(), extra);
		const bool expired = result.errorCode == VTOErrorHandler::k_code_expired_login ||
				     result.errorCode == tw_k_code_token_expired;
		m_info[g_channelStatus] = expired ? int(Expired) : int(LoginError);
		m_info[g_errorRetdata] = QVariant::fromValue(result);
		m_info[g_errorString] = result.alertMsg;
		m_info[g_channelSreLoginFailed] = QStringLiteral("twitch get user info failed");
		finishRefresh({m_info});
	};
	vto::service::send(request, call);
	return true;
}

bool TwitchDataHandler::getChannelsInfo()
{
	log_info(false, "twitchPlatform", __FILE__, __LINE__, "getChannelsInfo start get channel infos");
	const QString id = m_info.value(g_broadcastID).toString();
	const QString address = vto::settings::twitchApiBaseUrl() + QStringLiteral("/helix/channels?broadcaster_id=%1");
	const QUrl url(address.arg(QString::fromLatin1(QUrl::toPercentEncoding(id))));
	vto::http::Request request = tw_twitch_request(url, m_info.value(g_channelToken).toString());
	request.withLog(address.arg(vto_masking_person_info(id)));
	vto::service::Call call = tw_refresh_call();
	call.ok = [this](const QByteArray &body) {
		m_info[g_catogry] = channelFirstDataItem(body).value(QStringLiteral("game_name"));
		// Before the answer: the next waiting refresh takes m_info over.
		downloadHeaderImage(m_info.value(g_profileThumbnailUrl).toString());
		finishRefresh({m_info});
	};
	call.fail = [this](int, const QByteArray &, QNetworkReply::NetworkError) {
		m_info[g_channelSreLoginFailed] = QStringLiteral("twitch get channels info failed");
		finishRefresh({m_info});
	};
	call.log = [](const QString &, const vto::http::Reply &reply) {
		const QByteArray status = "channel error status code " + QByteArray::number(reply.statusCode());
		log_error(false, "Channels", __FILE__, __LINE__, "Channels :%s ", status.constData());
	};
	vto::service::send(request, call);
	return true;
}

bool TwitchDataHandler::downloadHeaderImage(const QString &url)
{
	const QString uuid = m_info.value(g_channelUUID).toString();
	downloadByResourceManager(url, getPlatformName(), [uuid](bool ok, const QString &path) {
		if (!ok)
			return;
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		if (store->setChannelInfoValue(uuid, g_userIconCachePath, path))
			emit store->channelModified(uuid);
	});
	return true;
}
