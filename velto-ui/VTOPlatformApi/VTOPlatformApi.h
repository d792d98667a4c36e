#pragma once
// The platform core: going live, the back-end session, messaging and policy
// sync hang off this object.

#include "VTOPlatformBase.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <obs.h>

#include <string>

class VTOPlatformApi : public QObject {
	Q_OBJECT
public:
	// Made on first use, on the calling thread.
	static VTOPlatformApi *instance();

	// ---- Live status and active platforms ----
	// No platform objects exist yet: nothing is active, and the status
	// stays where the stream set-up leaves it.
	int getLiveStatus() const { return liveStatus; }
	void setLiveStatusForTesting(int status) { liveStatus = status; }
	int activePlatformCount() const { return 0; }
	bool isPlatformActiveByType(int serviceType) const;
	// The platform objects of a service type, active or not.
	VTOPlatformList getExistedPlatformsByType(int serviceType) const;
	// The active platforms of all outputs, of the horizontal one (all of
	// them while dual output is off) and of the vertical one.
	VTOPlatformList getActivePlatforms() const;
	VTOPlatformList getActivePlatformsOfHorizontal() const { return activeHorizontal; }
	VTOPlatformList getActivePlatformsOfVertical() const { return activeVertical; }
	// TODO(VTOPlatformApi): platforms come from the channel store's
	// selection; until then none is active unless a test sets them.
	void setActivePlatformsForTesting(VTOPlatformList horizontal, VTOPlatformList vertical);
	// Ends the platforms' back-end lives and keeps them as failed.
	void addFailedPlatform(const VTOPlatformList &platforms);
	const VTOPlatformList &getFailedPlatforms() const { return failedPlatforms; }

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
	// "[platforms] receive obs error code string is <name>", empty for an unknown code.
	QString getOutputErrorText(const QVariantMap &info) const;
	// Reports the abort as a failed live and logs it.
	void sendLiveAbortAnalog(const QString &reason, const QString &detail, int code);
	void sendLiveAnalog(bool isSuccess, const QString &failReason, int failCode);
	// The same outcome record for a recording ("live" false).
	void sendRecordAnalog(bool isSuccess, const QString &failReason, int failCode);
	// Gives up the live: status 8; with no active platform the end step runs at once.
	void onLiveEnded();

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
	// TODO(VTOPlatformApi): the platforms' schedule lists; until then both are empty.
	// {g_timeStamp, g_channelUUID} of every valid platform, in platform order.
	QVariantList getAllScheduleList() const { return {}; }
	QVariantList getAllScheduleSelections() const { return {}; }
	// Asks every platform for its schedule list; ends in allScheduleListUpdated.
	void updateAllScheduleList();

public slots:
	// The channel store finished its first load and refresh.
	void doChannelInitialized();

signals:
	void allScheduleListUpdated();
	// Every output ensureStopOutput waits for has stopped.
	void outputStopped();
	// The end step of a live that was given up or ended.
	void liveEnded();

private:
	VTOPlatformApi();

	int liveStatus = 0;
	int liveEndReasonKind = 0;
	QString liveEndReason;
	bool stoppingForExit = false;
	QMap<QString, QString> urlOverrides;
	VTOPlatformList failedPlatforms;
	VTOPlatformList activeHorizontal;
	VTOPlatformList activeVertical;
};

// The protocol of an "rtmp_common" service, "RTMP" when it declares none.
QString common_service_protocol(const char *name);
