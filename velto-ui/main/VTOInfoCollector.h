#pragma once
// Snapshots of the engine's state for the log, taken at output and
// collection changes.

#include <QString>

#include <atomic>
#include <functional>

class VTOInfoCollector {
public:
	// Logs the snapshot under the caption; `output` also gets its text.
	// Returns early once `stop` is set: the engine may be going.
	static void dump(const QString &caption, QString *output = nullptr, const std::atomic<bool> *stop = nullptr);

	// Runs inside every dump, before the engine is read; tests hold a dump
	// with it.
	static void setDumpHookForTesting(std::function<void()> hook);
};
