// The YouTube platform's lists: the upcoming broadcasts the dialog offers
// and the guide page shows, the video categories, the category and video
// details of a broadcast, the refresh of the selected one, and how the
// dialog's choices are compared with the record it edits.

#include "VTOPlatformYoutube.h"

#include "VTOAPIYoutube.h"
#include "youtube-replies.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <deque>

namespace {

constexpr const char *k_module = "PlatformService";

// The text is joined on the first call and kept, so it does not depend on the order in which
// static objects are initialised at program load.
const QString &yts_guide_request_name()
{
	static const QString name = VTOYoutubeRequest::scheduleList + QStringLiteral(" by guide page");
	return name;
}

// Lets readItems do the parsing and the check and drops the items, for a caller that needs only
// the root object, such as the category reading.
bool yts_object_of(const QByteArray &body, QJsonObject &object)
{
	QJsonArray items;
	return youtube_replies::readItems(body, object, items);
}

// What a list reply offers: default broadcasts are left out silently, those
// without a bound stream cannot be streamed to and are only named.
struct YtsListedBroadcasts {
	// In the order of the reply; the dialog's list is sorted afterwards, the guide page's is not.
	std::vector<VTOYoutubeLiveinfoData> bound;
	// For the log only. Each title is followed by a comma and three spaces, the last one too.
	QString ignoredTitles;
	// Every one read, bound or not.
	QSet<QString> ids;
};

// For a reply with a default broadcast, an unbound "A" and a bound "B", bound holds B,
// ignoredTitles is "A,   " and ids holds the ids of A and B.
YtsListedBroadcasts yts_listed_broadcasts(const QJsonArray &items)
{
	YtsListedBroadcasts listed;
	for (const QJsonValue &value : items) {
		const QJsonObject item = value.toObject();
		// The skip comes before the id is noted, so a default broadcast is missing from ids as
		// well, and a check against ids treats it as not listed.
		if (youtube_replies::readBroadcast(item).isDefaultBroadcast)
			continue;
		VTOYoutubeLiveinfoData record(item);
		// The id has to be noted before the record is moved into bound, because a moved-from
		// string can no longer be relied on.
		listed.ids.insert(record.id);
		if (record.boundStreamId.isEmpty())
			listed.ignoredTitles += record.title + QStringLiteral(",   ");
		else
			listed.bound.push_back(std::move(record));
	}
	return listed;
}

// Privacy values are compared this way because the spelling may differ in case between the sides,
// as with "Private" and "private".
bool yts_same_text(const QString &a, const QString &b)
{
	return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- Reading YouTube's resources ------------------------------------------------------

VTOYoutubeLiveinfoData::VTOYoutubeLiveinfoData(const QJsonObject &item)
{
	// Fills what a broadcast resource holds. The category, the video status and snippet and the
	// pixmap are not set here; the first three come with the reply to requestCategoryID.
	const youtube_replies::Broadcast read = youtube_replies::readBroadcast(item);
	boundStreamId = read.boundStreamId;
	id = read.id;
	title = read.title;
	description = read.description;
	startTimeOrigin = read.startTimeOrigin;
	// The seconds must be worked out first, since both display texts below are formatted from them
	// and not from the original text.
	timeStamp = utcTextToSecs(startTimeOrigin);
	startTimeUTC = formatTimeWithUtcOffset(timeStamp);
	startTimeShort = formatShortTime(timeStamp);
	liveChatId = read.liveChatId;
	privacyStatus = read.privacyStatus;
	// A record built from a reply counts as a scheduled broadcast. Code that refreshes a record of
	// the other kind has to put the flag back, as dealCurrentSelectDataSucceed does.
	isNormalLive = false;
	isForKids = read.isForKids;
	isKidsChoiceMade = true;
	isCaptionsOn = read.isCaptionsOn;
	startData.enableAutoStart = read.enableAutoStart;
	startData.enableAutoStop = read.enableAutoStop;
	startData.enableMonitorStream = read.enableMonitorStream;
	contentDetailsJson = read.contentDetails;
	// The cast goes through int, so both Latency enums must keep the same numeric values; a value
	// added or moved in one needs the same change in the other.
	latency = Latency(int(read.latency));
	thumbnailUrl = read.thumbnailUrl;
}

void VTOYoutubeLiveinfoData::readThumbnailUrl(const QJsonObject &snippet)
{
	youtube_replies::readThumbnailUrl(snippet, thumbnailUrl);
}

// Merges into what the record already has: the status is replaced whole, while in the snippet only
// defaultLanguage and tags are touched and other keys stay. An empty language removes its key, so
// that one from an earlier reply does not linger.
void VTOYoutubeLiveinfoData::readVideoDetails(const QJsonObject &item)
{
	const youtube_replies::VideoDetails details = youtube_replies::readVideoDetails(item);
	videoStatusJson = details.status;
	if (details.defaultLanguage.isEmpty())
		videoSnippetJson.remove(QStringLiteral("defaultLanguage"));
	else
		videoSnippetJson.insert(QStringLiteral("defaultLanguage"), details.defaultLanguage);
	videoSnippetJson.insert(QStringLiteral("tags"), details.tags);
}

// ---- The dialog's schedule list ------------------------------------------------------------

void VTOPlatformYoutube::requestScheduleList(const Callback &callback, const QObject *receiver, bool isShowAlert)
{
	// Each call takes a new number, and a reply is handled only if its number is still the latest.
	// If call 5 goes out while call 4 is waiting, the answer to 4 is dropped, whether it succeeded
	// or failed, and the callback of call 4 is not run.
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
			// The flag silences only the alert; the caller is told of the failure in either case.
			if (isShowAlert)
				self->showNetworkAlert(statusCode, body, error, VTOErrCustomKey_LoadLiveInfoFailed,
						       VTOYoutubeRequest::scheduleList, {});
			if (callback)
				callback(false);
		},
		VTOAPICommon::ValidRefresh);
}

