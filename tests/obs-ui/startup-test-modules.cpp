// Plug-in modules that misbehave at load time, built twice: one crashes the
// process in its load function, the other refuses to load.
#include <obs-module.h>

#include <csignal>

OBS_DECLARE_MODULE()

bool obs_module_load(void)
{
#ifdef STARTUP_TEST_MODULE_CRASHES
	std::raise(SIGSEGV);
#endif
	return false;
}
