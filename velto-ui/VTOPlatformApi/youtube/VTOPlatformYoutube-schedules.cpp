// The YouTube platform's lists: the upcoming broadcasts the dialog offers
// and the guide page shows.

#include "VTOPlatformYoutube.h"

#include "VTOAPIYoutube.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <deque>

namespace {

constexpr const char *k_module = "PlatformService";
// YouTube's start time of a broadcast that has none.
constexpr const char *k_yts_no_start_time = "1970-01-01T00:00:00Z";

const QString &yts_guide_request_name()
{
	static const QString name = VTOYoutubeRequest::scheduleList + QStringLiteral(" by guide page");
	return name;
}

bool yts_object_of(const QByteArray &body, QJsonObject &object)
{
	QJsonParseError error;
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return false;
	object = document.object();
	return true;
}

} // namespace

// ---- Reading YouTube's resources ------------------------------------------------------

VTOYoutubeLiveinfoData::VTOYoutubeLiveinfoData(const QJsonObject &item)
{
	const QJsonObject snippet = item.value(QStringLiteral("snippet")).toObject();
	const QJsonObject details = item.value(QStringLiteral("contentDetails")).toObject();
	const QJsonObject status = item.value(QStringLiteral("status")).toObject();

	boundStreamId = details.value(QStringLiteral("boundStreamId")).toString();
	id = item.value(QStringLiteral("id")).toString();
	title = snippet.value(QStringLiteral("title")).toString();
	description = snippet.value(QStringLiteral("description")).toString();
	startTimeOrigin = snippet.contains(QStringLiteral("scheduledStartTime"))
				  ? snippet.value(QStringLiteral("scheduledStartTime")).toString()
				  : snippet.value(QStringLiteral("publishedAt")).toString();
	if (startTimeOrigin == QLatin1String(k_yts_no_start_time))
		startTimeOrigin.clear();
	timeStamp = utcTextToSecs(startTimeOrigin);
	startTimeUTC = formatTimeWithUtcOffset(timeStamp);
	startTimeShort = formatShortTime(timeStamp);
	liveChatId = snippet.value(QStringLiteral("liveChatId")).toString();
	privacyStatus = status.value(QStringLiteral("privacyStatus")).toString();
	isNormalLive = false;
	isForKids = status.value(QStringLiteral("madeForKids")).toBool();
	isKidsChoiceMade = true;
	isCaptionsOn = !details.contains(QStringLiteral("closedCaptionsType")) ||
		       details.value(QStringLiteral("closedCaptionsType")).toString() !=
			       QLatin1String("closedCaptionsDisabled");
	startData.enableAutoStart = details.value(QStringLiteral("enableAutoStart")).toBool();
	startData.enableAutoStop = details.value(QStringLiteral("enableAutoStop")).toBool();
	startData.enableMonitorStream = details.value(QStringLiteral("monitorStream"))
						.toObject()
						.value(QStringLiteral("enableMonitorStream"))
						.toBool();
	contentDetailsJson = details;
	VTOAPIYoutube::getLatency(details, latency);
	readThumbnailUrl(snippet);
}

void VTOYoutubeLiveinfoData::readThumbnailUrl(const QJsonObject &snippet)
{
	const QJsonObject thumbnails = snippet.value(QStringLiteral("thumbnails")).toObject();
	if (!snippet.contains(QStringLiteral("thumbnails")) || !thumbnails.contains(QStringLiteral("medium")))
		return;
	thumbnailUrl = thumbnails.value(QStringLiteral("medium")).toObject().value(QStringLiteral("url")).toString();
}

// ---- The dialog's schedule list ------------------------------------------------------------