// When this returns false, the failure has been logged, alerted if alertRequest is not empty, and
// reported through the callback. The caller must then simply return, or the callback would run
// twice. An empty item list is not judged here; callers that need an item check for it themselves.
bool VTOPlatformYoutube::readReplyItems(const QByteArray &data, const char *step, const QString &alertRequest,
					const Callback &callback, QJsonArray &items)
{
	QJsonObject root;
	if (youtube_replies::readItems(data, root, items))
		return true;
	log_error(false, k_module, __FILE__, __LINE__, "%s failed, doc is not object", step);
	if (!alertRequest.isEmpty())
		showCustomNameAlert(VTOErrCustomKey_LoadLiveInfoFailed, alertRequest, QStringLiteral("body not json"));
	if (callback)
		callback(false);
	return false;
}

// Rebuilds m_scheduleList from the reply, adds the edited broadcast if the reply lacks it, and
// sorts before calling back, so the callback sees the finished list. On an unreadable body the old
// list stays as it was.
void VTOPlatformYoutube::dealScheduleListSucceed(const QByteArray &data, const Callback &callback, bool isShowAlert)
{
	QJsonArray items;
	if (!readReplyItems(data, "dealScheduleListSucceed", isShowAlert ? VTOYoutubeRequest::scheduleList : QString(),
			    callback, items))
		return;

	// A copy: the list it may point into is rebuilt below.
	VTOYoutubeLiveinfoData edited = getTempSelectData();

	log_info(false, k_module, __FILE__, __LINE__, "dealScheduleListSucceed succeed with itemCount:%i",
		 int(items.size()));
	YtsListedBroadcasts listed = yts_listed_broadcasts(items);
	m_scheduleList = std::move(listed.bound);
	if (!listed.ignoredTitles.isEmpty())
		log_info(false, k_module, __FILE__, __LINE__, "dealScheduleListSucceed succeed with ignore titles:%s",
			 listed.ignoredTitles.toUtf8().constData());
	// The broadcast being edited stays offered even when YouTube no longer
	// lists it, with the thumbnail already seen for it.
	if (!listed.ids.contains(edited.id) && !edited.isNormalLive) {
		// The copy's own pixmap is replaced only when the cache has an entry for this id. Because
		// ids also holds unbound broadcasts, an edited one that is listed without a stream is not
		// added back.
		if (const auto cached = m_thumbnailCache.find(edited.id); cached != m_thumbnailCache.end())
			edited.pixmap = cached->second.pixmap;
		m_scheduleList.push_back(edited);
	}
	sortScheduleList();
	if (callback)
		callback(true);
}

// Sorts by start time, latest first, then deals the records out to both ends of a deque. With now
// at 100 and times 150, 120, 80 and 50, 150 and then 120 go to the front, 80 and 50 to the back,
// giving 120, 150, 80, 50.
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
		// A start time equal to now still counts as coming. Pushing to the front turns the
		// descending order round, which is what puts the soonest first; it also reverses coming
		// records with equal times.
		if (record.timeStamp < now)
			ordered.push_back(std::move(record));
		else
			ordered.push_front(std::move(record));
	}
	m_scheduleList.assign(std::make_move_iterator(ordered.begin()), std::make_move_iterator(ordered.end()));
}

