#pragma once
// The virtual-background workers on the shared worker-thread template: a
// wait bounded to a second so a stop is seen soon even with nothing queued,
// and the variant whose items carry the view that asked.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEImageLoadThread.h"

#include <QObject>

#include <optional>
#include <utility>

template<typename Processor, typename Arg>
class VTOMotionProcessThread : public VTOResourcesProcessThread<Processor, Arg> {
	using Base = VTOResourcesProcessThread<Processor, Arg>;

public:
	// Stops here, while the loop's own class is still whole: the item in
	// hand is finished, the rest of the queue is dropped.
	~VTOMotionProcessThread() override
	{
		this->requestStop();
		this->wait();
	}
	void startProcess()
	{
		if (this->running.exchange(true))
			return;
		this->start(QThread::InheritPriority);
	}
	bool isRunning() const { return this->running.load(); }

protected:
	void processLoop() override { process(); }
	virtual void process() = 0;

	// Empty on a time-out, on a stop or on an empty queue.
	std::optional<Arg> take()
	{
		if (!this->semaphore.tryAcquire(1, 1000))
			return std::nullopt;
		if (!this->running.load())
			return std::nullopt;
		return this->takeFirst();
	}
	template<typename Pred> bool anyQueued(Pred pred)
	{
		QMutexLocker locker(&this->mutex);
		for (const Arg &item : this->queue) {
			if (pred(item))
				return true;
		}
		return false;
	}
	bool stillRunning() const { return this->running.load(); }
	Processor *worker() const { return this->processor; }
};

// Each queued argument comes with the view that asked, used only as a key.
template<typename Processor, typename Arg>
class VTOResourcesBatchProcessThread : public VTOMotionProcessThread<Processor, std::pair<QObject *, Arg>> {
};
