/*
 * Keeps one record per channel in a map keyed by UUID and carries out adding, changing, selecting
 * and removing around it. Getters copy under a read lock on the caller's thread, while status
 * changes are posted to the store's own thread and so run in call order. A new record enters
 * through addChannelInfo, whose signal leads to a queued tryUpdateChannel; finishAdding selects
 * the channel if the limits allow and announces it, which leads to a delayed save and a schedule
 * refresh. Those links exist only once connectUIsignals has run. exitApi saves a last time and
 * ends both threads.
 */
#include "VTOChannelDataAPI.h"

#include "ChannelCommonFunctions.h"
#include "ChannelExpiry.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/platform-viewer-count.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <mutex>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Channels";
constexpr const char *k_flow_remove = "Remove Channel";
constexpr int k_avatar_size = 100;
constexpr int k_save_delay_ms = 1000;
constexpr unsigned long k_exit_wait_ms = 10000;

// Null until instance() has finished building, which is how resetForTesting tells that there is
// nothing to reset.
std::atomic<VTOChannelDataAPI *> g_store{nullptr};
// Set on the building thread alone, so a nested instance() call there gets the unfinished store
// instead of entering call_once again, which would deadlock.
thread_local VTOChannelDataAPI *t_building = nullptr;
// Set by a reset for tests made while no application existed: the store's
// new thread starts at the first use once there is one.
std::atomic<bool> g_start_pending{false};

// Gate of addChannelInfo: a record without a type reads as DownloadType there, which is not listed
// here, so it is dropped.
bool is_stored_type(int type)
{
	return type == ChannelType || type == RTMPType || type == SRTType || type == RISTType;
}

// Whether path names a file inside folder, both taken as the file system
// resolves them (links and ".." followed).
bool lies_inside(const QString &path, const QString &folder)
{
	if (folder.isEmpty())
		return false;
	// The canonical path is empty when the file or folder does not exist, so a missing file counts
	// as outside.
	const QString file = QFileInfo(path).canonicalFilePath();
	const QString root = QFileInfo(folder).canonicalFilePath();
	if (file.isEmpty() || root.isEmpty())
		return false;
	// The added slash makes the match end at a folder boundary: with root /data/cache,
	// /data/cache2/a.png does not match, while /data/cache/a.png does.
	return file.startsWith(root + QLatin1Char('/'));
}

} // namespace

VTOChannelDataAPI *VTOChannelDataAPI::instance()
{
	// A call made while the store is being built gets it on the building
	// thread only; other threads wait for the finished store.
	if (t_building)
		return t_building;
	static std::once_flag once;
	std::call_once(once, [] {
		auto *store = new VTOChannelDataAPI;
		auto *thread = new QThread;
		thread->setObjectName(QStringLiteral("channel store"));
		store->thread_ = thread;
		// saveTimer is a child of the store and moves with it, so from here on it may be started
		// and stopped only on that thread.
		store->moveToThread(thread);
		thread->start(QThread::InheritPriority);
		t_building = nullptr;
		// Published last, when the thread is set and running, so whoever reads g_store sees a
		// complete store.
		g_store = store;
	});
	VTOChannelDataAPI *store = g_store.load();
	// The plain load keeps the usual call cheap; the exchange lets just one of several
	// simultaneous callers start the thread.
	if (g_start_pending.load(std::memory_order_acquire) && QCoreApplication::instance() &&
	    g_start_pending.exchange(false))
		store->thread_->start(QThread::InheritPriority);
	return store;
}

VTOChannelDataAPI::VTOChannelDataAPI()
{
	// Must come first: the steps below, such as setBroadcastState, may reach instance() before
	// construction ends.
	t_building = this;
	saveTimer = new QTimer(this);
	saveTimer->setSingleShot(true);
	saveTimer->setInterval(k_save_delay_ms);

	// Registration lets queued calls carry these types as arguments and lets them be looked up by
	// name.
	qRegisterMetaType<ChannelStatus>("ChannelStatus");
	qRegisterMetaType<ChannelUserStatus>("ChannelUserStatus");
	qRegisterMetaType<ChannelDataType>("ChannelDataType");
	qRegisterMetaType<LiveState>("LiveState");
	qRegisterMetaType<RecordState>("RecordState");
	qRegisterMetaType<TaskFun>();
	qRegisterMetaType<channel_transactions_keys::CMDTypeValue>();
	qRegisterMetaType<VTOErrorHandler::RetData>();
	qRegisterMetaType<ImagesContainer>("ImagesContainer");
	qRegisterMetaType<VTOChannelDataAPI *>();

	// The flag is atomic: it follows the signal on the emitting thread.
	connect(
		this, &VTOChannelDataAPI::rehearsalBegin, this, [this]() { setRehearsal(true); }, Qt::DirectConnection);
	// Still on the building thread, before the move, so the store is at rest before another thread
	// can see it.
	setBroadcastState(LiveReady);
	setRecordState(RecordReady);
}

