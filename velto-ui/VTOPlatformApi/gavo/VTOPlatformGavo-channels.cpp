// The community service's half of a channel refresh: the login code for a
// token, the user's groups as records, and the groups' avatars.

#include "VTOPlatformGavo.h"

#include "gavo-replies.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"

#include <host-api/net-url-values.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace channel_data;

namespace {

constexpr const char *gvc_k_module = "Platform/Gavo";
constexpr int gvc_k_expiry_margin_secs = 1800;
// Where a group's cover is kept until its download is stored.
const QString gvc_k_thumbnail_key = QStringLiteral("userIconThumbnailUrl");

} // namespace

void VTOPlatformGavo::getGavoTokenInfo(const QVariantMap &record, const RecordsCallback &callback)
{
	m_workRecord = record;
	const QString code = m_workRecord.value(QStringLiteral("channel_code")).toString();
	const QUrl url(
		VTONetUrlValues::CHANNEL_GAVO_AUTH_ACT().arg(QString::fromLatin1(QUrl::toPercentEncoding(code))));
	vto::http::Request request(vto::http::Request::ExcludeNothing);
	request.method(vto::http::Request::Get).url(url);
	vto::service::Call call;
	call.receiver = this;
	call.okReply = [this, callback](const vto::http::Reply &reply) { responseTokenHandler(callback, reply); };
	call.fail = [this, callback, path = url.path(QUrl::FullyDecoded)](int status, const QByteArray &body,
									  QNetworkReply::NetworkError error) {
		failChannelStep(callback, status, body, error, path, "gavo get token failed");
	};
	call.log = [](const QString &, const vto::http::Reply &reply) {
		log_error(false, gvc_k_module, __FILE__, __LINE__, "getGavoTokenInfo .error: %d -%d",
			  reply.statusCode(), int(reply.error()));
	};
	sendRequest(request, call, true);
}

void VTOPlatformGavo::responseTokenHandler(const RecordsCallback &callback, const vto::http::Reply &reply)
{
	const QJsonObject object = gavo_reply::parse(reply.data());
	const QString token = gavo_reply::text(object, QStringLiteral("access_token"));
	if (token.isEmpty() || reply.statusCode() != 200) {
		m_workRecord[g_channelStatus] = 2;
		m_channelResults.append(m_workRecord);
		callback(m_channelResults);
		return;
	}
	m_workRecord[QStringLiteral("access_token")] = token;
	m_workRecord[g_refreshToken] = gavo_reply::text(object, QStringLiteral("refresh_token"));
	m_workRecord[g_expires_in] = gavo_reply::expiresInLess(object, gvc_k_expiry_margin_secs);
	m_workRecord[g_createTime] = QDateTime::currentDateTime();
	m_workRecord[g_channelStatus] = 7;
	getGavoCategoryInfo(m_workRecord, callback);
}

void VTOPlatformGavo::getGavoCategoryInfo(const QVariantMap &record, const RecordsCallback &callback)
{
	m_workRecord = record;
	const QPointer<VTOPlatformGavo> self(this);
	getGavoRefreshTokenInfo(
		[self, callback](bool) {
			if (!self)
				return;
			QString token = VTOChannelDataAPI::instance()
						->getChannelInfo(self->getChannelUUID())
						.value(QStringLiteral("access_token"))
						.toString();
			if (token.isEmpty())
				token = self->m_workRecord.value(QStringLiteral("access_token")).toString();
			const QUrl url(VTONetUrlValues::CHANNEL_GAVO_CATEGORY_ACT());
			vto::http::Request request(vto::http::Request::ExcludeNothing);
			request.method(vto::http::Request::Get)
				.url(url)
				.urlParams({{QStringLiteral("filter"), QStringLiteral("create_live")},
					    {QStringLiteral("access_token"), token}});
			vto::service::Call call;
			VTOPlatformGavo *platform = self.data();
			call.receiver = platform;
			call.okReply = [platform, callback](const vto::http::Reply &reply) {
				platform->responseGavoCategoryHandler(callback, reply);
			};
			call.fail = [platform, callback, path = url.path(QUrl::FullyDecoded)](
					    int status, const QByteArray &body, QNetworkReply::NetworkError error) {
				platform->failChannelStep(callback, status, body, error, path,
							  "gavo get categoryInfo failed");
			};
			sendRequest(request, call, false);
		},
		false);
}

void VTOPlatformGavo::responseGavoCategoryHandler(const RecordsCallback &callback, const vto::http::Reply &reply)
{
	const QJsonObject object = gavo_reply::parse(reply.data());
	const QList<gavo_reply::Group> groups = gavo_reply::groups(object);
	if (groups.isEmpty()) {
		m_workRecord[g_channelStatus] = 4;
		m_channelResults.append(m_workRecord);
	}
	for (const gavo_reply::Group &group : groups) {
		QVariantMap record;
		for (const QString &key : {QStringLiteral("access_token"), QStringLiteral("channel_code"),
					   QStringLiteral("channel_name"), g_expires_in, g_createTime, g_refreshToken})
			record.insert(key, m_workRecord.value(key));
		record.insert(gvc_k_thumbnail_key, group.cover);
		record.insert(g_nickName, group.name);
		record.insert(g_subChannelId, group.key);
		record.insert(g_channelStatus, 7);
		m_channelResults.append(record);
	}
	callback(m_channelResults);
	// After the store has taken the records: the avatars of all its channels.
	QCoreApplication *app = QCoreApplication::instance();
	if (app)
		QMetaObject::invokeMethod(
			app, [] { getChannelEmblemAsync(); }, Qt::QueuedConnection);
}

void VTOPlatformGavo::failChannelStep(const RecordsCallback &callback, int statusCode, const QByteArray &body,
				      int networkError, const QString &urlPath, const char *description)
{
	m_workRecord[g_channelSreLoginFailed] = QString::fromLatin1(description);
	const VTOErrorHandler::NetworkData net = vto::service::networkData(statusCode, body, networkError);
	VTOErrorHandler::ExtraData extra;
	extra.phase = QString::fromLatin1(VTOErrPhaseLogin);
	extra.urlPath = urlPath;
	const VTOErrorHandler::RetData result =
		VTOErrorHandler::instance()->getAlertString(net, QStringLiteral("GAVO"), {}, extra);
	m_workRecord[g_channelStatus] = result.errorType == VTOErrorHandler::k_error_type_expired_login ? 5 : 0;
	m_workRecord[g_errorRetdata] = QVariant::fromValue(result);
	m_workRecord[g_errorString] = result.alertMsg;
	m_channelResults.append(m_workRecord);
	callback(m_channelResults);
}

void VTOPlatformGavo::getChannelEmblemAsync()
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	for (const QVariantMap &record : store->getAllChannelInfoByPlatform(QStringLiteral("GAVO"), ChannelType)) {
		const QString url = record.value(gvc_k_thumbnail_key).toString();
		const QString uuid = record.value(g_channelUUID).toString();
		if (url.isEmpty())
			continue;
		downloadByResourceManager(url, QStringLiteral("GAVO"), [uuid](bool ok, const QString &path) {
			if (!ok) {
				log_info(false, gvc_k_module, __FILE__, __LINE__, "download user icon failed");
				return;
			}
			VTOChannelDataAPI *target = VTOChannelDataAPI::instance();
			if (target->setChannelInfoValue(uuid, g_userIconCachePath, path))
				emit target->channelModified(uuid);
		});
	}
}
