// The platform registry: one platform object per channel, made by a
// factory keyed by service type, switched on and off with its channel, and
// the lookups the rest of the studio asks.

#include "VTOPlatformApi.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"
#include "afreecatv/VTOPlatformAfreecaTV.h"
#include "facebook/VTOPlatformFacebook.h"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "gavo/VTOPlatformGavo.h"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/VTOOutputHandler.h"
#include "main/platform-viewer-count.hpp"
#include "rtmp/VTOPlatformRtmp.h"
#include "torvutv/VTOPlatformTorvuTV.h"
#include "twitch/VTOPlatformTwitch.h"
#include "velto/VTOPlatformVelto.h"
#include "youtube/VTOPlatformYoutube.h"
#include "zibbo/VTOPlatformZibbo.h"
#include "zrb2b/VTOPlatformZRB2B.h"

#include <mosquittopp.h>

#include <host-api/frontend-callbacks.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <set>

using namespace channel_data;

namespace {

constexpr const char *k_module = "PlatformService";
// Each request restarts this wait, so a burst of requests costs one refresh. Requests at 0, 100
// and 150 ms lead to a single run at about 350 ms.
constexpr int k_schedule_debounce_ms = 200;
// Upper limit for one refresh round. A platform that never reports back would otherwise leave the
// task counter above zero, and updateAllScheduleList drops requests while it is.
constexpr int k_schedule_guard_ms = 15000;
const QString k_schedule_task = QStringLiteral("updateScheduleListTask");

QByteArray api_utf8(const QString &text)
{
	return text.toUtf8();
}

QString record_name(const QVariantMap &record)
{
	return record.value(QStringLiteral("channel_name")).toString();
}

// A record without the type key counts as NoType, so a missing type ends up in the same branch as
// an explicit NoType.
int record_type(const QVariantMap &record)
{
	return record.value(g_data_type, int(NoType)).toInt();
}

// Looks the trimmed platform name up in g_exclusivePlatform. A blank fix_platform_name falls back
// to the channel name, and a record with neither is not exclusive. An empty record says no here,
// which leaves the decision to the store in isExclusive.
bool record_exclusive(const QVariantMap &record)
{
	if (record.isEmpty())
		return false;
	QString name = record.value(QStringLiteral("fix_platform_name")).toString().trimmed();
	if (name.isEmpty())
		name = record_name(record).trimmed();
	return !name.isEmpty() && g_exclusivePlatform.contains(name);
}

} // namespace

VTOPlatformApi::VTOPlatformApi() : QObject(nullptr)
{
	// Queued signals copy their arguments through the meta type system, so the list type needs a
	// registered name before it can travel that way.
	qRegisterMetaType<VTOPlatformList>("std::list<VTOPlatformBase*>");
	// The first caller of instance() may be on another thread. Moving to the application's thread
	// makes the queued slots below run there, whichever thread created the object. Without an
	// application object it stays on the creating thread.
	if (QCoreApplication *app = QCoreApplication::instance())
		moveToThread(app->thread());
	// moveToThread takes only children along, so the timer is moved on its own. A QTimer has to be
	// started and stopped from the thread it lives in.
	mqttTimer.moveToThread(thread());
	mqttTimer.setInterval(30000);
	mqttTimer.setSingleShot(true);
	log_info(false, k_module, __FILE__, __LINE__, "%p %s", static_cast<void *>(this),
		 "VTOPlatformApi::VTOPlatformApi");
}

VTOPlatformApi::~VTOPlatformApi()
{
	log_info(false, k_module, __FILE__, __LINE__, "%p %s", static_cast<void *>(this),
		 "VTOPlatformApi::~VTOPlatformApi");
	// The frontend holds this object as a raw pointer, so the callback is taken back before the
	// lists it could reach are emptied.
	if (initialized)
		obs_frontend_remove_event_callback(&VTOPlatformApi::onFrontendEvent, this);
	QMutexLocker locker(&listMutex);
	for (VTOPlatformBase *platform : platformList)
		delete platform;
	platformList.clear();
	for (VTOPlatformBase *platform : removedPlatforms)
		delete platform;
	removedPlatforms.clear();
	stopMqtt(DualOutputBoth);
	delete generalMaxLiveHolder;
}

VTOPlatformApi *VTOPlatformApi::instance()
{
	// Lives until the process ends: modules may still call it during teardown.
	// The MQTT library is made ready once, before any client exists.
	static VTOPlatformApi *api = [] {
		mosqpp::lib_init();
		return new VTOPlatformApi;
	}();
	return api;
}

