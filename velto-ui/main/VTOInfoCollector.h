#pragma once
// Snapshots of the composition for the log, taken at output and collection
// changes: scenes, their items with settings, mixer state and filters, and
// the global audio devices.

#include <obs.hpp>

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <string>

// The scenes a snapshot marks, taken by the caller on the window's thread:
// the worker must not ask the window.
struct VTOInfoScenes {
	OBSWeakSource live;
	OBSWeakSource edit;
};

class VTOInfoCollector : public QObject {
public:
	// Logs the snapshot tagged with the moment; `output` also gets the JSON
	// text. Returns early once `stop` is set: the engine may be going.
	static void dump(const std::string &message, const VTOInfoScenes &scenes = {}, QString *output = nullptr,
			 const std::atomic<bool> *stop = nullptr);

	// Runs inside every dump, before the engine is read; tests hold a dump
	// with it.
	static void setDumpHookForTesting(std::function<void()> hook);
};
