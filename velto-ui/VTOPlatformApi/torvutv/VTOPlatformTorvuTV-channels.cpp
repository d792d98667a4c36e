// The channel records of the account, its user information, the emblem
// downloads, activation and the copy of the primary object's account data.
// Emblem and thumbnail addresses come from the service's replies and may
// name any host: the login cookies go only to the service's own origins.

#include "VTOPlatformTorvuTV.h"

#include "torvutv-common.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"

#include <host-api/gpop-connection.h>
#include <host-api/net-url-values.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/requests.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QMetaObject>
#include <QPointer>

using namespace channel_data;
using namespace torvutv;

namespace torvutv {

bool isServiceOrigin(const QUrl &url)
{
	return sameOrigin(url, QUrl(vto_get_gpop_connection().apiBase)) ||
	       sameOrigin(url, QUrl(VTONetUrlValues::CHANNEL_TORVUTV_GET_AUTH_ACT()));
}

} // namespace torvutv

namespace {

const QString k_no_name = QStringLiteral("No Name");
// The viewer icon of the records: the service has none of its own.
const QString &k_tv_viewers_icon = g_defaultViewerIcon;

// One download of an image the service named; the cookie only to its own origin.
vto::http::Request image_download(const QString &url, const QString &cookie)
{
	vto::http::Request request;
	request.id(QString::fromLatin1(k_tv_request_id)).method(vto::http::Request::Get).url(QUrl(url));
	if (isServiceOrigin(QUrl(url)))
		applyCookie(request, cookie);
	request.forDownload(true)
		.saveDir(getTmpCacheDir())
		.saveFileNamePrefix(QString::fromLatin1(k_tv_emblem_prefix))
		.withLog(vto_masking_person_info(url));
	return request;
}

// Runs fn on the platform's (the main) thread while the platform and the
// application exist: at once when already there, else waiting for it.
void run_on_platform_thread(VTOPlatformTorvuTV *platform, const std::function<void()> &fn)
{
	const vto::QObjectPtr<VTOPlatformTorvuTV> guarded(platform);
	auto guardedFn = [guarded, fn] {
		if (guarded && QCoreApplication::instance())
			fn();
	};
	if (!guarded)
		return;
	if (platform->thread() == QThread::currentThread())
		guardedFn();
	else
		QMetaObject::invokeMethod(platform, guardedFn, Qt::BlockingQueuedConnection);
}

} // namespace

void VTOPlatformTorvuTV::processGetChannelListResult(const QString &platformName, const QVariantMap &srcInfo,
						     const ChannelsCallback &callback, const QJsonDocument &document)
{
	const QList<torvutv::Channel> entries = torvutv::channels(document.object());
	if (entries.isEmpty()) {
		QVariantMap empty = srcInfo;
		empty[g_channelStatus] = int(UnAuthorized);
		if (callback)
			callback({empty});
		return;
	}
	vto::http::Requests batch;
	const QString cookie = getChannelCookie();
	for (const torvutv::Channel &entry : entries) {
		vto::http::Request request = image_download(entry.emblemUrl, cookie);
		request.hmacUrl(QUrl(entry.emblemUrl), VTONetUrlValues::VTO_PC_HMAC_KEY_ACT());
		batch.add(request);
	}
	const QString accessToken = token.accessToken;
	vto::service::Call call;
	call.name = QStringLiteral("Torvu TV channel emblem");
	call.receiver = this;
	call.timeoutMs = vto::http::standardTimeout();
	call.okReplies = [this, entries, srcInfo, platformName, accessToken,
			  callback](const vto::http::Replies &replies) {
		QList<QVariantMap> records;
		for (int i = 0; i < entries.size(); ++i) {
			const torvutv::Channel &entry = entries.at(i);
			QVariantMap record;
			if (srcInfo.contains(QStringLiteral("cookie")))
				record[QStringLiteral("cookie")] = srcInfo.value(QStringLiteral("cookie"));
			record[QStringLiteral("access_token")] = accessToken;
			record[QStringLiteral("channel_name")] = platformName;
			record[g_channelStatus] = int(Valid);
			record[g_subChannelId] = entry.id;
			record[g_nickName] = entry.name;
			record[g_shareUrl] = QString();
			record[g_viewers] = QStringLiteral("0");
			record[g_viewersPix] = k_tv_viewers_icon;
			if (i < replies.size() && replies.at(i).isDownloadOk())
				record[g_userIconCachePath] = replies.at(i).downloadFilePath();
			records.append(record);
		}
		run_on_platform_thread(this, [this, records, callback] {
			getUserInfo([records, callback](bool) {
				if (callback)
					callback(records);
			});
		});
	};
	vto::service::sendAll(batch, call);
}

