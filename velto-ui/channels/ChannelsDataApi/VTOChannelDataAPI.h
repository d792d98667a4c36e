#pragma once
// The user's channels: one record per channel, keyed by its UUID, kept on a
// thread of the store's own. Getters may be called from any thread; changes
// that must run in order are posted to the store's thread.

#include "ChannelDataBaseHandler.h"

#include <host-api/host-api.h>
#include <libwidgetkit/ChannelDefines.h>

#include "main/VTOOutputHandler.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QReadWriteLock>
#include <QSharedPointer>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <utility>

class QThread;

using ChannelRecord = QVariantMap;
// Sizes of one image file.
using ImagesContainer = QMap<std::pair<int, int>, QImage>;

class VTOChannelPublicAPI {
public:
	virtual ~VTOChannelPublicAPI() = default;
	virtual void setChannelInfo(const QVariantMap &record, bool notify = true, bool reloadImage = false) = 0;
	virtual void addChannelInfo(const QVariantMap &record, bool notify = true) = 0;
	virtual bool isChannelInfoExists(const QString &uuid) const = 0;
	virtual bool isEmpty() const = 0;
	virtual QVariantMap getChannelInfo(const QString &uuid) const = 0;
	virtual int getChannelStatus(const QString &uuid) const = 0;
	virtual QMap<QString, QVariantMap> getAllChannelInfo() const = 0;
	virtual void removeChannelInfo(const QString &uuid, bool notify = true, bool notifyServer = true) = 0;
	virtual void clearAll() = 0;
};

class VTOChannelDataAPI : public QObject, public VTOChannelPublicAPI {
	Q_OBJECT
public:
	// Made on the first call, then moved to its own thread.
	static VTOChannelDataAPI *instance();
	// The store, if made, as a new one is: empty, at rest, its threads
	// running again after exitApi. The same object, so that those connected
	// to it stay. For test programs whose cases share a process.
	static void resetForTesting();
	// Runs task on the store's second worker thread, made on first use.
	void runOnWorkerThread(std::function<void()> task);
	// The store's own thread (null after exitApi ended it).
	QThread *storeThread() const { return thread_; }

	// ---- Records ----
	void setChannelInfo(const QVariantMap &record, bool notify = true, bool reloadImage = false) override;
	void addChannelInfo(const QVariantMap &record, bool notify = true) override;
	bool isChannelInfoExists(const QString &uuid) const override;
	bool isEmpty() const override;
	QVariantMap getChannelInfo(const QString &uuid) const override;
	int getChannelStatus(const QString &uuid) const override;
	QMap<QString, QVariantMap> getAllChannelInfo() const override;
	void removeChannelInfo(const QString &uuid, bool notify = true, bool notifyServer = true) override;
	void clearAll() override;

	int channelCount() const;
	// Posted to the store's thread, run there in call order.
	void setChannelStatus(const QString &uuid, int status);
	void setChannelUserStatus(const QString &uuid, int status, bool notify = true);
	void resetAllDualOutputs();
	void removeChannelsByPlatform(const QString &platformName, int dataType, bool notify = true,
				      bool notifyServer = true);
	void tryRemoveChannel(const QString &uuid, bool notify = true, bool notifyServer = true);
	void addSrtRistToNewApi();

	// ---- Handlers of the platforms' refreshes ----
	void registerHandler(ChannelDataBaseHandler *handler);
	QSharedPointer<ChannelDataBaseHandler> getHandler(const QString &platformName) const;
	void resetHandlers();
	// False until the channels area has registered the services' handlers.
	bool hasHandlers() const;

	void setInitialized(bool value);

	// ---- The cache file (VTOChannelDataAPI-cache.cpp) ----
	// The map in the file's layout; empty when the stream failed.
	static QByteArray encodeChannelCache(const QMap<QString, QVariantMap> &channels);
	// False, with an empty map, for a short or damaged file.
	static bool decodeChannelCache(const QByteArray &bytes, QMap<QString, QVariantMap> &channels);
	bool isInitilized() const { return initialized.load(); }
	bool isExiting() const { return exiting.load(); }

