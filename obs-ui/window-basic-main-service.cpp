#include "window-basic-main.hpp"

obs_service_t *OBSBasic::GetService()
{
	if (!service) {
		OBSServiceAutoRelease created = obs_service_create("rtmp_common", "default_service", nullptr, nullptr);
		service = created.Get();
	}
	return service;
}

void OBSBasic::SetService(obs_service_t *next)
{
	if (next)
		service = next;
}

obs_service_t *OBSBasic::GetVerticalService()
{
	if (!verticalService) {
		OBSServiceAutoRelease created =
			obs_service_create("rtmp_common", "vertical_service", nullptr, nullptr);
		verticalService = created.Get();
	}
	return verticalService;
}

void OBSBasic::SetVerticalService(obs_service_t *next)
{
	if (next)
		verticalService = next;
}
