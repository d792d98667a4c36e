/*
 * Sends a Facebook channel's Graph requests and hands the outcome to a callback, as a RetData
 * record plus the values read from the reply. Reads are built in getGraph; they, the token
 * exchange and the start and update of a live go through startRequestApi, which keeps the requests
 * in flight in a table by channel and kind and lets a newer one replace an older.
 * stopFacebookLiving stays out of that table. The calls that check a permission first may open a
 * browser view before their list request goes out. Callbacks come later, and not at all once the
 * application exits.
 */
#include "VTOAPIFacebook.h"

#include "VTOPlatformFacebook.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "log/log-wrappers.hpp"
#include "main/VTOApp.h"
#include "main/VTOMainView.h"

#include <host-api/login-view.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libbasekit/basekit-files.h>
#include <libbasekit/basekit.h>
#include <libbasekit/url-safety.h>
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
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>
#include <QWidget>

namespace {

constexpr const char *k_fb_module = "VTOLiveInfoFacebook";
const QString k_fb_platform = QStringLiteral("Facebook");
// Given to makeCodeRetData when a request went through but its body is no JSON object or lacks a
// value the caller cannot do without.
constexpr int k_fb_code_reply_not_usable = 10515;
// The result of a permission check whose browser view did not end in an accepted redirect.
constexpr int k_fb_code_permission_declined = 29000;
const QString k_fb_live_fields = QStringLiteral("embed_html,secure_stream_url,video");
const QString k_fb_oauth_path = QStringLiteral("/v18.0/dialog/oauth");

using Request = vto::http::Request;
using Reply = vto::http::Reply;

// The one place the client's pointer lives, shared by instance() and the quit handler. A QPointer
// turns null by itself when the client is deleted, so neither of them can see a dangling address.
QPointer<VTOAPIFacebook> &fb_instance()
{
	static QPointer<VTOAPIFacebook> client;
	return client;
}

// The tokens of the channel a request works for; none without a channel.
QString fb_user_token(const VTOPlatformFacebook *platform)
{
	return platform ? platform->getUserAccessToken() : QString();
}

// Goes with reading one item and with updating or ending a live video. The lists, the search, the
// permission check and the reading back of a live video use the user's token instead, and
// startLiving is handed its token by the caller.
QString fb_item_token(const VTOPlatformFacebook *platform)
{
	return platform ? platform->getItemAccessToken() : QString();
}

QString fb_text(const QJsonObject &object, const QString &key)
{
	return facebook_replies::text(object, key);
}

// Whether path names a file inside folder, both as the file system resolves
// them (links and ".." followed).
bool fb_lies_inside(const QString &path, const QString &folder)
{
	if (folder.isEmpty())
		return false;
	// canonicalFilePath() is empty for a path that does not exist, so a missing file or folder
	// counts as not inside.
	const QString file = QFileInfo(path).canonicalFilePath();
	const QString root = QFileInfo(folder).canonicalFilePath();
	// The added slash makes the folder name match whole: with the root "/cache/tmp",
	// "/cache/tmp/a.png" passes and "/cache/tmp2/a.png" does not.
	return !file.isEmpty() && !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

// The old avatar goes only when it is one of our cached copies: the path
// comes from the stored channel record.
void fb_drop_old_avatar(const QString &path)
{
	if (path.isEmpty())
		return;
	// An avatar that has already vanished also takes this branch, because its canonical path is
	// empty; nothing is removed then either.
	if (!fb_lies_inside(path, getTmpCacheDir()) && !fb_lies_inside(path, getChannelCacheDir())) {
		log_info(false, k_fb_module, __FILE__, __LINE__,
			 "the old avatar lies outside the image cache; kept: %s",
			 QFileInfo(path).fileName().toUtf8().constData());
		return;
	}
	// Removes the resolved path, the same one the check compared with the cache folders, so a link
	// is followed here just as it was there.
	QFile::remove(QFileInfo(path).canonicalFilePath());
}

// A failure must never read as success to a caller that checks veltoCode.
VTOErrorHandler::RetData fb_failure(VTOErrorHandler::RetData data)
{
	// A specific errorCode wins over veltoCode. Without one, a veltoCode that is already set
	// stays, so 10515 remains 10515, and just a 0 is replaced. Code further down takes veltoCode 0
	// as success, which is why the failure records made in this class pass through here.
	if (data.errorCode != VTOErrorHandler::k_no_error_code)
		data.veltoCode = data.errorCode;
	else if (data.veltoCode == 0)
		data.veltoCode = VTOErrorHandler::k_no_error_code;
	return data;
}

// Returns a copy, so a request is built from one state of the live information; without a channel
// the fields are those of a default-constructed record.
FacebookLivingInfo fb_living_info(const VTOPlatformFacebook *platform)
{
	return platform ? platform->getLivingInfoRef() : FacebookLivingInfo();
}

QString fb_or_empty(const QString &text)
{
	return text.isEmpty() ? QStringLiteral("empty") : text;
}

// An item of the redirect's answer, decoded: Facebook puts it in the
// fragment for a token answer and in the query otherwise. Null when absent.
QString fb_answer_item(const QString &address, const QString &name)
{
	const QUrl url(address);
	// The parts are split while still encoded and the value is decoded afterwards, so an encoded
	// "&" or "=" inside a value cannot split it: "granted_scopes=email%2Cpublish_video" gives
	// "email,publish_video". The query is looked at first and wins when both parts have the item.
	for (const QString &part : {url.query(QUrl::FullyEncoded), url.fragment(QUrl::FullyEncoded)}) {
		const QUrlQuery items(part);
		if (items.hasQueryItem(name))
			return items.queryItemValue(name, QUrl::FullyDecoded);
	}
	return QString();
}

// A request of the operations: the library's exclusion option 0; the frame adds the rest.
Request fb_request(const QString &path)
{
	Request request(Request::ExcludeNothing);
	request.url(QUrl(VTOAPIFacebook::graphUrl(path)));
	return request;
}

} // namespace

// Creates the client on first use. It belongs to no parent; the quit handler connected here
// deletes it.
VTOAPIFacebook *VTOAPIFacebook::instance()
{
	QPointer<VTOAPIFacebook> &client = fb_instance();
	if (!client) {
		auto *created = new VTOAPIFacebook;
		if (QCoreApplication *app = QCoreApplication::instance()) {
			// The first caller may be on another thread, while calls queued to the client need a
			// thread whose event loop runs for as long as the application does.
			created->moveToThread(app->thread());
			// The client is the context of the connection and is deleted inside its own handler.
			// The lambda therefore captures nothing and reaches the pointer through fb_instance().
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

// The name is the enumerator's own spelling, taken from Qt's meta-object data, so the pointer
// needs no freeing. A value outside the enum gives "" rather than null, which keeps the "%s" of
// the log lines valid.
const char *VTOAPIFacebook::getApiName(VTOAPI api)
{
	const char *key = QMetaEnum::fromType<VTOAPI>().valueToKey(api);
	return key ? key : "";
}

// Plain joining with no slash added: callers pass paths such as "me/groups", so the configured
// base has to end with the slash.
QString VTOAPIFacebook::graphUrl(const QString &path)
{
	return VTONetUrlValues::CHANNEL_FACEBOOK_GRAPH_URL_ACT() + path;
}

// Tells the answer of the request now in the table from that of one it replaced. If request 7 was
// replaced by 8 under the same key, an answer carrying 7 finds serial 8 and is not current.
bool VTOAPIFacebook::isCurrent(const PendingKey &key, quint64 serial) const
{
	const auto it = m_pendingRequests.find(key);
	return it != m_pendingRequests.end() && it->second.serial == serial;
}

// The common way out for requests of which just the latest per channel and kind matters. One of
// onSucceed and onFail runs when the answer is delivered; neither runs for a request that was
// replaced, whose dialog or main view is gone, or whose answer comes while the application exits.
// A caller must not wait for a callback without allowing for that.
void VTOAPIFacebook::startRequestApi(const VTOPlatformFacebook *platform, VTOAPI api, const Request &request,
				     const SucceedHandler &onSucceed, const FailHandler &onFail)
{
	// Another channel's request of the same kind is its own and goes on.
	const PendingKey key{platform, api};
	if (const auto older = m_pendingRequests.find(key); older != m_pendingRequests.end()) {
		// The request is copied out because erasing the entry destroys it. Erasing comes before
		// abort() so that a failure reported by the abort finds no current entry and does not
		// reach the old caller.
		const Request replaced = older->second.request;
		m_pendingRequests.erase(older);
		replaced.abort();
	}
	// Each request gets a number of its own, since the key alone is the same for the old and the
	// new request.
	const quint64 serial = m_nextSerial++;
	Request sent = request;
	// Neither a name nor a log is set, so the frame's default failure log writes nothing for these
	// requests; the failure reaches the caller through onFail.
	vto::service::Call call;
	if (platform)
		call.receiver = platform->getLiveInfoDialog();
	// Without a channel, or with no live-information dialog, the main view bounds the answer.
	// While a dialog is there, closing it for good ends the answers meant for it.
	if (!call.receiver)
		call.receiver = VTOApp::getMainView();
	// The frame drops the answers once the owner is gone, and that is what lets the two handlers
	// below capture the bare this.
	call.owner = this;
	call.timeoutMs = VELTO_NET_REQUEST_TIMEOUT();
	// Only the latest of a kind is answered: a replaced one was aborted and is
	// no longer current.
	const QString originalPath = request.originalUrl().path(QUrl::FullyDecoded);
	call.ok = [this, key, api, serial, onSucceed, onFail, originalPath](const QByteArray &body) {
		if (!isCurrent(key, serial))
			return;
		// The entry goes before the handler runs. The handler may start the same kind again, and
		// must neither abort its own finished request nor have the new entry erased afterwards.
		m_pendingRequests.erase(key);
		const QJsonDocument document = QJsonDocument::fromJson(body);
		if (!document.isObject()) {
			log_error(false, k_fb_module, __FILE__, __LINE__, "VTOAPIFacebook %s is not object",
				  getApiName(api));
			// The record carries the path of the request, without its query.
			onFail(makeCodeRetData(k_fb_code_reply_not_usable, originalPath));
			return;
		}
		onSucceed(document.object());
	};
	call.fail = [this, key, api, serial, onFail](int statusCode, const QByteArray &body,
						     QNetworkReply::NetworkError error) {
		if (!isCurrent(key, serial))
			return;
		// As in the success case, the entry is gone before the caller hears of the failure and can
		// retry at once.
		m_pendingRequests.erase(key);
		onFail(makeFailRetData(api, statusCode, body, error));
	};
	sent.id(k_fb_platform).withLog(QString());
	// Framing and sending are separate steps here because the framed request itself is kept in the
	// table, where the next one of its kind finds it to abort.
	vto::service::frame(sent, call);
	vto::service::send(sent);
	// isCurrent() accepts the answer from this line on, so the table relies on answers being
	// delivered after startRequestApi has stored the entry.
	m_pendingRequests[key] = Pending{serial, sent};
}

// Turns a network failure into the record shown to the user. It is static, so the queued and late
// handlers can call it without a client.
VTOErrorHandler::RetData VTOAPIFacebook::makeFailRetData(VTOAPI api, int statusCode, const QByteArray &body,
							 QNetworkReply::NetworkError networkError)
{
	// Stays empty for the kinds not named below; the item is handed to the error handler all the
	// same. The three ways to start a live share one type, so they share its messages.
	QString requestType;
	if (api == VTOAPIStartTimelineLiving || api == VTOAPIStartGroupLiving || api == VTOAPIStartPageLiving)
		requestType = QStringLiteral("StartLiving");
	else if (api == VTOAPIUpdateFacebookLiving)
		requestType = QStringLiteral("UpdatLiving");
	VTOErrorHandler::ExtraData extra;
	extra.urlPath = QString::fromLatin1(getApiName(api));
	extra.extraValues.insert(QStringLiteral("requestType"), requestType);
	const VTOErrorHandler::NetworkData net = vto::service::networkData(statusCode, body, networkError);
	return fb_failure(VTOErrorHandler::instance()->getAlertString(
		net, k_fb_platform, QString::fromLatin1(VTOErrCustomKey_UpdateLiveInfoFailedNoService), extra));
}

// For failures found on this side rather than reported by the network. What goes in as url is just
// a label for the record: a request path, the name of the missing field, or the step that failed.
VTOErrorHandler::RetData VTOAPIFacebook::makeCodeRetData(int veltoCode, const QString &url)
{
	VTOErrorHandler::ExtraData extra;
	extra.urlPath = url;
	return fb_failure(VTOErrorHandler::instance()->getAlertStringByVeltoCode(veltoCode, k_fb_platform, {}, extra));
}

// Sets no method and puts the parameters in the query; the answer follows the rules of
// startRequestApi, replacement included.
void VTOAPIFacebook::getGraph(const VTOPlatformFacebook *platform, VTOAPI api, const QString &path,
			      const QVariantMap &params, const SucceedHandler &onSucceed, const FailHandler &onFail)
{
	Request request = fb_request(path);
	request.urlParams(params);
	printRequestStartLog(api, request.originalUrl().toString());
	startRequestApi(platform, api, request, onSucceed, onFail);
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
	// Cleared first, so an empty path afterwards means there is no image, whether the address was
	// empty or the download failed.
	path.clear();
	if (url.isEmpty())
		return;
	const auto [ok, file] = VTOAPICommon::downloadImageSync(this, url);
	if (ok)
		path = file;
}

void VTOAPIFacebook::getLongLiveUserAccessToken(const VTOPlatformFacebook *platform, const TokenCallback &callback)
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
			{QStringLiteral("fb_exchange_token"), fb_user_token(platform)},
		});
	printRequestStartLog(api, request.originalUrl().toString());
	// Used both by the early exit below and by startRequestApi, so a failure looks the same to the
	// caller either way: a record and an empty token.
	const auto onFail = [callback](const RetData &data) { callback(data, QString()); };
	// Checked before startRequestApi, so a refused exchange neither leaves this function nor
	// aborts an earlier one that is still in flight.
	if (!vto_is_safe_for_secrets(request.originalUrl())) {
		log_error(false, k_fb_module, __FILE__, __LINE__,
			  "VTOAPIFacebook %s not sent, the Graph address is neither https nor this machine",
			  getApiName(api));
		const QPointer<VTOAPIFacebook> client(this);
		// Queued, so the callback runs after this function has returned, as it would with a real
		// answer. Status 0 says that no server replied.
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
		platform, api, request,
		[client, api, callback](const QJsonObject &object) {
			const QString token = fb_text(object, QStringLiteral("access_token"));
			if (client)
				client->printRequestSuccessLog(api, QStringLiteral("get long time access token is %1")
									    .arg(token.isEmpty()
											 ? QStringLiteral("false")
											 : QStringLiteral("success")));
			// A reply that is a valid object but has no token is turned into a failure, so a
			// success record is never paired with an empty token.
			if (token.isEmpty()) {
				callback(makeCodeRetData(k_fb_code_reply_not_usable, QStringLiteral("access_token")),
					 QString());
				return;
			}
			callback(RetData(), token);
		},
		onFail);
}

// Reads what the user and item replies have in common and waits for the picture. False means the
// caller must return without its callback; true also promises that client is still set, so callers
// use it without another test. A failed download is no reason for false: it shows as an empty
// path.
bool VTOAPIFacebook::nameAndPicture(const QPointer<VTOAPIFacebook> &client, const QJsonObject &object, QString &name,
				    QString &path)
{
	if (!client)
		return false;
	name = fb_text(object, QStringLiteral("name"));
	client->downloadImage(facebook_replies::pictureUrl(object), path);
	// Tested again because the download takes time, during which the client may have been deleted
	// or the exit begun.
	return !vto_get_app_exiting() && client;
}

void VTOAPIFacebook::getUserInfo(const VTOPlatformFacebook *platform, const UserInfoCallback &callback)
{
	const VTOAPI api = VTOAPIGetUserInfo;
	const QPointer<VTOAPIFacebook> client(this);
	// The channel may be removed while the request or the download runs; the old avatar is then
	// left alone.
	const QPointer<const VTOPlatformFacebook> owner(platform);
	getGraph(
		platform, api, QStringLiteral("me"),
		QVariantMap{{QStringLiteral("access_token"), fb_user_token(platform)},
			    {QStringLiteral("fields"), QStringLiteral("name,picture.type(large)")}},
		[client, owner, api, callback](const QJsonObject &object) {
			QString name, path;
			if (!nameAndPicture(client, object, name, path))
				return;
			// The old copy goes only when a new one has arrived, so a failed download leaves the
			// channel with the avatar it had. The record is read before the callback tells the
			// caller the new path, so it still names the old one.
			if (!path.isEmpty()) {
				if (const VTOPlatformFacebook *platform = owner.data()) {
					const QString old = platform->getChannelInfoRef()
								    .value(channel_data::g_userIconCachePath)
								    .toString();
					// When the download reused the same file name, the old path is the new avatar,
					// and removing it would lose the picture just fetched.
					if (old != path)
						fb_drop_old_avatar(old);
				}
			}
			const QString userId = fb_text(object, QStringLiteral("id"));
			client->printRequestSuccessLog(
				api, QStringLiteral("download the user avatar is succeed %1")
					     .arg(path.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")));
			// Success is reported even when path is empty: the name and the id are usable without
			// a picture.
			callback(RetData(), name, path, userId);
		},
		[callback](const RetData &data) { callback(data, QString(), QString(), QString()); });
}

void VTOAPIFacebook::getFacebookItemUserInfo(const VTOPlatformFacebook *platform, const QString &itemId,
					     const ItemInfoCallback &callback)
{
	const VTOAPI api = VTOAPIGetFacebookItemUserInfo;
	const QPointer<VTOAPIFacebook> client(this);
	getGraph(
		platform, api, itemId,
		QVariantMap{{QStringLiteral("access_token"), fb_item_token(platform)},
			    {QStringLiteral("fields"), QStringLiteral("name,picture.type(large)")}},
		[client, api, callback](const QJsonObject &object) {
			QString name, path;
			if (!nameAndPicture(client, object, name, path))
				return;
			client->printRequestSuccessLog(api, QStringLiteral("title: %1, download image is succeed: %2")
								    .arg(name)
								    .arg(path.isEmpty() ? 0 : 1));
			callback(RetData(), name, path);
		},
		[callback](const RetData &data) { callback(data, QString(), QString()); });
}

// An account without groups is a success with an empty list, and a failure has an empty list too,
// so callers have to look at the record to tell them apart.
void VTOAPIFacebook::getMyGroupListRequest(const VTOPlatformFacebook *platform, const GroupListCallback &callback)
{
	const VTOAPI api = VTOAPIGetMyGroupListRequest;
	const QPointer<VTOAPIFacebook> client(this);
	getGraph(
		platform, api, QStringLiteral("me/groups"),
		QVariantMap{{QStringLiteral("access_token"), fb_user_token(platform)},
			    {QStringLiteral("fields"), QStringLiteral("name,picture")}},
		[client, api, callback](const QJsonObject &object) {
			const QList<FacebookGroupInfo> groups = facebook_replies::groups(object);
			if (client)
				client->printRequestSuccessLog(
					api, QStringLiteral("get my group count is %1").arg(groups.size()));
			callback(RetData(), groups);
		},
		[callback](const RetData &data) { callback(data, {}); });
}

void VTOAPIFacebook::getMyPageListRequest(const VTOPlatformFacebook *platform, const PageListCallback &callback)
{
	const VTOAPI api = VTOAPIGetMyPageListRequest;
	const QPointer<VTOAPIFacebook> client(this);
	// No fields item is sent, so the Graph chooses which fields each page comes with.
	getGraph(
		platform, api, QStringLiteral("me/accounts"),
		QVariantMap{{QStringLiteral("access_token"), fb_user_token(platform)}},
		[client, api, callback](const QJsonObject &object) {
			const QList<FacebookPageInfo> pages = facebook_replies::pages(object);
			if (client)
				client->printRequestSuccessLog(
					api, QStringLiteral("get my page count is %1").arg(pages.size()));
			callback(RetData(), pages);
		},
		[callback](const RetData &data) { callback(data, {}); });
}

void VTOAPIFacebook::searchGameTagListByKeyword(const VTOPlatformFacebook *platform, const GameListCallback &callback,
						const QString &keyword)
{
	// One kind serves all keywords, so a new search replaces the one in flight: after "ab" and
	// then "abc", only the callback given with "abc" can run.
	const VTOAPI api = VTOAPIGetMyGameListRequest;
	const QPointer<VTOAPIFacebook> client(this);
	getGraph(
		platform, api, QStringLiteral("search"),
		QVariantMap{{QStringLiteral("access_token"), fb_user_token(platform)},
			    {QStringLiteral("type"), QStringLiteral("game")},
			    {QStringLiteral("q"), keyword}},
		[client, api, callback](const QJsonObject &object) {
			const QList<FacebookGameInfo> games = facebook_replies::games(object);
			if (client)
				client->printRequestSuccessLog(
					api, QStringLiteral("get search game count is %1").arg(games.size()));
			callback(RetData(), games);
		},
		[callback](const RetData &data) { callback(data, {}); });
}

// ---- Permissions ----

void VTOAPIFacebook::checkPermission(const VTOPlatformFacebook *platform, VTOAPI api, QStringList permissions,
				     const std::function<void(const VTOErrorHandler::RetData &)> &callback,
				     QWidget *parent)
{
	// The client is needed again after the answer, to judge it and open the browser view. If it is
	// gone by then, the callback does not run.
	const QPointer<VTOAPIFacebook> client(this);
	// The view's parent may go while the request is in flight.
	const QPointer<QWidget> parentWidget(parent);
	// The check runs under the kind it was given, which differs from that of the list request that
	// follows, so the two have separate entries in the table.
	getGraph(
		platform, api, QStringLiteral("me/permissions"),
		QVariantMap{{QStringLiteral("access_token"), fb_user_token(platform)}},
		[client, api, permissions, callback, parentWidget](const QJsonObject &object) {
			if (!client)
				return;
			const RetData result =
				client->checkPermissionResult(object, permissions, api, parentWidget.data());
			// The browser view ran an event loop: the application may be ending now.
			if (vto_get_app_exiting())
				return;
			callback(result);
		},
		callback);
}

// Decides from the reply whether the permissions are already granted, and otherwise asks for them
// in a browser view. The call returns once the view has closed, and a success record may stem from
// either route.
VTOErrorHandler::RetData VTOAPIFacebook::checkPermissionResult(QJsonObject object, QStringList permissions, VTOAPI api,
							       QWidget *parent)
{
	const facebook_replies::Permissions read = facebook_replies::permissions(object);
	const QStringList &all = read.all;
	const QStringList &granted = read.granted;
	const QSet<QString> grantedSet(granted.cbegin(), granted.cend());
	const QSet<QString> requestedSet(permissions.cbegin(), permissions.cend());
	const QByteArray grantedText = granted.join(QLatin1Char(',')).toUtf8();
	const QByteArray requestedText = permissions.join(QLatin1Char(',')).toUtf8();
	const QByteArray allText = all.join(QLatin1Char(',')).toUtf8();
	// The common names are counted against the length of the list, so permissions must not name
	// one twice. With "pages_show_list" granted and "business_management" also asked for, 1 of 2
	// is common and the browser view opens; an empty list passes at once. The set is copied
	// because intersect() changes it.
	if (QSet<QString>(grantedSet).intersect(requestedSet).size() == permissions.size()) {
		log_info(false, k_fb_module, __FILE__, __LINE__,
			 "VTOAPIFacebook %s Include requested permissions, authorized permissions: [%s], requested "
			 "permissions: [%s], all permissions: [%s]",
			 getApiName(api), grantedText.constData(), requestedText.constData(), allText.constData());
		return RetData();
	}
	// An accepted redirect is enough; the permissions are not fetched again. The granted list
	// logged below is therefore the one from before the view opened.
	if (goFacebookRequestPermission(permissions, parent)) {
		log_info(false, k_fb_module, __FILE__, __LINE__,
			 "VTOAPIFacebook %s Go to the Facebook window to re-authorize successfully, authorized "
			 "permissions: [%s], requested permissions: [%s], all permissions: [%s]",
			 getApiName(api), grantedText.constData(), requestedText.constData(), allText.constData());
		return RetData();
	}
	log_info(false, k_fb_module, __FILE__, __LINE__,
		 "VTOAPIFacebook %s Go to Facebook window to re-authorize failed", getApiName(api));
	return makeCodeRetData(k_fb_code_permission_declined, QStringLiteral("checkPermission"));
}

bool VTOAPIFacebook::goFacebookRequestPermission(const QStringList &permissions, QWidget *parent) const
{
	// A new value for each attempt; it goes into the address and must come back in the redirect,
	// which ties the answer to this view.
	const QString state = vto_oauth_random_state();
	// Every permission asked for, not only the missing ones.
	const QUrl url = getReauthorizeUrl(permissions.join(QLatin1Char(',')), state);
	const QString redirect = VTONetUrlValues::CHANNEL_FACEBOOK_REDIRECTURL_ACT();
	const QUrl expected(redirect);
	// Called with the addresses the view reaches. Continue leaves the view open, while the other
	// two results settle the attempt. The order matters: first whether it is the redirect at all,
	// then whether it carries this attempt's state, and the scopes last.
	const vto_result_checker check = [redirect, expected, state, permissions](QHash<QString, QVariant> &,
										  const QString &address,
										  const QMap<QString, QString> &) {
		// The log-in and consent pages on the way do not begin with the redirect address, so the
		// view simply goes on.
		if (!address.startsWith(redirect))
			return VTOResultCheckingContinue;
		if (!vto_is_oauth_redirect(QUrl(address), expected)) {
			log_warn(false, k_fb_module, __FILE__, __LINE__,
				 "VTOAPIFacebook re-authorization refused an address that only begins like the "
				 "redirect url");
			return VTOResultCheckingReject;
		}
		if (fb_answer_item(address, QStringLiteral("state")) != state) {
			log_warn(false, k_fb_module, __FILE__, __LINE__,
				 "VTOAPIFacebook re-authorization refused a redirect that does not carry its state");
			return VTOResultCheckingReject;
		}
		// A user who grants just some of the permissions is treated like one who refuses, since
		// the list request afterwards needs them all.
		return hasGrantedScopes(address, permissions) ? VTOResultCheckingAccept : VTOResultCheckingReject;
	};
	// The view wants a place for its results, but nothing is read from it: the checker has already
	// judged the redirect.
	QHash<QString, QVariant> result;
	return vto_browser_view(result, url, {}, k_fb_platform, check, parent, true);
}

QUrl VTOAPIFacebook::getReauthorizeUrl(const QString &scope, const QString &state)
{
	QUrl url(VTONetUrlValues::CHANNEL_FACEBOOK_DIALOG_HOST_ACT() + k_fb_oauth_path);
	QUrlQuery query;
	query.addQueryItem(QStringLiteral("client_id"), VTONetUrlValues::CHANNEL_FACEBOOK_CLIENT_ID_ACT());
	query.addQueryItem(QStringLiteral("redirect_uri"), VTONetUrlValues::CHANNEL_FACEBOOK_REDIRECTURL_ACT());
	// Makes the dialog ask again for permissions the user once declined; without it Facebook does
	// not offer those again.
	query.addQueryItem(QStringLiteral("auth_type"), QStringLiteral("rerequest"));
	// Makes the redirect carry the granted_scopes item, which hasGrantedScopes reads; with another
	// type there would be nothing to compare.
	query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("granted_scopes"));
	query.addQueryItem(QStringLiteral("scope"), scope);
	query.addQueryItem(QStringLiteral("state"), state);
	url.setQuery(query);
	return url;
}

bool VTOAPIFacebook::hasGrantedScopes(const QString &url, const QStringList &permissions)
{
	// Without this the loop below would find nothing missing and accept any redirect.
	if (permissions.isEmpty())
		return false;
	// Whole names: "publish_video" must not pass on "publish_video_x".
	const QStringList granted =
		fb_answer_item(url, QStringLiteral("granted_scopes")).split(QLatin1Char(','), Qt::SkipEmptyParts);
	// With "email,publish_video" granted, asking for "publish_video" passes, and asking for
	// "publish_video" and "pages_show_list" fails on the second. A redirect without the item gives
	// an empty list, so the first permission already fails.
	for (const QString &permission : permissions)
		if (!granted.contains(permission))
			return false;
	return true;
}

void VTOAPIFacebook::getMyGroupListRequestAndCheckPermission(const VTOPlatformFacebook *platform,
							     const GroupListCallback &callback, QWidget *parent)
{
	const QPointer<VTOAPIFacebook> client(this);
	// The view may stay open for a long time. If the channel is removed meanwhile, the list
	// request still goes out, with an empty token and the main view as its receiver.
	const QPointer<const VTOPlatformFacebook> owner(platform);
	checkPermission(
		platform, VTOAPICheckMyGroupListPermission, {QStringLiteral("publish_to_groups")},
		[client, owner, callback](const RetData &data) {
			// A failed or declined check ends the chain here: its own record goes to the caller,
			// and the list is not asked for.
			if (data.veltoCode != 0) {
				callback(data, {});
				return;
			}
			if (client)
				client->getMyGroupListRequest(owner.data(), callback);
		},
		parent);
}

void VTOAPIFacebook::getMyPageListRequestAndCheckPermission(const VTOPlatformFacebook *platform,
							    const PageListCallback &callback, QWidget *parent)
{
	const QPointer<VTOAPIFacebook> client(this);
	const QPointer<const VTOPlatformFacebook> owner(platform);
	// Both permissions have to be granted; one alone leads to the browser view, which then asks
	// for both.
	checkPermission(
		platform, VTOAPICheckMyPageListPermission,
		{QStringLiteral("pages_show_list"), QStringLiteral("business_management")},
		[client, owner, callback](const RetData &data) {
			if (data.veltoCode != 0) {
				callback(data, {});
				return;
			}
			if (client)
				client->getMyPageListRequest(owner.data(), callback);
		},
		parent);
}

// ---- The live video ----

void VTOAPIFacebook::startLiving(const VTOPlatformFacebook *platform, VTOAPI api, const QString &targetId,
				 const QString &privacy, const QString &accessToken,
				 const StartLivingCallback &callback)
{
	// Title, description and game come from the channel's live information, while target, privacy
	// and token are the caller's, as they depend on whether the live goes to a timeline, a group
	// or a page.
	const FacebookLivingInfo info = fb_living_info(platform);
	Request request = fb_request(targetId + QStringLiteral("/live_videos"));
	request.method(Request::Post)
		.form(QVariantMap{
			{QStringLiteral("status"), QStringLiteral("LIVE_NOW")},
			{QStringLiteral("title"), info.title},
			{QStringLiteral("description"), info.description},
			{QStringLiteral("privacy"), privacy},
			{QStringLiteral("access_token"), accessToken},
			{QStringLiteral("fields"), k_fb_live_fields},
			{QStringLiteral("game_id"), info.gameId},
		});
	// All values are filled in by one arg() call. Chained calls would treat a "%3" typed into the
	// title as a place marker for the next value.
	printRequestStartLog(api, request.originalUrl().toString(),
			     QStringLiteral("first name is %1, second name is %2, title is %3, description is %4, "
					    "privacy is %5, gameName is %6")
				     .arg(info.firstObjectName, info.secondObjectName, fb_or_empty(info.title),
					  fb_or_empty(info.description), fb_or_empty(privacy),
					  fb_or_empty(info.gameName)));
	const QPointer<VTOAPIFacebook> client(this);
	startRequestApi(
		platform, api, request,
		[client, api, callback](const QJsonObject &object) {
			const facebook_replies::LiveVideo video = facebook_replies::liveVideo(object);
			const QString &streamUrl = video.streamUrl;
			const QString &liveId = video.liveId;
			const QString &videoId = video.videoId;
			// Without these there is nothing to stream to, end or read back.
			const char *missing = video.missing;
			// missing names the absent field, or is null when the reply is complete. The name
			// serves as the record's label, and the values are passed empty so that no caller goes
			// on with half a live video.
			if (missing) {
				log_error(false, k_fb_module, __FILE__, __LINE__, "VTOAPIFacebook %s reply has no %s",
					  getApiName(api), missing);
				callback(makeCodeRetData(k_fb_code_reply_not_usable, QString::fromLatin1(missing)), {},
					 {}, {}, {});
				return;
			}
			// Optional, unlike the three above: a reply without a link still counts as a started
			// live, with an empty shareLink.
			QString shareLink;
			parseShareLink(object, shareLink);
			if (client)
				client->printRequestSuccessLog(
					api, QStringLiteral("liveId: %1, videoId: %2").arg(liveId, videoId));
			callback(RetData(), streamUrl, liveId, videoId, shareLink);
		},
		[callback](const RetData &data) { callback(data, {}, {}, {}, {}); });
}

void VTOAPIFacebook::parseShareLink(QJsonObject object, QString &shareLink)
{
	const QString link = facebook_replies::shareLink(object);
	// Leaves the caller's value untouched when the reply has no link.
	if (!link.isEmpty())
		shareLink = link;
}

void VTOAPIFacebook::updateFacebookLiving(const VTOPlatformFacebook *platform, const QString &liveVideoId,
					  const QString &privacy, const ResultCallback &callback)
{
	const VTOAPI api = VTOAPIUpdateFacebookLiving;
	const FacebookLivingInfo info = fb_living_info(platform);
	Request request = fb_request(liveVideoId);
	request.method(Request::Post)
		.form(QVariantMap{
			{QStringLiteral("title"), info.title},
			{QStringLiteral("description"), info.description},
			{QStringLiteral("privacy"), privacy},
			{QStringLiteral("access_token"), fb_item_token(platform)},
			{QStringLiteral("fields"), k_fb_live_fields},
			{QStringLiteral("game_id"), info.gameId},
		});
	printRequestStartLog(api, request.originalUrl().toString(),
			     QStringLiteral("first public name %1, second public name %2, title %3, description %4, "
					    "privacy %5, gameName %6")
				     .arg(info.firstObjectName, info.secondObjectName, info.title, info.description,
					  privacy, info.gameName));
	const QPointer<VTOAPIFacebook> client(this);
	// Whether the update worked is read from the request alone: any JSON object counts as success,
	// and its content is not looked at. A failure record goes to the same callback unchanged.
	startRequestApi(
		platform, api, request,
		[client, api, callback](const QJsonObject &) {
			if (client)
				client->printRequestSuccessLog(api);
			callback(RetData());
		},
		callback);
}

// Ends the live video with a request of its own, sent even while the application exits. The answer
// is another matter: it is not told during the exit, so a caller shutting down must not wait for
// the callback.
void VTOAPIFacebook::stopFacebookLiving(const VTOPlatformFacebook *platform, const QString &liveVideoId,
					const ResultCallback &callback) const
{
	const VTOAPI api = VTOAPIStopFacebookLiving;
	if (liveVideoId.isEmpty()) {
		// A POST to the Graph base ends nothing; the caller's end chain still
		// waits for its answer.
		log_warn(false, k_fb_module, __FILE__, __LINE__, "VTOAPIFacebook %s not sent, there is no live video",
			 getApiName(api));
		// Queued on the application object, so the callback arrives after this function has
		// returned, just as a network answer would, and does not depend on the client.
		QMetaObject::invokeMethod(
			QCoreApplication::instance(),
			[callback, api] {
				if (!vto_get_app_exiting())
					callback(makeFailRetData(api, 0, {}, QNetworkReply::ContentNotFoundError));
			},
			Qt::QueuedConnection);
		return;
	}
	Request request = fb_request(liveVideoId);
	request.method(Request::Post)
		.urlParams(QVariantMap{{QStringLiteral("access_token"), fb_item_token(platform)},
				       {QStringLiteral("end_live_video"), QStringLiteral("true")}});
	printRequestStartLog(api, request.originalUrl().toString());
	// Not in the table of requests in flight: no later request replaces it.
	vto::service::Call call;
	// The main view rather than the dialog, which may close before the live has ended. No owner is
	// set either, so the callback still comes after the client is gone; the client is needed just
	// for the log line.
	call.receiver = VTOApp::getMainView();
	call.timeoutMs = VELTO_NET_REQUEST_TIMEOUT();
	const QPointer<const VTOAPIFacebook> client(this);
	// The body is not parsed here, so an answer that is no JSON object still counts as an ended
	// live, unlike in startRequestApi.
	call.ok = [client, api, callback](const QByteArray &) {
		if (client)
			client->printRequestSuccessLog(api);
		callback(RetData());
	};
	call.fail = [api, callback](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
		callback(makeFailRetData(api, statusCode, body, error));
	};
	request.withLog(QString());
	vto::service::send(request, call);
}

void VTOAPIFacebook::getLiveVideoTitleDesRequest(const VTOPlatformFacebook *platform, const QString &liveVideoId,
						 const TitleDescCallback &callback)
{
	const VTOAPI api = VTOAPIGetLiveVideoTitleDescRequest;
	const QPointer<VTOAPIFacebook> client(this);
	getGraph(
		platform, api, liveVideoId,
		QVariantMap{{QStringLiteral("access_token"), fb_user_token(platform)},
			    {QStringLiteral("fields"), QStringLiteral("title,description")}},
		[client, api, callback](const QJsonObject &object) {
			// Either text may be empty in a successful answer; callers should go by the record,
			// not by the title.
			const QString title = fb_text(object, QStringLiteral("title"));
			const QString description = fb_text(object, QStringLiteral("description"));
			if (client)
				client->printRequestSuccessLog(api, QStringLiteral("title is %1, description is %2")
									    .arg(fb_or_empty(title), description));
			callback(RetData(), title, description);
		},
		[callback](const RetData &data) { callback(data, {}, {}); });
}

void VTOAPIFacebook::getTimelinePrivacyRequest(const VTOPlatformFacebook *platform, const QString &videoId,
					       const PrivacyCallback &callback)
{
	const VTOAPI api = VTOAPIGetLiveVideoPrivacyRequest;
	const QPointer<VTOAPIFacebook> client(this);
	getGraph(
		platform, api, videoId,
		QVariantMap{{QStringLiteral("access_token"), fb_user_token(platform)},
			    {QStringLiteral("fields"), QStringLiteral("privacy")}},
		[client, api, callback](const QJsonObject &object) {
			// Starts from the narrowest choice, so a missing or unknown privacy never reads as
			// wider than it is. "EVERYONE" gives FacebookPrivacyEveryone, while a value such as
			// "CUSTOM" is logged but leaves FacebookPrivacySelf.
			QString privacy = QString::fromLatin1(FacebookPrivacySelf);
			bool hasPrivacy = false;
			const QString value = facebook_replies::privacyValue(object, &hasPrivacy);
			if (hasPrivacy) {
				if (value == QLatin1String("ALL_FRIENDS"))
					privacy = QString::fromLatin1(FacebookPrivacyAllFriends);
				else if (value == QLatin1String("EVERYONE"))
					privacy = QString::fromLatin1(FacebookPrivacyEveryone);
				if (client)
					client->printRequestSuccessLog(api, QStringLiteral(" privacy:%1").arg(value));
			}
			callback(RetData(), privacy);
		},
		[callback](const RetData &data) { callback(data, QString()); });
}