	// ---- Single values (VTOChannelDataAPI-queries.cpp) ----
	template<typename T> T getChannelInfoValue(const QString &uuid, const QString &key, const T &defaultValue) const
	{
		QReadLocker locker(&channelsLock);
		const auto it = channels.constFind(uuid);
		if (it == channels.constEnd())
			return defaultValue;
		return readValue<T>(it.value(), key, defaultValue);
	}
	template<typename T> bool setChannelInfoValue(const QString &uuid, const QString &key, const T &value)
	{
		bool viewers = false;
		{
			QWriteLocker locker(&channelsLock);
			auto it = channels.find(uuid);
			if (it == channels.end())
				return false;
			it.value().insert(key, QVariant::fromValue(value));
			viewers = key == channel_data::g_viewers || key == channel_data::g_displayLine1;
		}
		if (viewers)
			refreshViewerCount();
		return true;
	}
	// A record's value by the store's reading rule: the default only when the
	// key is missing; a value of another type converted, 0 when it cannot be.
	template<typename T> static T readValue(const QVariantMap &record, const QString &key, const T &defaultValue)
	{
		const auto it = record.constFind(key);
		if (it == record.constEnd())
			return defaultValue;
		const QVariant &value = it.value();
		if (value.metaType() == QMetaType::fromType<T>())
			return value.value<T>();
		T converted{};
		if (value.isValid() && value.canConvert<T>())
			converted = value.value<T>();
		return converted;
	}
	// Every value into the stored record at once, under the write lock; false
	// when the record is gone (it is not made again).
	bool mergeChannelValues(const QString &uuid, const QVariantMap &values);
	int getChannelUserStatus(const QString &uuid) const;
	// A record's value as text; defaultValue when the channel or the key is missing.
	QString getValueOfChannel(const QString &uuid, const QString &key, const QString &defaultValue = {}) const;
	bool isChannelDisplayed(const QString &uuid) const;

	// Copies: no reference into the map outlives the read lock.
	const QVariantMap getChannelInfoRef(const QString &uuid) const { return getChannelInfo(uuid); }
	const QMap<QString, QVariantMap> getAllChannelInfoRef() const { return getAllChannelInfo(); }

	// ---- Queries ----
	int currentSelectedChannelsCount() const;
	int currentSelectedValidOrExpiredCount() const;
	QMap<QString, QVariantMap> getCurrentSelectedChannels(int dataType = 0) const;
	QMap<QString, QVariantMap> getChannelsByFilter(const QVariantMap &filter) const;
	QMap<QString, QVariantMap> getCurrentSelectedPlatformChannels(const QString &platformName, int dataType) const;
	const QVariantMap getChannelInfoByPlatform(const QString &platformName, int dataType) const;
	QList<QVariantMap> getAllChannelInfoByPlatform(const QString &platformName, int dataType) const;
	void getChannelUuidsByDualOutput(QStringList &horizontal, QStringList &vertical) const;
	QStringList getSrtAndRistChannels() const;

	// ---- Order ----
	QList<QVariantMap> getSortedChannels();
	QStringList getSortedChannelUuids() const;
	void assignDualOutputs();

	// ---- Per platform ----
	bool isPlatformMultiChannelAccount(const QString &platformName) const;
	bool isPlatformShowLiveEndData(const QString &platformName) const;
	QList<QPair<QString, QPixmap>> getChannelLiveEndData(const QVariantMap &record) const;
	QMap<QString, QString> getPresetRtmpUrls();
	QStringList getPresetRtmpNames();
	void rebuildPlatformFlags();
	bool getPlatformFlag(const QString &platformName) const;
	// (needForceUpdate, supported)
	std::pair<bool, bool> checkPlatformVersion(const QString &platformName) const;

	// ---- Hold counter, transactions, side records ----
	void holdLocker();
	void releaseLocker();
	bool isLocked() const;
	// Lowers the counter when it is above zero, without waiting and without
	// announcing the release; false when nothing was held.
	bool tryTakeBackHold();
	void addTaskToQueue(const QVariantMap &task);
	void addTask(const channel_data::TaskFun &task, QObject *context);
	void addTask(const channel_data::TaskFun &task, const QVariant &parameters, QObject *context,
		     const QString &taskName);
	void setTransactionsValue(const QString &key, const QVariant &value);
	int getTransactionsCMDType() const;
	QVariant getTransactionsValue(const QString &key) const;
	int taskCountByName(const QString &taskName) const;
	void endTransactions();

	void backupInfo(const QString &uuid);
	void recoverInfo(const QString &uuid);
	void removeBackupInfo(const QString &uuid);
	void addErrorChannel(const QVariantMap &record);
	void handleErrorChannels();
	void addPendingError(const QVariantMap &record);
	bool hasPendingErrors() const;
	QVariantMap takePendingError();
	void clearPendingErrors();

