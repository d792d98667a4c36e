#include "VTOAPIFacebook.h"

#include "VTOPlatformFacebook.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "log/log-wrappers.hpp"
#include "main/VTOApp.h"
#include "main/VTOMainView.h"

#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libbasekit/basekit-files.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

namespace {

constexpr const char *k_fb_module = "VTOLiveInfoFacebook";
const QString k_fb_platform = QStringLiteral("Facebook");
constexpr int k_fb_code_reply_not_usable = 10515;

using Request = vto::http::Request;
using Reply = vto::http::Reply;

QPointer<VTOAPIFacebook> &fb_instance()
{
	static QPointer<VTOAPIFacebook> client;
	return client;
}

VTOPlatformFacebook *fb_platform()
{
	return VTOPlatformApi::instance()->getPlatformFacebook();
}

QString fb_user_token()
{
	const VTOPlatformFacebook *platform = fb_platform();
	return platform ? platform->getUserAccessToken() : QString();
}

QString fb_item_token()
{
	const VTOPlatformFacebook *platform = fb_platform();
	return platform ? platform->getItemAccessToken() : QString();
}

// A string as it is, a number in %g form, a bool as "true" or "false";
// anything else as the empty text.
QString fb_string_value(const QJsonValue &value)
{
	switch (value.type()) {
	case QJsonValue::String:
		return value.toString();
	case QJsonValue::Double:
		return QString::asprintf("%g", value.toDouble());
	case QJsonValue::Bool:
		return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
	default:
		return {};
	}
}

// The picture address the Graph API nests under "picture" and "data".
QString fb_picture_url(const QJsonObject &object)
{
	const std::optional<QJsonValue> url = vto_find_attr(object, QStringLiteral("url"));
	return url ? fb_string_value(*url) : QString();
}

QList<QJsonObject> fb_data_elements(const QJsonObject &object)
{
	QList<QJsonObject> elements;
	for (const QJsonValue &value : object.value(QStringLiteral("data")).toArray())
		elements.append(value.toObject());
	return elements;
}

// Whether path names a file inside folder, both as the file system resolves
// them (links and ".." followed).
bool fb_lies_inside(const QString &path, const QString &folder)
{
	if (folder.isEmpty())
		return false;
	const QString file = QFileInfo(path).canonicalFilePath();
	const QString root = QFileInfo(folder).canonicalFilePath();
	return !file.isEmpty() && !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

// The old avatar goes only when it is one of our cached copies: the path
// comes from the stored channel record.
void fb_drop_old_avatar(const QString &path)
{
	if (path.isEmpty())
		return;
	if (!fb_lies_inside(path, getTmpCacheDir()) && !fb_lies_inside(path, getChannelCacheDir())) {
		log_info(false, k_fb_module, __FILE__, __LINE__,
			 "the old avatar lies outside the image cache; kept: %s",
			 QFileInfo(path).fileName().toUtf8().constData());
		return;
	}
	QFile::remove(QFileInfo(path).canonicalFilePath());
}

// A failure must never read as success to a caller that checks veltoCode.
VTOErrorHandler::RetData fb_failure(VTOErrorHandler::RetData data)
{
	if (data.errorCode != VTOErrorHandler::k_no_error_code)
		data.veltoCode = data.errorCode;
	else if (data.veltoCode == 0)
		data.veltoCode = VTOErrorHandler::k_no_error_code;
	return data;
}

// A request of the operations: the library's exclusion option 0; the frame adds the rest.
Request fb_request(const QString &path)
{
	Request request(Request::ExcludeNothing);
	request.url(QUrl(VTOAPIFacebook::graphUrl(path)));
	return request;
}

} // namespace

VTOAPIFacebook *VTOAPIFacebook::instance()
{
	QPointer<VTOAPIFacebook> &client = fb_instance();
	if (!client) {
		auto *created = new VTOAPIFacebook;
		if (QCoreApplication *app = QCoreApplication::instance()) {
			created->moveToThread(app->thread());
			QObject::connect(app, &QCoreApplication::aboutToQuit, created, [] {
				delete fb_instance().data();
				fb_instance() = nullptr;
			});
		}
		client = created;
	}
	return client.data();
}

VTOAPIFacebook::~VTOAPIFacebook() = default;

const char *VTOAPIFacebook::getApiName(VTOAPI api)
{
	const char *key = QMetaEnum::fromType<VTOAPI>().valueToKey(api);
	return key ? key : "";
}

QString VTOAPIFacebook::graphUrl(const QString &path)
{
	return VTONetUrlValues::CHANNEL_FACEBOOK_GRAPH_URL_ACT() + path;
}

bool VTOAPIFacebook::isCurrent(VTOAPI api, quint64 serial) const
{
	const auto it = m_pendingRequests.find(api);
	return it != m_pendingRequests.end() && it->second.serial == serial;
}

void VTOAPIFacebook::startRequestApi(VTOAPI api, const Request &request, const SucceedHandler &onSucceed,
				     const FailHandler &onFail)
{
	if (const auto older = m_pendingRequests.find(api); older != m_pendingRequests.end()) {
		const Request replaced = older->second.request;
		m_pendingRequests.erase(older);
		replaced.abort();
	}
	const quint64 serial = m_nextSerial++;
	Request sent = request;
	QObject *receiver = nullptr;
	if (const VTOPlatformFacebook *platform = fb_platform())
		receiver = platform->getLiveInfoDialog();
	if (!receiver)
		receiver = VTOApp::getMainView();
	if (receiver)
		sent.receiver(receiver);
	const QPointer<VTOAPIFacebook> client(this);
	const QString originalPath = request.originalUrl().path(QUrl::FullyDecoded);
	sent.id(k_fb_platform)
		.timeout(VELTO_NET_REQUEST_TIMEOUT())
		.withLog(QString())
		.workInMainThread()
		.okResult([client, api, serial, onSucceed, onFail, originalPath](const Reply &reply) {
			if (vto_get_app_exiting() || !client || !client->isCurrent(api, serial))
				return;
			const QJsonDocument document = QJsonDocument::fromJson(reply.data());
			if (!document.isObject()) {
				log_error(false, k_fb_module, __FILE__, __LINE__, "VTOAPIFacebook %s is not object",
					  getApiName(api));
				client->m_pendingRequests.erase(api);
				onFail(makeCodeRetData(k_fb_code_reply_not_usable, originalPath));
				return;
			}
			client->m_pendingRequests.erase(api);
			onSucceed(document.object());
		})
		.failResult([client, api, serial, onFail](const Reply &reply) {
			if (vto_get_app_exiting() || reply.isAborted() || !client || !client->isCurrent(api, serial))
				return;
			client->m_pendingRequests.erase(api);
			onFail(makeFailRetData(api, reply.statusCode(), reply.data(), reply.error()));
		});
	vto::http::request(sent);
	m_pendingRequests[api] = Pending{serial, sent};
}

VTOErrorHandler::RetData VTOAPIFacebook::makeFailRetData(VTOAPI api, int statusCode, const QByteArray &body,
							 QNetworkReply::NetworkError networkError)
{
	QString requestType;
	if (api == VTOAPIStartTimelineLiving || api == VTOAPIStartGroupLiving || api == VTOAPIStartPageLiving)
		requestType = QStringLiteral("StartLiving");
	else if (api == VTOAPIUpdateFacebookLiving)
		requestType = QStringLiteral("UpdatLiving");
	VTOErrorHandler::ExtraData extra;
	extra.urlPath = QString::fromLatin1(getApiName(api));
	extra.extraValues.insert(QStringLiteral("requestType"), requestType);
	VTOErrorHandler::NetworkData net;
	net.statusCode = statusCode;
	net.networkError = int(networkError);
	net.body = body;
	return fb_failure(VTOErrorHandler::instance()->getAlertString(
		net, k_fb_platform, QString::fromLatin1(VTOErrCustomKey_UpdateLiveInfoFailedNoService), extra));
}

VTOErrorHandler::RetData VTOAPIFacebook::makeCodeRetData(int veltoCode, const QString &url)
{
	VTOErrorHandler::ExtraData extra;
	extra.urlPath = url;
	return fb_failure(VTOErrorHandler::instance()->getAlertStringByVeltoCode(veltoCode, k_fb_platform, {}, extra));
}

void VTOAPIFacebook::printRequestStartLog(VTOAPI api, const QString &url, const QString &content) const
{
	const QByteArray address = url.toUtf8();
	if (content.isEmpty())
		log_info(false, k_fb_module, __FILE__, __LINE__, "VTOAPIFacebook %s start request url : %s",
			 getApiName(api), address.constData());
	else
		log_info(false, k_fb_module, __FILE__, __LINE__, "VTOAPIFacebook %s start request url : %s, %s",
			 getApiName(api), address.constData(), content.toUtf8().constData());
}

void VTOAPIFacebook::printRequestSuccessLog(VTOAPI api, const QString &content) const
{
	if (content.isEmpty())
		log_info(false, k_fb_module, __FILE__, __LINE__, "VTOAPIFacebook %s request success", getApiName(api));
	else
		log_info(false, k_fb_module, __FILE__, __LINE__, "VTOAPIFacebook %s request success, %s",
			 getApiName(api), content.toUtf8().constData());
}

void VTOAPIFacebook::downloadImage(const QString &url, QString &path)
{
	path.clear();
	if (url.isEmpty())
		return;
	const auto [ok, file] = VTOAPICommon::downloadImageSync(this, url);
	if (ok)
		path = file;
}

void VTOAPIFacebook::getLongLiveUserAccessToken(const TokenCallback &callback)
{
	const VTOAPI api = VTOAPIGetLongLiveUserAccessToken;
	// The secret and the user's token travel in the body of a POST: a query
	// ends up in server and proxy logs.
	Request request = fb_request(QStringLiteral("oauth/access_token"));
	request.method(Request::Post)
		.form(QVariantMap{
			{QStringLiteral("client_id"), VTONetUrlValues::CHANNEL_FACEBOOK_CLIENT_ID_ACT()},
			{QStringLiteral("client_secret"),
			 QString::fromUtf8(VTONetUrlValues::CHANNEL_FACEBOOK_SECRET_ACT())},
			{QStringLiteral("grant_type"), QStringLiteral("fb_exchange_token")},
			{QStringLiteral("fb_exchange_token"), fb_user_token()},
		});
	printRequestStartLog(api, request.originalUrl().toString());
	const auto onFail = [callback](const RetData &data) { callback(data, QString()); };
	if (!isSafeUrlForSecrets(request.originalUrl())) {
		log_error(false, k_fb_module, __FILE__, __LINE__,
			  "VTOAPIFacebook %s not sent, the Graph address is neither https nor this machine",
			  getApiName(api));
		const QPointer<VTOAPIFacebook> client(this);
		QMetaObject::invokeMethod(
			this,
			[client, onFail, api] {
				if (!vto_get_app_exiting() && client)
					onFail(makeFailRetData(api, 0, {}, QNetworkReply::ProtocolUnknownError));
			},
			Qt::QueuedConnection);
		return;
	}
	const QPointer<VTOAPIFacebook> client(this);
	startRequestApi(
		api, request,
		[client, api, callback](const QJsonObject &object) {
			const QString token = fb_string_value(object.value(QStringLiteral("access_token")));
			if (client)
				client->printRequestSuccessLog(api, QStringLiteral("get long time access token is %1")
									    .arg(token.isEmpty()
											 ? QStringLiteral("false")
											 : QStringLiteral("success")));
			if (token.isEmpty()) {
				callback(makeCodeRetData(k_fb_code_reply_not_usable, QStringLiteral("access_token")),
					 QString());
				return;
			}
			callback(RetData(), token);
		},
		onFail);
}

void VTOAPIFacebook::getUserInfo(const UserInfoCallback &callback)
{
	const VTOAPI api = VTOAPIGetUserInfo;
	Request request = fb_request(QStringLiteral("me"));
	request.urlParams(QVariantMap{{QStringLiteral("access_token"), fb_user_token()},
				      {QStringLiteral("fields"), QStringLiteral("name,picture.type(large)")}});
	printRequestStartLog(api, request.originalUrl().toString());
	const QPointer<VTOAPIFacebook> client(this);
	startRequestApi(
		api, request,
		[client, api, callback](const QJsonObject &object) {
			if (!client)
				return;
			const QString name = fb_string_value(object.value(QStringLiteral("name")));
			QString path;
			client->downloadImage(fb_picture_url(object), path);
			if (vto_get_app_exiting() || !client)
				return;
			if (!path.isEmpty()) {
				if (VTOPlatformFacebook *platform = fb_platform()) {
					const QString old = platform->getChannelInfoRef()
								    .value(channel_data::g_userIconCachePath)
								    .toString();
					if (old != path)
						fb_drop_old_avatar(old);
				}
			}
			const QString userId = fb_string_value(object.value(QStringLiteral("id")));
			client->printRequestSuccessLog(
				api, QStringLiteral("download the user avatar is succeed %1")
					     .arg(path.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")));
			callback(RetData(), name, path, userId);
		},
		[callback](const RetData &data) { callback(data, QString(), QString(), QString()); });
}

void VTOAPIFacebook::getFacebookItemUserInfo(const QString &itemId, const ItemInfoCallback &callback)
{
	const VTOAPI api = VTOAPIGetFacebookItemUserInfo;
	Request request = fb_request(itemId);
	request.urlParams(QVariantMap{{QStringLiteral("access_token"), fb_item_token()},
				      {QStringLiteral("fields"), QStringLiteral("name,picture.type(large)")}});
	printRequestStartLog(api, request.originalUrl().toString());
	const QPointer<VTOAPIFacebook> client(this);
	startRequestApi(
		api, request,
		[client, api, callback](const QJsonObject &object) {
			if (!client)
				return;
			const QString name = fb_string_value(object.value(QStringLiteral("name")));
			QString path;
			client->downloadImage(fb_picture_url(object), path);
			if (vto_get_app_exiting() || !client)
				return;
			client->printRequestSuccessLog(api, QStringLiteral("title: %1, download image is succeed: %2")
								    .arg(name)
								    .arg(path.isEmpty() ? 0 : 1));
			callback(RetData(), name, path);
		},
		[callback](const RetData &data) { callback(data, QString(), QString()); });
}

void VTOAPIFacebook::getMyGroupListRequest(const GroupListCallback &callback)
{
	const VTOAPI api = VTOAPIGetMyGroupListRequest;
	Request request = fb_request(QStringLiteral("me/groups"));
	request.urlParams(QVariantMap{{QStringLiteral("access_token"), fb_user_token()},
				      {QStringLiteral("fields"), QStringLiteral("name,picture")}});
	printRequestStartLog(api, request.originalUrl().toString());
	const QPointer<VTOAPIFacebook> client(this);
	startRequestApi(
		api, request,
		[client, api, callback](const QJsonObject &object) {
			QList<FacebookGroupInfo> groups;
			for (const QJsonObject &element : fb_data_elements(object))
				groups.append({fb_string_value(element.value(QStringLiteral("id"))),
					       fb_string_value(element.value(QStringLiteral("name"))),
					       fb_picture_url(element)});
			if (client)
				client->printRequestSuccessLog(
					api, QStringLiteral("get my group count is %1").arg(groups.size()));
			callback(RetData(), groups);
		},
		[callback](const RetData &data) { callback(data, {}); });
}

void VTOAPIFacebook::getMyPageListRequest(const PageListCallback &callback)
{
	const VTOAPI api = VTOAPIGetMyPageListRequest;
	Request request = fb_request(QStringLiteral("me/accounts"));
	request.urlParams(QVariantMap{{QStringLiteral("access_token"), fb_user_token()}});
	printRequestStartLog(api, request.originalUrl().toString());
	const QPointer<VTOAPIFacebook> client(this);
	startRequestApi(
		api, request,
		[client, api, callback](const QJsonObject &object) {
			QList<FacebookPageInfo> pages;
			for (const QJsonObject &element : fb_data_elements(object))
				pages.append({fb_string_value(element.value(QStringLiteral("id"))),
					      fb_string_value(element.value(QStringLiteral("name"))),
					      fb_string_value(element.value(QStringLiteral("access_token")))});
			if (client)
				client->printRequestSuccessLog(
					api, QStringLiteral("get my page count is %1").arg(pages.size()));
			callback(RetData(), pages);
		},
		[callback](const RetData &data) { callback(data, {}); });
}

void VTOAPIFacebook::searchGameTagListByKeyword(const GameListCallback &callback, const QString &keyword)
{
	const VTOAPI api = VTOAPIGetMyGameListRequest;
	Request request = fb_request(QStringLiteral("search"));
	request.urlParams(QVariantMap{{QStringLiteral("access_token"), fb_user_token()},
				      {QStringLiteral("type"), QStringLiteral("game")},
				      {QStringLiteral("q"), keyword}});
	printRequestStartLog(api, request.originalUrl().toString());
	const QPointer<VTOAPIFacebook> client(this);
	startRequestApi(
		api, request,
		[client, api, callback](const QJsonObject &object) {
			QList<FacebookGameInfo> games;
			for (const QJsonObject &element : fb_data_elements(object))
				games.append({fb_string_value(element.value(QStringLiteral("id"))),
					      fb_string_value(element.value(QStringLiteral("name")))});
			if (client)
				client->printRequestSuccessLog(
					api, QStringLiteral("get search game count is %1").arg(games.size()));
			callback(RetData(), games);
		},
		[callback](const RetData &data) { callback(data, {}); });
}
