#pragma once
// One streaming platform the user goes live on, one object per channel: its
// copy of the channel record, the results of the current live, the push
// address, the schedule list and the maximum-live timer. The registry drives
// every service through the virtual steps below; the callbacks hand each
// step on to the next active platform and, after the last, to the back end.

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <list>
#include <string>

class QTimer;
class QWidget;

class VTOPlatformBase : public QObject {
	Q_OBJECT
public:
	explicit VTOPlatformBase(QVariantMap channel = {});
	~VTOPlatformBase() override;

	virtual int getServiceType() const = 0;
	virtual QString getChannelToken() const;
	virtual bool canSendWebChat() const { return false; }
	virtual void setLiveTitle(const std::string &title);
	const std::string &getLiveTitle() const { return liveTitle; }
	virtual void setThirdText(const std::string &text) { thirdText = text; }
	virtual void onActive();
	virtual void onInactive();
	virtual void onPrepareLive(bool value) { prepareLiveCallback(value); }
	virtual void onAllPrepareLive(bool) {}
	virtual void onLiveStarted() { liveStartResult = 1; }
	virtual void onAlLiveStarted(bool) {}
	virtual void onPrepareFinish() { prepareFinishCallback(); }
	virtual void onLiveStopped() { liveStoppedCallback(); }
	virtual void onLiveEnded() { liveEndedCallback(); }
	// True lets the registry apply its own handling of the message.
	virtual bool handleMqttMessage(int kind, const QJsonObject &message);
	virtual QString getShareUrl() const { return {}; }
	virtual QString getServiceLiveLink() const { return {}; }
	virtual QString getShareUrlMasked() const { return {}; }
	virtual QString getServiceLiveLinkMasked() const { return {}; }
	virtual QJsonObject getWebChatInitParams() const;
	virtual QJsonObject getWebChatSendParams() const;
	virtual QJsonObject getLiveStartParams() const;
	// True when the channel's access token may reach the back end only over
	// https or plain http to this machine; the two parameter sets above then
	// leave it out elsewhere, and a live is not started without it.
	virtual bool tokenNeedsSafeBackend() const { return false; }
	// Whether the back end cannot be sent this channel's token now (it has
	// one, and a back end is set whose address is neither https nor this
	// machine).
	bool isTokenWithheldFromBackend() const;
	virtual QVariantMap getLiveLinkInfo() const { return {}; }
	virtual void onChannelInfoUpdated() {}
	// False keeps the channel's chat closed.
	virtual bool isChatAvailable() const { return true; }
	virtual bool acceptMqttChat(const QJsonObject &) const { return true; }
	virtual void refreshScheduleList();
	virtual QVariantList &getScheduleList();
	virtual QVariantMap &getScheduleSelection() { return scheduleSelection; }
	virtual void fillScheduleList() {}
	virtual void updateScheduleList() { emit scheduleListUpdateFinished(); }

	// ---- The channel record ----
	QString getChannelUUID() const;
	QString getChannelName() const;
	QString getChannelCookie() const;
	QString getFixPlatformName() const;
	int getChannelType() const;
	int getDisplayOrder() const;
	QString getChannelRefreshToken() const;
	// Writes the store's record over ours (keys the store lacks stay).
	QVariantMap &syncChannelInfo();
	const QVariantMap &getChannelInfo() const { return channelInfo; }
	void setChannelInfo(const QVariantMap &info) { channelInfo = info; }
	bool isChannelValid() const;
	// The channel's output in dual output: 1 horizontal, 2 vertical, 0 none.
	int getDualOutput() const;

	// ---- The chains ----
	void prepareLiveCallback(bool value);
	void liveStartedCallback(bool ok);
	void prepareFinishCallback();
	void liveStoppedCallback();
	void liveEndedCallback();
	void activateCallback(bool value);
	void deactivateCallback(bool value);

	// ---- Maximum live time ----
	void setupMaxLiveTimer(int maxLiveMinutes, QStringList noticeMinutes);
	void startMaxLiveTimer(int intervalMs);
	void stopMaxLiveTimer();
	bool isMaxLiveTimerRunning() const { return maxLiveTimerRunning; }
	// Length of one minute of the max-live timers; tests run them faster.
	static void setMinuteLengthMs(int ms);
	static int minuteLengthMs();

	int getApiPrepared() const { return apiPrepared; }
	// This platform's place (from 1) among the steps of VTOPlatformApi::getStepCount.
	int getStepIndex() const { return stepIndex; }
	int getLiveStartResult() const { return liveStartResult; }
	// Clears what describes one live; called for every active platform at prepare.
	void resetForLive();

	bool isActive = false;
	std::string streamServer;
	std::string streamKey;
	int serviceIndex = 0;
	int simulcastSeq = 0;
	int stepIndex = 0;
	int tokenRefreshState = 0;
	int apiPrepared = 0;
	int liveStartResult = 0;
	bool isScheduled = false;
	bool pushAllowed = true;
	bool takesPart = true;
	bool isVerticalOutput = false;
	// The live-information dialog showing this channel, which sets itself here:
	// the platform's requests and alerts belong to it; null without one.
	QPointer<QWidget> receiverWidget;

signals:
	void scheduleListUpdateFinished();

private slots:
	void reachMaxLivingTime();

protected:
	QVariantMap channelInfo;
	std::string serviceText;
	std::string simulcastChannel;
	std::string thirdText;
	std::string liveTitle;
	QVariantList scheduleList;
	QVariantMap scheduleSelection;

private:
	bool maxLiveTimerRunning = false;
	QStringList maxLiveNoticeMinutes;
	int m_maxLiveleftMinute = 0;
	int m_maxLiveMinutes = 0;
	QTimer *maxLiveTimer = nullptr;
};

using VTOPlatformList = std::list<VTOPlatformBase *>;

// Names by service type: the display name of logs, the name the stream
// set-up takes, the back end's code. Empty beyond the table.
QString platform_display_name(int serviceType);
// The platform's display name in UTF-8, for logs and the host's events.
QByteArray platform_display_utf8(const VTOPlatformBase *platform);
QString platform_settings_name(int serviceType);
QString platform_code(int serviceType);
bool isRehearsalSupportedType(int serviceType);

// The platforms' channel names, joined with ", ".
QString platform_channel_names_text(const VTOPlatformList &platforms);

// A BROADCAST_STATUS text to its number, 0 for any other text (case counts).
int parseBroadcastStatus(const QString &status);