void VTOPlatformApi::resetForTesting()
{
	VTOPlatformApi *api = instance();
	api->mqttOffLogged = false;
	VTOPlatformVelto::resetNoticesForTesting();
	// Unwired, as before the first main window's start-up work wired it.
	for (const QMetaObject::Connection &connection : std::as_const(api->initConnections))
		QObject::disconnect(connection);
	api->initConnections.clear();
	// The callback is removed only when the present table is the one it was registered with. If
	// the table was swapped or is gone, there is no registration of ours in it to take back.
	if (api->eventsTable && api->eventsTable == vto_frontend_get_callbacks())
		obs_frontend_remove_event_callback(&VTOPlatformApi::onFrontendEvent, api);
	api->eventsTable = nullptr;
	api->initialized = false;
	api->liveStatus = Normal;
	api->relayLive = false;
	api->apiPreparedResult = 0;
	api->apiStartedResult = 0;
	api->liveEndReason.clear();
	api->liveEndReasonKind = 0;
	api->recordingActive = false;
	api->replayBufferActive = false;
	api->stoppingForExit = false;
	api->virtualCamActive = false;
	api->stopRequested[0] = api->stopRequested[1] = false;
	api->ignoreBroadcastEnd = false;
	api->factory = {};
	api->outputCounter = {};
	// A schedule refresh still waiting for the last case's platforms would
	// hold the next refreshes back until its guard fires.
	api->taskCounters.remove(k_schedule_task);
	for (QTimer *timer : {api->scheduleDebounce, api->scheduleGuard})
		if (timer)
			timer->stop();
	// The platforms of the channels the last case had: gone with its store.
	std::set<VTOPlatformBase *> platforms;
	{
		QMutexLocker locker(&api->listMutex);
		platforms.insert(api->platformList.begin(), api->platformList.end());
		platforms.insert(api->removedPlatforms.begin(), api->removedPlatforms.end());
		platforms.insert(api->failedPlatforms.begin(), api->failedPlatforms.end());
		api->platformList.clear();
		api->removedPlatforms.clear();
		api->failedPlatforms.clear();
		api->failedStarts.clear();
		api->liveChannelUuids.clear();
		api->testLists = false;
		api->testHorizontal.clear();
		api->testVertical.clear();
		api->generalMaxLiveHolder = nullptr;
	}
	// Deleted after the lock is released and the lists are empty, so a lookup made during a
	// destructor finds none of the dying platforms.
	for (VTOPlatformBase *platform : platforms)
		delete platform;
}

// Can be called repeatedly. The web pages and the frontend callback are handled on every call, the
// callback being added again only when the table has changed. The signal wiring below happens
// once, since a second round would run each slot twice per event.
bool VTOPlatformApi::initialize()
{
	connectWebPages();
	if (const vto_frontend_callbacks *table = vto_frontend_get_callbacks(); table && table != eventsTable) {
		obs_frontend_add_event_callback(&VTOPlatformApi::onFrontendEvent, this);
		eventsTable = table;
	}
	if (initialized)
		return true;
	initialized = true;

	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const auto queued = Qt::QueuedConnection;
	// Every connection is kept in initConnections so that resetForTesting can undo the wiring.
	// They are queued where the sender is the store, so the handlers run on this object's thread
	// after the store's own call has returned.
	initConnections << connect(
		store, &VTOChannelDataAPI::channelActiveChanged, this,
		[this](const QString &uuid, bool enable) {
			if (enable)
				onActive(uuid);
			else
				onInactive(uuid);
			// The viewer count follows the switch, so it sees the new active state, and
			// platformActiveDone goes out last, even when the record turned out to be unusable.
			updatePlatformViewerCount();
			emit platformActiveDone();
		},
		queued);
	initConnections << connect(store, &VTOChannelDataAPI::channelAdded, this, &VTOPlatformApi::onAddChannel,
				   queued);
	initConnections << connect(store, &VTOChannelDataAPI::channelModified, this, &VTOPlatformApi::onUpdateChannel,
				   queued);
	initConnections << connect(store, &VTOChannelDataAPI::channelRemoved, this, &VTOPlatformApi::onRemoveChannel,
				   queued);
	// A channel that could not be created is removed like any other, but with an empty record.
	// Whether it was exclusive then depends on the store alone.
	initConnections << connect(
		store, &VTOChannelDataAPI::channelCreateError, this,
		[this](const QString &uuid) { onRemoveChannel(uuid, {}); }, queued);
	initConnections << connect(store, &VTOChannelDataAPI::sigOperationChannelDone, this,
				   &VTOPlatformApi::onAllChannelRefreshDone, queued);
	initConnections << connect(store, &VTOChannelDataAPI::sigAllClear, this, &VTOPlatformApi::onClearChannel,
				   queued);
	// Opens the prepare state before the preparation starts. It is closed again by one of the two
	// handlers below: livePrepared(false) when preparing fails, or liveStarted with either result.
	// livePrepared(true) leaves it open, because the start is still to come.
	initConnections << connect(
		store, &VTOChannelDataAPI::broadcastGo, this,
		[this] {
			emit enterLivePrepareState(true);
			onPrepareLive();
		},
		queued);
	initConnections << connect(store, &VTOChannelDataAPI::stopBroadcastGo, this, &VTOPlatformApi::onPrepareFinish,
				   queued);
	initConnections << connect(
		store, &VTOChannelDataAPI::startFailed, this, [this] { setLiveStatus(Normal); }, queued);
	initConnections << connect(&mqttTimer, &QTimer::timeout, this, &VTOPlatformApi::showMqttTimeoutToast);
	initConnections << connect(this, &VTOPlatformApi::livePrepared, this, [this](bool value) {
		if (!value)
			emit enterLivePrepareState(false);
	});
	initConnections << connect(this, &VTOPlatformApi::liveStarted, this,
				   [this](bool) { emit enterLivePrepareState(false); });
	initConnections += store->connectPlatformSignals(this);
	return true;
}

