#pragma once
// A weak source the UI thread sets while the graphics thread reads it: every
// reader takes its own strong reference under the lock, so a change of the
// held source never frees it under a draw.

#include <obs.hpp>

#include <mutex>
#include <utility>

class LockedWeakSource {
public:
	LockedWeakSource &operator=(obs_weak_source_t *weak)
	{
		OBSWeakSource next = weak;
		{
			std::lock_guard lock(mutex);
			std::swap(held, next);
		}
		// The old reference goes outside the lock.
		return *this;
	}
	OBSWeakSource weak() const
	{
		std::lock_guard lock(mutex);
		return held;
	}
	OBSSourceAutoRelease source() const
	{
		std::lock_guard lock(mutex);
		return obs_weak_source_get_source(held);
	}
	explicit operator bool() const
	{
		std::lock_guard lock(mutex);
		return held != nullptr;
	}

private:
	mutable std::mutex mutex;
	OBSWeakSource held;
};
