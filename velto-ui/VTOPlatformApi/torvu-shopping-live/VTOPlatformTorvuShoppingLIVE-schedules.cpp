// The shopping-live broadcasts and schedules: the living created for a new
// or a scheduled broadcast, read back into the prepared info, the updates,
// the schedule lists collected page by page per caller kind (a newer
// request of a kind outdates the older), their images, and the scaled
// images the dialog's worker makes.

#include "VTOPlatformTorvuShoppingLIVE.h"

#include "VTOPlatformTorvuShoppingLIVE-common.h"

#include "VTOTorvuShoppingLIVEDataManager.h"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QPointer>
#include <QReadLocker>
#include <QTime>
#include <QTimeZone>
#include <QWriteLocker>

#include <atomic>

using namespace channel_data;
using namespace shopping_platform;

namespace {

constexpr const char *k_module = "Platform/TorvuShoppingLIVE";
// The page request does not carry this number. It only serves to judge whether more pages remain,
// so it has to match how many entries a page really holds. If it were larger than that, the list
// would end early.
constexpr int k_shopping_page_size = 20;
// Far more schedules than anyone plans; a service naming ever later pages
// would otherwise be asked forever.
constexpr int k_shopping_max_pages = 50;

// The counters sit at file level, so every platform object draws from the same sequence. Being
// atomic, they hand out distinct ids even to concurrent callers.
std::atomic<quint64> g_shopping_launcher_request_id{0};
std::atomic<quint64> g_shopping_notice_request_id{0};

// Keeps the order of the products. The "introducing" flag goes only into update bodies and is left
// out when a living is created.
QJsonArray shopping_product_items(const QList<VTOTorvuShoppingLIVEAPI::ProductInfo> &products, bool forCreation)
{
	QJsonArray items;
	for (const auto &product : products) {
		QJsonObject item{{"key", product.key},
				 {"represent", product.represent},
				 {"attachmentType", product.attachmentType},
				 {"attachable", product.attachable}};
		if (!forCreation)
			item.insert(QStringLiteral("introducing"), product.introducing);
		items.append(item);
	}
	return items;
}

} // namespace

// The increment comes before the return, so the first id is 1. That leaves 0 free to mean "no
// request recorded" in the check of requestSchedulePage.
quint64 VTOPlatformTorvuShoppingLIVE::nextLauncherRequestId()
{
	return ++g_shopping_launcher_request_id;
}

quint64 VTOPlatformTorvuShoppingLIVE::nextNoticeRequestId()
{
	return ++g_shopping_notice_request_id;
}

QString VTOPlatformTorvuShoppingLIVE::expectedStartDateText(const PrepareLiveInfo &info)
{
	// The service reads the planned start as a wall-clock time of UTC+9,
	// whatever the zone of the machine and its offset on that day.
	const qint64 secs = VTOTorvuShoppingLIVEAPI::timeTextToSecs(info.startDate, info.startHour, info.startMinute,
								    info.startAmPmIndex != 0);
	return VTOTorvuShoppingLIVEAPI::expectedStartDateText(secs);
}

// Builds the request body from prepareLiveInfoData and the user info, so the prepared info must be
// current before a create or update. Release level, expose agreement and notification are added
// only for creation; an update that needs one of them has to insert it itself, as
// updateScheduleRequest does.
QJsonObject VTOPlatformTorvuShoppingLIVE::livingBody(bool forCreation) const
{
	const PrepareLiveInfo &prepared = prepareLiveInfoData;
	QJsonObject body{{"title", prepared.title},
			 {"broadcasterId", m_userInfo.broadcasterId},
			 {"serviceId", m_userInfo.serviceId},
			 {"standByImage", prepared.standByImage},
			 {"shoppingProducts", shopping_product_items(prepared.shoppingProducts, forCreation)},
			 {"description", prepared.description},
			 {"searchable", prepared.searchable}};
	// A rehearsal overrides the chosen release level: with "REAL" prepared, the body still says
	// "TEST".
	if (forCreation) {
		body.insert(QStringLiteral("releaseLevel"),
			    isRehearsal() ? QStringLiteral("TEST") : prepared.releaseLevel);
		body.insert(QStringLiteral("externalExposeAgreementStatus"), prepared.externalExposeAgreementStatus);
		body.insert(QStringLiteral("sendNotification"), prepared.sendNotification);
	}
	return body;
}

