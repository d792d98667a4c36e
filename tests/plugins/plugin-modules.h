#pragma once
// Loads a module the way the studio does: ours from the run folder, the
// engine's from Debian's folder. A loaded module stays loaded (libobs cannot
// unload one); loading it again hands back the same module.

#include <harness/test-env.h>

#include <obs-module.h>

#include <string>

namespace vto::test {

inline obs_module_t *openModule(const std::string &bin, const std::string &data)
{
	obs_module_t *module = nullptr;
	if (obs_open_module(&module, bin.c_str(), data.c_str()) != MODULE_SUCCESS || !module)
		return nullptr;
	return obs_init_module(module) ? module : nullptr;
}

inline obs_module_t *loadStudioModule(const std::string &name)
{
	const std::string run = runDir().toStdString();
	return openModule(run + "/velto-plugins/64bit/" + name + ".so", run + "/data/velto-plugins/" + name);
}

inline obs_module_t *loadEngineModule(const std::string &name)
{
	return openModule("/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so",
			  "/usr/share/obs/obs-plugins/" + name);
}

} // namespace vto::test
