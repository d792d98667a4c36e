#pragma once
// The back-end session client: status and analytics requests.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include <host-api/host-api.h>
#include <libwebfetch/request.h>

class QJsonDocument;
class QTimer;
namespace vto::http {
class Reply;
}

class VTOPlatformBase;

class VTOPlatformVelto : public QObject {
	Q_OBJECT
public:
	// Never null: made on first use (again after the application quit).
	static VTOPlatformVelto *instance();

	// A signed back-end POST for the path, with the session cookies; not sent.
	static vto::http::Request makeStatusRequest(const QString &path);
	// The session cookie and the session-check cookie, each once as
	// "NAME=value" whether or not the stored value carries its name. The
	// session cookie is the back end's (the host's when the sign-in left
	// one, else the stored user's) or, with backendSession false, the stored
	// user's login-session cookie. A cookie that is not there is left out.
	static void addSessionCookies(vto::http::Request &request, bool backendSession);
	// Posts body to the path without waiting. Nothing is sent while no back
	// end is configured.
	void sendAnalog(const QString &path, const QByteArray &body, bool log);
	// Runs the event loop until every report sent so far was answered, for
	// at most ms; a failed start ends right after its report. True when none
	// is left.
	bool waitForPendingAnalogs(int ms);
	// Posts one action-log document, unchanged, to the back end's action
	// endpoint; no answer is awaited or reported. Nothing is sent while the
	// back end's connection is unknown.
	void sendAction(const QString &text) const;
	static constexpr const char *k_action_path = "/veltopc/action";

	// Back-end live sequence numbers; above 0 while a live of that output exists.
	int liveSeq(bool vertical) const { return liveSeqs[vertical ? 1 : 0]; }
	void setLiveSeq(bool vertical, int seq) { liveSeqs[vertical ? 1 : 0] = seq; }
	// The horizontal number, then ", " and the vertical one in dual output.
	std::string getVideoSeqsText() const;

	// ---- The ends of the platform chains ----
	// With a back end configured the session is opened and ended there, per
	// output, direct or relayed (VTOPlatformVelto-live.cpp); without one each
	// step answers at once.
	void onPrepareLive(bool value);
	void onPrepareFinish();
	void onLiveStopped();
	void onLiveEnded();
	// A platform was switched off: in a relayed live the back end drops it.
	void onInactive(VTOPlatformBase *platform, bool value);
	// Ends the back-end session of the platform's output alone.
	void stopOutputLive(VTOPlatformBase *platform);
	// The back end's URL of a path.
	QString getApiUrl(const QString &path) const;
	// Where a relayed output streams, as the start reply gave it.
	const std::string &publishUrl(int output) const { return m_publishUrl[output == 1 ? 1 : 0]; }
	// Runs the event loop until every end request sent so far was answered,
	// for at most ms. True when none is left.
	bool waitForPendingEnds(int ms);
	int pendingEndCount() const { return pendingEnds; }
	// Tests: the prepare step answers false.
	void setPrepareFailsForTesting(bool fail) { prepareFails = fail; }

	// ---- Heartbeat, tokens and reports (VTOPlatformVelto-tokens.cpp) ----
	// One heartbeat per open session (horizontal first), sent as one batch.
	void heartbeat();
	// The timer that runs heartbeat while a direct-mode live runs.
	void startHeartbeat();
	void stopHeartbeat();
	bool isHeartbeatRunning() const;
	// 10000 ms; tests run the clock faster.
	static int heartbeatIntervalMs();
	static void setHeartbeatIntervalMs(int ms);
	// What is said once a process is said again. For test programs whose
	// cases share a process.
	static void resetNoticesForTesting();
	// Tests: an action record is on its way or waiting for the one before it.
	static bool actionsInFlightForTesting();
	// Refreshes a YouTube or cloud-B2B token and registers it with the back
	// end; a failure is tried again retryCount times. The callback runs once,
	// on the main thread (not at all once the platform is gone).
	void requestRefreshAccessToken(const VTOPlatformBase *platform, const std::function<void(bool)> &callback,
				       bool force, int retryCount) const;
	// A refresh the MQTT client or a chat page asks for: one at a time per
	// platform (a second request while one runs is dropped, its callback
	// never called), and a platform whose token expired is refused at once.
	void mqttRequestRefreshToken(VTOPlatformBase *platform, const std::function<void(bool)> &callback) const;
	void requestGavoRefreshToken(const std::function<void(bool)> &callback, VTOPlatformBase *platform,
				     const QString &channelUuid, bool force) const;
	// The analytics POST for the path, without body; not sent.
	vto::http::Request createAnalogRequest(const QString &path) const;

signals:
	void analogFinished();
	// One end request was answered (or failed).
	void endRequestFinished();
	// The back end answered that the sign-in is no longer valid (11001).
	void veltoTokenExpired(const QString &message);

private:
	static void resetHeartbeatNoticeForTesting();
	VTOPlatformVelto();
	void analogEnded();

	// Reports sent and not yet ended; shared with the reports themselves,
	// which may end on the network thread.
	std::shared_ptr<std::atomic<int>> pending = std::make_shared<std::atomic<int>>(0);
	bool prepareFails = false;
	int liveSeqs[2] = {0, 0};

	// ---- Heartbeat and tokens (VTOPlatformVelto-tokens.cpp) ----
	vto::http::Request requestHeartbeat(int videoSeq) const;
	// The token registration of the platform's output.
	vto::http::Request requestToken(const VTOPlatformBase *platform) const;
	QTimer *m_heartbeatTimer = nullptr;

	// ---- Live session (VTOPlatformVelto-live.cpp) ----
	void prepareLiveCallback(bool value);
	// With the back-end session cookie, or the stored user's (analytics).
	vto::http::Request makeLiveRequest(const QString &url, bool backendSession = true) const;
	// Framed, not sent; answered runs after its answer is handled.
	vto::http::Request requestStartSimulcastLive(bool isToVelto, const std::list<VTOPlatformBase *> &platforms,
						     int output, const std::function<void()> &answered = {});
	void requestStartSimulcastLiveSuccess(const QJsonDocument &doc, bool isToVelto, const QString &url,
					      int statusCode, int output,
					      const std::list<VTOPlatformBase *> &platforms);
	void startFailed(int status, const QByteArray &body, int network, bool isToVelto, const QString &url,
			 bool cloudB2B, const std::list<VTOPlatformBase *> &platforms, int cause, int errorCode);
	void keepOrShowAlert(const VTOErrorHandler::RetData &alert, const std::list<VTOPlatformBase *> &platforms,
			     const VTOErrorHandler::ExtraData &extra);
	// Framed, not sent, and counted in flight until answered, while the studio exits too.
	vto::http::Request requestStopSimulcastLive(bool isToVelto, int videoSeq,
						    const std::function<void()> &answered = {});
	void requestStopSingleLive(VTOPlatformBase *platform);
	void reportStopResult(VTOPlatformBase *platform, bool value) const;
	void finishLiveEnded();
	void logStartSummary(bool value);

	std::string m_publishUrl[2];
	int pendingEnds = 0;
	bool summaryConnected = false;
};
