#include "obs-compat/obs-compat.h"

#if LIBOBS_API_MAJOR_VER < 30

void obs_sceneitem_get_info2(const obs_sceneitem_t *item, struct obs_transform_info *info)
{
	obs_sceneitem_get_info(item, info);
}

void obs_sceneitem_set_info2(obs_sceneitem_t *item, const struct obs_transform_info *info)
{
	obs_sceneitem_set_info(item, info);
}

#endif
