#pragma once

#include <chrono>
#include <functional>
#include <vector>

// The engine's RTMP output ends its connect thread by detaching it (unless a
// stop has come), then clearing the flag that says it is connecting. A stop
// that reads the flag before it clears joins a thread that is detached and
// may be gone: the studio crashes. An output that is active has connected,
// so a connect thread still there is in those last steps; a stop of such an
// output first waits, at most `bound`, until no connect thread of the
// process is left. True when none is left.
bool vto_wait_for_rtmp_connect_threads(std::chrono::milliseconds bound);

// How many of the process's threads bear the RTMP connect thread's name.
int vto_rtmp_connect_threads();

// The thread ids of those threads now.
std::vector<int> vto_rtmp_connect_thread_ids();

// Ends the connects of the RTMP connect threads that are not in `before`
// (the ids taken before the output started): a thread waiting on a TCP
// socket, to connect or in the handshake, has that socket shut down, so the
// engine's connect fails at once instead of at its 30 s time-out. Waits, at
// most `bound`, until those threads are gone, which a stop needs (see
// above). True when they are.
bool vto_end_rtmp_connects(const std::vector<int> &before, std::chrono::milliseconds bound);

// Shuts the TCP socket the connect thread `task` waits on; false when it
// waits on none, or no longer on the one it showed. `afterRead` runs between
// reading what the thread waits on and acting on it (for tests).
bool vto_shut_rtmp_connect_socket(int task, const std::function<void()> &afterRead = {});
