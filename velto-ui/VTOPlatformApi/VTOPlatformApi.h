#pragma once
// The platform core: one platform object per channel of the channel store,
// the live status from the go-live click to the end page, and the chains
// that take every active platform through prepare, start, finish, stop and
// end. Lives on the main thread; the store reaches it by queued signals.

#include "VTOPlatformBase.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <obs-frontend-api.h>
#include <obs.h>
#include <util/config-file.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

// 0 horizontal, 1 vertical, 2 both (main/VTOOutputHandler.h).
enum DualOutputType : int;

class VTOPlatformTorvuShoppingLIVE;
class VTOPlatformYoutube;
class VTOPlatformTwitch;
class VTOPlatformFacebook;
class VTOPlatformAfreecaTV;
class VTOPlatformTorvuTV;
class VTOMosquitto;
namespace mqtt_messages {
struct Status;
}

class VTOPlatformApi : public QObject {
	Q_OBJECT
public:
	enum LiveStatus : int {
		Normal = 0,
		PrepareLive,
		Prepared,
		LiveStarted,
		Living,
		PrepareFinish,
		ToStop,
		LiveStopped,
		LiveEnded,
	};

	// Made on first use, on the main thread.
	static VTOPlatformApi *instance();
	~VTOPlatformApi() override;

	// Connects the channel store once, and the front-end events of the
	// current main window (each window has a table of its own); from the
	// main window's start-up work.
	bool initialize();

	// ---- Factory ----
	using Factory = std::function<VTOPlatformBase *(int serviceType)>;
	// Tests build their own platforms; an empty factory restores ours.
	void setPlatformFactory(Factory factory);
	VTOPlatformBase *buildPlatform(int serviceType);
	static int getPlatformType(const QVariantMap &info);
	static bool isValidChannel(const QVariantMap &info);
	VTOPlatformBase *getPlatformById(const QString &channelUUID, const QVariantMap &info);

	// ---- Lookups ----
	int getLiveStatus() const { return liveStatus; }
	void setLiveStatusForTesting(int status)
	{
		liveStatus = status;
		if (status == Normal)
			releaseRemovedPlatforms();
	}
	bool isLiving() const { return liveStatus >= LiveStarted && liveStatus <= LiveStopped; }
	int activePlatformCount() const { return int(getActivePlatforms().size()); }
	VTOPlatformList getAllPlatforms() const;
	VTOPlatformList getActivePlatforms() const;
	VTOPlatformList getActivePlatformsOfHorizontal() const;
	VTOPlatformList getActivePlatformsOfVertical() const;
	VTOPlatformBase *getExistedPlatformById(const QString &channelUUID) const;
	VTOPlatformBase *getExistedPlatformByType(int serviceType) const;
	VTOPlatformList getExistedPlatformsByType(int serviceType) const;
	VTOPlatformBase *getActivePlatformByType(int serviceType) const;
	VTOPlatformBase *getExistedPlatformByCode(const QString &text) const;
	VTOPlatformBase *getActivePlatformByCode(const QString &text) const;
	VTOPlatformBase *getPlatformBySimulcastSeq(int seq) const;
	bool isPlatformActiveByType(int serviceType) const;
	bool isPlatformExistByType(int serviceType) const;
	static bool isHorizontalPlatform(const VTOPlatformBase *platform);
	static bool isVerticalPlatform(const VTOPlatformBase *platform);
	static QString getStreamPushUrl(const VTOPlatformBase *platform);
	// The first platform of the type, or it only while active; the two
	// services with several channels search past switched-off ones.
	VTOPlatformBase *getFirstPlatformOfType(int serviceType, bool activeOnly) const;
	VTOPlatformBase *getActivePlatformTorvuTV() const;
	// Every TORVU TV platform, active or not, in the list's order.
	QList<VTOPlatformTorvuTV *> getTorvuTVPlatforms() const;
	// The first shopping-live platform, active or not; null without one.
	VTOPlatformTorvuShoppingLIVE *getPlatformTorvuShoppingLIVE() const;
	// The first YouTube platform, active or not; null without one.
	VTOPlatformYoutube *getPlatformYoutube() const;
	// The first Twitch / AfreecaTV platform, active or not; null without one.
	VTOPlatformTwitch *getPlatformTwitch() const;
	VTOPlatformAfreecaTV *getPlatformAfreecaTV() const;
	// The first Facebook platform, active or not; null without one.
	VTOPlatformFacebook *getPlatformFacebook() const;
	VTOPlatformBase *getActivePlatformZRB2B() const;
	const std::list<QString> &getLiveChannelUuids() const { return liveChannelUuids; }
	// Tests: the channels of a live that did not go through preparing.
	void setLiveChannelUuidsForTesting(std::list<QString> uuids) { liveChannelUuids = std::move(uuids); }
	// While set, the active lookups answer these lists (output tests without channels).
	void setActivePlatformsForTesting(VTOPlatformList horizontal, VTOPlatformList vertical);
	// Ends the platforms' back-end lives and keeps them as failed.
	void addFailedPlatform(const VTOPlatformList &platforms);
	const VTOPlatformList &getFailedPlatforms() const { return failedPlatforms; }
	// Partial start failures the back end reported: a message and its platforms.
	void addFailedStart(const QString &message, const VTOPlatformList &platforms);