// Tasks run one after another in the order they were posted, and this call returns without
// waiting. A long task therefore delays those behind it.
void VTOChannelDataAPI::runOnWorkerThread(std::function<void()> task)
{
	QThread *worker = nullptr;
	{
		// Held only while the worker is made or read, so two first callers cannot create two
		// threads.
		QMutexLocker locker(&workerMutex);
		if (!worker_) {
			worker_ = new QThread;
			worker_->setObjectName(QStringLiteral("channel store worker"));
			// A QThread object lives in the thread that made it; moved into itself, it can serve
			// as the context that makes invokeMethod run the task on the worker.
			worker_->moveToThread(worker_);
			worker_->start(QThread::InheritPriority);
		}
		worker = worker_;
	}
	QMetaObject::invokeMethod(worker, std::move(task), Qt::QueuedConnection);
}

// ---- Records ------------------------------------------------------------------

void VTOChannelDataAPI::storeRecord(const QVariantMap &record)
{
	// Replaces the whole entry, so keys absent from record are lost; mergeChannelValues is there
	// for partial changes. The platform name is normalised and the preset flag worked out afresh
	// from the address, whatever the caller passed.
	const QString uuid = record.value(g_channelUUID).toString();
	QVariantMap copy = record;
	copy.insert(QStringLiteral("channel_name"),
		    getStandardPlatformName(readValue<QString>(record, QStringLiteral("channel_name"), {}), true));
	const bool preset =
		VTOSyncServerManager::instance()->isTorvuPlatformWhiteListed(copy.value(g_channelRtmpUrl).toString());
	copy.insert(g_isPresetRTMP, preset);
	// The lock is recursive, so setChannelInfo may call this while already holding it for writing.
	QWriteLocker locker(&channelsLock);
	channels.insert(uuid, copy);
}

// Stores the record, replacing one with the same UUID, but does not emit channelAdded: that is
// left to finishAdding. With notify the channel goes on to tryUpdateChannel through a queued
// signal.
void VTOChannelDataAPI::addChannelInfo(const QVariantMap &record, bool notify)
{
	const QString uuid = readValue<QString>(record, g_channelUUID, {});
	const int type = readValue<int>(record, g_data_type, DownloadType);
	if (!is_stored_type(type))
		return;
	storeRecord(record);

	// Loads the avatar into the image cache now, on the calling thread, so a later request for
	// this size finds it there.
	const QString icon = readValue<QString>(record, g_userIconCachePath, {});
	if (!icon.isEmpty())
		getCachedImage(icon, QSize(k_avatar_size, k_avatar_size));

	if (notify) {
		// Before initialisation no hold is announced, yet the channel is still sent on to be
		// updated.
		if (initialized)
			emit addingHold(true);
		emit sigTryToAddChannel(uuid);
	}
}

// Changes an existing record only; an unknown UUID is ignored without a signal. The viewer count,
// images and signals follow after the lock is released, working from the copy of the old record.
void VTOChannelDataAPI::setChannelInfo(const QVariantMap &record, bool notify, bool reloadImage)
{
	const QString uuid = readValue<QString>(record, g_channelUUID, {});
	QVariantMap old;
	{
		// Lookup and write share one lock, so a channel removed at the same moment by another
		// thread is not put back.
		QWriteLocker locker(&channelsLock);
		const auto it = channels.constFind(uuid);
		if (it == channels.constEnd())
			return;
		old = it.value();
		storeRecord(record);
	}
	refreshViewerCount();

	if (reloadImage) {
		const QString oldIcon = readValue<QString>(old, g_userIconCachePath, {});
		const QString newIcon = readValue<QString>(record, g_userIconCachePath, {});
		// Dropped even when old and new paths are equal: the cache is keyed by path, so a file
		// rewritten in place would otherwise keep showing its old picture.
		if (!oldIcon.isEmpty())
			removeImage(oldIcon);
		if (!newIcon.isEmpty())
			getCachedImage(newIcon, QSize(k_avatar_size, k_avatar_size));
	}
	if (notify)
		emit channelModified(uuid);

	// Sent whatever notify says. Both values default to NotExist, so a record passed without the
	// user status, replacing one that was Enabled, reports the channel as inactive.
	const int newStatus = readValue<int>(record, g_channelUserStatus, NotExist);
	const int oldStatus = readValue<int>(old, g_channelUserStatus, NotExist);
	if (newStatus != oldStatus)
		emit channelActiveChanged(uuid, newStatus == Enabled);
}

bool VTOChannelDataAPI::isChannelInfoExists(const QString &uuid) const
{
	QReadLocker locker(&channelsLock);
	return channels.contains(uuid);
}

