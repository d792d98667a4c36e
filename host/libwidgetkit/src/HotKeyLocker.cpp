/*
 * Counts nested lockers in one process-wide state, running the suspend callback when the first
 * opens and the restore callback when the last closes.
 */
#include "libwidgetkit/HotKeyLocker.h"

#include <mutex>

namespace vto {

namespace {

struct LockState {
	std::mutex mutex;
	HotKeyLocker::Callback restore;
	HotKeyLocker::Callback suspend;
	int depth = 0;
	// Restore only what we suspended: callbacks may arrive while locked.
	bool suspended = false;
};

LockState &state()
{
	static LockState s;
	return s;
}

} // namespace

void HotKeyLocker::setHotKeyCb(Callback restore, Callback suspend)
{
	auto &s = state();
	std::lock_guard lock(s.mutex);
	s.restore = std::move(restore);
	s.suspend = std::move(suspend);
}

bool HotKeyLocker::isLocked()
{
	auto &s = state();
	std::lock_guard lock(s.mutex);
	return s.depth > 0;
}

HotKeyLocker::HotKeyLocker()
{
	auto &s = state();
	Callback suspend;
	{
		std::lock_guard lock(s.mutex);
		// The depth grows even when no suspend callback is set, so the destructor's decrement has
		// its match.
		if (s.depth++ > 0 || !s.suspend)
			return;
		s.suspended = true;
		suspend = s.suspend;
	}
	// Unlocked: the callback may itself open a locker.
	suspend();
}

HotKeyLocker::~HotKeyLocker()
{
	auto &s = state();
	Callback restore;
	{
		std::lock_guard lock(s.mutex);
		if (--s.depth > 0 || !s.suspended)
			return;
		s.suspended = false;
		restore = s.restore;
	}
	// The mutex is already released here, so the callback may open a locker or ask isLocked().
	if (restore)
		restore();
}

} // namespace vto
