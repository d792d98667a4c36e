/*
 * Runs source property calls on a separate thread and hands the results back by signal. A request
 * is queued to m_worker, which lives in that thread, so requests run one at a time in order. The
 * stop flag is checked when a request is made, when it starts and before its answer is emitted.
 * The running type and its timer share a mutex, so other threads can spot a call that takes too
 * long.
 */
#include "VTOGetPropertiesThread.h"

#include "common/VTOClock.h"

#include "log/log-wrappers.hpp"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Becomes null by itself when the thread object is deleted, so instance() then makes a new one.
QPointer<VTOGetPropertiesThread> g_thread;

constexpr const char *k_propsThreadModule = "main/properties-thread";

} // namespace

VTOGetPropertiesThread::VTOGetPropertiesThread()
{
	qRegisterMetaType<PropertiesParam_t>("PropertiesParam_t");
	// The QThread object belongs to the thread that made it, so queued calls need a separate
	// object moved to the new thread; it has no parent because moveToThread() refuses objects with
	// one.
	m_worker = new QObject();
	m_worker->moveToThread(this);
}

VTOGetPropertiesThread::~VTOGetPropertiesThread()
{
	stop();
	// The thread has ended: nothing runs on the worker any more.
	delete m_worker;
}

VTOGetPropertiesThread *VTOGetPropertiesThread::instance()
{
	QPointer<VTOGetPropertiesThread> &thread = g_thread;
	if (!thread) {
		thread = new VTOGetPropertiesThread();
		thread->setObjectName(QStringLiteral("PropertiesGetterThread"));
		if (QCoreApplication *app = QCoreApplication::instance())
			thread->setParent(app);
		thread->start();
	}
	return thread;
}

void VTOGetPropertiesThread::stop()
{
	// Set before quit() so that requests still queued do nothing. wait() has no time limit and
	// returns only after a running properties call has finished.
	m_stopping = true;
	quit();
	wait();
}

void VTOGetPropertiesThread::shutdown()
{
	if (g_thread)
		g_thread->stop();
}

void VTOGetPropertiesThread::resetForTesting()
{
	if (g_thread && g_thread->m_stopping)
		delete g_thread.data();
}

void VTOGetPropertiesThread::requestProperties(const QString &sourceId, quint64 requestId)
{
	if (m_stopping)
		return;
	QMetaObject::invokeMethod(
		m_worker, [this, sourceId, requestId] { getProperties(sourceId, requestId); }, Qt::QueuedConnection);
}

void VTOGetPropertiesThread::getProperties(const QString &sourceId, quint64 requestId)
{
	if (m_stopping)
		return;
	log_info(false, k_propsThreadModule, __FILE__, __LINE__, "Start GetProperties, request id: %llu",
		 (unsigned long long)requestId);
	{
		// The lock is not held during the properties call, or timedOutSourceType() would block for
		// just as long.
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
	// TODO(camera properties loading): the properties views' own loading (spinner, device lists built here) waits for its issue.
	if (m_stopping) {
		// No receiver will take ownership now, so the properties are destroyed here.
		obs_properties_destroy(props);
		return;
	}
	emit OnProperties(PropertiesParam_t{props, requestId});
}

QString VTOGetPropertiesThread::timedOutSourceType() const
{
	std::lock_guard lock(m_runningMutex);
	// The empty type is tested first because the timer has no valid start before the first
	// request.
	if (m_runningType.isEmpty() || m_runningSince.elapsed() <= vto::clock::interval(k_timeLimitMs))
		return {};
	return m_runningType;
}