// ---- Factory ----------------------------------------------------------------------

void VTOPlatformApi::setPlatformFactory(Factory value)
{
	factory = std::move(value);
}

// Makes the platform for a service type and enters it in platformList, which owns it from then on.
// A factory that has been set replaces the whole switch, so a type it answers with null is not
// tried again below. Types without a case, such as 4 or 9, give null and an error in the log.
VTOPlatformBase *VTOPlatformApi::buildPlatform(int serviceType)
{
	VTOPlatformBase *platform = nullptr;
	if (factory) {
		platform = factory(serviceType);
	} else {
		switch (serviceType) {
		case 0:
			platform = new VTOPlatformRtmp;
			break;
		case 2:
			platform = new VTOPlatformYoutube;
			break;
		case 1:
			platform = new VTOPlatformTwitch;
			break;
		case 7:
			platform = new VTOPlatformAfreecaTV;
			break;
		case 3:
			platform = new VTOPlatformFacebook;
			break;
		case 5:
			platform = new VTOPlatformTorvuTV;
			break;
		case 8:
			platform = new VTOPlatformTorvuShoppingLIVE;
			break;
		case 10:
			platform = new VTOPlatformZibbo;
			break;
		// Their token refresh needs the service's own class.
		case 6:
			platform = new VTOPlatformGavo;
			break;
		case 11:
			platform = new VTOPlatformZRB2B;
			break;
		default:
			break;
		}
	}
	if (!platform) {
		log_error(false, k_module, __FILE__, __LINE__, "buildPlatform .null %d", serviceType);
		return nullptr;
	}
	// Moved before it is listed, so that other threads can only find it once its thread is
	// settled. Qt allows this move only from the thread the object currently lives in.
	platform->moveToThread(thread());
	QMutexLocker locker(&listMutex);
	platformList.push_back(platform);
	log_info(false, k_module, __FILE__, __LINE__, "PlatformAPI current build platformList count is %d",
		 int(platformList.size()));
	return platform;
}

// Maps a record to the service type that buildPlatform takes. A ChannelType record is matched by
// exact name against the display names of types 1 to 11; types from RTMPType upwards give 0. An
// empty record or an unmatched name also gives 0, so 0 does not tell an error from RTMP; only the
// log does.
int VTOPlatformApi::getPlatformType(const QVariantMap &info)
{
	if (info.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__, "PlatformAPI get platform type failed, info is empty");
		return 0;
	}
	const int dataType = record_type(info);
	const QString name = info.value(QStringLiteral("fix_platform_name")).toString();
	if (dataType == ChannelType) {
		for (int type = 1; type <= 11; ++type)
			if (name == platform_display_name(type))
				return type;
	} else if (dataType >= RTMPType) {
		return 0;
	}
	log_error(false, k_module, __FILE__, __LINE__, "PlatformAPI get platform type failed, data type %d, name %s",
		  dataType, api_utf8(name).constData());
	return 0;
}

// Accepts ChannelType and anything from RTMPType upwards. These are the same two groups
// getPlatformType knows, so a record that passes here fails there only when its name has no match.
bool VTOPlatformApi::isValidChannel(const QVariantMap &info)
{
	if (info.isEmpty())
		return false;
	const int dataType = record_type(info);
	if (dataType == ChannelType || dataType >= RTMPType)
		return true;
	log_info(false, k_module, __FILE__, __LINE__, "isValidChannel : false %d %s", dataType,
		 api_utf8(record_name(info)).constData());
	return false;
}