bool VTOChannelDataAPI::isEmpty() const
{
	QReadLocker locker(&channelsLock);
	return channels.isEmpty();
}

int VTOChannelDataAPI::channelCount() const
{
	QReadLocker locker(&channelsLock);
	return static_cast<int>(channels.size());
}

QVariantMap VTOChannelDataAPI::getChannelInfo(const QString &uuid) const
{
	QReadLocker locker(&channelsLock);
	return channels.value(uuid);
}

// WaitingActive stands both for an unknown channel and for a record without a status;
// isChannelInfoExists tells them apart.
int VTOChannelDataAPI::getChannelStatus(const QString &uuid) const
{
	return getChannelInfoValue<int>(uuid, g_channelStatus, WaitingActive);
}

// A snapshot: QMap shares its data until one side writes, so the copy is cheap and later changes
// to the store do not show in it.
QMap<QString, QVariantMap> VTOChannelDataAPI::getAllChannelInfo() const
{
	QReadLocker locker(&channelsLock);
	return channels;
}

// Empties the map and image cache without emitting channelRemoved and without saving; the caller
// has to see to both.
void VTOChannelDataAPI::clearAll()
{
	log_info(false, k_module, __FILE__, __LINE__, "velto logout will clear all channels");
	// The next save writes the empty store, whatever the file held.
	keepDamagedCache = false;
	// The channels lock is taken before the image mutex, as in resetForTesting. Taking them in the
	// opposite order elsewhere could deadlock.
	QWriteLocker locker(&channelsLock);
	channels.clear();
	QMutexLocker images(&imageMutex);
	imageCache.clear();
}

// ---- Status writes ------------------------------------------------------------

void VTOChannelDataAPI::setChannelStatus(const QString &uuid, int status)
{
	// Posted even when the caller is already on the store's thread, so the new status cannot be
	// read back right after the call.
	QMetaObject::invokeMethod(
		this,
		[this, uuid, status]() {
			bool stored = false;
			{
				QWriteLocker locker(&channelsLock);
				auto it = channels.find(uuid);
				// An unchanged status is not written or announced, which spares a save. A missing
				// status reads as 0, so setting 0 on such a record does nothing.
				if (it != channels.end() && readValue<int>(it.value(), g_channelStatus, 0) != status) {
					it.value().insert(g_channelStatus, status);
					stored = true;
				}
			}
			if (stored)
				emit channelModified(uuid);
		},
		Qt::QueuedConnection);
}

void VTOChannelDataAPI::setChannelUserStatus(const QString &uuid, int status, bool notify)
{
	// Posted like setChannelStatus, so status changes made through the two keep their call order.
	// Turning a channel off also takes away its output.
	QMetaObject::invokeMethod(
		this,
		[this, uuid, status, notify]() {
			int output = NoSet;
			{
				QWriteLocker locker(&channelsLock);
				auto it = channels.find(uuid);
				// A missing user status reads as NotExist, so setting NotExist on such a record
				// ends here too.
				if (it == channels.end() ||
				    readValue<int>(it.value(), g_channelUserStatus, NotExist) == status)
					return;
				it.value().insert(g_channelUserStatus, status);
				// The old output is read before it is cleared, since the steps after the lock need
				// to know whether there was one.
				output = readValue<int>(it.value(), g_channelDualOutput, NoSet);
				if (status == Disabled && output != NoSet)
					it.value().insert(g_channelDualOutput, static_cast<int>(NoSet));
			}
			// Signals are sent after the lock is released. With dual output off, the remaining
			// channels' outputs are leftovers and are cleared as well.
			if (status == Disabled && output != NoSet) {
				emit sigSetChannelDualOutput(uuid, NoSet);
				if (!vto_is_dual_output_on())
					resetAllDualOutputs();
			}
			if (notify) {
				emit channelActiveChanged(uuid, status == Enabled);
				emit channelModified(uuid);
			}
		},
		Qt::QueuedConnection);
}

void VTOChannelDataAPI::resetAllDualOutputs()
{
	// Receivers are queued: emitting under the lock keeps the clears and
	// their signals in one order.
	QWriteLocker locker(&channelsLock);
	for (auto it = channels.begin(); it != channels.end(); ++it) {
		if (readValue<int>(it.value(), g_channelDualOutput, NoSet) == NoSet)
			continue;
		// Removing the key equals storing NoSet, because readers use NoSet as the default. Only
		// the inner record changes, so the iterator over channels stays valid.
		it.value().remove(g_channelDualOutput);
		emit sigSetChannelDualOutput(it.key(), NoSet);
	}
}

// ---- Adding -------------------------------------------------------------------

