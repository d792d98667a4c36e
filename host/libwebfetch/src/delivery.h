#pragma once
// Carries a finished request's callbacks to the thread they belong on.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QThread;

namespace vto::http::detail {

using Job = std::function<void()>;

class CallbackRelay : public QObject {
	Q_OBJECT

signals:
	void ready(const vto::http::detail::Job &job);
};

// The object of the library's worker thread (made on first use), and its end.
QObject *workerContext();
void stopWorker();

class Delivery {
public:
	using ReceiverCheck = std::function<bool(QObject *)>;

	// Made on the sending thread: that is where the receiver is known to be
	// alive, so the queued connection to it is made there.
	// newThread: callbacks run on the library's worker thread.
	Delivery(bool hasReceiver, QObject *receiver, ReceiverCheck check, bool mainThread, bool newThread,
		 QThread *networkThread);
	~Delivery();
	Delivery(const Delivery &) = delete;
	Delivery &operator=(const Delivery &) = delete;

	// Called on the network thread.
	void deliver(Job job);

private:
	enum class Route { Direct, Queued, Dropped };
	Route route = Route::Direct;
	std::unique_ptr<CallbackRelay> relay;
};

} // namespace vto::http::detail
