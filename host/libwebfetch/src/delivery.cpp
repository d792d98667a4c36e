#include "delivery.h"
#include "network-thread.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>
#include <utility>

namespace vto::http::detail {

namespace {

struct Worker {
	std::mutex mutex;
	QThread *thread = nullptr;
	QObject *context = nullptr;
};

Worker &worker()
{
	static Worker instance;
	return instance;
}

} // namespace

QObject *workerContext()
{
	Worker &w = worker();
	std::lock_guard lock(w.mutex);
	if (!w.thread) {
		w.thread = new QThread;
		w.thread->setObjectName(QStringLiteral("webfetch-worker"));
		w.context = new QObject;
		w.context->moveToThread(w.thread);
		QObject::connect(w.thread, &QThread::finished, w.context, &QObject::deleteLater);
		w.thread->start();
	}
	return w.context;
}

void stopWorker()
{
	QThread *thread = nullptr;
	{
		Worker &w = worker();
		std::lock_guard lock(w.mutex);
		thread = std::exchange(w.thread, nullptr);
		w.context = nullptr;
	}
	endThread(thread);
}

Delivery::Delivery(bool hasReceiver, QObject *receiver, ReceiverCheck check, bool mainThread, bool newThread,
		   QThread *networkThread)
{
	QObject *context = nullptr;
	if (hasReceiver && !receiver) {
		// Gone before the request was even sent: nobody is left to tell.
		route = Route::Dropped;
		return;
	}
	if (newThread) {
		context = workerContext();
	} else if (hasReceiver) {
		context = receiver;
	} else if (mainThread) {
		context = QCoreApplication::instance();
	}
	if (!context)
		return;

	route = Route::Queued;
	relay = std::make_unique<CallbackRelay>();
	// The connection dies with the receiver, so a late reply finds nobody to call.
	QObject::connect(
		relay.get(), &CallbackRelay::ready, context,
		[guard = QPointer<QObject>(receiver), hasReceiver, check = std::move(check)](const Job &job) {
			if (hasReceiver && (!guard || (check && !check(guard.data()))))
				return;
			job();
		},
		Qt::QueuedConnection);
	// Destroyed on the network thread, so it must live there.
	relay->moveToThread(networkThread);
}

Delivery::~Delivery() = default;

void Delivery::deliver(Job job)
{
	switch (route) {
	case Route::Direct:
		job();
		break;
	case Route::Queued:
		emit relay->ready(job);
		break;
	case Route::Dropped:
		break;
	}
}

} // namespace vto::http::detail