void VTOChannelDataAPI::finishAdding(const QString &uuid)
{
	// Works on a copy; if the channel is gone, the copy is empty, its status reads as
	// WaitingActive, nothing is selected, and channelAdded is still emitted.
	const QVariantMap record = getChannelInfo(uuid);
	const int type = readValue<int>(record, g_data_type, NoType);
	const bool leader = readValue<bool>(record, g_isLeader, true);
	const int status = readValue<int>(record, g_channelStatus, WaitingActive);

	// Only a valid channel can be selected on adding. A record without the leader key counts as a
	// leader.
	if (status == Valid && leader) {
		const bool dual = vto_is_dual_output_on();
		if (!dual)
			resolveExclusiveSelection(record);
		bool select = true;
		if (type == ChannelType) {
			const QString name = readValue<QString>(record, QStringLiteral("channel_name"), {});
			const int samePlatform =
				static_cast<int>(getCurrentSelectedPlatformChannels(name, type).size());
			showResolutionTips(name);
			// One selected channel per platform: if another channel of this platform is already
			// on, the new one is stored but left unselected. Address-entered types skip this test.
			select = samePlatform == 0;
		} else {
			showResolutionTips(QStringLiteral("Custom RTMP"));
		}
		// With g_maxActiveChannels already selected, the new channel stays off.
		if (select && currentSelectedChannelsCount() < g_maxActiveChannels) {
			if (dual)
				vto_async_call(this, [this, uuid]() { assignDualOutputOnAdd(uuid); });
			else
				setChannelUserStatus(uuid, Enabled, true);
			// Written directly, while the selection above is only posted. The channel is looked up
			// again because it may have been removed since the copy was taken; the save comes from
			// channelAdded below.
			QWriteLocker locker(&channelsLock);
			auto it = channels.find(uuid);
			if (it != channels.end())
				it.value().insert(g_displayState, true);
		}
		getSortedChannels();
	}
	emit channelAdded(uuid);
}

// Gives the first free output, horizontal before vertical: with one horizontal channel and no
// vertical one, the new channel becomes vertical. When both are taken, or the channel is
// exclusive, it is turned off.
void VTOChannelDataAPI::assignDualOutputOnAdd(const QString &uuid)
{
	QStringList horizontal, vertical;
	getChannelUuidsByDualOutput(horizontal, vertical);
	if ((!horizontal.isEmpty() && !vertical.isEmpty()) || isExclusiveChannel(uuid)) {
		setChannelUserStatus(uuid, Disabled, true);
		return;
	}
	// This change is posted and may run after the output below is stored; that does no harm, since
	// only Disabled clears an output.
	setChannelUserStatus(uuid, Enabled, true);
	if (horizontal.isEmpty()) {
		setChannelInfoValue<int>(uuid, g_channelDualOutput, HorizontalOutput);
		emit sigSetChannelDualOutput(uuid, HorizontalOutput);
	} else if (vertical.isEmpty()) {
		setChannelInfoValue<int>(uuid, g_channelDualOutput, VerticalOutput);
		emit sigSetChannelDualOutput(uuid, VerticalOutput);
	}
}

// ---- Removing -----------------------------------------------------------------

void VTOChannelDataAPI::removeChannelInfo(const QString &uuid, bool notify, bool notifyServer)
{
	emit holdOnChannelArea(true);
	// Its destructor ends the hold on each way out below, the early returns included, so the
	// channels area cannot stay blocked.
	struct EndHold {
		VTOChannelDataAPI *store;
		~EndHold() { emit store->holdOnChannelArea(false); }
	} endHold{this};

	if (uuid.isEmpty())
		return;
	const QVariantMap record = getChannelInfo(uuid);
	if (record.isEmpty())
		return;
	const int type = readValue<int>(record, g_data_type, NoType);
	// Types above DownloadType are first deleted on the back end. The record stays in the map
	// here, and it takes a call with notifyServer false to erase it.
	if (type > DownloadType && notifyServer) {
		RTMPDeleteToVelto(uuid);
		return;
	}

	qsizetype erased = 0;
	{
		QWriteLocker locker(&channelsLock);
		// The count decides who announces the removal: if two threads remove the same channel,
		// only the one that got 1 emits the signals.
		erased = channels.remove(uuid);
	}
	// The removed record is no longer in the map, so this clears the outputs of the remaining
	// channels and announces only theirs.
	if (!vto_is_dual_output_on() && readValue<int>(record, g_channelDualOutput, NoSet) != NoSet)
		resetAllDualOutputs();

	const QString name = record.contains(QStringLiteral("channel_name"))
				     ? record.value(QStringLiteral("channel_name")).toString()
				     : QStringLiteral(" empty ");
	log_flow(false, VTO_LOG_INFO, k_module, k_flow_remove, __FILE__, __LINE__,
		 " End remmove channel %s channel: %s", uuid.toUtf8().constData(), name.toUtf8().constData());

	const QString fixName = readValue<QString>(record, QStringLiteral("fix_platform_name"), {});
	if (erased > 0 && notify) {
		// Posted to the main window's thread; only the name is captured, so nothing here needs to
		// outlive this call.
		if (VTOBasic *main = VTOBasic::instance())
			vto_async_call(main, [main, fixName]() { main->ResetServiceForPlatform(fixName); });
		// The record goes along because receivers can no longer fetch it from the store by UUID.
		emit channelRemoved(uuid, record);
		emit channelRemovedForCheckVideo(readValue<bool>(record, g_isLeader, false));
		if (fixName == QLatin1String("ZIBBO"))
			emit channelRemovedForZibbo();
	}
	// Runs even with notify false, so a silent removal drops the cached avatar too.
	if (type == ChannelType) {
		const QString icon = readValue<QString>(record, g_userIconCachePath, {});
		if (!icon.isEmpty()) {
			removeImage(icon);
			dropAvatarFile(icon);
		}
	}
}

