/*
 * Connects signal callbacks, the page and the worker threads through one set of flag bits guarded
 * by a mutex. Flags stay set until cleared, so a wait first checks what was already raised and
 * otherwise sleeps until a wanted flag, a cancel or its time limit.
 */
#include "window-basic-auto-config-test-wait.hpp"

#include <atomic>

namespace auto_config {

namespace {

std::atomic<double> g_auto_config_time_scale{1.0};

} // namespace

void TestWaiter::raise(Flag flag)
{
	{
		std::lock_guard guard(lock);
		flags |= flag;
	}
	wakeup.notify_all();
}

void TestWaiter::clear(int cleared)
{
	std::lock_guard guard(lock);
	// Cancelled is masked out, so a cancel that arrives while the next wait is being prepared is
	// not lost.
	flags &= ~(cleared & ~Cancelled);
}

void TestWaiter::reset()
{
	std::lock_guard guard(lock);
	flags = 0;
}

bool TestWaiter::has(Flag flag) const
{
	std::lock_guard guard(lock);
	return flags & flag;
}

int TestWaiter::waitFor(int wanted, std::chrono::milliseconds timeout)
{
	return waitForUnscaled(wanted, scaled(timeout));
}

int TestWaiter::waitForUnscaled(int wanted, std::chrono::milliseconds timeout)
{
	std::unique_lock guard(lock);
	const int any = wanted | Cancelled;
	wakeup.wait_for(guard, timeout, [&] { return (flags & any) != 0; });
	return flags & any;
}

void TestWaiter::onStarted(void *data, calldata *)
{
	static_cast<TestWaiter *>(data)->raise(Connected);
}

void TestWaiter::onStopped(void *data, calldata *)
{
	static_cast<TestWaiter *>(data)->raise(Stopped);
}

void TestWaiter::onDeactivated(void *data, calldata *)
{
	static_cast<TestWaiter *>(data)->raise(Deactivated);
}

void TestWaiter::setTimeScaleForTesting(double scale)
{
	g_auto_config_time_scale = scale > 0.0 ? scale : 1.0;
}

std::chrono::milliseconds TestWaiter::scaled(std::chrono::milliseconds bound)
{
	// Truncated to whole milliseconds; a bound that comes to 0 merely checks the flags.
	return std::chrono::milliseconds(static_cast<long long>(bound.count() * g_auto_config_time_scale.load()));
}

} // namespace auto_config
