// Stands in for the capture-card module: the caption relay only asks
// whether a module of this name is loaded.

#include <obs-module.h>

OBS_DECLARE_MODULE()

bool obs_module_load(void)
{
	return true;
}