// Finds the channel's platform, or makes one if a record is given. With a record, an existing
// platform also takes over the new data. With an empty record this is a pure lookup that may
// return null. Callers must therefore expect null, also when buildPlatform knows no such type.
VTOPlatformBase *VTOPlatformApi::getPlatformById(const QString &channelUUID, const QVariantMap &info)
{
	const int type = info.isEmpty() ? 0 : getPlatformType(info);
	VTOPlatformBase *platform = getExistedPlatformById(channelUUID);
	if (platform) {
		if (!info.isEmpty()) {
			platform->setChannelInfo(info);
			platform->onChannelInfoUpdated();
		}
		return platform;
	}
	if (!info.isEmpty()) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "PlatformAPI build platform success, channel type is %d , channel uuid is %s",
			 record_type(info), api_utf8(channelUUID).constData());
		platform = buildPlatform(type);
		if (platform) {
			// The new platform is already in platformList at this point but has no channel data
			// until this call, so a lookup by uuid finds it only from here on.
			platform->setChannelInfo(info);
			platform->onChannelInfoUpdated();
		}
	}
	if (!platform)
		log_warn(false, k_module, __FILE__, __LINE__, "getPlatformById .null: %s",
			 api_utf8(channelUUID).constData());
	return platform;
}

// ---- Lookups ------------------------------------------------------------------------

VTOPlatformList VTOPlatformApi::getAllPlatforms() const
{
	QMutexLocker locker(&listMutex);
	return platformList;
}

// With test lists set, the real platforms and their isActive flags are ignored. The horizontal
// list comes first, and a platform placed in both test lists appears twice.
VTOPlatformList VTOPlatformApi::getActivePlatforms() const
{
	QMutexLocker locker(&listMutex);
	if (testLists) {
		VTOPlatformList all = testHorizontal;
		all.insert(all.end(), testVertical.begin(), testVertical.end());
		return all;
	}
	VTOPlatformList active;
	for (VTOPlatformBase *platform : platformList)
		if (platform->isActive)
			active.push_back(platform);
	return active;
}

VTOPlatformList VTOPlatformApi::getActivePlatformsOfHorizontal() const
{
	QMutexLocker locker(&listMutex);
	if (testLists)
		return testHorizontal;
	const bool dual = vto_is_dual_output_on();
	// Without dual output there is just one canvas, so every active platform belongs here whatever
	// its own setting says. With dual output on, only those set to HorizontalOutput do.
	VTOPlatformList list;
	for (VTOPlatformBase *platform : platformList)
		if (platform->isActive && (!dual || isHorizontalPlatform(platform)))
			list.push_back(platform);
	return list;
}

VTOPlatformList VTOPlatformApi::getActivePlatformsOfVertical() const
{
	QMutexLocker locker(&listMutex);
	if (testLists)
		return testVertical;
	// Unlike the horizontal lookup, this one does not ask whether dual output is on. It goes by
	// the platform's own setting alone.
	VTOPlatformList list;
	for (VTOPlatformBase *platform : platformList)
		if (platform->isActive && isVerticalPlatform(platform))
			list.push_back(platform);
	return list;
}

VTOPlatformBase *VTOPlatformApi::getExistedPlatformById(const QString &channelUUID) const
{
	QMutexLocker locker(&listMutex);
	for (VTOPlatformBase *platform : platformList)
		if (platform->getChannelUUID() == channelUUID)
			return platform;
	return nullptr;
}

VTOPlatformBase *VTOPlatformApi::getExistedPlatformByType(int serviceType) const
{
	return getFirstPlatformOfType(serviceType, false);
}

VTOPlatformList VTOPlatformApi::getExistedPlatformsByType(int serviceType) const
{
	QMutexLocker locker(&listMutex);
	VTOPlatformList list;
	for (VTOPlatformBase *platform : platformList)
		if (platform->getServiceType() == serviceType)
			list.push_back(platform);
	return list;
}

// With several active platforms of one type, the last in list order is returned, whereas
// getFirstPlatformOfType returns the first. The two can therefore give different objects for the
// same type.
VTOPlatformBase *VTOPlatformApi::getActivePlatformByType(int serviceType) const
{
	VTOPlatformBase *last = nullptr;
	for (VTOPlatformBase *platform : getActivePlatforms())
		if (platform->getServiceType() == serviceType)
			last = platform;
	return last;
}

// The text may be longer than the code: it is enough that it contains a platform's code somewhere,
// in upper or lower case. When several codes occur in it, list order decides, not the position in
// the text.
VTOPlatformBase *VTOPlatformApi::getExistedPlatformByCode(const QString &text) const
{
	QMutexLocker locker(&listMutex);
	for (VTOPlatformBase *platform : platformList)
		if (text.contains(platform_code(platform->getServiceType()), Qt::CaseInsensitive))
			return platform;
	return nullptr;
}

VTOPlatformBase *VTOPlatformApi::getActivePlatformByCode(const QString &text) const
{
	for (VTOPlatformBase *platform : getActivePlatforms())
		if (text.contains(platform_code(platform->getServiceType()), Qt::CaseInsensitive))
			return platform;
	return nullptr;
}

VTOPlatformBase *VTOPlatformApi::getPlatformBySimulcastSeq(int seq) const
{
	QMutexLocker locker(&listMutex);
	for (VTOPlatformBase *platform : platformList)
		if (platform->simulcastSeq == seq)
			return platform;
	return nullptr;
}