// Creates the living in one of two ways and lets both end in the same answer handler. A scheduled
// broadcast is created from its schedule id alone, without livingBody. An immediate one sends the
// full body and is then read back for its share link before the callback runs.
void VTOPlatformTorvuShoppingLIVE::createLiving(const LivingCallback &callback, const QObject *receiver,
						const AliveCheck &alive)
{
	// Cleared before the request, so a failed attempt does not leave the flag of an earlier living
	// standing.
	m_livingCreated = false;
	setLiveTitle(prepareLiveInfoData.title.toStdString());
	// A rehearsal of a scheduled real broadcast runs as a test living of its own.
	const bool now = prepareLiveInfoData.isNowLiving ||
			 (isRehearsal() && prepareLiveInfoData.releaseLevel == QLatin1String("REAL"));
	// The reply arrives later, when the platform may already be destroyed. The QPointer then reads
	// null and the handler returns without calling back.
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	auto answer = [self, now, callback, receiver, alive](int kind, const LivingInfo &living,
							     const QByteArray &body) {
		if (!self)
			return;
		// On failure the callback receives the living info held from before, since nothing of the
		// reply has been stored.
		if (kind != 0) {
			if (callback)
				callback(kind, self->m_livingInfo, body);
			return;
		}
		self->m_livingCreated = true;
		self->setLivingInfo(living);
		self->applyPublishUrl();
		if (!now) {
			if (callback)
				callback(0, self->m_livingInfo, body);
			return;
		}
		// The living already exists at this point. If this read fails, the callback gets the
		// failing kind while m_livingCreated stays true, so a nonzero kind here does not mean that
		// no living was made.
		VTOTorvuShoppingLIVEAPI::getLivingInfo(
			self, false,
			[self, callback, body](int readKind, const LivingInfo &read) {
				if (!self)
					return;
				if (readKind == 0)
					self->prepareLiveInfoData.shareUrl = read.broadcastEndUrl;
				if (callback)
					callback(readKind, self->m_livingInfo, body);
			},
			receiver, alive);
	};
	if (now)
		VTOTorvuShoppingLIVEAPI::createNowLiving(this, livingBody(true), answer, receiver, alive);
	else
		VTOTorvuShoppingLIVEAPI::createScheduleLiving(this, prepareLiveInfoData.scheduleId, answer, receiver,
							      alive);
}

// Reads the living and copies it into the prepared info, but only after its stand-by image has
// been downloaded. If either step fails, prepareLiveInfoData keeps its old values; a failed image
// is reported as kind 1 with an empty LivingInfo.
void VTOPlatformTorvuShoppingLIVE::getLivingInfo(bool suppressAlerts, const LivingReadCallback &callback,
						 const QObject *receiver, const AliveCheck &alive)
{
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	VTOTorvuShoppingLIVEAPI::getLivingInfo(
		this, suppressAlerts,
		[self, callback, receiver, alive](int kind, const LivingInfo &living) {
			if (!self)
				return;
			if (kind != 0) {
				if (callback)
					callback(kind, living);
				return;
			}
			VTOTorvuShoppingLIVEDataManager::instance()->downloadImage(
				self, living.standByImage,
				[self, callback, living](bool ok, const QString &file) {
					if (!self)
						return;
					if (!ok) {
						if (callback)
							callback(1, LivingInfo());
						return;
					}
					PrepareLiveInfo &prepared = self->prepareLiveInfoData;
					prepared.thumbnailPath = file;
					prepared.title = living.title;
					prepared.standByImage = living.standByImage;
					prepared.description = living.description;
					prepared.searchable = living.searchable;
					prepared.shoppingProducts = living.shoppingProducts;
					prepared.externalExposeAgreementStatus = living.externalExposeAgreementStatus;
					prepared.sendNotification = living.sendNotification;
					// Keeps the matching entry of the dialog's schedule list in step with the
					// start date just read.
					self->updateScheduleStartDate(prepared.scheduleId, living.expectedStartDate);
					if (callback)
						callback(0, living);
				},
				receiver, alive, VELTO_NET_REQUEST_TIMEOUT());
		},
		receiver, alive);
}

