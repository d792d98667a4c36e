#pragma once
// Waiting for the UI thread's queue rather than for the clock.

#include <chrono>
#include <functional>
#include <ostream>

class QWidget;

namespace vto::test {

// Runs on the calling (UI) thread every event posted before the call, then
// those they post in turn, `rounds` deep. False if a round did not end
// within the timeout (the thread is busy elsewhere, or events keep coming
// ahead of ours).
bool drainEvents(int rounds = 8, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// What pressUntilShown saw.
struct PopupPress {
	int presses = 0;         // made, the last one included
	bool shown = false;      // `done` came true
	bool closed = false;     // the popup was closed at the end
	bool leftActive = false; // the application was inactive during the last wait
};

// Presses (`press`) until the popup it opens has what it waits for (`done`),
// within `timeout` a press. A popup that closes gives the X focus back to the
// root window, not to `window`: with no window manager to focus the window a
// user clicks, the application stays inactive, which closes its popups, the
// next one too. Before each press `window` is made active, as that click
// would; a press whose popup closed (`closed`) while the application was
// inactive is made again, three presses at most.
PopupPress pressUntilShown(QWidget *window, const std::function<void()> &press, const std::function<bool()> &done,
			   const std::function<bool()> &closed, std::chrono::milliseconds timeout);
// "presses 3, menu closed true, application inactive meanwhile true".
std::ostream &operator<<(std::ostream &out, const PopupPress &seen);

} // namespace vto::test