bool VTOPlatformApi::isPlatformActiveByType(int serviceType) const
{
	return getActivePlatformByType(serviceType) != nullptr;
}

bool VTOPlatformApi::isPlatformExistByType(int serviceType) const
{
	return getExistedPlatformByType(serviceType) != nullptr;
}

bool VTOPlatformApi::isHorizontalPlatform(const VTOPlatformBase *platform)
{
	return platform && platform->getDualOutput() == HorizontalOutput;
}

bool VTOPlatformApi::isVerticalPlatform(const VTOPlatformBase *platform)
{
	return platform && platform->getDualOutput() == VerticalOutput;
}

QString VTOPlatformApi::getStreamPushUrl(const VTOPlatformBase *platform)
{
	if (!platform)
		return {};
	return QString::fromStdString(platform->streamServer + "/" + platform->streamKey);
}

// Picks the first platform of the type and only then looks at activeOnly. If that first one is
// inactive, the result is null even when a later platform of the same type is active.
VTOPlatformBase *VTOPlatformApi::getFirstPlatformOfType(int serviceType, bool activeOnly) const
{
	VTOPlatformBase *first = nullptr;
	{
		QMutexLocker locker(&listMutex);
		for (VTOPlatformBase *platform : platformList)
			if (platform->getServiceType() == serviceType) {
				first = platform;
				break;
			}
	}
	return first && (!activeOnly || first->isActive) ? first : nullptr;
}

VTOPlatformBase *VTOPlatformApi::getActivePlatformTorvuTV() const
{
	for (VTOPlatformBase *platform : getActivePlatforms())
		if (platform->getServiceType() == 5)
			return platform;
	return nullptr;
}

// Selects by class rather than by service type, so an object from a custom factory that reports
// type 5 but is not a VTOPlatformTorvuTV is left out.
QList<VTOPlatformTorvuTV *> VTOPlatformApi::getTorvuTVPlatforms() const
{
	QList<VTOPlatformTorvuTV *> platforms;
	QMutexLocker locker(&listMutex);
	for (VTOPlatformBase *platform : platformList)
		if (auto *torvu = qobject_cast<VTOPlatformTorvuTV *>(platform))
			platforms.append(torvu);
	return platforms;
}

// Null when no platform of type 8 exists, and also when the first one is of another class, as a
// custom factory may make it. The typed getters below work the same way.
VTOPlatformTorvuShoppingLIVE *VTOPlatformApi::getPlatformTorvuShoppingLIVE() const
{
	return qobject_cast<VTOPlatformTorvuShoppingLIVE *>(getExistedPlatformByType(8));
}

VTOPlatformYoutube *VTOPlatformApi::getPlatformYoutube() const
{
	return qobject_cast<VTOPlatformYoutube *>(getExistedPlatformByType(2));
}

VTOPlatformTwitch *VTOPlatformApi::getPlatformTwitch() const
{
	return qobject_cast<VTOPlatformTwitch *>(getExistedPlatformByType(1));
}

VTOPlatformAfreecaTV *VTOPlatformApi::getPlatformAfreecaTV() const
{
	return qobject_cast<VTOPlatformAfreecaTV *>(getExistedPlatformByType(7));
}

VTOPlatformFacebook *VTOPlatformApi::getPlatformFacebook() const
{
	return qobject_cast<VTOPlatformFacebook *>(getExistedPlatformByType(3));
}

VTOPlatformBase *VTOPlatformApi::getActivePlatformZRB2B() const
{
	for (VTOPlatformBase *platform : getActivePlatforms())
		if (platform->getServiceType() == 11)
			return platform;
	return nullptr;
}

void VTOPlatformApi::setActivePlatformsForTesting(VTOPlatformList horizontal, VTOPlatformList vertical)
{
	QMutexLocker locker(&listMutex);
	// Decided before the lists are moved away, since the parameters cannot be relied on
	// afterwards. Passing two empty lists switches the override off and brings the real platforms
	// back.
	testLists = !horizontal.empty() || !vertical.empty();
	testHorizontal = std::move(horizontal);
	testVertical = std::move(vertical);
	failedPlatforms.clear();
}

// Null entries and platforms already listed are skipped, so stopOutputLive runs once per platform,
// however often its failure is reported while it stays on the list.
void VTOPlatformApi::addFailedPlatform(const VTOPlatformList &platforms)
{
	for (VTOPlatformBase *platform : platforms) {
		if (!platform ||
		    std::find(failedPlatforms.begin(), failedPlatforms.end(), platform) != failedPlatforms.end())
			continue;
		// Its output's back-end live, its MQTT client and its live go.
		VTOPlatformVelto::instance()->stopOutputLive(platform);
		failedPlatforms.push_back(platform);
	}
}