	bool isRelayLive() const { return relayLive; }
	void setRelayLiveForTesting(bool value) { relayLive = value; }
	// Active platforms other than custom RTMP, counted when preparing starts.
	int getStepCount() const { return stepCount; }
	int getApiPreparedResult() const { return apiPreparedResult; }
	int getApiStartedResult() const { return apiStartedResult; }
	QString getLiveEndReason() const { return liveEndReason; }
	int getLiveEndReasonKind() const { return liveEndReasonKind; }
	void setLiveEndReason(const QString &text, int kind);
	bool isRecordingActive() const { return recordingActive; }
	// The stream's video bit rate (kbit/s) of the profile's output mode.
	int getCurrentVideoBitrate() const;
	// Several platforms share one output: its bit rate within the policy's maximum.
	bool checkOutputBitrateValid();
	// No network: the alert, and the prepare fails.
	bool checkNetworkConnected();
	// A channel whose token may not travel to the back end as it is set
	// (plain http to another machine): the alert naming it, and the
	// prepare fails before any dialog or request.
	bool checkTokensReachBackendSafely();
	// A cloud-B2B live alone needs its outro (and, with the watermark on,
	// its watermark) files; missing ones are downloaded again.
	bool checkZrb2bResources();
	// The live's counters the store already shows back to "0".
	void resetLiveStatistics();
	// The application's global configuration; tests give their own.
	static config_t *globalConfig();
	static void setGlobalConfigForTesting(config_t *config);
	bool isStopForExit() const { return stoppingForExit; }
	bool isLivingAndRecording() const { return isLiving() && recordingActive; }

	// The main window's output count; tests count on a fake one.
	using OutputCounter = std::function<void(int delta)>;
	void setOutputCounter(OutputCounter counter);
	void changeOutputCount(int delta);

