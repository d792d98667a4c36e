#pragma once
// The UI-thread hang watchdog. Its watcher thread, which dumps a UI thread
// that stopped answering, comes with the diagnostics tools; here are its
// heartbeat and the stops the shutdown asks for.

#include <QObject>
#include <QPointer>

#include <atomic>

class QTimer;

class VTOBlockDump : public QObject {
	Q_OBJECT
public:
	static VTOBlockDump *instance();

	// Starts the UI thread's heartbeat; once is enough.
	void start();
	// Asks the watcher to stop; does not wait.
	void notifyExit();
	// Stops the heartbeat and the watcher for good.
	void stop();

	bool exitRequested() const { return exitEvent.load(); }
	bool heartbeatRunning() const;

private:
	VTOBlockDump() = default;

	QPointer<QTimer> heartbeat;
	std::atomic<bool> exitEvent{false};
	// Milliseconds since the epoch of the last beat; the watcher will read it.
	std::atomic<qint64> lastBeat{0};
};