void VTOPlatformApi::addFailedStart(const QString &message, const VTOPlatformList &platforms)
{
	failedStarts.push_back({message, platforms});
}

void VTOPlatformApi::setOutputCounter(OutputCounter counter)
{
	outputCounter = std::move(counter);
}

// A counter that has been set takes the change instead of the main window, not in addition to it.
void VTOPlatformApi::changeOutputCount(int delta)
{
	if (outputCounter) {
		outputCounter(delta);
		return;
	}
	VTOBasic::withInstance([delta](VTOBasic &window) { window.changeOutputCount(delta); });
}

// Either source is enough: the given record or the store's answer for the uuid. The platform must
// not be null, as its uuid is read whenever the record does not settle the question.
bool VTOPlatformApi::isExclusive(const VTOPlatformBase *platform, const QVariantMap &record) const
{
	return record_exclusive(record) ||
	       VTOChannelDataAPI::instance()->isExclusiveChannel(platform->getChannelUUID());
}

// ---- Channel events -------------------------------------------------------------------

namespace {

// The record of a channel event, or empty after logging why it cannot be used.
QVariantMap usable_record(const QString &uuid, const char *what)
{
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(uuid);
	if (record.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__,
			  "PlatformAPI %s channel get channel info is empty, channel uuid is %s", what,
			  api_utf8(uuid).constData());
		return {};
	}
	if (!VTOPlatformApi::isValidChannel(record)) {
		log_error(false, k_module, __FILE__, __LINE__,
			  "PlatformAPI %s channel get channel info is invalid, channel type is %d, channel name is %s, "
			  "channel uuid is %s",
			  what, record_type(record), api_utf8(record_name(record)).constData(),
			  api_utf8(uuid).constData());
		return {};
	}
	return record;
}

void log_success(const char *what, const QVariantMap &record, const QString &uuid)
{
	log_info(false, k_module, __FILE__, __LINE__,
		 "PlatformAPI %s platform success, channel type is %d, channel name is %s , channel uuid is %s", what,
		 record_type(record), api_utf8(record_name(record)).constData(), api_utf8(uuid).constData());
}

} // namespace

// Creates the platform if the channel has none yet, so it does not rely on onAddChannel having run
// first. The isActive test keeps a repeated event from activating the same platform twice.
void VTOPlatformApi::onActive(const QString &which)
{
	const QVariantMap record = usable_record(which, "active");
	if (record.isEmpty())
		return;
	log_success("active", record, which);
	VTOPlatformBase *platform = getPlatformById(which, record);
	if (platform && !platform->isActive)
		platform->onActive();
}

void VTOPlatformApi::onInactive(const QString &which)
{
	const QVariantMap record = usable_record(which, "inactive");
	if (record.isEmpty())
		return;
	log_success("inactive", record, which);
	VTOPlatformBase *platform = getPlatformById(which, record);
	if (platform && platform->isActive)
		platform->onInactive();
}

void VTOPlatformApi::onAddChannel(const QString &channelUUID)
{
	const QVariantMap record = usable_record(channelUUID, "add");
	if (record.isEmpty())
		return;
	log_success("add", record, channelUUID);
	// The result is not needed: the call is made to create the platform, or to refresh its data if
	// it already exists.
	getPlatformById(channelUUID, record);
}

void VTOPlatformApi::onUpdateChannel(const QString &which)
{
	const QVariantMap record = usable_record(which, "update");
	if (record.isEmpty())
		return;
	VTOPlatformBase *platform = getPlatformById(which, record);
	if (platform && platform->isActive) {
		platform->setChannelInfo(record);
		platform->onChannelInfoUpdated();
	}
}

// Takes a platform out of the live and out of the lists, then deletes it at once or parks it. The
// pointer may be dangling on return, so callers finish with it first. Deactivation comes before
// the delete because the callback still needs the object.
void VTOPlatformApi::dropPlatform(VTOPlatformBase *platform)
{
	// Only an active exclusive channel raised the count, so only it lowers it, once.
	if (platform->isActive) {
		platform->isActive = false;
		platform->deactivateCallback(true);
	}
	QMutexLocker locker(&listMutex);
	platformList.remove(platform);
	failedPlatforms.remove(platform);
	testHorizontal.remove(platform);
	testVertical.remove(platform);
	if (liveStatus == Normal) {
		delete platform;
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__,
		 "PlatformAPI keeps the removed platform until the live is over, live status is %d", liveStatus);
	// While a live is on, its steps may still hold the pointer. The object waits in
	// removedPlatforms, entered once so that it is released once, until releaseRemovedPlatforms
	// runs.
	if (std::find(removedPlatforms.begin(), removedPlatforms.end(), platform) == removedPlatforms.end())
		removedPlatforms.push_back(platform);
}

