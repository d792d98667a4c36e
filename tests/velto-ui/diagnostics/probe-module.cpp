// A module that loads and registers nothing: copied under listed and
// unlisted names, and mapped in to see the module list grow.
#include <obs-module.h>

OBS_DECLARE_MODULE()

bool obs_module_load(void)
{
	return true;
}

extern "C" __attribute__((visibility("default"))) int diagnostics_probe_answer()
{
	return 42;
}