void VTOChannelDataAPI::dropAvatarFile(const QString &path)
{
	// The path may come from a service's answer: only our own copies go.
	if (!lies_inside(path, getChannelCacheDir()) && !lies_inside(path, getTmpCacheDir())) {
		log_warn(false, k_module, __FILE__, __LINE__, "avatar outside the channel caches kept: %s",
			 QFileInfo(path).fileName().toUtf8().constData());
		return;
	}
	// Deletes the resolved path, the same one lies_inside compared, so a link in a cache folder is
	// judged and followed to its target alike.
	QFile::remove(QFileInfo(path).canonicalFilePath());
}

void VTOChannelDataAPI::removeChannelsByPlatform(const QString &platformName, int dataType, bool notify,
						 bool notifyServer)
{
	// The list is a copy made up front, so removing records during the loop does not disturb it.
	const QList<QVariantMap> records = getAllChannelInfoByPlatform(platformName, dataType);
	for (const QVariantMap &record : records)
		removeChannelInfo(record.value(g_channelUUID).toString(), notify, notifyServer);
}

void VTOChannelDataAPI::tryRemoveChannel(const QString &uuid, bool notify, bool notifyServer)
{
	log_flow(false, VTO_LOG_INFO, k_module, k_flow_remove, __FILE__, __LINE__, "begin remove channel");
	const QVariantMap record = getChannelInfo(uuid);
	if (record.isEmpty()) {
		log_flow(false, VTO_LOG_WARN, k_module, k_flow_remove, __FILE__, __LINE__, "channel has been removed ");
		return;
	}
	const QString name = readValue<QString>(record, QStringLiteral("channel_name"), {});
	if (readValue<int>(record, g_data_type, NoType) == ChannelType) {
		const QSharedPointer<ChannelDataBaseHandler> handler = getHandler(name);
		// One login serves several channels on such a platform, so removing one of them removes
		// all of its channels of this type.
		if (handler && handler->isMultiChannelAccount()) {
			removeChannelsByPlatform(name, ChannelType, notify, notifyServer);
			return;
		}
	}
	removeChannelInfo(uuid, notify, notifyServer);
}

void VTOChannelDataAPI::addSrtRistToNewApi()
{
	// The UUID list is complete before the first call, so changes made to the store by the calls
	// do not affect the loop.
	for (const QString &uuid : getSrtAndRistChannels()) {
		log_info(false, k_module, __FILE__, __LINE__, "add SRT or RIST to new api,uuid is %s",
			 uuid.toUtf8().constData());
		AddOrgDataToNewApi(uuid, false);
	}
}

// ---- Handlers -----------------------------------------------------------------

void VTOChannelDataAPI::registerHandler(ChannelDataBaseHandler *handler)
{
	// Takes ownership of handler. Null is ignored, and a second handler for the same platform
	// replaces the first.
	if (!handler)
		return;
	// Before the insert, so getHandler cannot hand out a handler that is not yet initialised.
	handler->initialize();
	const QString name = handler->getPlatformName().toUpper();
	// The last holder may let go on another thread; deleteLater leaves the destruction to the
	// handler's own thread.
	QSharedPointer<ChannelDataBaseHandler> shared(handler, [](ChannelDataBaseHandler *h) { h->deleteLater(); });
	QMutexLocker locker(&handlerMutex);
	handlers.insert(name, shared);
}

QSharedPointer<ChannelDataBaseHandler> VTOChannelDataAPI::getHandler(const QString &platformName) const
{
	// Keys are upper case, so the lookup ignores case. The result is null for a platform without a
	// handler, and the shared pointer keeps a found one alive while it is used.
	const QString name = getPlatformNameOfService(platformName).toUpper();
	QMutexLocker locker(&handlerMutex);
	return handlers.value(name);
}