void VTOPlatformTorvuTV::getUserInfo(const OkCallback &callback)
{
	TV_INFO("Torvu TV get user info, channel: %s", Personal{getLogChannelName()});
	auto finish = [this, callback](bool ok) {
		run_on_platform_thread(this, [callback, ok] {
			if (callback)
				callback(ok);
		});
	};
	auto defaults = [this] {
		nickName = k_no_name;
		profileImageUrl = VTONetUrlValues::CHANNEL_TORVUTV_DEFAULT_HEAD_IMAGE_URL_ACT();
	};
	const QUrl url(VTONetUrlValues::CHANNEL_TORVUTV_GET_USERINFO_ACT());
	vto::http::Request request;
	request.id(QString::fromLatin1(k_tv_request_id))
		.method(vto::http::Request::Get)
		.hmacUrl(url, VTONetUrlValues::VTO_PC_HMAC_KEY_ACT())
		.rawHeader("Referer", serviceWebOrigin().toUtf8());
	applyCookie(request, getChannelCookie());
	request.jsonContentType().withLog(QString());
	vto::service::Call call;
	call.receiver = this;
	call.ok = [this, finish, defaults](const QByteArray &body) {
		QJsonObject object;
		QString reason;
		if (!torvutv::readObject(body, object, reason)) {
			TV_ERROR("Torvu TV get user info failed, channel: %s, reason: %s",
				 Personal{getLogChannelName()}, reason.toUtf8().constData());
			defaults();
			finish(false);
			return;
		}
		TV_INFO("Torvu TV get user info success, channel: %s", Personal{getLogChannelName()});
		nickName = getJsonString(object, QStringLiteral("nick_name"), k_no_name);
		profileImageUrl = getJsonString(object, QStringLiteral("image_url"),
						VTONetUrlValues::CHANNEL_TORVUTV_DEFAULT_HEAD_IMAGE_URL_ACT());
		finish(true);
	};
	call.fail = [this, finish, defaults, url](int status, const QByteArray &body,
						  QNetworkReply::NetworkError error) {
		handleRequestFailed(
			body, QString(),
			[finish, defaults](bool, int, const VTOErrorHandler::RetData &) {
				defaults();
				finish(false);
			},
			this, error, status, false, false, false, ApiId::Common, url.path(QUrl::FullyDecoded));
	};
	vto::service::send(request, call);
}

void VTOPlatformTorvuTV::getChannelEmblem(const QStringList &urls, const QObject *receiver,
					  const EmblemCallback &callback) const
{
	if (urls.isEmpty()) {
		if (callback)
			callback({});
		return;
	}
	vto::http::Requests batch;
	const QString cookie = getChannelCookie();
	for (const QString &url : urls)
		batch.add(image_download(url, cookie));
	auto *self = const_cast<VTOPlatformTorvuTV *>(this);
	const bool hasReceiver = receiver != nullptr;
	auto *caller = const_cast<QObject *>(receiver);
	const quint64 callerId = vto_get_qobject_id(caller);
	vto::service::Call call;
	call.name = QStringLiteral("Torvu TV emblem");
	call.receiver = self;
	call.timeoutMs = vto::http::standardTimeout();
	call.okReplies = [self, hasReceiver, caller, callerId, callback](const vto::http::Replies &replies) {
		QList<QPair<bool, QString>> files;
		for (const vto::http::Reply &reply : replies) {
			if (reply.isSuccess() && reply.isDownloadOk())
				files.append({true, reply.downloadFilePath()});
			else
				files.append({false, QString()});
		}
		vto_async_call(self, [hasReceiver, caller, callerId, callback, files] {
			if (!QCoreApplication::instance() || (hasReceiver && !vto_check_qobject_id(caller, callerId)))
				return;
			if (callback)
				callback(files);
		});
	};
	vto::service::sendAll(batch, call);
}

QString VTOPlatformTorvuTV::getJsonString(const QJsonObject &object, const QString &key, const QString &defaultValue)
{
	const QString text = object.value(key).toString();
	return text.isEmpty() ? defaultValue : text;
}

void VTOPlatformTorvuTV::onActive()
{
	VTOPlatformBase::onActive();
	QPointer<VTOPlatformTorvuTV> self(this);
	QMetaObject::invokeMethod(
		this,
		[self] {
			if (self && QCoreApplication::instance())
				self->onShowScheLiveNotice();
		},
		Qt::QueuedConnection);
}

void VTOPlatformTorvuTV::onChannelInfoUpdated()
{
	for (VTOPlatformTorvuTV *platform : VTOPlatformApi::instance()->getTorvuTVPlatforms()) {
		if (!platform->isPrimary)
			continue;
		if (platform != this) {
			token = platform->token;
			nickName = platform->nickName;
			profileImageUrl = platform->profileImageUrl;
		}
		return;
	}
}