void VTOPlatformYoutube::requestScheduleList(const Callback &callback, const QObject *receiver, bool isShowAlert)
{
	const qint64 current = ++m_scheduleRequestCount;
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestScheduleList(
		this, receiver,
		[self, current, callback, isShowAlert](const QByteArray &body) {
			if (!self || self->m_scheduleRequestCount != current)
				return;
			self->dealScheduleListSucceed(body, callback, isShowAlert);
		},
		[self, current, callback, isShowAlert](int statusCode, const QByteArray &body,
						       QNetworkReply::NetworkError error) {
			if (!self || self->m_scheduleRequestCount != current)
				return;
			if (isShowAlert)
				self->showNetworkAlert(statusCode, body, error, VTOErrCustomKey_LoadLiveInfoFailed,
						       VTOYoutubeRequest::scheduleList, {});
			if (callback)
				callback(false);
		},
		VTOAPICommon::ValidRefresh);
}

void VTOPlatformYoutube::dealScheduleListSucceed(const QByteArray &data, const Callback &callback, bool isShowAlert)
{
	QJsonObject root;
	if (!yts_object_of(data, root)) {
		log_error(false, k_module, __FILE__, __LINE__, "dealScheduleListSucceed failed, doc is not object");
		if (isShowAlert)
			showCustomNameAlert(VTOErrCustomKey_LoadLiveInfoFailed, VTOYoutubeRequest::scheduleList,
					    QStringLiteral("body not json"));
		if (callback)
			callback(false);
		return;
	}

	// A copy: the list it may point into is rebuilt below.
	VTOYoutubeLiveinfoData edited = getTempSelectData();
	bool isEditedFound = false;
	m_scheduleList.clear();

	const QJsonArray items = root.value(QStringLiteral("items")).toArray();
	log_info(false, k_module, __FILE__, __LINE__, "dealScheduleListSucceed succeed with itemCount:%i",
		 int(items.size()));
	QString ignoredTitles;
	for (const QJsonValue &value : items) {
		const QJsonObject item = value.toObject();
		if (item.value(QStringLiteral("snippet")).toObject().value(QStringLiteral("isDefaultBroadcast")).toBool())
			continue;
		const VTOYoutubeLiveinfoData record(item);
		// Without a bound stream the broadcast cannot be streamed to.
		if (record.boundStreamId.isEmpty())
			ignoredTitles += record.title + QStringLiteral(",   ");
		else
			m_scheduleList.push_back(record);
		if (record.id == edited.id)
			isEditedFound = true;
		if (const auto cached = m_thumbnailCache.find(edited.id); cached != m_thumbnailCache.end())
			edited.pixmap = cached->second.pixmap;
	}
	if (!ignoredTitles.isEmpty())
		log_info(false, k_module, __FILE__, __LINE__, "dealScheduleListSucceed succeed with ignore titles:%s",
			 ignoredTitles.toUtf8().constData());
	// The broadcast being edited stays offered even when YouTube no longer lists it.
	if (!isEditedFound && !edited.isNormalLive)
		m_scheduleList.push_back(edited);
	sortScheduleList();
	if (callback)
		callback(true);
}

void VTOPlatformYoutube::sortScheduleList()
{
	std::vector<VTOYoutubeLiveinfoData> sorted = std::move(m_scheduleList);
	std::stable_sort(sorted.begin(), sorted.end(),
			 [](const VTOYoutubeLiveinfoData &a, const VTOYoutubeLiveinfoData &b) {
				 return a.timeStamp > b.timeStamp;
			 });
	const int now = getCurrentSecsSinceEpoch();
	// Coming ones soonest first, then those already due, the latest first.
	std::deque<VTOYoutubeLiveinfoData> ordered;
	for (VTOYoutubeLiveinfoData &record : sorted) {
		if (record.timeStamp < now)
			ordered.push_back(std::move(record));
		else
			ordered.push_front(std::move(record));
	}
	m_scheduleList.assign(std::make_move_iterator(ordered.begin()), std::make_move_iterator(ordered.end()));
}