// Puts the current selection into the list in place of the record with the same id, so the dialog
// offers its latest values. A normal live or a selection without an id is no schedule entry and is
// left out.
void VTOPlatformYoutube::mergeSelectDataToScheduleList()
{
	if (m_selectData.isNormalLive || m_selectData.id.isEmpty())
		return;
	const auto older =
		std::find_if(m_scheduleList.begin(), m_scheduleList.end(),
			     [this](const VTOYoutubeLiveinfoData &record) { return record.id == m_selectData.id; });
	if (older != m_scheduleList.end())
		m_scheduleList.erase(older);
	// Appending is enough, because the sort that follows moves the record to its place.
	m_scheduleList.push_back(m_selectData);
	sortScheduleList();
}

// ---- The guide page's list ------------------------------------------------------------------

void VTOPlatformYoutube::updateScheduleList()
{
	// The result passed to the callback is ignored: the signal is sent after a failure too, so
	// listeners can stop waiting either way.
	QPointer<VTOPlatformYoutube> self(this);
	requestScheduleListByGuidePage(
		[self](bool) {
			if (self)
				emit self->scheduleListUpdateFinished();
		},
		this);
}

// Keeps its own list, m_guideScheduleList, apart from the dialog's m_scheduleList. There is no
// request counter here, so with overlapping calls each reply is handled and the last to arrive
// determines the list.
void VTOPlatformYoutube::requestScheduleListByGuidePage(const Callback &callback, const QObject *receiver)
{
	log_error(false, k_module, __FILE__, __LINE__, "start to request schedule list by guide page");
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestScheduleList(
		this, receiver,
		[self, callback](const QByteArray &body) {
			if (!self)
				return;
			// Guards the list against fillScheduleList, which reads it under the same mutex. The
			// lock is held until the lambda ends, so the callback runs under it too.
			std::lock_guard lock(self->m_scheduleMutex);
			// Cleared before the body is read, so an unreadable reply leaves an empty list and not
			// the previous one.
			self->m_guideScheduleList.clear();
			self->dealScheduleListGuidePageSucceed(body, callback);
		},
		[self, callback](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			if (!self)
				return;
			std::lock_guard lock(self->m_scheduleMutex);
			self->m_guideScheduleList.clear();
			const VTOErrorHandler::NetworkData net = vto::service::networkData(statusCode, body, error);
			const QString channelName = self->getChannelName();
			const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->getAlertString(
				net, channelName, VTOErrCustomKey_LoadLiveInfoFailed,
				self->createAlertExtraData(yts_guide_request_name()));
			// The failure reaches the guide page as data: the alert text for this request is
			// packed into an error map together with the channel name.
			self->scheduleSelection = createErrorMap(channelName, result);
			if (callback)
				callback(false);
		},
		VTOAPICommon::ValidRefresh);
}

// Expects the caller to hold m_scheduleMutex. It passes an empty alert request to readReplyItems,
// so a bad body is logged and reported as false without an alert.
void VTOPlatformYoutube::dealScheduleListGuidePageSucceed(const QByteArray &data, const Callback &callback)
{
	QJsonArray items;
	if (!readReplyItems(data, "dealScheduleListGuidePageSucceed", QString(), callback, items))
		return;
	log_info(false, k_module, __FILE__, __LINE__, "dealScheduleListGuidePageSucceed succeed with itemCount:%i",
		 int(items.size()));
	YtsListedBroadcasts listed = yts_listed_broadcasts(items);
	m_guideScheduleList = std::move(listed.bound);
	if (!listed.ignoredTitles.isEmpty())
		log_info(false, k_module, __FILE__, __LINE__,
			 "dealScheduleListGuidePageSucceed succeed with ignore titles:%s",
			 listed.ignoredTitles.toUtf8().constData());
	if (callback)
		callback(true);
}

// Turns the guide records into maps under the lock, then replaces scheduleList in one assignment.
// Each map carries the same channel UUID, and an empty guide list gives an empty scheduleList.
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

// ---- Categories ------------------------------------------------------------------------------

