#include "delivery.h"

#include <QCoreApplication>
#include <QThread>

namespace vto::http::detail {

Delivery::Delivery(bool hasReceiver, QObject *receiver, ReceiverCheck check, bool mainThread, QThread *networkThread)
{
	QObject *context = nullptr;
	if (hasReceiver) {
		// Gone before the request was even sent: nobody is left to tell.
		if (!receiver) {
			route = Route::Dropped;
			return;
		}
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
