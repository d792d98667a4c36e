#include "obs-compat/obs-compat.h"

#if LIBOBS_API_MAJOR_VER < 30

extern "C" bool obs_property_list_item_bool(obs_property_t *p, size_t idx)
{
	(void)p;
	(void)idx;
	return false;
}

#endif