void VTOPlatformYoutube::requestCategoryList(const Callback &callback, const QWidget *receiver)
{
	// Categories are fetched once and then reused. In that case the callback runs before this
	// method returns, so callers must not count on it coming later.
	if (!m_categoryList.empty()) {
		if (callback)
			callback(true);
		return;
	}
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestCategoryList(
		this, receiver,
		[self, callback](const QByteArray &body) {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__,
				 "VTOPlatformYoutube::requestCategoryList succeed");
			// Two calls made before the first answer both send a request; without the clear, the
			// second answer would append the same categories again.
			self->m_categoryList.clear();
			self->dealCategoriesSucceed(body);
			// dealCategoriesSucceed returns nothing, so an empty list is the sign of failure, for
			// an unreadable body as for one without categories. The next call then asks again.
			if (callback)
				callback(!self->m_categoryList.empty());
		},
		alertThenFail(VTOErrCustomKey_LoadLiveInfoFailed, VTOYoutubeRequest::videoCategories, callback),
		VTOAPICommon::ValidRefresh);
}

// Only appends, so the list must be cleared beforehand. An unreadable body shows an alert, while a
// reply without categories is just logged.
void VTOPlatformYoutube::dealCategoriesSucceed(const QByteArray &data)
{
	QJsonObject root;
	if (!yts_object_of(data, root)) {
		log_error(false, k_module, __FILE__, __LINE__,
			  "VTOPlatformYoutube::dealCategoriesSucceed failed, doc is not object");
		showCustomNameAlert(VTOErrCustomKey_LoadLiveInfoFailed, VTOYoutubeRequest::videoCategories,
				    QStringLiteral("body not json"));
		return;
	}
	for (auto &category : youtube_replies::readCategories(root))
		m_categoryList.push_back(std::move(category));
	if (m_categoryList.empty())
		log_error(false, k_module, __FILE__, __LINE__,
			  "VTOPlatformYoutube::dealCategoriesSucceed failed, item count is zero");
}

// Fetches the video resource behind a broadcast, since a broadcast record is built without its
// category. The id is kept for the reply handler, which uses it to tell whether the selection was
// meant.
void VTOPlatformYoutube::requestCategoryID(const Callback &callback, const QString &id, const QObject *receiver,
					   bool isShowAlert)
{
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestCategoryID(
		this, receiver,
		[self, callback, id, isShowAlert](const QByteArray &body) {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__, "VTOPlatformYoutube::requestCategoryID succeed");
			self->dealCategoriesRequestDatas(callback, id, body, isShowAlert);
		},
		[self, callback, isShowAlert](int statusCode, const QByteArray &body,
					      QNetworkReply::NetworkError error) {
			if (!self)
				return;
			if (isShowAlert)
				self->showNetworkAlert(statusCode, body, error, VTOErrCustomKey_LoadLiveInfoFailed,
						       VTOYoutubeRequest::videos, {});
			if (callback)
				callback(false);
		},
		VTOAPICommon::ValidRefresh, id);
}

// Spreads one reply over two places, the selection and the matching records of the dialog's list,
// so that both show the same category and video details.
void VTOPlatformYoutube::dealCategoriesRequestDatas(const Callback &callback, const QString &id, const QByteArray &data,
						    bool isShowAlert)
{
	QJsonArray items;
	if (!readReplyItems(data, "VTOPlatformYoutube::dealCategoriesRequestDatas",
			    isShowAlert ? VTOYoutubeRequest::videos : QString(), callback, items))
		return;
	if (items.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__,
			  "VTOPlatformYoutube::dealCategoriesRequestDatas failed, item count is zero");
		if (callback)
			callback(false);
		return;
	}
	const auto categoryOf = [](const QJsonObject &item) {
		return youtube_replies::readVideoDetails(item).categoryId;
	};
	// The check for an empty id keeps a request without one from matching a selection that has
	// none either. The first item is taken as the answer for the requested id.
	if (!id.isEmpty() && id == m_selectData.id) {
		const QJsonObject first = items.first().toObject();
		m_selectData.categoryID = categoryOf(first);
		m_selectData.readVideoDetails(first);
		setSelectData(m_selectData);
	}
	// Here records are matched by the item's own id, not by the requested one, so each item of the
	// reply reaches its record even if it is not the selection.
	for (const QJsonValue &value : items) {
		const QJsonObject item = value.toObject();
		const QString itemId = item.value(QStringLiteral("id")).toString();
		for (VTOYoutubeLiveinfoData &record : m_scheduleList) {
			if (record.id != itemId)
				continue;
			record.categoryID = categoryOf(item);
			record.readVideoDetails(item);
		}
	}
	if (callback)
		callback(true);
}

// ---- The selected broadcast ------------------------------------------------------------------

