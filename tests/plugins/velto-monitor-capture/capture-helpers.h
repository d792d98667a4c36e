/*
 * Loads the capture plugin from the run directory and collects the log messages it writes. A test
 * creates a ModuleRecords before the action it wants to observe, since only messages logged during
 * the object's lifetime reach take(), which appends them under a mutex; readers get copies.
 */
#pragma once
// What the monitor capture tests share: the module as the studio loads it,
// and the journal's records of the module.

#include <harness/test-env.h>

#include <libjournal/journal.h>

#include <obs-module.h>

#include <mutex>
#include <string>
#include <vector>

namespace vto::test::monitor_capture {

inline obs_module_t *loadModule()
{
	const std::string bin = (runDir() + "/velto-plugins/64bit/velto-monitor-capture.so").toStdString();
	const std::string data = (runDir() + "/data/velto-plugins/velto-monitor-capture").toStdString();
	obs_module_t *module = nullptr;
	if (obs_open_module(&module, bin.c_str(), data.c_str()) != MODULE_SUCCESS || !obs_init_module(module))
		return nullptr;
	return module;
}

// The module's journal records while it lives.
class ModuleRecords {
public:
	ModuleRecords() { vto_set_log_handler(&ModuleRecords::take, this); }
	~ModuleRecords() { vto_reset_log_handler(); }
	ModuleRecords(const ModuleRecords &) = delete;
	ModuleRecords &operator=(const ModuleRecords &) = delete;

	std::vector<std::string> lines() const
	{
		std::lock_guard lock(mutex_);
		return lines_;
	}
	// Takes no lock itself: lines() locks and copies, and mutex_ is not recursive, so locking here
	// as well would deadlock.
	std::vector<std::string> containing(const std::string &text) const
	{
		std::vector<std::string> found;
		for (const std::string &line : lines())
			if (line.find(text) != std::string::npos)
				found.push_back(line);
		return found;
	}
	void clear()
	{
		std::lock_guard lock(mutex_);
		lines_.clear();
	}

private:
	// Gets the object back through param, the address registered in the constructor, which is why
	// copying is deleted. A null message is kept as an empty line.
	static bool take(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *, int,
			 const char *message, void *param)
	{
		auto *self = static_cast<ModuleRecords *>(param);
		if (module && std::string(module) == "monitor capture") {
			std::lock_guard lock(self->mutex_);
			self->lines_.emplace_back(message ? message : "");
		}
		return true;
	}
	mutable std::mutex mutex_;
	std::vector<std::string> lines_;
};

} // namespace vto::test::monitor_capture