bool VTOChannelDataAPI::hasHandlers() const
{
	QMutexLocker locker(&handlerMutex);
	return !handlers.isEmpty();
}

void VTOChannelDataAPI::resetHandlers()
{
	// Handlers are copied out and reset without the mutex, which is not recursive: a resetData
	// that called getHandler would otherwise deadlock.
	QList<QSharedPointer<ChannelDataBaseHandler>> list;
	{
		QMutexLocker locker(&handlerMutex);
		list = handlers.values();
	}
	for (const auto &handler : list)
		handler->resetData(1);
}

// ---- Life ---------------------------------------------------------------------

void VTOChannelDataAPI::setInitialized(bool value)
{
	// The flag is set first, so the steps and receivers below already find the store initialised.
	// Passing false only lowers it and does nothing else.
	initialized = value;
	if (!value)
		return;
	handleErrorChannels();
	setBroadcastState(LiveReady);
	saveData();
	emit toDoinitialize();
	// Invoked by name, so renaming that method on the other side breaks this at run time, not at
	// build time.
	QMetaObject::invokeMethod(VTOPlatformApi::instance(), "doChannelInitialized", Qt::QueuedConnection);
}

void VTOChannelDataAPI::connectUIsignals()
{
	// A second wiring would run every add, update and save twice.
	if (uiSignalsConnected.exchange(true))
		return;
	// With the store as receiver, queued slots run on its thread one after another, whichever
	// thread emitted. The connections are collected so that resetForTesting can undo them.
	const auto queued = Qt::QueuedConnection;
	VTOPlatformApi *api = VTOPlatformApi::instance();
	uiConnections << connect(this, &VTOChannelDataAPI::sigUpdateAllRtmp, this, &VTOChannelDataAPI::updateAllRtmps,
				 queued);
	uiConnections << connect(this, &VTOChannelDataAPI::sigRefreshAllChannels, this,
				 &VTOChannelDataAPI::refreshAllChannels, queued);
	uiConnections << connect(api, &VTOPlatformApi::allScheduleListUpdated, this,
				 &VTOChannelDataAPI::onAllScheduleListUpdated, queued);
	uiConnections << connect(this, &VTOChannelDataAPI::sigTryToAddChannel, this,
				 &VTOChannelDataAPI::tryUpdateChannel, queued);
	uiConnections << connect(this, &VTOChannelDataAPI::sigTryToUpdateChannel, this,
				 &VTOChannelDataAPI::tryUpdateChannel, queued);
	uiConnections << connect(this, &VTOChannelDataAPI::sigTryRemoveChannel, this,
				 &VTOChannelDataAPI::tryRemoveChannel, queued);
	// Unique: the request glue makes the same two connections.
	const auto unique = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
	// A duplicate refused by the unique flag yields an invalid connection; disconnecting it later
	// simply does nothing.
	uiConnections << connect(this, &VTOChannelDataAPI::sigTrySetBroadcastState, this,
				 &VTOChannelDataAPI::setBroadcastState, unique);
	uiConnections << connect(this, &VTOChannelDataAPI::sigTrySetRecordState, this,
				 &VTOChannelDataAPI::setRecordState, unique);
	uiConnections << connect(saveTimer, &QTimer::timeout, this, &VTOChannelDataAPI::saveData, queued);
	// Adding, modifying and removing all lead to delaySave, so code that changes a record without
	// one of these signals has to see to the save itself.
	uiConnections << connect(this, &VTOChannelDataAPI::channelAdded, this, &VTOChannelDataAPI::delaySave, queued);
	uiConnections << connect(this, &VTOChannelDataAPI::channelAdded, this,
				 &VTOChannelDataAPI::startUpdateScheduleList, queued);
	uiConnections << connect(this, &VTOChannelDataAPI::channelModified, this, &VTOChannelDataAPI::delaySave,
				 queued);
	uiConnections << connect(this, &VTOChannelDataAPI::channelRemoved, this, &VTOChannelDataAPI::delaySave, queued);
	uiConnections << connect(this, &VTOChannelDataAPI::channelRemoved, this,
				 &VTOChannelDataAPI::startUpdateScheduleList, queued);
	uiConnections << connect(this, &VTOChannelDataAPI::broadcastStopped, this,
				 &VTOChannelDataAPI::startUpdateScheduleList, queued);
	QCoreApplication *app = QCoreApplication::instance();
	// Direct, so the handler has run when the emit returns, on the emitting thread.
	uiConnections << connect(this, &VTOChannelDataAPI::channelExpired, app, &handleChannelExpired,
				 Qt::DirectConnection);
	uiConnections << connect(this, &VTOChannelDataAPI::channelGoToInitialize, app, &showChannelInitAlert, queued);
	uiConnections << connect(
		this, &VTOChannelDataAPI::sigB2BChannelEndLivingCheckExpired, app,
		[](const QString &channelName) {
			log_info(false, "Channel", __FILE__, __LINE__,
				 "b2b token expired when in live, end living will logout");
			VTOErrorHandler::instance()->showAlertByVeltoCode(26005, channelName, QString(), {}, nullptr);
			vto_velto_change_over_login_view();
		},
		queued);
	// To the application of the moment, on its thread: one bound to the
	// application of the wiring would go with it.
	uiConnections << connect(
		this, &VTOChannelDataAPI::veltoTokenExpired, this,
		[](const VTOErrorHandler::RetData &data) {
			if (QCoreApplication *app = QCoreApplication::instance())
				QMetaObject::invokeMethod(
					app, [data] { handleVeltoTokenExpired(data); }, Qt::QueuedConnection);
		},
		Qt::DirectConnection);
	const vto::QObjectPtr<VTOChannelDataAPI> self(this);
	uiConnections << connect(
		this, &VTOChannelDataAPI::sigSetChannelDualOutput, this,
		[this, self](const QString &, channel_data::ChannelDualOutput) {
			if (self)
				delaySave();
		},
		queued);
}

