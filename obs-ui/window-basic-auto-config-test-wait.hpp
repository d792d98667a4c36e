#pragma once
// What the auto-configuration's test threads wait for: flags raised by the
// test output's signals and by the page, each wait bounded. A signal that
// comes before its wait is kept, so an early "deactivate" still ends the
// wait for the stop.

#include <chrono>
#include <condition_variable>
#include <mutex>

struct calldata;

namespace auto_config {

class TestWaiter {
public:
	enum Flag : int { Connected = 1, Stopped = 2, Deactivated = 4, Cancelled = 8 };

	void raise(Flag flag);
	// Clears the given flags (Cancelled stays until reset()).
	void clear(int flags);
	void reset();
	bool has(Flag flag) const;
	// Until one of `flags` or Cancelled is set, at most `timeout` (scaled).
	// Answers the flags set when it returns, 0 when the bound passed first.
	int waitFor(int flags, std::chrono::milliseconds timeout);
	// The same with a bound of the engine's own, which tests do not shorten.
	int waitForUnscaled(int flags, std::chrono::milliseconds timeout);

	// libobs signal handlers; `data` is the waiter.
	static void onStarted(void *data, calldata *params);
	static void onStopped(void *data, calldata *params);
	static void onDeactivated(void *data, calldata *params);

	// The waits' bounds are scaled by this factor (tests shorten them).
	static void setTimeScaleForTesting(double scale);
	static std::chrono::milliseconds scaled(std::chrono::milliseconds bound);

private:
	mutable std::mutex lock;
	std::condition_variable wakeup;
	int flags = 0;
};

} // namespace auto_config