// The reply handler touches no member, so unlike its neighbours it needs no guard for the
// platform's lifetime.
void VTOPlatformTorvuShoppingLIVE::updateLivingRequest(const BodyCallback &callback, const QString &livingId,
						       const QObject *receiver, const AliveCheck &alive)
{
	VTOTorvuShoppingLIVEAPI::updateNowLiving(
		this, livingId, livingBody(false),
		[callback](int kind, const QByteArray &body) {
			if (callback)
				callback(kind, body);
		},
		receiver, alive);
}

void VTOPlatformTorvuShoppingLIVE::updateScheduleRequest(const BodyCallback &callback, const QString &scheduleId,
							 const QObject *receiver, const AliveCheck &alive)
{
	const PrepareLiveInfo &prepared = prepareLiveInfoData;
	QJsonObject body = livingBody(false);
	body.insert(QStringLiteral("externalExposeAgreementStatus"), prepared.externalExposeAgreementStatus);
	// The planned start is sent only for a scheduled broadcast; an immediate one has none to
	// change.
	if (!prepared.isNowLiving)
		body.insert(QStringLiteral("expectedStartDate"), expectedStartDateText(prepared));
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	VTOTorvuShoppingLIVEAPI::updateScheduleInfo(
		this, scheduleId, body,
		[self, callback, scheduleId](int kind, const ScheduleInfo &schedule, const QByteArray &reply) {
			if (!self)
				return;
			if (kind == 0) {
				// The matching entry is replaced by the schedule from the reply, so later lookups
				// by findScheduleInfo see the updated values without a new list request.
				for (ScheduleInfo &entry : self->m_liveInfoScheduleList) {
					if (entry.id == scheduleId) {
						entry = schedule;
						break;
					}
				}
			}
			if (callback)
				callback(kind, reply);
		},
		receiver, alive);
}

// Page 1 starts a new collection: it records the request id as the current one for this kind and
// empties the gathered pages. A call with a later page does neither, so it must carry the id that
// page 1 was started with.
void VTOPlatformTorvuShoppingLIVE::getScheduleList(const ScheduleListCallback &callback, int page, quint64 requestId,
						   const QString &kind, const QObject *receiver,
						   const AliveCheck &alive)
{
	if (page == 1) {
		m_scheduleRequestIds.insert(kind, requestId);
		m_scheduleListPages.insert(kind, {});
	}
	requestSchedulePage(callback, page, requestId, kind, receiver, alive);
}