	// ---- Operations of later areas, least forms ----
	// The common last step of an operation that raised the hold counter.
	void finishChannelTask();
	// The last hold released ends a start-up's refresh, whoever held it: the
	// store initialises then, once.
	void initializeWhenIdle();
	// Deletes an address-entered channel on the back end.
	void RTMPDeleteToVelto(const QString &uuid);
	void AddOrgDataToNewApi(const QString &uuid, bool isFlag);
	// A service channel refreshed from its service; an address channel sent
	// to the back end.
	void tryUpdateChannel(const QString &uuid);
	void addErrorInfo(const QVariantMap &record);
	void refreshAllChannels();
	void updateAllRtmps();
	void loadData();
	bool isExclusiveChannel(const QString &uuid) const;
	void resolveExclusiveSelection(const QVariantMap &record);
	void showResolutionTips(const QString &platformName);
	// Start-up of the store (VTOChannelDataAPI-area.cpp).
	void registerPlatformHandlers();
	void loadCachedChannels() { loadData(); }
	void prepareDefaultPlatforms();
	// At least one network failure is recorded and not yet shown.
	bool hasNetworkError() const { return hasPendingErrors(); }
	// Main thread: the last queued failure, once the store is initialised
	// and nothing runs.
	void handleNetworkInvalid();
	// Image files of the store's folder that no record names any more.
	void removeUnusedImages();
	// The channels area's refresh command asked for the next refresh.
	std::atomic<bool> m_refreshByUser{false};
	void notifyWizardRefreshState(bool refreshing);
	void notifyWizardScheduleList(const QVariantMap &entry);
	void stopStreaming();

	// ---- Image cache: by full path, decoded once, every asked size kept ----
	// GUI thread only (a pixmap).
	QPixmap getImage(const QString &path, const QSize &size);
	// Null when newPath is empty; oldPath's entry stays.
	QPixmap reloadImage(const QString &oldPath, const QString &newPath, const QSize &size);
	// The same picture as an image: any thread may ask.
	QImage getCachedImage(const QString &path, const QSize &size);
	void removeImage(const QString &path);
	bool hasCachedImage(const QString &path) const;
	// The sizes held for path, the decoded one included; empty when none.
	QList<QSize> cachedImageSizes(const QString &path) const;
	// Removes the picture files of the channel cache folder.
	void deleteCachedImageFiles();

	// ---- Live and record states (VTOChannelDataAPI-states.cpp) ----
	bool isLiving() const;
	bool isRecording() const;
	bool isLivingOrRecording() const { return isRecording() || isLiving(); }
	bool isBroadcastChanging() const;
	// Tests of other areas: the predicates answer true as well while set.
	void setLiving(bool on) { living = on; }
	void setRecording(bool on) { recording = on; }
	bool isRehearsal() const { return rehearsal.load(); }
	void setRehearsal(bool on);
	void setRehaersaling(bool value) { setRehearsal(value); }
	int currentBroadcastState() const { return broadcastState; }
	int currentRecordState() const { return recordState; }
	void setBroadcastState(int state);
	void setRecordState(int state);
	// Tests: both states as given, without a transition.
	void forceStatesForTesting(int live, int record)
	{
		broadcastState = live;
		recordState = record;
	}
	void toggleStreaming();
	void toggleRecording();
	// The platform core's live events drive the live state.
	// The connections made, for the platform core to undo.
	QList<QMetaObject::Connection> connectPlatformSignals(QObject *platformApi);
	// Held while the exit flag is set and while a call to the main thread is posted.
	QMutex *exitLock() { return &exitMutex; }