	// ---- The live status machine ----
	void setLiveStatus(int status);
	void prepareLiveCallback(bool value);
	void onLiveStarted();
	void onAlLiveStarted(bool value);
	void checkAllPlatformsLiveStarted();
	void prepareFinishCallback();
	void onLiveStopped();
	void liveStoppedCallback();
	// Also the give-up of a failed stream start: with no platform active
	// and no live under way it only logs.
	void onLiveEnded();
	void liveEndedCallback();
	void sortPlatforms();
	void applyStreamUrlOverride();
	void startGeneralMaxLiveTimer();
	void stopGeneralMaxLiveTimer();
	void onRecordStarted();
	void onRecordStopped();
	void onReplayBufferStarted();
	void onReplayBufferStopped();
	void onVirtualCamStarted();
	void onVirtualCamStopped();
	static void onFrontendEvent(enum obs_frontend_event event, void *registry);
	// The per-live members of every active platform, from zero.
	void resetPlatformsForLive();
	void startMqttOfOutput(DualOutputType output);
	void stopMqtt(DualOutputType output);
	void startMaxLiveTimers();
	// From a platform's timer: minutes left before the maximum, 0 at it.
	void onMaxLiveTimeNotice(VTOPlatformBase *platform, int maxMinutes, int leftMinutes);
	// The end page after a live (isRecord false) or a recording.
	void showEndView(bool isRecord, bool isShowDialog);
	// ---- End pages (VTOPlatformApi-end-view.cpp) ----
	// Runs the end page of a type (1 record, 2 rehearsal, 3 live) modally
	// over the main window; a closing main window ends it.
	void showLiveEndDialog(int pageType);
	// Tells the broadcast's web pages whether the platform's broadcast is private.
	void sendWebPermissionEvent(const VTOPlatformBase *platform, bool isPrivate) const;
	// Set by a live end whose recording stops along with it: that record end shows nothing.
	bool isIgnoreNextRecordEnd() const { return ignoreNextRecordEnd; }

private:
	bool ignoreNextRecordEnd = false;

public:
	// ---- Stream service set-up (VTOPlatformApi-stream-service.cpp) ----
	// Turns a service name, URL and key into the streaming service of the
	// horizontal output, or of the vertical one when `dual`.
	void saveStreamSettings(std::string name, std::string url, const std::string &key, bool dual,
				const QString &user, const QString &password);
	// Takes over `settings`.
	void applyStreamService(const char *type, obs_data_t *settings, bool dual);
	// WHIP is not available on this engine: always false.
	bool isTwitchWhip() const;
	bool isSingleSrtOrRistChannel() const;
	// Service name as received -> the server URL used for it.
	const QMap<QString, QString> &streamUrlOverrides() const { return urlOverrides; }

	// ---- Live abort and end (VTOPlatformApi-live-abort.cpp) ----
	QString getLiveAbortReason(int kind, const QVariantMap &info) const;
	QString getLiveAbortDetail(int kind, const QVariantMap &info) const;
	// "[platforms] receive obs error code string is <name>", no name for an unknown code.
	QString getOutputErrorText(const QVariantMap &info) const;
	// Display names of the active platforms taking part, joined with ",".
	QString getLivePlatformNames() const;
	// Reports the abort as a failed live and logs it.
	void sendLiveAbortAnalog(const QString &reason, const QString &detail, int code);
	void sendLiveAnalog(bool isSuccess, const QString &failReason, int failCode);
	// The same outcome record for a recording ("live" false).
	void sendRecordAnalog(bool isSuccess, const QString &failReason, int failCode);

	// ---- Stop at exit (VTOPlatformApi-exit-stop.cpp) ----
	static constexpr int k_exit_stop_timeout_ms = 15000;
	// Keeps the reason and asks the channel store to stop the broadcast
	// (output 0 horizontal, 1 vertical, 2 both).
	void requestStopLive(const QString &reason, int kind, int output);
	// Stops every output still live, recording, replaying or on the virtual
	// camera and waits for them, at most k_exit_stop_timeout_ms; events are
	// delivered meanwhile.
	void ensureStopOutput();
	bool isStoppingForExit() const { return stoppingForExit; }

	// ---- Schedules ----
	// Copies gathered on the main thread when the last refresh ended: the
	// store reads them from its own thread without touching a platform.
	QVariantList getAllScheduleList() const;
	QVariantList getAllScheduleSelections() const;
	// Asks every platform for its schedule list; ends in allScheduleListUpdated.
	void updateAllScheduleList();

	// Helpers of the checks and statistics.
	static QString getLiveControlTypeText(int type);
	static bool isEnhancedRtmpCodec(const QString &codec);

