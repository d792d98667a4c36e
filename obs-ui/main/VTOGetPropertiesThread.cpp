/*
 * Builds libobs property lists on one background thread, so a slow device enumeration does not
 * hold up the caller. Requests are posted to a worker object living on that thread, run one after
 * another, and answer through OnProperties with the id they were given. Requests by source or type
 * id emit a shared owner that destroys a list nobody claimed; requestProperties leads to a bare
 * list with no owner, which nothing here destroys once emitted. After stop has set m_stopping,
 * requests no longer build anything.
 */
#include "VTOGetPropertiesThread.h"

#include "common/VTOClock.h"
#include "qt-wrappers.hpp"

#include "log/log-wrappers.hpp"

#include <host-api/settings.h>
#include <libobs-vto/enum-timeout.h>

#include <QCoreApplication>
#include <QPointer>

namespace {

// Turns null by itself when the application destroys its children, the thread among them.
QPointer<VTOGetPropertiesThread> g_thread;
std::atomic<quint64> g_next_request_id{0};
std::atomic<int> g_unclaimed_destroyed{0};

constexpr const char *k_propsThreadModule = "main/properties-thread";
constexpr const char *k_mainFrameModule = "main/main-frame";
constexpr const char *k_threadName = "PropertiesGetterThread";
constexpr int k_default_enum_timeout_s = 10;

uint64_t enum_timeout_ms()
{
	bool ok = false;
	// The setting is in seconds. "5" gives 5000 ms, while a missing, malformed, zero or negative
	// value falls back to 10 s, 10000 ms; vto::clock::interval is then applied to the result.
	const int seconds = vto::settings::value(QStringLiteral("camera/enum_timeout_s")).trimmed().toInt(&ok);
	return uint64_t(vto::clock::interval((ok && seconds > 0 ? seconds : k_default_enum_timeout_s) * 1000));
}

// The device a source lists: its device setting, else its name.
std::string device_name_of(obs_source_t *source)
{
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	const QByteArray key = vto::settings::cameraDeviceProperty().toUtf8();
	// The string belongs to settings; returning a std::string copies it before the reference is
	// released.
	const char *device = obs_data_get_string(settings, key.constData());
	if (device && *device)
		return device;
	const char *name = obs_source_get_name(source);
	return name ? name : "";
}

} // namespace

VTOPropertiesOwner::~VTOPropertiesOwner()
{
	// The exchange takes the list out in one step, so a receiver that claims it in the same way
	// and this destructor cannot both get it. For a claimed list it returns null, and nothing is
	// destroyed or counted.
	if (obs_properties_t *left = list.exchange(nullptr)) {
		obs_properties_destroy(left);
		++g_unclaimed_destroyed;
	}
}

int VTOPropertiesOwner::unclaimedDestroyedCount()
{
	return g_unclaimed_destroyed;
}

// Lives on the getter thread: the by-name slots of a request run there.
class VTOPropertiesGetterWorker : public QObject {
	Q_OBJECT
public:
	explicit VTOPropertiesGetterWorker(VTOGetPropertiesThread *owner_) : owner(owner_) {}

public slots:
	void _GetPropertiesBySource(OBSSource source, quint64 requstId) { owner->buildForSource(source, requstId); }
	void _GetPropertiesBySourceId(QString id, quint64 requstId) { owner->buildForType(id, requstId); }
	void _GetprivatePropertiesBySource(OBSSource source, quint64 requstId)
	{
		(void)source;
		log_info(false, k_mainFrameModule, __FILE__, __LINE__, "End GetProperties, request id: %llu",
			 (unsigned long long)requstId);
	}

private:
	VTOGetPropertiesThread *owner;
};

