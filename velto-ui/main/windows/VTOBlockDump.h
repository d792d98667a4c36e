#pragma once
// The UI-thread hang watchdog. Every event the application dispatches
// refreshes a heartbeat; a watcher thread that finds the heartbeat older than
// the block threshold logs the block and has the helper "velto-dump" write up
// to three core files of the process, publishing each path in a global log
// field. A dump holds the whole memory of the studio (tokens, cookies): the
// folder is 0700, the dumps 0600, and nothing here sends them anywhere.

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QEvent;

class VTOBlockDump : public QObject {
	Q_OBJECT
public:
	static VTOBlockDump *instance();
	~VTOBlockDump() override;

	// Starts what does not run yet: the 500 ms timer and the watcher.
	void start();
	// Makes the watcher leave its loop, so that a slow shutdown is not taken
	// for a hang; does not wait.
	void notifyExit();
	// Stops the timer and ends the watcher.
	void stop();

	// The heartbeat, for every dispatched event.
	void onAppNotify(QObject *obj, QEvent *evt);

	// True when now is past the last beat by at least the threshold; a tick
	// at or below the last beat (the 32-bit tick wrapped) is not a block.
	static bool isBlocked(uint32_t lastActive, uint32_t now, uint32_t thresholdMs);
	// CLOCK_MONOTONIC in milliseconds, kept in 32 bits.
	static uint32_t currentTick();

	// Tick source, threshold (in ticks) and a divisor of every wait, so
	// that tests can run a 45 s block in a second.
	struct Timing {
		std::function<uint32_t()> tick;
		std::function<uint32_t()> thresholdMs;
		uint32_t waitDivisor = 1;
	};
	void setTiming(Timing timing);
	// The capture program; "velto-dump" beside the program by default.
	void setCaptureProgram(const QString &path);

	bool timerRunning() const { return timerId != 0; }
	bool watcherRunning() const;
	int watchersStarted() const { return watcherStarts.load(); }
	QString dumpFolder() const;

private:
	VTOBlockDump();

	// What a watcher works with, shared by the thread: one that a stop left
	// running touches only this, never a dump object that may be gone.
	struct Watch;

	void createDumpFolder();

	QString folder;
	int timerId = 0;
	bool notifyConnected = false;
	std::shared_ptr<Watch> watch;
	std::thread watcher;
	std::atomic<int> watcherStarts{0};

	Timing timing;
	QString captureProgram;
};
