#pragma once
// The thread that builds source types' properties away from the UI thread:
// some types (capture devices) list their devices there, which can take long
// or hang. A request names the type and an id the answer carries back.

#include <obs.h>

#include <QElapsedTimer>
#include <QMetaType>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>

// What OnProperties carries: the type's default properties (null when the
// type does not exist) and the request's id. The receiver that accepts them
// owns them and destroys them with obs_properties_destroy.
struct PropertiesParam_t {
	obs_properties_t *properties = nullptr;
	quint64 requestId = 0;
};
Q_DECLARE_METATYPE(PropertiesParam_t)

class VTOGetPropertiesThread : public QThread {
	Q_OBJECT
public:
	// Made and started on first use.
	static VTOGetPropertiesThread *instance();
	// Quits the thread's loop and waits for it to end. Nothing is emitted
	// from then on; answers still in work are destroyed.
	void stop();
	// stop() on the thread when one was made; nothing otherwise.
	static void shutdown();
	// Tests: a thread a closed main window stopped is dropped, so that the
	// next instance() starts a working one.
	static void resetForTesting();

	~VTOGetPropertiesThread() override;

	// Queues obs_get_source_properties(sourceId) on the thread; OnProperties
	// follows with the id. Every receiver sees every answer: match the id.
	void requestProperties(const QString &sourceId, quint64 requestId);

	// The type whose properties call has run longer than the time limit and
	// is still running, else "". Any thread.
	QString timedOutSourceType() const;
	// The limit at real speed, in ms (vto::clock scales it).
	static constexpr int k_timeLimitMs = 5000;

signals:
	void OnProperties(const PropertiesParam_t &param);

private:
	VTOGetPropertiesThread();
	void getProperties(const QString &sourceId, quint64 requestId);

	QObject *m_worker = nullptr;
	std::atomic<bool> m_stopping{false};
	mutable std::mutex m_runningMutex;
	QString m_runningType;
	QElapsedTimer m_runningSince;
};