VTOGetPropertiesThread::VTOGetPropertiesThread()
{
	// Queued calls and signals copy their arguments through Qt's meta-type system, which has to
	// know these types.
	qRegisterMetaType<PropertiesParam_t>("PropertiesParam_t");
	qRegisterMetaType<OBSSource>("OBSSource");
	m_worker = new VTOPropertiesGetterWorker(this);
	// The thread object itself stays on the thread that created it; only the worker's calls run on
	// the new one. An object with a parent cannot be moved, so the worker has none and the
	// destructor deletes it.
	m_worker->moveToThread(this);
	// Direct, so the line is logged from the thread itself. Queued, the end message would depend
	// on the creating thread's event loop, which may no longer run at shutdown.
	connect(
		this, &QThread::started, this,
		[] { log_info(false, k_mainFrameModule, __FILE__, __LINE__, "%s: Thread started.", k_threadName); },
		Qt::DirectConnection);
	connect(
		this, &QThread::finished, this,
		[] { log_info(false, k_mainFrameModule, __FILE__, __LINE__, "%s: Thread end.", k_threadName); },
		Qt::DirectConnection);
}

VTOGetPropertiesThread::~VTOGetPropertiesThread()
{
	stop();
	// Only a thread that has ended is destroyed (see stop).
	delete m_worker;
}

VTOGetPropertiesThread *VTOGetPropertiesThread::instance()
{
	QPointer<VTOGetPropertiesThread> &thread = g_thread;
	if (!thread) {
		thread = new VTOGetPropertiesThread();
		thread->setObjectName(QString::fromLatin1(k_threadName));
		// A parent must live on the same thread as its child, so the first call belongs on the
		// application's thread.
		if (QCoreApplication *app = QCoreApplication::instance())
			thread->setParent(app);
		thread->start();
	}
	return thread;
}

void VTOGetPropertiesThread::stop()
{
	// Set before quit, so a request that still runs from the queue builds nothing. A build already
	// inside libobs cannot be interrupted, which is why the wait has a limit.
	m_stopping = true;
	quit();
	if (wait(QDeadlineTimer(vto::clock::interval(k_stopWaitMs))))
		return;
	log_warn(false, k_mainFrameModule, __FILE__, __LINE__, "Failed to wait PropertiesGetterThread end.");
	// Destroying a running thread ends the process: this one is left to
	// it, out of the application's children, and is never destroyed.
	if (!m_abandoned.exchange(true)) {
		// Done once, even if stop is called again. Clearing g_thread lets instance() start a new
		// thread.
		setParent(nullptr);
		if (g_thread == this)
			g_thread = nullptr;
	}
}

void VTOGetPropertiesThread::shutdown()
{
	// A thread that ends in time stays in g_thread, so later requests through instance() reach a
	// stopped thread and give no result.
	if (g_thread)
		g_thread->stop();
}

void VTOGetPropertiesThread::resetForTesting()
{
	// Deletes only a thread that was told to stop and has ended; g_thread is then null and
	// instance() starts afresh.
	if (g_thread && g_thread->m_stopping && g_thread->isFinished())
		delete g_thread.data();
}

quint64 VTOGetPropertiesThread::NewRequestId()
{
	// The first id is 1, and concurrent callers get different ids.
	return ++g_next_request_id;
}

void VTOGetPropertiesThread::requestProperties(const QString &sourceId, quint64 requestId)
{
	if (m_stopping)
		return;
	// The id string is captured by value, as the caller's may be gone when the lambda runs on the
	// worker's thread.
	QMetaObject::invokeMethod(
		m_worker, [this, sourceId, requestId] { getProperties(sourceId, requestId); }, Qt::QueuedConnection);
}

void VTOGetPropertiesThread::GetPropertiesBySource(OBSSource source, quint64 requestId)
{
	log_info(false, k_mainFrameModule, __FILE__, __LINE__, "Start GetProperties, request id: %llu",
		 (unsigned long long)requestId);
	// The queued copy of the OBSSource holds a reference, so the source lives at least until its
	// list is built.
	QMetaObject::invokeMethod(m_worker, "_GetPropertiesBySource", Qt::QueuedConnection, Q_ARG(OBSSource, source),
				  Q_ARG(quint64, requestId));
}

void VTOGetPropertiesThread::GetPropertiesBySourceId(const char *sourceTypeId, quint64 requestId)
{
	// Dropped without a result: no OnProperties follows for this request id.
	if (!sourceTypeId)
		return;
	log_info(false, k_mainFrameModule, __FILE__, __LINE__, "Start GetProperties, request id: %llu",
		 (unsigned long long)requestId);
	QMetaObject::invokeMethod(m_worker, "_GetPropertiesBySourceId", Qt::QueuedConnection,
				  Q_ARG(QString, QString::fromUtf8(sourceTypeId)), Q_ARG(quint64, requestId));
}

