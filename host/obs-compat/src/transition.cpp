#include "obs-compat/obs-compat.h"

#if LIBOBS_API_MAJOR_VER < 30

bool obs_transition_interrupt(obs_source_t *transition)
{
	if (!transition)
		return false;
	const float time = obs_transition_get_time(transition);
	if (time <= 0.0f || time >= 1.0f)
		return false;
	obs_transition_force_stop(transition);
	return true;
}

#endif
