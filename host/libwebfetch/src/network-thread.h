#pragma once
// The library's network thread and the engine on it, made on first use.

#include <functional>

class QThread;

namespace vto::http::detail {

class Engine;

// Runs fn under the thread's lock with the thread and its engine, starting
// them when need be; fn posts to the engine, which then cannot go away first.
void withEngine(const std::function<void(QThread *thread, Engine *engine)> &fn);
// As withEngine, but does nothing while no thread runs.
void withRunningEngine(const std::function<void(QThread *thread, Engine *engine)> &fn);
void stopNetworkThread();
// Quits one of the library's threads and frees it once it has finished;
// called on that thread itself, it ends after the running callback returns.
void endThread(QThread *thread);

} // namespace vto::http::detail