void VTOPlatformYoutube::mergeSelectDataToScheduleList()
{
	if (m_selectData.isNormalLive || m_selectData.id.isEmpty())
		return;
	const auto older = std::find_if(m_scheduleList.begin(), m_scheduleList.end(),
					[this](const VTOYoutubeLiveinfoData &record) {
						return record.id == m_selectData.id;
					});
	if (older != m_scheduleList.end())
		m_scheduleList.erase(older);
	m_scheduleList.push_back(m_selectData);
	sortScheduleList();
}

// ---- The guide page's list ------------------------------------------------------------------

void VTOPlatformYoutube::updateScheduleList()
{
	QPointer<VTOPlatformYoutube> self(this);
	requestScheduleListByGuidePage(
		[self](bool) {
			if (self)
				emit self->scheduleListUpdateFinished();
		},
		this);
}

void VTOPlatformYoutube::requestScheduleListByGuidePage(const Callback &callback, const QObject *receiver)
{
	log_error(false, k_module, __FILE__, __LINE__, "start to request schedule list by guide page");
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestScheduleList(
		this, receiver,
		[self, callback](const QByteArray &body) {
			if (!self)
				return;
			std::lock_guard lock(self->m_scheduleMutex);
			self->m_guideScheduleList.clear();
			self->dealScheduleListGuidePageSucceed(body, callback);
		},
		[self, callback](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			if (!self)
				return;
			std::lock_guard lock(self->m_scheduleMutex);
			self->m_guideScheduleList.clear();
			VTOErrorHandler::NetworkData net;
			net.statusCode = statusCode;
			net.networkError = error;
			net.body = body;
			const QString channelName = self->getChannelName();
			const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->getAlertString(
				net, channelName, VTOErrCustomKey_LoadLiveInfoFailed,
				self->createAlertExtraData(yts_guide_request_name()));
			self->scheduleSelection = createErrorMap(channelName, result);
			if (callback)
				callback(false);
		},
		VTOAPICommon::ValidRefresh);
}

void VTOPlatformYoutube::dealScheduleListGuidePageSucceed(const QByteArray &data, const Callback &callback)
{
	QJsonObject root;
	if (!yts_object_of(data, root)) {
		log_error(false, k_module, __FILE__, __LINE__,
			  "dealScheduleListGuidePageSucceed failed, doc is not object");
		if (callback)
			callback(false);
		return;
	}
	const QJsonArray items = root.value(QStringLiteral("items")).toArray();
	log_info(false, k_module, __FILE__, __LINE__, "dealScheduleListGuidePageSucceed succeed with itemCount:%i",
		 int(items.size()));
	QString ignoredTitles;
	for (const QJsonValue &value : items) {
		const QJsonObject item = value.toObject();
		if (item.value(QStringLiteral("snippet")).toObject().value(QStringLiteral("isDefaultBroadcast")).toBool())
			continue;
		VTOYoutubeLiveinfoData record(item);
		if (record.boundStreamId.isEmpty())
			ignoredTitles += record.title + QStringLiteral(",   ");
		else
			m_guideScheduleList.push_back(std::move(record));
	}
	if (!ignoredTitles.isEmpty())
		log_info(false, k_module, __FILE__, __LINE__,
			 "dealScheduleListGuidePageSucceed succeed with ignore titles:%s",
			 ignoredTitles.toUtf8().constData());
	if (callback)
		callback(true);
}

void VTOPlatformYoutube::fillScheduleList()
{
	std::lock_guard lock(m_scheduleMutex);
	QVariantList maps;
	const QString uuid = getChannelUUID();
	for (const VTOYoutubeLiveinfoData &record : m_guideScheduleList) {
		QVariantMap map;
		map.insert(channel_data::g_timeStamp, record.timeStamp);
		map.insert(channel_data::g_nickName, record.title);
		map.insert(channel_data::g_channelUUID, uuid);
		map.insert(QStringLiteral("channel_name"), QStringLiteral("YouTube"));
		maps.append(map);
	}
	scheduleList = maps;
}