// Fetches one page, appends it to the pages gathered for the kind, and calls itself for the next
// until the total is covered.
void VTOPlatformTorvuShoppingLIVE::requestSchedulePage(const ScheduleListCallback &callback, int page,
						       quint64 requestId, const QString &kind, const QObject *receiver,
						       const AliveCheck &alive)
{
	const bool quiet = kind != QLatin1String(k_kind_liveinfo);
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	VTOTorvuShoppingLIVEAPI::getScheduleList(
		this, page, quiet,
		[self, callback, page, requestId, kind, receiver,
		 alive](int result, const QList<ScheduleInfo> &list, int gotPage, int total, const QByteArray &body) {
			if (!self)
				return;
			// A newer request of the same kind has replaced the recorded id. The reply is dropped
			// and the older caller's callback is never run, so callers must not count on an answer
			// to each request.
			if (self->m_scheduleRequestIds.value(kind, 0) != requestId)
				return;
			if (result != 0) {
				if (callback)
					callback(result, {}, gotPage, total, body);
				return;
			}
			QList<ScheduleInfo> &gathered = self->m_scheduleListPages[kind];
			// The list is copied before anything is handed on, because a callback may start a new
			// request of this kind and so empty the gathered entry. The dialog's kind gets its
			// images downloaded first; other kinds are answered at once.
			const auto finish = [&] {
				const QList<ScheduleInfo> done = gathered;
				if (kind == QLatin1String(k_kind_liveinfo)) {
					self->m_liveInfoScheduleList = done;
					self->downloadScheduleListImage(callback, gotPage, total, receiver, alive);
				} else if (callback) {
					callback(0, done, gotPage, total, QByteArray());
				}
			};
			if (gotPage <= 0) {
				// Without a page there is nothing to follow: the list ends
				// here rather than leave the caller waiting.
				log_warn(false, k_module, __FILE__, __LINE__,
					 "Torvu Shopping LIVE schedule list answered page %d, the list ends", gotPage);
				finish();
				return;
			}
			gathered.append(list);
			// With a total of 45, page 1 covers 20 and page 2 covers 40, so both lead on; page 3
			// covers 60 and ends the list. An answer numbered below the requested page also ends
			// it. The product is widened to 64 bits before comparing.
			if (gotPage > page || (gotPage == page && qint64(page) * k_shopping_page_size < total)) {
				// Page 50 covers 1000 entries. A total of exactly 1000 still finishes normally,
				// while 1001 fails and discards what was gathered rather than pass on a partial
				// list.
				if (page >= k_shopping_max_pages) {
					log_warn(false, k_module, __FILE__, __LINE__,
						 "Torvu Shopping LIVE schedule list goes on past %d pages, the list "
						 "fails",
						 k_shopping_max_pages);
					gathered.clear();
					if (callback)
						callback(VTOFailed, {}, gotPage, total, QByteArray());
					return;
				}
				self->requestSchedulePage(callback, page + 1, requestId, kind, receiver, alive);
				return;
			}
			finish();
		},
		receiver, alive);
}

// Entries without an image, or marked "noImage", are not requested. Files are matched back by URL,
// so entries sharing an image get the same path and an entry without a file gets an empty one. A
// missing image does not fail the list: the callback still reports 0.
void VTOPlatformTorvuShoppingLIVE::downloadScheduleListImage(const ScheduleListCallback &callback, int page,
							     int totalCount, const QObject *receiver,
							     const AliveCheck &alive)
{
	QStringList urls;
	for (const ScheduleInfo &entry : m_liveInfoScheduleList)
		if (!entry.standByImage.isEmpty() && entry.standByImage != QLatin1String("noImage"))
			urls.append(entry.standByImage);
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	VTOTorvuShoppingLIVEDataManager::instance()->downloadImages(
		this, urls,
		[self, callback, page, totalCount](const QMap<QString, QString> &files) {
			if (!self)
				return;
			for (ScheduleInfo &entry : self->m_liveInfoScheduleList)
				entry.standByImagePath = files.value(entry.standByImage);
			if (callback)
				callback(0, self->m_liveInfoScheduleList, page, totalCount, QByteArray());
		},
		receiver, alive, VELTO_NET_REQUEST_TIMEOUT());
}

// Taking a fresh id makes any launcher request still under way outdated.
void VTOPlatformTorvuShoppingLIVE::updateScheduleList()
{
	const quint64 id = nextLauncherRequestId();
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	getScheduleList(
		[self](int kind, const QList<ScheduleInfo> &list, int, int, const QByteArray &body) {
			if (!self)
				return;
			emit self->scheduleListUpdateFinished();
			if (kind == 0) {
				self->m_launcherScheduleList = list;
				return;
			}
			self->applyLauncherScheduleFailure(kind, body);
		},
		1, id, QLatin1String(k_kind_launcher), this, aliveCheck(this));
}