void VTOPlatformApi::releaseRemovedPlatforms()
{
	VTOPlatformList removed;
	{
		// The swap empties the shared list under the lock and leaves a private one to walk, so a
		// platform parked meanwhile goes into the next round instead of being lost.
		QMutexLocker locker(&listMutex);
		removed.swap(removedPlatforms);
	}
	// Later: the step that ended the live may still walk its start lists.
	for (VTOPlatformBase *platform : removed)
		platform->deleteLater();
}

void VTOPlatformApi::onRemoveChannel(const QString &channelUUID, const QVariantMap &unDeletedChannelData)
{
	if (VTOPlatformBase *platform = getExistedPlatformById(channelUUID)) {
		// Must come before dropPlatform, which clears isActive and may delete the object.
		// Afterwards it could no longer be told whether this channel had raised the count.
		if (platform->isActive && isExclusive(platform, unDeletedChannelData))
			changeOutputCount(-1);
		const QVariantMap &info = platform->syncChannelInfo();
		log_info(false, k_module, __FILE__, __LINE__,
			 "PlatformAPI remove platform success, channel type is %d, channel name is %s , channel uuid "
			 "is %s",
			 record_type(info), api_utf8(record_name(info)).constData(), api_utf8(channelUUID).constData());
		// Sent while the platform still exists and is still listed, so a directly connected
		// receiver can look it up one last time.
		emit channelRemoved(info);
		dropPlatform(platform);
		log_info(false, k_module, __FILE__, __LINE__, "PlatformAPI current remove platformList count is %d",
			 int(getAllPlatforms().size()));
	}
	updatePlatformViewerCount();
}

void VTOPlatformApi::onClearChannel()
{
	QMutexLocker locker(&listMutex);
	// The loop walks a copy because dropPlatform removes entries from platformList, which would
	// invalidate the iterator.
	const VTOPlatformList all = platformList;
	for (VTOPlatformBase *platform : all) {
		if (platform->isActive && isExclusive(platform, platform->getChannelInfo()))
			changeOutputCount(-1);
		dropPlatform(platform);
	}
	platformList.clear();
}

// Compares the platforms with the store after a refresh and drops those whose channel is gone. It
// walks a snapshot, so taking entries out of platformList inside the loop is harmless.
void VTOPlatformApi::onAllChannelRefreshDone()
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	for (VTOPlatformBase *platform : getAllPlatforms()) {
		const QString uuid = platform->getChannelUUID();
		if (store->isChannelInfoExists(uuid))
			continue;
		log_info(false, k_module, __FILE__, __LINE__,
			 "PlatformAPI remove invalid platform pointer, channel uuid is %s", api_utf8(uuid).constData());
		{
			QMutexLocker locker(&listMutex);
			platformList.remove(platform);
		}
		// A vanished channel's platform leaves the live first; the object
		// goes once no live can still reach it.
		if (platform->isActive) {
			if (isExclusive(platform, platform->getChannelInfo()))
				changeOutputCount(-1);
			platform->isActive = false;
			platform->deactivateCallback(true);
		}
		if (liveStatus == Normal) {
			platform->deleteLater();
		} else {
			// During a live, deletion waits for whichever comes first: the end of the live or a
			// failed preparation. The platform is the context of both connections, so they vanish
			// with it, and a second deleteLater on a waiting object has no effect.
			connect(this, &VTOPlatformApi::liveEndedForUi, platform, &QObject::deleteLater);
			connect(this, &VTOPlatformApi::livePrepared, platform, [platform](bool ok) {
				if (!ok)
					platform->deleteLater();
			});
		}
	}
	log_info(false, k_module, __FILE__, __LINE__, "PlatformAPI all channel refresh done,  platformList count is %d",
		 int(getAllPlatforms().size()));
	updatePlatformViewerCount();
}

// Activates the channels already selected in the store, without waiting for a signal about them.
// The uuid comes from the record, or from the map key if the record has none.
void VTOPlatformApi::doChannelInitialized()
{
	const QMap<QString, QVariantMap> selected = VTOChannelDataAPI::instance()->getCurrentSelectedChannels(NoType);
	for (auto it = selected.cbegin(); it != selected.cend(); ++it) {
		const QString uuid = it.value().value(g_channelUUID, it.key()).toString();
		if (isValidChannel(it.value()))
			onActive(uuid);
		else
			log_info(false, k_module, __FILE__, __LINE__,
				 "doChannelInitialized .InvalidChannels: type=%d, name=%s, uuid=%s",
				 record_type(it.value()), api_utf8(record_name(it.value())).constData(),
				 api_utf8(uuid).constData());
	}
}

// ---- Schedules -------------------------------------------------------------------------

