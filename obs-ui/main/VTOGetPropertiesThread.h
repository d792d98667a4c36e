#pragma once
// The thread that builds properties away from the UI thread: some sources
// (capture devices) list their devices there, which can take long or hang.
// A request carries an id the answer carries back; every receiver sees every
// answer and keeps only its own.

#include <obs.hpp>

#include <QElapsedTimer>
#include <QMetaType>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

// The one owner of a built list while it travels: the receiver that claims
// it owns it from then on; a list nobody claims goes with the last copy of
// its answer.
class VTOPropertiesOwner {
public:
	explicit VTOPropertiesOwner(obs_properties_t *properties) : list(properties) {}
	~VTOPropertiesOwner();
	VTOPropertiesOwner(const VTOPropertiesOwner &) = delete;
	VTOPropertiesOwner &operator=(const VTOPropertiesOwner &) = delete;

	// The list, once; null afterwards (and for a null list).
	obs_properties_t *claim() { return list.exchange(nullptr); }

	// Tests: lists destroyed because nobody claimed them.
	static int unclaimedDestroyedCount();

private:
	std::atomic<obs_properties_t *> list;
};

// What OnProperties carries. properties is the built list (null when libobs
// gave none). An answer to requestProperties leaves it to the receiver whose
// id matches, which destroys it; an answer to GetPropertiesBySource(Id)
// holds it in owner, and the receiver takes it with owner->claim().
struct PropertiesParam_t {
	obs_properties_t *properties = nullptr;
	quint64 requestId = 0;
	std::shared_ptr<VTOPropertiesOwner> owner;
};
Q_DECLARE_METATYPE(PropertiesParam_t)

class VTOGetPropertiesThread : public QThread {
	Q_OBJECT
public:
	// Made and started on first use.
	static VTOGetPropertiesThread *instance();
	// Stops the thread: nothing is emitted from then on. Waits for the
	// thread's end up to k_stopWaitMs; a build that hangs past it keeps its
	// thread, which is then left to the process and never destroyed.
	void stop();
	// stop() on the thread when one was made; nothing otherwise.
	static void shutdown();
	// Tests: a thread a closed main window stopped is dropped, so that the
	// next instance() starts a working one.
	static void resetForTesting();
	// A fresh id for each request: never one an earlier request had.
	static quint64 NewRequestId();

	~VTOGetPropertiesThread() override;

	// Queues obs_get_source_properties(sourceId) on the thread; OnProperties
	// follows with the id. Every receiver sees every answer: match the id.
	void requestProperties(const QString &sourceId, quint64 requestId);
	// The source's properties, built on the thread (a hold of the source
	// travels with the request); the answer's owner holds the list.
	void GetPropertiesBySource(OBSSource source, quint64 requestId);
	// A source type's default properties; a null id is ignored.
	void GetPropertiesBySourceId(const char *sourceTypeId, quint64 requestId);
	// Logs its start and end only: nothing is built or emitted.
	void GetprivatePropertiesBySource(OBSSource source, quint64 requestId);

	// The type whose properties call has run longer than the time limit and
	// is still running, else "". Any thread.
	QString timedOutSourceType() const;
	// Whether stop() left the thread running past its bound.
	bool abandoned() const { return m_abandoned; }
	// The limit at real speed, in ms (vto::clock scales it).
	static constexpr int k_timeLimitMs = 5000;
	static constexpr int k_stopWaitMs = 15000;

signals:
	void OnProperties(const PropertiesParam_t &param);
	void OnPrivateProperties(const PropertiesParam_t &param);

private:
	friend class VTOPropertiesGetterWorker;
	VTOGetPropertiesThread();
	void getProperties(const QString &sourceId, quint64 requestId);
	void buildForSource(const OBSSource &source, quint64 requestId);
	void buildForType(const QString &sourceId, quint64 requestId);
	// A list built while stopping goes with its owner here.
	void handOver(quint64 requestId, std::shared_ptr<VTOPropertiesOwner> owner);

	QObject *m_worker = nullptr;
	std::atomic<bool> m_stopping{false};
	std::atomic<bool> m_abandoned{false};
	mutable std::mutex m_runningMutex;
	QString m_runningType;
	QElapsedTimer m_runningSince;
};
