#pragma once
// SIGTERM and SIGINT end the program the way closing its main frame does: the
// handler only writes to a pipe, and the event loop does the closing.

#include <functional>

class QObject;

// Runs `action` on owner's thread for every SIGTERM or SIGINT while owner
// lives. Installing again replaces the action.
bool install_signal_quit(QObject *owner, std::function<void()> action);