	std::atomic<bool> isClickToStopRecord{false};
	std::atomic<bool> isRehaersaling{false};

public slots:
	void stopAll();
	void exitApi();
	void finishAdding(const QString &uuid);
	void connectUIsignals();
	void saveData();
	void delaySave();
	void onAllScheduleListUpdated();
	void startUpdateScheduleList();

signals:
	void channelAdded(const QString &channelUUID);
	void channelRemoved(const QString &channelUUID, const QVariantMap &unDeletedChannelData);
	void channelCreateError(const QString &channelUUID);
	void channelModified(const QString &channelUUID);
	void channelExpired(const QString &channelUUID, bool toAsk = true);
	void channelGoToInitialize(const QString &channelUUID);
	void addChannelForDashBord(const QString &uuid);
	void channelRemovedForCheckVideo(bool bLeader);
	void channelRemovedForZibbo();
	void channelRefreshEnd(const QString &platformName);
	void toStartRecord();
	void toStopRecord();
	void recordingChanged(int state);
	void sigTrySetRecordState(int state);
	void recordReady();
	void canRecord();
	void recordStarting();
	void recordStarted();
	void recordStopGo();
	void recordStopping();
	void recordStopped();
	void toStartBroadcast();
	void toStopBroadcast(DualOutputType outputType = DualOutputBoth);
	void toStartBroadcastInInfoView();
	void toStartRehearsal();
	void toStopRehearsal();
	void rehearsalBegin();
	void liveTypeChanged();
	void sigTrySetBroadcastState(int state);
	void broadcastGo();
	void canBroadcast();
	void toBeBroadcasting();
	void broadcasting();
	void stopBroadcastGo();
	void stopping();
	void broadcastStopped();
	void broadCastEnded();
	void liveStateChanged(int state);
	void channelActiveChanged(const QString &channelUUID, bool enable);
	void holdOnChannelArea(bool hold = true);
	void lockerReleased();
	void addingHold(bool hold = true);
	void holdOnGolive(bool hold);
	void sigAllClear();
	void toDoinitialize();
	void sigChannelAreaInialized();
	void networkInvalidOcurred();
	void veltoTokenExpired(const VTOErrorHandler::RetData &data);
	void sigSendRequest(const QString &uuid);
	void sigTryToAddChannel(const QString &uuid);
	void sigTryToUpdateChannel(const QString &uuid);
	void sigTryRemoveChannel(const QString &uuid, bool nofify = true, bool nofityServer = true);
	void sigUpdateAllRtmp();
	void sigRefreshAllChannels();
	void sigRefreshToken(const QString &uuid, bool isForce = false);
	void tokenRefreshed(const QString &uuid, int returnCode);
	void sigOperationChannelDone();
	void startFailed();
	void sigB2BChannelEndLivingCheckExpired(const QString &channelName);
	void sigSetChannelDualOutput(const QString &uuid, channel_data::ChannelDualOutput outputType);

private:
	VTOChannelDataAPI();
	void storeRecord(const QVariantMap &record);
	void assignDualOutputOnAdd(const QString &uuid);
	void refreshViewerCount();
	// Any thread: images are kept as QImage, pixmaps are made by the asker.
	QImage cacheImage(const QString &path, const QImage &decoded, const QSize &size);
	struct ImageRecord {
		QSize decodedSize;
		ImagesContainer images;
	};
	// The removed avatar file, when it is one of ours.
	void dropAvatarFile(const QString &path);

	QMap<QString, ChannelRecord> channels;
	QMap<QString, ChannelRecord> backupChannels;
	QMap<QString, ChannelRecord> errorChannels;
	QMap<QString, ImageRecord> imageCache;
	mutable QReadWriteLock pendingErrorLock{QReadWriteLock::Recursive};
	QList<ChannelRecord> pendingErrors;
	std::atomic<bool> initialized{false};
	std::atomic<bool> exiting{false};
	// Running operations; only a compare-and-swap lowers it, so the one
	// release that reaches zero is the one that announces it.
	std::atomic<int> holdCounter{0};
	// The file found at start-up could not be read: it is not replaced by
	// an empty store until a change or a logout.
	std::atomic<bool> keepDamagedCache{false};
	// A recording's end page waits a moment after the stop; a reset in
	// between makes that wait come to nothing.
	std::atomic<unsigned> endViewRound{0};
	mutable QReadWriteLock channelsLock{QReadWriteLock::Recursive};
	mutable QReadWriteLock saveLock{QReadWriteLock::Recursive};
	std::atomic<int> broadcastState{0};
	std::atomic<int> recordState{0};
	QMutex presetMutex;
	QMap<QString, QString> presetRtmpUrls;
	QStringList presetRtmpNames;
	mutable QMutex flagMutex;
	QMap<QString, bool> platformFlags;
	mutable QMutex handlerMutex;
	QMap<QString, QSharedPointer<ChannelDataBaseHandler>> handlers;
	QTimer *saveTimer = nullptr;
	mutable QMutex transactionsMutex;
	QVariantMap transactions;
	mutable QMutex imageMutex;

	QMutex exitMutex;
	std::atomic<bool> living{false};
	std::atomic<bool> recording{false};
	std::atomic<bool> rehearsal{false};
	std::atomic<bool> releaseWithoutHoldLogged{false};
	std::atomic<bool> uiSignalsConnected{false};
	QList<QMetaObject::Connection> uiConnections;
	QThread *thread_ = nullptr;
	QThread *worker_ = nullptr;
	QObject *workerContext_ = nullptr;
	QMutex workerMutex;
};

Q_DECLARE_METATYPE(VTOChannelDataAPI *)
Q_DECLARE_METATYPE(ImagesContainer)
