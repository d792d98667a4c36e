#pragma once
// Waiting for the UI thread's queue rather than for the clock.

#include <chrono>

namespace vto::test {

// Runs on the calling (UI) thread every event posted before the call, then
// those they post in turn, `rounds` deep. False if a round did not end
// within the timeout (the thread is busy elsewhere, or events keep coming
// ahead of ours).
bool drainEvents(int rounds = 8, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// drainEvents, then a round trip to the window system and drainEvents again:
// what the X server sends back for what happened so far (the focus returned
// when a popup or an alert closed) has reached the application. Come after a
// press that opens a menu, that focus change leaves the application inactive,
// which closes its menus, the new one too.
void settleWindowSystem();

} // namespace vto::test
