// The cloud B2B platform's lists: the service's channels into channel
// records, the dialog's schedule list (the newest request wins) and the
// schedule guide's list under its mutex.

#include "VTOPlatformZRB2B.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/common/VTOJsonReaders.h"
#include "VTOPlatformApi/common/VTORefreshJob.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QMutexLocker>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Platform/zrb2b";

} // namespace

// ---- Channel refresh -----------------------------------------------------------------------------

void VTOPlatformZRB2B::requestChannelInfo(const QVariantMap &srcInfo, const RecordsCallback &callback)
{
	// The platform is itself the receiver, so no callback comes after its destruction and
	// capturing plain this is enough. With ValidRefresh, a token with 100 s left is renewed first,
	// while one with 600 s left is used as it is.
	VTOAPIZRB2B::requestChannelList(
		this, this,
		[this, srcInfo, callback](const QByteArray &body) {
			log_info(false, k_module, __FILE__, __LINE__, "requestChannelInfo succeed");
			dealRequestChannelInfoSucceed(srcInfo, body, callback);
		},
		[this, srcInfo, callback](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			VTOErrorHandler::ExtraData extra = getErrorExtraData(QStringLiteral("requestChannelInfo"));
			extra.phase = QString::fromLatin1(VTOErrPhaseDashBoard);
			const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->getAlertString(
				vto::service::networkData(statusCode, body, error), getFixPlatformName(), QString(),
				extra);
			// A refusal is reported as a single record built from srcInfo, not as an empty list,
			// so the caller gets a record carrying the error.
			if (callback)
				callback({refresh_job::channelListRefused(srcInfo, zrb2b_data::g_channelSreLoginFailed,
									  result)});
		},
		VTOAPIZRB2B::ValidRefresh);
}

// Turns the reply into one record for each enabled channel. Each path through here calls a given
// callback once, with either the channel records or a single failure record.
void VTOPlatformZRB2B::dealRequestChannelInfoSucceed(const QVariantMap &srcInfo, const QByteArray &body,
						     const RecordsCallback &callback)
{
	const auto failWith = [&](const QString &error) {
		log_error(false, k_module, __FILE__, __LINE__, "requestChannelInfo failed, %s",
			  error.toUtf8().constData());
		if (callback)
			callback({refresh_job::channelListUnread(srcInfo, zrb2b_data::g_channelSreLoginFailed, error)});
	};
	QList<zrb2b_replies::Channel> channels;
	QString error;
	if (!zrb2b_replies::readChannels(body, channels, error)) {
		failWith(error);
		return;
	}
	QList<QVariantMap> records;
	for (const zrb2b_replies::Channel &channel : std::as_const(channels)) {
		const QString &id = channel.id;
		// A disabled channel is skipped without failing the rest: of three channels with one
		// disabled, two records remain. Only when no record remains is the whole request treated
		// as failed.
		if (!channel.enabled) {
			log_info(false, k_module, __FILE__, __LINE__, "requestChannelInfo channel not enable, id: %s",
				 id.toUtf8().constData());
			continue;
		}
		const QString &thumbnail = channel.thumbnailUrl;
		// The cache path is derived from the thumbnail's URL and kept only if the file already
		// exists. Otherwise it stays empty, so the record does not name an image that is not there
		// yet.
		QString cached = thumbnail.isEmpty() ? QString() : getMd5ImagePath(thumbnail);
		if (!cached.isEmpty() && !QFileInfo::exists(cached))
			cached.clear();
		// The channel_name is carried over from srcInfo, while nickname, link and image come from
		// the service. The viewer, like and comment counts start as the text 0.
		records.append(QVariantMap{
			{g_shareUrl, channel.link},
			{QStringLiteral("channel_name"), srcInfo.value(QStringLiteral("channel_name")).toString()},
			{g_subChannelId, id},
			{g_userProfileImg, thumbnail},
			{g_nickName, channel.name},
			{g_catogry, QStringLiteral("PUBLIC")},
			{g_channelStatus, int(Valid)},
			{g_viewers, QStringLiteral("0")},
			{g_viewersPix, g_defaultViewerIcon},
			{g_likes, QStringLiteral("0")},
			{g_likesPix, g_defaultLikeIcon},
			{g_userIconCachePath, cached},
			{g_comments, QStringLiteral("0")},
			{g_showEndShare, true},
		});
	}
	if (records.isEmpty()) {
		failWith(QStringLiteral("all channel is disable"));
		return;
	}
	if (callback)
		callback(records);
	// Started only once the caller has the records. The lambda captures nothing, so it does not
	// depend on this platform object staying alive.
	vto_async_call(QCoreApplication::instance(),
		       [] { VTOAPICommon::downloadChannelImageAsync(zrb2b_data::g_platformName); });
}

// ---- The dialog's schedule list ------------------------------------------------------------------

void VTOPlatformZRB2B::requestScheduleList(const FinishedCallback &callback, const QObject *receiver)
{
	// The number ties a reply to its request. If requests 4 and 5 are both under way, the counter
	// stands at 5, so the reply to 4 is dropped without its callback being called, and only the
	// reply to 5 fills the list.
	const qint64 number = ++scheduleRequestSeq;
	// The receiver can be another object, such as the dialog's schedule button, and may outlive
	// the platform, so the platform needs its own check.
	const QPointer<VTOPlatformZRB2B> self(this);
	VTOAPIZRB2B::requestScheduleList(
		receiver, getSubChannelId(), this,
		[self, number, callback, receiver](const QByteArray &body) {
			if (!self || self->scheduleRequestSeq != number)
				return;
			self->dealScheduleListSucceed(body, callback, receiver);
		},
		[self, number, callback](int, const QByteArray &, QNetworkReply::NetworkError) {
			if (!self || self->scheduleRequestSeq != number)
				return;
			// scheduleDatas is not touched here, so the broadcasts from the last successful
			// request remain available.
			self->showCustomAlert(VTOErrCustomKey_LoadLiveInfoFailed, QStringLiteral("requestScheduleList"),
					      QString());
			if (callback)
				callback(false);
		},
		VTOAPIZRB2B::ValidRefresh);
}

