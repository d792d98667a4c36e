#include "network-thread.h"
#include "delivery.h"
#include "engine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <mutex>

namespace vto::http::detail {

namespace {

constexpr int kStopWaitMs = 10000;

class NetworkThread final : public QThread {
public:
	explicit NetworkThread(Engine *engine) : engine(engine) { setObjectName(QStringLiteral("webfetch-network")); }

protected:
	void run() override
	{
		exec();
		// On its own thread, as a QObject must be destroyed.
		delete engine;
	}

private:
	Engine *engine;
};

struct Runtime {
	std::mutex mutex;
	NetworkThread *thread = nullptr;
	Engine *engine = nullptr;

	~Runtime() { stop(*this); }

	static void stop(Runtime &r);
};

Runtime &runtime()
{
	static Runtime instance;
	return instance;
}

void stopAtAppExit()
{
	Runtime::stop(runtime());
	stopWorker();
}

} // namespace

void withEngine(const std::function<void(QThread *thread, Engine *engine)> &fn)
{
	Runtime &r = runtime();
	std::lock_guard lock(r.mutex);
	if (!r.thread) {
		// Made here and moved, so that posts may be queued before the thread runs.
		r.engine = new Engine;
		r.thread = new NetworkThread(r.engine);
		r.engine->moveToThread(r.thread);
		r.thread->start();
		// The engine's sockets must close while Qt is still whole.
		qAddPostRoutine(stopAtAppExit);
	}
	fn(r.thread, r.engine);
}

void withRunningEngine(const std::function<void(QThread *thread, Engine *engine)> &fn)
{
	Runtime &r = runtime();
	std::lock_guard lock(r.mutex);
	if (r.thread)
		fn(r.thread, r.engine);
}

void Runtime::stop(Runtime &r)
{
	NetworkThread *thread = nullptr;
	{
		std::lock_guard lock(r.mutex);
		thread = std::exchange(r.thread, nullptr);
		r.engine = nullptr;
	}
	endThread(thread);
}

void stopNetworkThread()
{
	Runtime::stop(runtime());
}

void endThread(QThread *thread)
{
	if (!thread)
		return;
	thread->quit();
	if (QThread::currentThread() == thread) {
		// Called from a callback on the thread itself: it ends after the callback returns.
		QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
		return;
	}
	if (thread->wait(QDeadlineTimer(kStopWaitMs)))
		delete thread;
}

} // namespace vto::http::detail
