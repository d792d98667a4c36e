#include "obs-compat/obs-compat.h"

#if LIBOBS_API_MAJOR_VER < 30

#include <cstring>

namespace {

bool has_text(const char *text)
{
	return text && *text;
}

} // namespace

const char *obs_service_get_connect_info(const obs_service_t *service, uint32_t type)
{
	if (!service)
		return nullptr;
	switch (type) {
	case OBS_SERVICE_CONNECT_INFO_SERVER_URL:
		return obs_service_get_url(service);
	case OBS_SERVICE_CONNECT_INFO_STREAM_ID:
		return obs_service_get_key(service);
	case OBS_SERVICE_CONNECT_INFO_USERNAME:
		return obs_service_get_username(service);
	case OBS_SERVICE_CONNECT_INFO_PASSWORD:
		return obs_service_get_password(service);
	default:
		return nullptr;
	}
}

bool obs_service_can_try_to_connect(const obs_service_t *service)
{
	if (!service || !has_text(obs_service_get_url(service)))
		return false;
	const char *id = obs_service_get_id(service);
	if (id && std::strcmp(id, "rtmp_custom") == 0)
		return true;
	return has_text(obs_service_get_key(service));
}

#endif
