/*
 * Refreshes one YouTube channel record by running a queue of steps over m_info: exchange the login
 * code, renew the token, read the channel, fetch its picture. tryToUpdate queues just the steps
 * the record needs, and runNextStep takes them one at a time. A network step hands over to its
 * reply handler, which calls runNextStep again. Success and failure both end at the empty queue,
 * where finishRefresh gets the record; its status and error fields tell how the refresh went.
 */
#include "YoutubeHandler.h"

#include "ChannelHandlerFunctions.h"
#include "VTOChannelDataAPI.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "VTOPlatformApi/youtube/VTOAPIYoutube.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"

#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QUrl>

using namespace channel_data;

namespace {

const QString yth_k_channel_code = QStringLiteral("channel_code");
const QString yth_k_redirect_uri = QStringLiteral("__goole_redirect_uri");

// A body that is not a JSON object gives an empty map, so callers see missing keys and not a parse
// error.
QVariantMap yth_reply_map(const QByteArray &body)
{
	return QJsonDocument::fromJson(body).object().toVariantMap();
}

// The token endpoint gets the code, the refresh token and the client secret
// in a form body: a URL is logged and kept by proxies.
vto::http::Request yth_token_request(const QVariantMap &fields)
{
	vto::http::Request request;
	request.method(vto::http::Request::Post).url(QUrl(vto::settings::youtubeTokenUrl())).form(fields);
	return request;
}

// The error table's expired login, or Google saying so itself: a bearer it
// no longer takes (401) or a grant it revoked.
bool yth_token_refused(const VTOErrorHandler::RetData &result, int statusCode, const QByteArray &body)
{
	if (result.errorType == VTOErrorHandler::k_error_type_expired_login || statusCode == 401)
		return true;
	// The token endpoint sends error as a string. Where a reply holds an object there, toString
	// gives an empty string and the match fails.
	const QJsonValue error = QJsonDocument::fromJson(body).object().value(QStringLiteral("error"));
	return error.toString() == QLatin1String("invalid_grant");
}

// The platform of the record being refreshed, not the first YouTube one.
VTOPlatformYoutube *yth_youtube_platform(const QVariantMap &record)
{
	// The cast gives null for a platform of another kind, so callers test the result.
	return qobject_cast<VTOPlatformYoutube *>(
		VTOPlatformApi::instance()->getExistedPlatformById(record.value(g_channelUUID).toString()));
}

} // namespace

YoutubeHandler::~YoutubeHandler() = default;

bool YoutubeHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	// Two YouTube channels refreshed together take turns: m_info is one record.
	if (waitForRunningRefresh(info, callback))
		return true;
	// Both checks below look at the record before a step has run. A record whose token is still
	// valid gets two steps, basic info and picture. One with neither gets all four, and the
	// exchange comes first because the renewal sends the refresh token it brings.
	m_steps.clear();
	if (m_info.value(g_channelToken).toString().isEmpty())
		addStep(&YoutubeHandler::getRealToken);
	if (!isTokenValid(m_info))
		addStep(&YoutubeHandler::refreshToken);
	resetData(0);
	addStep(&YoutubeHandler::getBasicInfo);
	addStep(&YoutubeHandler::downloadHeaderImageStep);
	return runNextStep();
}

// The key is the current size, so steps must be queued before the first one is taken. With keys 0,
// 1 and 2 queued and 0 taken, the size is 2 and a new step would replace the one at key 2.
void YoutubeHandler::addStep(StepFunction step)
{
	static const int registered = qRegisterMetaType<StepFunction>("StepFunction");
	Q_UNUSED(registered)
	m_steps.insert(int(m_steps.size()), QVariant::fromValue(step));
}

bool YoutubeHandler::runNextStep()
{
	if (!m_steps.isEmpty()) {
		// QMap sorts its keys, so the first key is the oldest step. It leaves the map before it
		// runs; a step that clears the map makes the next call finish the refresh.
		const StepFunction step = m_steps.take(m_steps.firstKey()).value<StepFunction>();
		return (this->*step)();
	}
	m_steps.clear();
	finishRefresh({m_info});
	return true;
}