void VTOPlatformApi::updateAllScheduleList()
{
	// May be asked from the store's thread: the refresh itself runs here.
	QMetaObject::invokeMethod(
		this,
		[this] {
			// A refresh is still waiting for platforms. The new request is dropped, not postponed,
			// so whoever needs newer lists has to ask again after allScheduleListUpdated.
			if (taskCounters.value(k_schedule_task) > 0)
				return;
			// Created here, inside the queued call, so that the timer lives on this object's
			// thread. Made on the caller's thread, it could not be a child of this object.
			if (!scheduleDebounce) {
				scheduleDebounce = new QTimer(this);
				scheduleDebounce->setSingleShot(true);
				scheduleDebounce->setInterval(k_schedule_debounce_ms);
				connect(scheduleDebounce, &QTimer::timeout, this, &VTOPlatformApi::runScheduleRefresh,
					Qt::QueuedConnection);
			}
			scheduleDebounce->start();
		},
		Qt::QueuedConnection);
}

void VTOPlatformApi::runScheduleRefresh()
{
	if (!scheduleGuard) {
		scheduleGuard = new QTimer(this);
		scheduleGuard->setSingleShot(true);
		scheduleGuard->setInterval(k_schedule_guard_ms);
		connect(scheduleGuard, &QTimer::timeout, this, [this] {
			// The guard is not stopped when a round ends normally, so it may fire with nothing
			// left to wait for. The counter tells the two cases apart and keeps a finished round
			// from being published again.
			if (taskCounters.value(k_schedule_task) > 0) {
				log_info(false, k_module, __FILE__, __LINE__,
					 "force finished update schedule list for time out");
				taskCounters.remove(k_schedule_task);
				finishScheduleRefresh();
			}
		});
	}
	scheduleGuard->start();
	const VTOPlatformList all = getAllPlatforms();
	// With no platforms there would be no signal to count, so the round ends right away and
	// publishes empty lists.
	if (all.empty()) {
		finishScheduleRefresh();
		return;
	}
	// Set to the full number before any platform is asked. With three platforms the counter goes
	// 3, 2, 1, 0, and the lists are published at 0, not after the first answer.
	taskCounters[k_schedule_task] = int(all.size());
	for (VTOPlatformBase *platform : all) {
		// The connection outlives the round and is made again in the next one. UniqueConnection
		// prevents a second copy, which would count one answer twice and end the round too early.
		connect(platform, &VTOPlatformBase::scheduleListUpdateFinished, this,
			&VTOPlatformApi::onUpdateScheduleListFinished,
			Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
		platform->refreshScheduleList();
	}
}

void VTOPlatformApi::onUpdateScheduleListFinished()
{
	if (!qobject_cast<VTOPlatformBase *>(sender()))
		return;
	// If the guard has already removed the counter, a late answer finds 0, takes it to -1 and
	// publishes the lists again, so its data still gets through.
	if (--taskCounters[k_schedule_task] <= 0) {
		taskCounters.remove(k_schedule_task);
		finishScheduleRefresh();
	}
}

void VTOPlatformApi::finishScheduleRefresh()
{
	// The store reads the lists from its own thread: it gets copies made
	// here, never the platforms themselves.
	QVariantList list;
	QVariantList selections;
	// Every valid channel adds its schedules, whether it is active or not. Selections are added
	// only when set, so the two lists need not match in length or position.
	for (VTOPlatformBase *platform : getAllPlatforms()) {
		if (!platform->isChannelValid())
			continue;
		list.append(platform->getScheduleList());
		if (!platform->getScheduleSelection().isEmpty())
			selections.append(QVariant(platform->getScheduleSelection()));
	}
	{
		// Both copies are replaced under one lock, but the two getters lock separately, so a
		// reader calling one after the other may get them from different rounds.
		QMutexLocker locker(&scheduleMutex);
		scheduleCopies = list;
		scheduleSelectionCopies = selections;
	}
	// Emitted after the lock is released, because a directly connected receiver will call the
	// getters, which take the same mutex.
	emit allScheduleListUpdated();
}

QVariantList VTOPlatformApi::getAllScheduleList() const
{
	QMutexLocker locker(&scheduleMutex);
	return scheduleCopies;
}

QVariantList VTOPlatformApi::getAllScheduleSelections() const
{
	QMutexLocker locker(&scheduleMutex);
	return scheduleSelectionCopies;
}

// ---- Helpers --------------------------------------------------------------------------------

QString VTOPlatformApi::getLiveControlTypeText(int type)
{
	switch (type) {
	case 0:
		return QStringLiteral("Velto");
	case 1:
		return QStringLiteral("remoteControl");
	case 2:
		return QStringLiteral("outputTimer");
	case 3:
		return QStringLiteral("streamDeck");
	default:
		return QStringLiteral("unknown");
	}
}

// The comparison is exact and case-sensitive: "hevc" gives true, while "HEVC" and "h264" give
// false.
bool VTOPlatformApi::isEnhancedRtmpCodec(const QString &codec)
{
	return codec == QLatin1String("av1") || codec == QLatin1String("hevc");
}
