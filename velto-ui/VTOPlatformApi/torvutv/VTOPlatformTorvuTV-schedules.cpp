// Scheduled lives of the channel, the one-time notice of the nearest one,
// the open live's comment options and chat parameters, and the thumbnail
// upload. The service reads its dates as wall-clock texts of UTC+9: they
// are built at that fixed offset, whatever the machine's zone or locale.

#include "VTOPlatformTorvuTV.h"

#include "torvutv-common.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOScheLiveNotice.h"
#include "common/VTOClock.h"
#include "obs-app.hpp"

#include <host-api/gpop-connection.h>
#include <host-api/net-url-values.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonParseError>
#include <QLocale>
#include <QPointer>
#include <QTimeZone>

#include <cstdlib>

using namespace channel_data;
using namespace torvutv;

namespace {

constexpr int k_default_seconds_before = 1800;
constexpr int k_default_seconds_after = 259200;
constexpr int k_notice_seconds_after = 1800;
constexpr qint64 k_service_offset_secs = 9 * 3600;
// The image server's size of a schedule thumbnail.
constexpr const char *k_thumbnail_size = "type=f880_495";

// "2024-05-01T21:30:00+09:00" for the instant secs.
QString service_date_text(qint64 secs)
{
	const QDateTime wall = QDateTime::fromSecsSinceEpoch(secs + k_service_offset_secs, QTimeZone::utc());
	return QLocale::c().toString(wall, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + QStringLiteral("+09:00");
}

QString thumbnail_download_url(const QString &url)
{
	if (url.isEmpty() || url.contains(QLatin1String("type=")))
		return url;
	return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
	       QLatin1String(k_thumbnail_size);
}

} // namespace

namespace torvutv {

QMap<QString, QString> parseCookieText(const QString &cookieText)
{
	QMap<QString, QString> cookies;
	for (const QString &part : cookieText.split(QLatin1Char('\n'))) {
		const qsizetype at = part.indexOf(QLatin1Char('='));
		if (at <= 0)
			continue;
		const QString value = part.mid(at + 1).trimmed();
		if (value.isEmpty())
			continue;
		cookies.insert(part.left(at).trimmed(), value);
	}
	return cookies;
}

} // namespace torvutv

// ---- The schedule list ----------------------------------------------------------------

void VTOPlatformTorvuTV::getScheLives(const ScheLivesCallback &callback, const QObject *receiver, bool showAlert,
				      bool useDefaultErrName, bool notifyExpired)
{
	TV_INFO("Torvu TV get schedule live list, channel: %s", Personal{getLogChannelName()});
	getScheLives(k_default_seconds_before, k_default_seconds_after, callback, receiver, showAlert,
		     useDefaultErrName, notifyExpired);
}

void VTOPlatformTorvuTV::getScheLives(const ScheLivesCodeCallback &callback, const QObject *receiver, bool showAlert,
				      bool useDefaultErrName, bool notifyExpired)
{
	TV_INFO("Torvu TV get schedule live list, channel: %s", Personal{getLogChannelName()});
	getScheLives(k_default_seconds_before, k_default_seconds_after, callback, receiver, showAlert,
		     useDefaultErrName, notifyExpired);
}

void VTOPlatformTorvuTV::getScheLives(int secondsBefore, int secondsAfter, const ScheLivesCallback &callback,
				      const QObject *receiver, bool showAlert, bool useDefaultErrName,
				      bool notifyExpired)
{
	getScheLives(
		secondsBefore, secondsAfter,
		ScheLivesCodeCallback([callback](bool ok, int, const QList<LiveInfo> &lives) { callback(ok, lives); }),
		receiver, showAlert, useDefaultErrName, notifyExpired);
}

void VTOPlatformTorvuTV::getScheLives(int secondsBefore, int secondsAfter, const ScheLivesCodeCallback &callback,
				      const QObject *receiver, bool showAlert, bool useDefaultErrName,
				      bool notifyExpired)
{
	const qint64 now = vto::clock::nowSecs();
	getScheLives(service_date_text(now - secondsBefore), service_date_text(now + secondsAfter), callback, receiver,
		     showAlert, useDefaultErrName, notifyExpired);
}

void VTOPlatformTorvuTV::getScheLives(const QString &fromDate, const QString &toDate,
				      const ScheLivesCodeCallback &callback, const QObject *receiver, bool showAlert,
				      bool useDefaultErrName, bool notifyExpired)
{
	const QString pattern = VTONetUrlValues::CHANNEL_TORVUTV_GET_LIVES_ACT();
	const QString apiBase = vto_get_gpop_connection().apiBase;
	const QString channelId = channelInfo.value(g_subChannelId).toString();
	const QString query = QStringLiteral("fromDate=") + QString::fromLatin1(QUrl::toPercentEncoding(fromDate)) +
			      QStringLiteral("&toDate=") + QString::fromLatin1(QUrl::toPercentEncoding(toDate));
	auto withQuery = [&query](const QString &address) {
		return address + (address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;
	};
	const QUrl url = QUrl::fromEncoded(withQuery(pattern.arg(apiBase, channelId)).toUtf8());
	const QString logText = withQuery(pattern.arg(apiBase, vto_masking_person_info(channelId)));

	auto *caller = const_cast<QObject *>(receiver);
	QPointer<QObject> guard(caller);
	const bool hasReceiver = caller != nullptr;
	getJson(
		vto::http::Url(url, logText, true), "Torvu TV get schedule live list",
		[this, callback, guard, hasReceiver](const QJsonDocument &document) {
			QList<LiveInfo> lives = scheduleLives(document.object());
			QStringList thumbnails;
			for (const LiveInfo &live : lives)
				thumbnails.append(thumbnail_download_url(live.thumbnailImageUrl));
			getChannelEmblem(thumbnails, hasReceiver ? guard.data() : nullptr,
					 [callback, lives](const QList<QPair<bool, QString>> &files) mutable {
						 for (int i = 0; i < files.size() && i < lives.size(); ++i)
							 if (files.at(i).first)
								 lives[i].thumbnailPath = files.at(i).second;
						 if (callback)
							 callback(true, 0, lives);
					 });
		},
		[callback](bool, int code, const VTOErrorHandler::RetData &) {
			if (callback)
				callback(false, code, {});
		},
		caller, ApiId::Common, {}, notifyExpired, showAlert, useDefaultErrName, false, QString());
}

void VTOPlatformTorvuTV::checkScheLive(int oliveId, const CheckScheLiveCallback &callback)
{
	TV_INFO("Torvu TV check schedule live is valid, channel: %s", Personal{getLogChannelName()});
	getScheLives(ScheLivesCallback([oliveId, callback](bool ok, const QList<LiveInfo> &lives) {
			     if (!ok) {
				     if (callback)
					     callback(false, false);
				     return;
			     }
			     bool exists = false;
			     for (const LiveInfo &live : lives)
				     if (live.oliveId == oliveId) {
					     exists = true;
					     break;
				     }
			     if (callback)
				     callback(true, exists);
		     }),
		     this, true, true, true);
}

void VTOPlatformTorvuTV::updateScheduleList()
{
	getScheLives(k_default_seconds_before, k_default_seconds_after,
		     ScheLivesCallback([this](bool ok, const QList<LiveInfo> &lives) {
			     if (ok)
				     scheLiveInfos = lives;
			     emit scheduleListUpdateFinished();
		     }),
		     this, false, false, false);
}

void VTOPlatformTorvuTV::fillScheduleList()
{
	scheduleList.clear();
	for (const LiveInfo &live : std::as_const(scheLiveInfos)) {
		QVariantMap item;
		item[g_timeStamp] = live.startDate / 1000;
		item[g_nickName] = live.title;
		item[g_channelUUID] = getChannelUUID();
		item[QStringLiteral("channel_name")] = platformName();
		scheduleList.append(item);
	}
}

// ---- The scheduled-live notice ----------------------------------------------------------

void VTOPlatformTorvuTV::onShowScheLiveNotice()
{
	if (scheLiveNoticeShown)
		return;
	TV_INFO("Torvu TV check schedule live notice, channel: %s", Personal{getLogChannelName()});
	getScheLives(0, k_notice_seconds_after, ScheLivesCallback([this](bool ok, const QList<LiveInfo> &lives) {
			     if (!ok || lives.isEmpty() || scheLiveNoticeShown)
				     return;
			     const qint64 nowMs = vto::clock::nowSecs() * 1000;
			     const LiveInfo *nearest = &lives.first();
			     for (const LiveInfo &live : lives)
				     if (std::llabs(live.startDate - nowMs) < std::llabs(nearest->startDate - nowMs))
					     nearest = &live;
			     TV_INFO("Torvu TV show schedule live notice, channel: %s", Personal{getLogChannelName()});
			     scheLiveNoticeShown = true;
			     const QString timeText = formatTimeWithUtcOffset(nearest->startDate / 1000);
			     auto *app = App();
			     QWidget *parent = app ? app->MainWindowWidget() : nullptr;
			     VTOScheLiveNotice notice(this, nearest->title, timeText, parent);
			     notice.exec();
		     }),
		     this, false, false, true);
}

// ---- The open live's comment options and chat ---------------------------------------------

void VTOPlatformTorvuTV::getCommentOptions(const CodeCallback &callback)
{
	TV_INFO("Torvu TV get live comment options, channel: %s", Personal{getLogChannelName()});
	const int liveId = currentLive ? currentLive->liveId : -1;
	const QUrl url(VTONetUrlValues::CHANNEL_TORVUTV_COMMENT_OPTIONS_ACT().arg(liveId));
	getJson(
		vto::http::Url(url, QString(), true), "Torvu TV get live comment options",
		[this, callback](const QJsonDocument &document) {
			const QJsonObject object = document.object();
			CurrentLiveInfo *live = getCurrentLive();
			live->groupId = object.value(QStringLiteral("groupId")).toString();
			live->ticketId = object.value(QStringLiteral("ticketId")).toString();
			live->objectId = object.value(QStringLiteral("objectId")).toString();
			live->templateId = object.value(QStringLiteral("templateId")).toString();
			live->idNo = object.value(QStringLiteral("idNo")).toString();
			live->manager = object.value(QStringLiteral("manager")).toBool(false);
			if (callback)
				callback(true, 0);
		},
		[callback](bool, int code, const VTOErrorHandler::RetData &) {
			if (callback)
				callback(false, code);
		},
		nullptr, ApiId::Common, {}, true, true, true, false, QString());
}

QJsonObject VTOPlatformTorvuTV::getWebChatInitParams() const
{
	QJsonObject params{{QStringLiteral("name"), QStringLiteral("TORVUTV")}};
	if (!currentLive)
		return params;
	// The page gets what it shows and addresses; the signing key and the
	// login cookies stay with the studio's own requests.
	params[QStringLiteral("objectId")] = currentLive->objectId;
	params[QStringLiteral("groupId")] = currentLive->groupId;
	params[QStringLiteral("lang")] = QStringLiteral("ko");
	params[QStringLiteral("ticket")] = currentLive->ticketId;
	params[QStringLiteral("templateId")] = currentLive->templateId;
	params[QStringLiteral("userType")] = currentLive->manager ? QStringLiteral("MANAGER") : QString();
	params[QStringLiteral("GLOBAL_URI")] = vto_get_gpop_connection().apiBase;
	params[QStringLiteral("objectUrl")] = serviceWebOrigin();
	params[QStringLiteral("userId")] = currentLive->idNo;
	params[QStringLiteral("username")] = nickName;
	params[QStringLiteral("isRehearsal")] = prepareLiveInfo ? prepareLiveInfo->isRehearsal : false;
	params[QStringLiteral("disable")] = currentLive->liveId == -1;
	return params;
}

bool VTOPlatformTorvuTV::isChatAvailable() const
{
	return currentLive && currentLive->liveId > 0;
}

// ---- The thumbnail upload ---------------------------------------------------------------

void VTOPlatformTorvuTV::uploadImage(const QString &imagePath, const UploadCallback &callback) const
{
	TV_INFO("Torvu TV upload image, channel: %s", Personal{getLogChannelName()});
	const QString pattern = VTONetUrlValues::CHANNEL_TORVUTV_UPLOAD_IMAGE_ACT();
	const QString channelId = channelInfo.value(g_subChannelId).toString();
	auto *self = const_cast<VTOPlatformTorvuTV *>(this);
	vto::http::Request request;
	request.id(QString::fromLatin1(k_tv_request_id))
		.method(vto::http::Request::Post)
		.hmacUrl(QUrl(pattern.arg(channelId)), VTONetUrlValues::VTO_PC_HMAC_KEY_ACT());
	applyCookie(request, getChannelCookie());
	// An upload of a picture is not bounded by the calls' time-out.
	request.withLog(pattern.arg(vto_masking_person_info(channelId)))
		.form(QStringLiteral("imageFile"), imagePath, true);
	vto::service::Call call;
	call.receiver = self;
	call.timeoutMs = -1;
	call.ok = [self, callback](const QByteArray &body) {
		QJsonObject object;
		QString reason;
		if (!torvutv::readObject(body, object, reason)) {
			TV_ERROR("Torvu TV upload image failed, channel: %s, reason: %s",
				 Personal{self->getLogChannelName()}, reason.toUtf8().constData());
			if (callback)
				callback(false, QString());
			return;
		}
		const QString imageUrl = object.value(QStringLiteral("imageUrl")).toString();
		TV_INFO("Torvu TV upload image success, channel: %s, image url: %s",
			Personal{self->getLogChannelName()}, Personal{imageUrl});
		if (callback)
			callback(true, imageUrl);
	};
	// Heard only while self exists: it bounds the answers.
	call.log = [self](const QString &, const vto::http::Reply &reply) {
		TV_ERROR("Torvu TV upload image failed, channel: %s, reason: %s", Personal{self->getLogChannelName()},
			 reply.errors().join(QStringLiteral("; ")).toUtf8().constData());
	};
	call.fail = [callback](int, const QByteArray &, QNetworkReply::NetworkError) {
		if (callback)
			callback(false, QString());
	};
	vto::service::send(request, call);
}