void VTOChannelDataAPI::resetForTesting()
{
	// Reads g_store instead of calling instance(), so a reset does not create a store that was
	// never used.
	VTOChannelDataAPI *store = g_store.load();
	if (!store)
		return;
	{
		QMutexLocker locker(&store->workerMutex);
		// Made again on the next task, for the reason given below.
		if (store->worker_ && !store->worker_->isRunning()) {
			delete store->worker_;
			store->worker_ = nullptr;
		}
	}
	if (store->thread_ && !store->thread_->isRunning()) {
		// A QThread started again keeps its first run's binding state, whose
		// thread-local storage ended with that run: the store's save timer
		// pointed at it, and its start crashed once the new run's storage lay
		// elsewhere. The store gets a new thread instead. With its ended
		// thread gone it belongs to no thread, so this one may take it.
		auto *fresh = new QThread;
		fresh->setObjectName(store->thread_->objectName());
		delete store->thread_;
		store->moveToThread(QThread::currentThread());
		store->moveToThread(fresh);
		store->thread_ = fresh;
		// Without an application its loop would end at once (a case between
		// two studio applications): the first use after one is made starts it.
		if (QCoreApplication::instance())
			fresh->start(QThread::InheritPriority);
		else
			g_start_pending = true;
	}
	{
		// Undoes exitApi: without lowering the flag and unblocking signals, the store would go on
		// behaving as one that is shutting down.
		QMutexLocker locker(&store->exitMutex);
		store->exiting = false;
	}
	store->blockSignals(false);
	// Posted because a timer may be stopped only on its own thread, here the store's.
	QMetaObject::invokeMethod(store->saveTimer, &QTimer::stop, Qt::QueuedConnection);
	{
		QMutexLocker locker(&store->transactionsMutex);
		store->transactions.clear();
	}
	{
		QMutexLocker locker(&store->flagMutex);
		store->platformFlags.clear();
	}
	{
		QWriteLocker locker(&store->pendingErrorLock);
		store->pendingErrors.clear();
	}
	{
		QWriteLocker locker(&store->channelsLock);
		store->channels.clear();
		store->backupChannels.clear();
		store->errorChannels.clear();
		QMutexLocker images(&store->imageMutex);
		store->imageCache.clear();
	}
	{
		QMutexLocker locker(&store->handlerMutex);
		store->handlers.clear();
	}
	// Unwired, as before the first main window wired it.
	for (const QMetaObject::Connection &connection : std::as_const(store->uiConnections))
		QObject::disconnect(connection);
	store->uiConnections.clear();
	store->uiSignalsConnected = false;
	store->initialized = false;
	store->holdCounter = 0;
	store->keepDamagedCache = false;
	++store->endViewRound;
	store->living = false;
	store->recording = false;
	store->rehearsal = false;
	store->releaseWithoutHoldLogged = false;
	// At rest through the store's own steps, so that those who follow it hear
	// so; now, not later in the next case, and only when it was not at rest:
	// each step is a log record.
	if (store->broadcastState != LiveReady || store->recordState != RecordReady) {
		const auto rest = [store] {
			store->setBroadcastState(LiveReady);
			store->setRecordState(RecordReady);
		};
		// A blocking call to the current thread would wait for itself forever, so there the steps
		// run directly.
		if (store->thread() == QThread::currentThread())
			rest();
		else
			QMetaObject::invokeMethod(store, rest, Qt::BlockingQueuedConnection);
	}
}