	// ---- MQTT clients of the live (VTOPlatformApi-mqtt.cpp) ----
	// No toast when one YouTube platform is live or no client runs.
	void showMqttTimeoutToast();
	// The running client of an output (0 horizontal, 1 vertical); null when none.
	VTOMosquitto *getMqttClient(DualOutputType output) const;
	// A broadcast its service ended (as REQUEST_BROADCAST_END tells): ends
	// that output's live (2 both), asking first when it is the last one.
	void onBroadcastEndRequest(VTOPlatformBase *platform, DualOutputType output, const QJsonObject &reason);
	// The cloud-B2B service's own reminder of its limit, or its end.
	void notifyZrb2bLiveLeftMinutes(const QJsonObject &notice);
	// The next broadcast-end request is ignored, once.
	void setIgnoreNextBroadcastEnd(bool value) { ignoreBroadcastEnd = value; }
	bool isIgnoreNextBroadcastEnd() const { return ignoreBroadcastEnd; }
public slots:
	void onMqttMessage(const QString &topic, const QString &payload, DualOutputType outputType);
signals:
	// Every message of a running client, before it is judged.
	void mqttMessageReceived(const QString &topic, const QString &payload, int outputType);
	// The chat lines of active services an MQTT message brought.
	void sendWebChatDataJsonObject(const QJsonObject &data);

private:
	void onMqttStat(const QByteArray &payload);
	void updateStatCounters(VTOPlatformBase *platform, const QJsonObject &counters);
	void onMqttStatus(const QByteArray &payload, DualOutputType outputType);
	void onMqttStatusList(const mqtt_messages::Status &status, DualOutputType outputType);
	void onLiveFinishedByPlatform(const mqtt_messages::Status &status);
	void onRequestAccessToken(VTOPlatformBase *platform);
	void onSimulcastUnstable(VTOPlatformBase *platform, int status);
	void stopLiveBySimulcastUnstable(VTOPlatformBase *platform, int status);
	void onMqttChat(const QString &payload);

public:
	// ---- The studio's web pages (VTOPlatformApi-web.cpp) ----
	// Takes the pages' requests from the front-end API, once.
	void connectWebPages();
	void doWebTokenRequest(const QJsonObject &data);
	void doWebSendChatRequest(const QJsonObject &data) const;
	// One signed write to the back end for the output's live, also with no message.
	void writeChatMessages(const QJsonObject &request, int seq, const VTOPlatformList &platforms) const;
	// The whole "init" event: the started platforms with their tokens.
	QJsonObject getWebInitData() const;
	void sendWebInitEvent();
	void sendWebToken(const VTOPlatformBase *platform);
	void sendWebPlatformClose(const VTOPlatformBase *platform);
	void sendWebShowTab(const QString &name, bool all);
public slots:
	// ownPage: the request came from one of the studio's own pages.
	void doWebRequest(const QString &text, bool ownPage);
signals:
	// A page's request, from whatever thread the page's bridge runs on.
	void onWebRequest(const QString &text, bool ownPage);

public:
public slots:
	void onActive(const QString &which);
	void onInactive(const QString &which);
	void onClearChannel();
	void onAddChannel(const QString &channelUUID);
	void onRemoveChannel(const QString &channelUUID, const QVariantMap &unDeletedChannelData);
	void onUpdateChannel(const QString &which);
	void onAllChannelRefreshDone();
	void onPrepareLive();
	void onPrepareFinish();
	// The channel store finished its first load and refresh.
	void doChannelInitialized();
	void onUpdateScheduleListFinished();

public:
	// ---- Action statistics (VTOPlatformApi-statistics.cpp) ----
	struct StreamInfo {
		QString protocol;
		QString videoCodec;
	};
	using StreamInfoReader = std::function<StreamInfo()>;
	// Tests: where the stream's protocol and video codec come from; empty
	// restores the main window's service and stream output.
	static void setStreamInfoReaderForTesting(StreamInfoReader reader);
	// At rest, as in a fresh process: no live, recording, replay buffer or
	// virtual camera, no stop asked, and what is said once a process is said
	// again. For test programs whose cases share a process.
	static void resetForTesting();
	// The "/veltopc/liverecord" fields of a live (live true) or a recording.
	QVariantMap buildLiveRecord(bool live, bool isSuccess, const QString &failReason, int failCode) const;
	// A feature use by its type (1 to 10), the fields unchanged; other
	// types send nothing.
	void sendActionStatistics(int type, const QVariantMap &fields);
	// After an accepted properties edit: a camera source's device record.
	void sendSourceSettingsStats(obs_source_t *source, obs_data_t *oldSettings, obs_data_t *newSettings);

public slots:
signals:
	void channelRemoved(const QVariantMap &info);
	void livePrepared(bool value);
	void liveStarted(bool value);
	void liveToStop();
	void liveEnded(bool apiPrepared, bool apiStarted);
	void liveEndedForUi();
	void outputStopped();
	void outputStateChanged();
	void enterLivePrepareState(bool isEnterd);
	void liveEndPageShowComplected(bool isRecordEnd);
	void allScheduleListUpdated();
	void platformActiveDone();
	// Host front-end events 6 (a live or recording started) and 7 (all ended).
	void hostFrontendEvent(int event);
	void liveStatusChanged(int status);
	void maxLiveTimeNotice(VTOPlatformBase *platform, int maxMinutes, int leftMinutes);
	// An alert the machine shows, by its text key.
	void alertShown(const QString &textKey);
	// The end page was asked for.
	void endViewRequested(bool isRecord, bool isShowDialog);

private:
	VTOPlatformApi();
	void runScheduleRefresh();
	void finishScheduleRefresh();
	bool isExclusive(const VTOPlatformBase *platform, const QVariantMap &record = {}) const;
	void showAlert(const char *textKey);
	// Several platforms above 1080 lines: the alert, and the prepare fails.
	void showMultiplePlatformGreater1080pAlert();
	void dropPlatform(VTOPlatformBase *platform);
	// Removed channels' platforms that a live may still reach (its start
	// requests, the failed-start list): kept, out of every list, until the
	// live status is back at Normal.
	void releaseRemovedPlatforms();

