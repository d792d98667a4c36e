/*
 * Keeps one bit per flag in a mask under a mutex, so an index must lie within 0 to 31. Waiting
 * clears nothing: the caller resets the flag it serves.
 */
#include "VTODrawPenEvents.h"

#include <bit>
#include <chrono>

void VTODrawPenEvents::set(int index)
{
	{
		std::lock_guard lock(mutex);
		mask |= 1u << index;
	}
	changed.notify_all();
}

void VTODrawPenEvents::reset(int index)
{
	std::lock_guard lock(mutex);
	mask &= ~(1u << index);
}

void VTODrawPenEvents::clear()
{
	std::lock_guard lock(mutex);
	mask = 0;
}

bool VTODrawPenEvents::isSet(int index) const
{
	std::lock_guard lock(mutex);
	return (mask & (1u << index)) != 0;
}

int VTODrawPenEvents::lowestLocked() const
{
	// Bit 0 counts as lowest: a mask of binary 10100 answers 2.
	return mask ? std::countr_zero(mask) : -1;
}

int VTODrawPenEvents::wait()
{
	std::unique_lock lock(mutex);
	changed.wait(lock, [this] { return mask != 0; });
	return lowestLocked();
}

int VTODrawPenEvents::waitFor(int milliseconds)
{
	std::unique_lock lock(mutex);
	changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return mask != 0; });
	return lowestLocked();
}
