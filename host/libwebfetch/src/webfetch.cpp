#include "engine.h"
#include "global-settings.h"
#include "network-thread.h"
#include "request-data.h"
#include "request-log.h"

#include "libwebfetch/webfetch-testing.h"
#include "libwebfetch/webfetch.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace vto::http {

namespace {

using detail::Delivery;
using detail::Engine;
using detail::PendingRequest;
using detail::RequestAccess;

void submit(const Request &request, std::function<void(const Reply &)> afterDelivery)
{
	detail::noteRequestId(request.id());
	auto pending = std::make_shared<PendingRequest>();
	pending->request = request;
	pending->network = request.request();
	pending->logText = detail::logTextFor(request, pending->network);
	pending->afterDelivery = std::move(afterDelivery);
	const RequestData &d = RequestAccess::data(request);
	detail::withEngine([&](QThread *thread, Engine *engine) {
		pending->delivery = std::make_unique<Delivery>(d.hasReceiver, d.receiver.data(), d.receiverCheck,
							       d.mainThread, d.newThread, thread);
		QMetaObject::invokeMethod(
			engine, [engine, pending]() { engine->start(pending); }, Qt::QueuedConnection);
	});
}

// Lives on the network thread once the requests are under way.
struct BatchState {
	Replies replies;
	qsizetype remaining = 0;
	std::unique_ptr<Delivery> delivery;
	Requests::ResultsCallback callback;

	void finish()
	{
		delivery->deliver([callback = callback, replies = replies]() {
			if (callback)
				callback(replies);
		});
	}
};

} // namespace

void request(const Request &request)
{
	submit(request, {});
}

void requests(const Requests &batch)
{
	auto state = std::make_shared<BatchState>();
	state->replies.resize(batch.count());
	state->remaining = batch.count();
	state->callback = RequestAccess::batchCallback(batch);
	detail::withEngine([&](QThread *thread, Engine *engine) {
		state->delivery = std::make_unique<Delivery>(
			RequestAccess::batchHasReceiver(batch), RequestAccess::batchReceiver(batch),
			Delivery::ReceiverCheck{}, RequestAccess::batchInMainThread(batch), false, thread);
		if (batch.count() == 0)
			QMetaObject::invokeMethod(
				engine, [state]() { state->finish(); }, Qt::QueuedConnection);
	});

	const QList<Request> &all = batch.list();
	for (qsizetype i = 0; i < all.size(); ++i) {
		submit(all[i], [state, i](const Reply &reply) {
			state->replies[i] = reply;
			if (--state->remaining == 0)
				state->finish();
		});
	}
}

void abortAll(bool includeNotAbortable)
{
	detail::withRunningEngine([includeNotAbortable](QThread *, Engine *engine) {
		QMetaObject::invokeMethod(
			engine, [engine, includeNotAbortable]() { engine->abortAll(includeNotAbortable); },
			Qt::QueuedConnection);
	});
}

void shutdown()
{
	detail::stopNetworkThread();
	detail::stopWorker();
}

} // namespace vto::http

void vto_http_clear_cookies_for_testing()
{
	QPointer<vto::http::detail::Engine> engine;
	QThread *thread = nullptr;
	vto::http::detail::withRunningEngine([&](QThread *running, vto::http::detail::Engine *current) {
		engine = current;
		thread = running;
	});
	// Outside the lock: a request the network thread sends meanwhile takes it.
	if (!engine)
		return;
	QMetaObject::invokeMethod(
		engine.data(),
		[engine]() {
			if (engine)
				engine->clearCookies();
		},
		thread == QThread::currentThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
}
