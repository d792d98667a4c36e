#include "obs-compat/obs-compat.h"

#if LIBOBS_API_MAJOR_VER < 30

#include <cstring>
#include <string>
#include <strings.h>

namespace {

struct protocol_outputs {
	const char *protocol;
	const char *outputs[2];
};

// The engine's own outputs, by the protocol they speak.
constexpr protocol_outputs k_protocols[] = {
	{"RTMP", {"rtmp_output", nullptr}},         {"RTMPS", {"rtmp_output", nullptr}},
	{"HLS", {"ffmpeg_hls_muxer", nullptr}},     {"SRT", {"ffmpeg_mpegts_muxer", nullptr}},
	{"RIST", {"ffmpeg_mpegts_muxer", nullptr}},
};

bool starts_with_nocase(const char *text, const char *prefix)
{
	return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

bool output_registered(const char *id)
{
	const char *type = nullptr;
	for (size_t i = 0; obs_enum_output_types(i, &type); i++)
		if (type && std::strcmp(type, id) == 0)
			return true;
	return false;
}

} // namespace

const char *obs_service_get_protocol(const obs_service_t *service)
{
	const char *url = service ? obs_service_get_url(service) : nullptr;
	if (!url || !*url)
		return nullptr;
	if (starts_with_nocase(url, "rtmps://"))
		return "RTMPS";
	if (starts_with_nocase(url, "rtmp://"))
		return "RTMP";
	if (starts_with_nocase(url, "srt://"))
		return "SRT";
	if (starts_with_nocase(url, "rist://"))
		return "RIST";
	if (starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://")) {
		const std::string text = url;
		if (text.find(".m3u8") != std::string::npos)
			return "HLS";
	}
	return nullptr;
}

const char *obs_service_get_preferred_output_type(const obs_service_t *service)
{
	return service ? obs_service_get_output_type(service) : nullptr;
}

bool obs_is_output_protocol_registered(const char *protocol)
{
	bool found = false;
	obs_enum_output_types_with_protocol(protocol, &found, [](void *data, const char *) {
		*static_cast<bool *>(data) = true;
		return false;
	});
	return found;
}

void obs_enum_output_types_with_protocol(const char *protocol, void *data, bool (*enum_cb)(void *data, const char *id))
{
	if (!protocol || !enum_cb)
		return;
	for (const protocol_outputs &entry : k_protocols) {
		if (std::strcmp(entry.protocol, protocol) != 0)
			continue;
		for (const char *id : entry.outputs)
			if (id && output_registered(id) && !enum_cb(data, id))
				return;
	}
}

#endif
