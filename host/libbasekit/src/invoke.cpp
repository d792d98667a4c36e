#include "libbasekit/basekit.h"

#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Shared by the waiter and the queued call, so a waiter that timed out
// leaves nothing dangling behind.
struct SyncCall {
	std::mutex mutex;
	std::condition_variable finished;
	bool done = false;
	bool ran = false;
	// Set under the mutex by whichever comes first: the call as it starts,
	// or a waiter that gives up. The loser does nothing.
	bool started = false;
	bool abandoned = false;
	std::function<void()> fn;

	bool claim()
	{
		std::lock_guard lock(mutex);
		if (abandoned)
			return false;
		started = true;
		return true;
	}

	void finish(bool fn_ran)
	{
		{
			std::lock_guard lock(mutex);
			if (done)
				return;
			done = true;
			ran = fn_ran;
		}
		finished.notify_all();
	}
};

// Releases the waiter when the queued call is dropped unrun, as happens to
// posted events of an object that is destroyed first.
struct SyncCallRelease {
	explicit SyncCallRelease(std::shared_ptr<SyncCall> c) : call(std::move(c)) {}
	SyncCallRelease(const SyncCallRelease &) = delete;
	SyncCallRelease &operator=(const SyncCallRelease &) = delete;
	~SyncCallRelease() { call->finish(false); }

	std::shared_ptr<SyncCall> call;
};

std::shared_ptr<SyncCall> post_sync_call(QObject *target, const std::function<void()> &fn)
{
	auto call = std::make_shared<SyncCall>();
	call->fn = fn;
	auto release = std::make_shared<SyncCallRelease>(call);
	QPointer<QObject> guard(target);
	const bool posted = QMetaObject::invokeMethod(
		target,
		[guard, release]() {
			if (!guard)
				return;
			SyncCall &c = *release->call;
			if (!c.claim())
				return;
			if (c.fn)
				c.fn();
			c.finish(true);
		},
		Qt::QueuedConnection);
	if (!posted)
		call->finish(false);
	return call;
}

} // namespace

void vto_sync_invoke(QObject *target, const std::function<void()> &fn)
{
	if (!target)
		return;
	if (QThread::currentThread() == target->thread()) {
		if (fn)
			fn();
		return;
	}
	const std::shared_ptr<SyncCall> call = post_sync_call(target, fn);
	std::unique_lock lock(call->mutex);
	call->finished.wait(lock, [&] { return call->done; });
}

bool vto_sync_invoke_for(QObject *target, const std::function<void()> &fn, std::chrono::milliseconds timeout,
			 bool waitIfStarted)
{
	if (!target)
		return false;
	if (QThread::currentThread() == target->thread()) {
		if (fn)
			fn();
		return true;
	}
	const std::shared_ptr<SyncCall> call = post_sync_call(target, fn);
	std::unique_lock lock(call->mutex);
	if (!call->finished.wait_for(lock, timeout, [&] { return call->done; })) {
		if (!call->started) {
			// Given up before it started: it never runs, so false is true.
			call->abandoned = true;
			return false;
		}
		if (!waitIfStarted)
			return false;
		// It started in time: its answer is the one to give.
		call->finished.wait(lock, [&] { return call->done; });
	}
	return call->ran;
}

void vto_async_invoke(QObject *target, std::function<void()> fn)
{
	if (!target || !fn)
		return;
	QPointer<QObject> guard(target);
	QMetaObject::invokeMethod(
		target,
		[guard, fn = std::move(fn)]() {
			if (guard)
				fn();
		},
		Qt::QueuedConnection);
}
