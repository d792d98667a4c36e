#pragma once
// Waiting for the UI thread's queue rather than for the clock.

#include <chrono>

namespace vto::test {

// Runs on the calling (UI) thread every event posted before the call, then
// those they post in turn, `rounds` deep. False if a round did not end
// within the timeout (the thread is busy elsewhere, or events keep coming
// ahead of ours).
bool drainEvents(int rounds = 8, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace vto::test