void VTOPlatformZRB2B::dealScheduleListSucceed(const QByteArray &body, const FinishedCallback &callback,
					       const QObject *)
{
	QJsonArray lives;
	QString error;
	// The body is parsed before anything is cleared, so an unreadable reply also leaves the
	// previous list in place.
	if (!get_json_array(body, QStringLiteral("lives"), lives, error)) {
		log_error(false, k_module, __FILE__, __LINE__, "dealScheduleListSucceed failed, %s",
			  error.toUtf8().constData());
		if (callback)
			callback(false);
		return;
	}
	// A copy taken before the clear, so that it can be compared and appended below whatever
	// happens to the list.
	const VTOZRB2BLiveinfoData selected = getSelectData();
	scheduleDatas.clear();
	log_info(false, k_module, __FILE__, __LINE__, "dealScheduleListSucceed succeed with itemCount:%i",
		 int(lives.size()));
	// If A is selected and the service returns B and C, found stays false and the list becomes B,
	// C, A. If B is selected, it stays B, C.
	bool found = false;
	for (const QJsonValue &value : std::as_const(lives)) {
		const VTOZRB2BLiveinfoData data(value.toObject());
		found = found || data.liveId == selected.liveId;
		scheduleDatas.append(data);
	}
	// A selected broadcast the service no longer lists as reserved stays selectable.
	if (!found && !selected.isNewLive)
		scheduleDatas.append(selected);
	if (callback)
		callback(true);
}

// ---- The schedule guide's list -------------------------------------------------------------------

void VTOPlatformZRB2B::requestScheduleListByGuidePage(const FinishedCallback &callback, const QObject *receiver)
{
	// There is no request number here, unlike in requestScheduleList: each reply that arrives
	// replaces the guide's list.
	const QPointer<VTOPlatformZRB2B> self(this);
	VTOAPIZRB2B::requestScheduleList(
		receiver, getSubChannelId(), this,
		[self, callback](const QByteArray &body) {
			if (!self)
				return;
			// The lock covers the clearing and the refilling together, so fillScheduleList cannot
			// copy a half-filled list.
			QMutexLocker locker(&self->guideListMutex);
			// Cleared before the body is parsed, so an unreadable reply leaves the guide's list
			// empty, whereas the dialog's list would keep its old entries.
			self->guideScheduleDatas.clear();
			self->dealScheduleListGuidePageSucceed(body, callback);
		},
		[self, callback](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			if (!self)
				return;
			QMutexLocker locker(&self->guideListMutex);
			self->guideScheduleDatas.clear();
			const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->getAlertString(
				vto::service::networkData(statusCode, body, error), self->getFixPlatformName(),
				QString::fromLatin1(VTOErrCustomKey_LoadLiveInfoFailed),
				self->getErrorExtraData(QStringLiteral("requestScheduleListByGuidePage")));
			// The error goes into scheduleSelection as a map, and no alert is raised from here,
			// unlike in the dialog's request.
			self->scheduleSelection = createErrorMap(self->getChannelName(), result);
			if (callback)
				callback(false);
		},
		VTOAPIZRB2B::ValidRefresh);
}

// The caller must hold guideListMutex and have cleared the list already, because this method takes
// no lock itself and only appends.
void VTOPlatformZRB2B::dealScheduleListGuidePageSucceed(const QByteArray &body, const FinishedCallback &callback)
{
	QJsonArray lives;
	QString error;
	if (!get_json_array(body, QStringLiteral("lives"), lives, error)) {
		log_error(false, k_module, __FILE__, __LINE__, "dealScheduleListGuidePageSucceed failed, %s",
			  error.toUtf8().constData());
		if (callback)
			callback(false);
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "dealScheduleListGuidePageSucceed succeed with itemCount:%i",
		 int(lives.size()));
	for (const QJsonValue &value : std::as_const(lives))
		guideScheduleDatas.append(VTOZRB2BLiveinfoData(value.toObject()));
	if (callback)
		callback(true);
}

void VTOPlatformZRB2B::updateScheduleList()
{
	const QPointer<VTOPlatformZRB2B> self(this);
	requestScheduleListByGuidePage(
		[self](bool) {
			// The signal is sent after success and failure alike, so it tells listeners that the
			// request has ended, not that the list is good.
			if (self)
				emit self->scheduleListUpdateFinished();
		},
		this);
}

// Converts the guide's broadcasts into the generic maps of scheduleList, under the same mutex the
// reply handlers take. Every row carries this channel's UUID and name next to its own time and
// title, and with no broadcasts scheduleList becomes empty.
void VTOPlatformZRB2B::fillScheduleList()
{
	QMutexLocker locker(&guideListMutex);
	QVariantList list;
	for (const VTOZRB2BLiveinfoData &data : std::as_const(guideScheduleDatas))
		list.append(QVariantMap{{g_timeStamp, data.timeStamp},
					{g_nickName, data.title},
					{g_channelUUID, getChannelUUID()},
					{QStringLiteral("channel_name"), getChannelName()}});
	// Assigned in one step from the local list, so rows of an earlier fill do not remain.
	scheduleList = list;
}