void VTOGetPropertiesThread::GetprivatePropertiesBySource(OBSSource source, quint64 requestId)
{
	log_info(false, k_mainFrameModule, __FILE__, __LINE__, "Start GetProperties, request id: %llu",
		 (unsigned long long)requestId);
	QMetaObject::invokeMethod(m_worker, "_GetprivatePropertiesBySource", Qt::QueuedConnection,
				  Q_ARG(OBSSource, source), Q_ARG(quint64, requestId));
}

void VTOGetPropertiesThread::buildForSource(const OBSSource &source, quint64 requestId)
{
	std::shared_ptr<VTOPropertiesOwner> owner;
	if (!m_stopping && source) {
		// The watch names the device and its time limit, and brackets just the call that may
		// enumerate devices.
		vto_enum_device_watch_begin(device_name_of(source).c_str(), enum_timeout_ms());
		owner = std::make_shared<VTOPropertiesOwner>(obs_source_properties(source));
		vto_enum_device_watch_end();
	}
	// Also reached with a null owner, so a request that built nothing still logs its end.
	handOver(requestId, std::move(owner));
}

void VTOGetPropertiesThread::buildForType(const QString &sourceId, quint64 requestId)
{
	std::shared_ptr<VTOPropertiesOwner> owner;
	if (!m_stopping) {
		const QByteArray id = sourceId.toUtf8();
		owner = std::make_shared<VTOPropertiesOwner>(obs_get_source_properties(id.constData()));
	}
	handOver(requestId, std::move(owner));
}

void VTOGetPropertiesThread::handOver(quint64 requestId, std::shared_ptr<VTOPropertiesOwner> owner)
{
	// Tested again because a stop may have come during the build.
	if (owner && !m_stopping) {
		PropertiesParam_t param;
		param.requestId = requestId;
		param.owner = std::move(owner);
		emit OnProperties(param);
	}
	// After an emit the pointer has been moved from and this does nothing. Otherwise it drops the
	// last reference, and the list is destroyed here, on the getter thread, as unclaimed.
	owner.reset();
	log_info(false, k_mainFrameModule, __FILE__, __LINE__, "End GetProperties, request id: %llu",
		 (unsigned long long)requestId);
}

void VTOGetPropertiesThread::getProperties(const QString &sourceId, quint64 requestId)
{
	if (m_stopping)
		return;
	log_info(false, k_propsThreadModule, __FILE__, __LINE__, "Start GetProperties, request id: %llu",
		 (unsigned long long)requestId);
	{
		// Published under the mutex for timedOutSourceType, which may be called from another
		// thread. The build runs outside the lock, so that call does not have to wait for a slow
		// enumeration.
		std::lock_guard lock(m_runningMutex);
		m_runningType = sourceId;
		m_runningSince.start();
	}
	const QByteArray id = sourceId.toUtf8();
	obs_properties_t *props = obs_get_source_properties(id.constData());
	qint64 took = 0;
	{
		std::lock_guard lock(m_runningMutex);
		took = m_runningSince.elapsed();
		m_runningType.clear();
	}
	if (took > vto::clock::interval(k_timeLimitMs))
		log_warn(false, k_propsThreadModule, __FILE__, __LINE__,
			 "GetProperties of '%s' took %lld ms, past its limit", id.constData(), (long long)took);
	log_info(false, k_propsThreadModule, __FILE__, __LINE__, "End GetProperties, request id: %llu",
		 (unsigned long long)requestId);
	// This list has no owner to clean up after it, so when it will not be emitted it has to be
	// destroyed here.
	if (m_stopping) {
		obs_properties_destroy(props);
		return;
	}
	emit OnProperties(PropertiesParam_t{props, requestId, nullptr});
}

QString VTOGetPropertiesThread::timedOutSourceType() const
{
	std::lock_guard lock(m_runningMutex);
	// The timer is read only while a type is set, which means it has been started. A build exactly
	// at the limit does not count as timed out.
	if (m_runningType.isEmpty() || m_runningSince.elapsed() <= vto::clock::interval(k_timeLimitMs))
		return {};
	return m_runningType;
}

#include "VTOGetPropertiesThread.moc"
