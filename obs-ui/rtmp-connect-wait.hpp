#pragma once

#include <chrono>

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