	mutable QRecursiveMutex listMutex;
	VTOPlatformList platformList;
	std::list<QString> liveChannelUuids;
	int serviceCounter = 0;
	int stepCount = 0;
	bool relayLive = false;
	int liveStatus = Normal;
	int apiPreparedResult = 0;
	int apiStartedResult = 0;
	QString liveEndReason;
	int liveEndReasonKind = 0;
	bool recordingActive = false;
	bool replayBufferActive = false;
	bool stoppingForExit = false;
	bool virtualCamActive = false;
	bool mqttStarted = false;
	// "No broker" is said once a process.
	std::atomic<bool> mqttOffLogged{false};
	bool initialized = false;
	QList<QMetaObject::Connection> initConnections;
	// The main window's table the front-end events are followed in.
	const void *eventsTable = nullptr;
	QTimer mqttTimer;
	// MQTT clients (VTOPlatformApi-mqtt.cpp): horizontal, vertical.
	QPointer<VTOMosquitto> mqttClients[2];
	QString lastMqttStat;
	bool ignoreBroadcastEnd = false;
	QString lastMqttStatus;
	QMap<QString, int> taskCounters;
	QTimer *scheduleDebounce = nullptr;
	QTimer *scheduleGuard = nullptr;
	mutable QRecursiveMutex scheduleMutex;
	QVariantList scheduleCopies;
	QVariantList scheduleSelectionCopies;
	VTOPlatformBase *generalMaxLiveHolder = nullptr;
	QMap<QString, QString> urlOverrides;
	bool stopRequested[2] = {false, false};
	VTOPlatformList failedPlatforms;
	VTOPlatformList removedPlatforms;
	QList<QPair<QString, VTOPlatformList>> failedStarts;
	Factory factory;
	OutputCounter outputCounter;
	bool testLists = false;
	VTOPlatformList testHorizontal;
	VTOPlatformList testVertical;
};

Q_DECLARE_METATYPE(VTOPlatformList)

// The protocol of an "rtmp_common" service, "RTMP" when it declares none.
QString common_service_protocol(const char *name);