// Every failure empties the launcher list, but only a network error or an expired token produces
// an error map in scheduleSelection. For other kinds scheduleSelection is left as it was.
void VTOPlatformTorvuShoppingLIVE::applyLauncherScheduleFailure(int kind, const QByteArray &body)
{
	m_launcherScheduleList.clear();
	int veltoCode = 0;
	if (kind == VTONetworkError)
		veltoCode = VTOErrorHandler::k_code_network_failure;
	else if (kind == VTOTokenExpired)
		veltoCode = 30003;
	if (veltoCode == 0)
		return;
	QString code;
	QString message;
	VTOTorvuShoppingLIVEAPI::getErrorCodeMessage(body, code, message);
	VTOErrorHandler::ExtraData extra;
	extra.urlPath = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_SCHEDULE_LIST_ACT();
	extra.extraValues.insert(QStringLiteral("errorCode"), code);
	extra.extraValues.insert(QStringLiteral("errorMessage"), message);
	const VTOErrorHandler::RetData error = VTOErrorHandler::instance()->getAlertStringByVeltoCode(
		veltoCode, QLatin1String(k_platform_name), QString(), extra);
	scheduleSelection = createErrorMap(getChannelName(), error);
}

// Rebuilds the launcher's entries from the list last stored by updateScheduleList; it sends no
// request itself.
void VTOPlatformTorvuShoppingLIVE::fillScheduleList()
{
	scheduleList.clear();
	for (const ScheduleInfo &entry : m_launcherScheduleList)
		scheduleList.append(QVariantMap{{g_timeStamp, entry.timeStamp},
						{g_nickName, entry.title},
						{g_channelUUID, getChannelUUID()},
						{QStringLiteral("channel_name"), QLatin1String(k_platform_name)}});
}

// Searches the dialog's list, not the launcher's. An unknown id yields a default-constructed
// entry, so the caller has to check the result.
VTOPlatformTorvuShoppingLIVE::ScheduleInfo VTOPlatformTorvuShoppingLIVE::findScheduleInfo(const QString &id) const
{
	for (const ScheduleInfo &entry : m_liveInfoScheduleList)
		if (entry.id == id)
			return entry;
	return ScheduleInfo();
}

void VTOPlatformTorvuShoppingLIVE::updateScheduleStartDate(const QString &id, const QString &date)
{
	for (ScheduleInfo &entry : m_liveInfoScheduleList) {
		if (entry.id == id) {
			entry.expectedStartDate = date;
			// The start time is derived from the date text, so both are changed together.
			entry.updateStartTime(date);
			return;
		}
	}
}

// Places the scaled file beside its source: "/tmp/photo.png" becomes "/tmp/photo-scaled.png". It
// only forms the path and does not look at the disk.
QString VTOPlatformTorvuShoppingLIVE::getScaledImagePath(const QString &image)
{
	const QFileInfo info(image);
	return QStringLiteral("%1/%2-scaled.%3").arg(info.absolutePath(), info.baseName(), info.suffix());
}

void VTOPlatformTorvuShoppingLIVE::setScheduleImagePath(const QString &image, const QString &scaled)
{
	QWriteLocker locker(&m_imageLock);
	m_imagePathMap.insert(image, scaled);
}

// Looks in the map first and then for a scaled file already on disk, which it adds to the map.
// When it returns false, the output argument is unchanged.
bool VTOPlatformTorvuShoppingLIVE::getScheduleImagePath(QString &scaled, const QString &image)
{
	{
		// The inner scope releases the read lock before the write lock is taken below. A
		// QReadWriteLock cannot be upgraded, so holding both in one thread would deadlock. It also
		// keeps the disk check outside the lock.
		QReadLocker locker(&m_imageLock);
		const auto found = m_imagePathMap.constFind(image);
		if (found != m_imagePathMap.cend()) {
			scaled = found.value();
			return true;
		}
		// The given path may itself be a scaled result. It is then returned as it is, rather than
		// leading to a "photo-scaled-scaled.png".
		for (const QString &value : m_imagePathMap) {
			if (value == image) {
				scaled = image;
				return true;
			}
		}
	}
	const QString candidate = getScaledImagePath(image);
	if (!QFileInfo::exists(candidate))
		return false;
	QWriteLocker locker(&m_imageLock);
	m_imagePathMap.insert(image, candidate);
	scaled = candidate;
	return true;
}