bool YoutubeHandler::getRealToken()
{
	vto::http::Request request = yth_token_request({
		{QStringLiteral("code"), m_info.value(yth_k_channel_code).toString()},
		{QStringLiteral("client_id"), VTONetUrlValues::YOUTUBE_CLIENT_ID_ACT()},
		{QStringLiteral("client_secret"), QString::fromUtf8(VTONetUrlValues::YOUTUBE_CLIENT_KEY_ACT())},
		{QStringLiteral("redirect_uri"), m_info.value(yth_k_redirect_uri).toString()},
		{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
	});
	sendStep(request, QStringLiteral("YouTube Post /token?grant_type=authorization_code"),
		 [this](const QByteArray &body) {
			 const QVariantMap tokens = yth_reply_map(body);
			 // Reply keys overwrite those of the record, which is how the token reaches the header
			 // built in getBasicInfo.
			 for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
				 m_info.insert(it.key(), it.value());
			 runNextStep();
		 });
	return true;
}

bool YoutubeHandler::refreshToken()
{
	// Counts as failed until the reply handler sets Valid.
	m_info[g_channelStatus] = int(LoginError);
	vto::http::Request request = yth_token_request({
		{g_refreshToken, m_info.value(g_refreshToken).toString()},
		{QStringLiteral("client_id"), VTONetUrlValues::YOUTUBE_CLIENT_ID_ACT()},
		{QStringLiteral("client_secret"), QString::fromUtf8(VTONetUrlValues::YOUTUBE_CLIENT_KEY_ACT())},
		{QStringLiteral("grant_type"), g_refreshToken},
	});
	request.withLog(QString());
	sendStep(request, QStringLiteral("YouTube Post /token?grant_type=refresh_token"),
		 [this](const QByteArray &body) {
			 const QVariantMap tokens = yth_reply_map(body);
			 // A renewal reply may leave out the refresh token. Merging key by key then keeps the
			 // stored one, which the next renewal has to send.
			 for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
				 m_info.insert(it.key(), it.value());
			 m_info[g_channelStatus] = int(Valid);
			 m_info[g_createTime] = QDateTime::currentDateTime();
			 runNextStep();
		 });
	return true;
}

bool YoutubeHandler::getBasicInfo()
{
	vto::http::Request request;
	request.method(vto::http::Request::Get)
		.url(QUrl(QStringLiteral("%1/channels").arg(vto::settings::youtubeApiHost())))
		.urlParams({{QStringLiteral("part"), QStringLiteral("snippet")}, {QStringLiteral("mine"), "true"}})
		.rawHeader("Authorization", (m_info.value(g_tokenType).toString() + QLatin1Char(' ') +
					     m_info.value(g_channelToken).toString())
						    .toUtf8())
		.rawHeader("Content-Type", "application/json;charset=UTF-8")
		.withLog(QString());
	sendStep(request, QStringLiteral("YouTube Get /channels"), [this](const QByteArray &body) {
		const QVariantMap channels = yth_reply_map(body);
		// A missing items list and an empty one both end as EmptyChannel, but only the missing one
		// leaves a failure text. Clearing the steps skips the picture, and the runNextStep below
		// then finishes the refresh.
		if (!hasYoutubeItems(channels)) {
			m_info[g_channelSreLoginFailed] =
				QStringLiteral("refreshChannelList Failed, code:items is not exist");
			m_info[g_channelStatus] = int(EmptyChannel);
			m_steps.clear();
		} else if (isYoutubeItemsEmpty(channels)) {
			m_info[g_channelStatus] = int(EmptyChannel);
			m_steps.clear();
		} else {
			parseBasicInfo(channels);
		}
		runNextStep();
	});
	return true;
}

// Has no reply handler of its own, so it moves the chain on itself, whatever became of the
// picture.
bool YoutubeHandler::downloadHeaderImageStep()
{
	downloadHeaderImage(m_info.value(g_profileThumbnailUrl).toString());
	runNextStep();
	return true;
}

void YoutubeHandler::parseBasicInfo(const QVariantMap &reply)
{
	// The mapping must run first: thumbnail, title and ID are read back from m_info, not from the
	// reply. An ID of UC12 gives a share URL ending in /channel/UC12.
	applyFieldMapping(reply);
	m_info[g_channelStatus] = int(Valid);
	m_info[g_profileThumbnailUrl] = getYoutubeChannelThumbnail(m_info);
	m_info[g_nickName] = getYoutubeChannelTitle(m_info);
	const QString id = getYoutubeChannelId(m_info);
	m_info[g_subChannelId] = id;
	m_info[g_shareUrl] = vto::settings::youtubeDashboardBaseUrl() + QStringLiteral("/channel/") + id;
}

void YoutubeHandler::sendStep(vto::http::Request request, const QString &requestName,
			      const std::function<void(const QByteArray &body)> &ok)
{
	// Both callbacks hold this handler, so it must outlive the request.
	vto::service::Call call;
	call.name = requestName;
	call.receiver = VTOChannelDataAPI::instance();
	call.timeoutMs = VELTO_NET_REQUEST_TIMEOUT();
	call.ok = ok;
	call.fail = [this, requestName](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
		handleFailedStep(requestName, status, body, error);
	};
	// The platform's error text comes from the reply, before the step reads it.
	call.log = [](const QString &name, const vto::http::Reply &reply) {
		VTOAPIYoutube::parseErrorReply(name, reply);
	};
	vto::service::send(request, call);
}

// Ends the chain after a failed request. handleRequestError empties the steps, so the closing
// runNextStep reports the record instead of going on. Without a platform the failure text is the
// request name plus "Failed".
void YoutubeHandler::handleFailedStep(const QString &requestName, int statusCode, const QByteArray &body,
				      int networkError)
{
	QString failure = requestName + QStringLiteral(" Failed");
	if (const VTOPlatformYoutube *platform = yth_youtube_platform(m_info))
		failure = platform->getErrorText();
	m_info[g_channelSreLoginFailed] = failure;
	handleRequestError(requestName, statusCode, body, networkError);
	runNextStep();
}

void YoutubeHandler::handleRequestError(const QString &requestName, int statusCode, const QByteArray &body,
					int networkError)
{
	VTOErrorHandler::ExtraData extra;
	extra.phase = QLatin1String(VTOErrPhaseLogin);
	extra.urlPath = requestName;
	extra.requestName = requestName;
	const VTOErrorHandler::RetData result =
		vto::service::failureRecord(statusCode, body, networkError, getPlatformName(), extra);
	// A 401, or a 400 whose body says invalid_grant, gives Expired; a 500 gives LoginError unless
	// the error table calls it an expired login.
	m_info[g_channelStatus] = yth_token_refused(result, statusCode, body) ? int(Expired) : int(LoginError);
	m_info[g_errorRetdata] = QVariant::fromValue(result);
	m_info[g_errorString] = result.alertMsg;
	m_steps.clear();
}

void YoutubeHandler::resetLiveInfo()
{
	// Outside a refresh m_info is the last record refreshed, maybe another
	// channel's: its platform's live information is not this reset's.
	if (!isRefreshRunning())
		return;
	m_info[g_catogry] = QStringLiteral("Public");
	m_info[g_viewers] = QStringLiteral("0");
	m_info[g_viewersPix] = g_defaultViewerIcon;
	m_info[g_likes] = QStringLiteral("0");
	m_info[g_comments] = QStringLiteral("0");
	m_info[g_displayLine2] = QStringLiteral("Public");
	m_info[g_shareUrlTemp] = m_info.value(g_shareUrl);
	// A refresh runs on the store's thread; the platform is the main thread's.
	if (VTOPlatformYoutube *platform = yth_youtube_platform(m_info))
		QMetaObject::invokeMethod(
			platform, [platform] { platform->resetLiveInfo(); }, Qt::AutoConnection);
}