void VTOPlatformYoutube::requestCurrentSelectData(const Callback &callback, const QWidget *receiver)
{
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestCurrentSelectData(
		this, receiver,
		[self, callback, receiver](const QByteArray &body) {
			if (self)
				self->dealCurrentSelectDataSucceed(body, callback, receiver);
		},
		alertThenFail(VTOErrCustomKey_LoadLiveInfoFailed, VTOYoutubeRequest::currentSelectData, callback),
		VTOAPICommon::ValidRefresh);
}

// Replaces the selection with a freshly read record, then lets the category request finish the job
// and run the callback.
void VTOPlatformYoutube::dealCurrentSelectDataSucceed(const QByteArray &data, const Callback &callback,
						      const QObject *receiver)
{
	log_info(false, k_module, __FILE__, __LINE__, "VTOPlatformYoutube::dealCurrentSelectDataSucceed succeed");
	QJsonArray items;
	if (!readReplyItems(data, "dealCurrentSelectDataSucceed", VTOYoutubeRequest::currentSelectData, callback,
			    items))
		return;
	// A readable reply without items means the broadcast is gone from YouTube, so the live info is
	// initialised again before the caller is told.
	if (items.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__,
			  "VTOPlatformYoutube::dealCurrentSelectDataSucceed failed, current selete schedule is maybe "
			  "deleted");
		reInitLiveInfoData();
		if (callback)
			callback(false);
		return;
	}
	// These three values are saved before the assignment below: the new record comes with
	// isNormalLive false and no pixmap, and the old privacy is needed for the comparison.
	// "Private" to "public" sends the signal; "unlisted" to "public" or a mere change of case does
	// not.
	const bool wasNormalLive = m_selectData.isNormalLive;
	const QPixmap pixmap = m_selectData.pixmap;
	const QString oldPrivacy = m_selectData.privacyStatus;
	m_selectData = VTOYoutubeLiveinfoData(items.first().toObject());
	m_selectData.isNormalLive = wasNormalLive;
	m_selectData.pixmap = pixmap;
	const QString newPrivacy = m_selectData.privacyStatus;
	// Must come after the selection has its new value, since the reply is matched against
	// m_selectData.id. It also restores the category and video details that the assignment
	// emptied.
	requestCategoryID(callback, m_selectData.id, receiver, true);
	// Told at once, before the category's answer.
	if (yts_same_text(oldPrivacy, QStringLiteral("Private")) && !yts_same_text(newPrivacy, oldPrivacy))
		emit privateChangedToOther();
}

// ---- The dialog's choices --------------------------------------------------------------------

bool VTOPlatformYoutube::isModifiedWithNewData(int categoryIndex, int privacyIndex, bool isKidsChecked,
					       bool isNotKidsChecked, VTOYoutubeLiveinfoData &uiData)
{
	// The choices are compared with the record being edited, or with m_normalData when that is a
	// normal live.
	VTOYoutubeLiveinfoData edited = getTempSelectData();
	if (edited.isNormalLive)
		edited = m_normalData;
	// An index of -1, or one past the end of its list, gives no value to compare, so the answer is
	// "not modified" and uiData stays untouched.
	if (privacyIndex < 0 || size_t(privacyIndex) >= m_privacyKeys.size() || categoryIndex < 0 ||
	    size_t(categoryIndex) >= m_categoryList.size())
		return false;
	const QString &privacy = m_privacyKeys[size_t(privacyIndex)];
	const QString &categoryId = m_categoryList[size_t(categoryIndex)].first;
	// Once a choice was made, the kids box must equal the stored value. Before that, only two
	// unchecked boxes count as unchanged, so ticking "not for kids" for the first time is a
	// modification even though isForKids was false already.
	const bool kidsSame =
		edited.isKidsChoiceMade ? isKidsChecked == edited.isForKids : !isKidsChecked && !isNotKidsChecked;
	// The pixmap takes no part in this test, so a new picture alone does not make the record
	// modified.
	if (uiData.title == edited.title && uiData.description == edited.description &&
	    yts_same_text(privacy, edited.privacyStatus) && categoryId == edited.categoryID &&
	    uiData.latency == edited.latency && kidsSame)
		return false;
	// The choices are laid over the existing record, which keeps its id, stream and start options,
	// and the result replaces uiData whole.
	edited.title = uiData.title;
	edited.description = uiData.description;
	edited.categoryID = categoryId;
	edited.privacyStatus = privacy;
	edited.latency = uiData.latency;
	edited.isKidsChoiceMade = true;
	edited.isForKids = isKidsChecked;
	edited.pixmap = uiData.pixmap;
	uiData = edited;
	return true;
}
