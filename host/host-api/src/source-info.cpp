/*
 * Reads a source's settings as JSON text and tells by exact type id which audio inputs count as
 * supporting RNNoise.
 */
#include "host-api/source-info.h"

#include <obs.hpp>

#include <cstring>

std::string vto_get_source_setting(obs_source_t *source)
{
	if (!source)
		return {};
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	if (!settings)
		return {};
	const char *json = obs_data_get_json(settings);
	// The text belongs to settings, so it is copied before that reference is released.
	return json ? std::string(json) : std::string();
}

bool vto_source_support_rnnoise(const char *sourceId)
{
	if (!sourceId)
		return false;
	for (const char *id : {"pulse_input_capture", "alsa_input_capture"})
		if (std::strcmp(id, sourceId) == 0)
			return true;
	return false;
}
