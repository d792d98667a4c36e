#pragma once
// Flags one thread raises and another waits on: each stays set until it is
// reset, and a wait answers the lowest index that is set.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class VTODrawPenEvents {
public:
	void set(int index);
	void reset(int index);
	void clear();
	bool isSet(int index) const;
	// Blocks until some flag is set; answers the lowest.
	int wait();
	// As wait, but answers -1 when nothing is set within `milliseconds`.
	int waitFor(int milliseconds);

private:
	int lowestLocked() const;

	mutable std::mutex mutex;
	std::condition_variable changed;
	uint32_t mask = 0;
};