// The order matters: handlers and transactions are dropped, the exit flag is raised, waiting calls
// are delivered, and only then is the store saved and its threads ended.
void VTOChannelDataAPI::exitApi()
{
	resetHandlers();
	{
		QMutexLocker locker(&transactionsMutex);
		transactions.clear();
	}
	{
		QMutexLocker locker(&exitMutex);
		exiting = true;
	}
	// A call the store's thread posted to this thread before the flag runs
	// now, so that thread is not left waiting while this one waits for it.
	if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
		QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
	// From here on neither the last save nor a late task reaches a receiver; resetForTesting lifts
	// the block.
	blockSignals(true);
	// Saved directly on the calling thread, because the delayed save depends on a timer whose
	// thread is about to end.
	saveData();

	QThread *worker = nullptr;
	{
		QMutexLocker locker(&workerMutex);
		worker = worker_;
	}
	// A worker exists only if a task was ever posted. exit() lets the running task finish but not
	// the ones still queued; after 10 seconds the wait is given up with a warning.
	if (worker) {
		worker->exit(0);
		if (!worker->wait(k_exit_wait_ms))
			log_warn(false, k_module, __FILE__, __LINE__, "channel worker thread did not end in time");
	}
	// When called on the store's own thread this is skipped, as a thread cannot wait for its own
	// end. Each thread has its own limit, so both waits together may take 20 seconds.
	if (thread_ && QThread::currentThread() != thread_) {
		thread_->exit(0);
		if (!thread_->wait(k_exit_wait_ms))
			log_warn(false, k_module, __FILE__, __LINE__, "channel store thread did not end in time");
	}
	log_info(false, k_module, __FILE__, __LINE__, "channel store ended");
}

// ---- Schedules ----------------------------------------------------------------

void VTOChannelDataAPI::startUpdateScheduleList()
{
	// No refresh during a live broadcast; broadcastStopped is connected here to catch up
	// afterwards. The refreshing state raised below is lowered again by onAllScheduleListUpdated.
	if (isLiving())
		return;
	notifyWizardRefreshState(true);
	VTOPlatformApi::instance()->updateAllScheduleList();
}

void VTOChannelDataAPI::onAllScheduleListUpdated()
{
	// Picks the one entry the wizard shows: the earliest schedule still to come, else a "no
	// schedule" result, else an empty map.
	const qint64 now = QDateTime::currentSecsSinceEpoch();
	struct Entry {
		QVariantMap map;
		qint64 minute;
		int order;
	};
	std::vector<Entry> entries;
	for (const QVariant &value : VTOPlatformApi::instance()->getAllScheduleList()) {
		const QVariantMap map = value.toMap();
		// In seconds, like now. An entry without a time reads as 0 and is skipped as past.
		const qint64 start = map.value(g_timeStamp, 0).toLongLong();
		if (start < now)
			continue;
		const QString uuid = map.value(g_channelUUID).toString();
		// Whole minutes, so seconds do not decide: starts at 1200 and 1259 both give 20 and the
		// display order settles it, while 1260 gives 21. A channel without an order gets -1 and
		// goes first among equals.
		entries.push_back({map, start / 60, getChannelInfoValue<int>(uuid, g_displayOrder, -1)});
	}
	std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
		return a.minute != b.minute ? a.minute < b.minute : a.order < b.order;
	});

	QVariantMap next;
	if (!entries.empty()) {
		next = entries.front().map;
	} else {
		// The selections carry the result of each request; only those whose error value holds a
		// RetData are looked at.
		const QVariantList selections = VTOPlatformApi::instance()->getAllScheduleSelections();
		const bool noSchedule = std::any_of(selections.cbegin(), selections.cend(), [](const QVariant &v) {
			const QVariant error = v.toMap().value(g_errorRetdata);
			return error.canConvert<VTOErrorHandler::RetData>() &&
			       error.value<VTOErrorHandler::RetData>().resultCode ==
				       VTOErrorHandler::k_result_no_schedule;
		});
		// A match proves the list is not empty, so first() is valid here; the entry shown is the
		// first, not necessarily the matching one.
		if (noSchedule)
			next = selections.first().toMap();
	}
	// Sent even when empty, so an outdated entry does not stay in the wizard.
	notifyWizardScheduleList(next);
	notifyWizardRefreshState(false);
}

void VTOChannelDataAPI::stopAll()
{
	// Acts only on the fully running states; a broadcast or recording that is still starting is
	// left alone.
	if (currentBroadcastState() == LiveBroadcasting)
		stopStreaming();
	if (currentRecordState() == RecordStarted)
		emit toStopRecord();
}

// setChannelInfo and setChannelInfoValue call this after leaving their locked block, so the count
// is worked out from the stored new values.
void VTOChannelDataAPI::refreshViewerCount()
{
	updatePlatformViewerCount();
}
