#pragma once
// Small helpers both output handlers (simple and advanced) use.

#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>
#include <obs.h>

#include <string>

inline std::string output_text_of(const char *text)
{
	return text ? text : "";
}

// The line the maintainers look for when an output, encoder or service of
// the handlers is made.
inline void log_output_created(const char *what, const char *function, void *object)
{
	const std::string format = std::string("%s-%p ") + what + " created by VELTO.";
	vto_info(false, "main/output", __FILE__, __LINE__, 2, format.c_str(), function, object);
}

// Encoders take these formats as they are; any other is converted to NV12.
inline void prefer_encodable_format(obs_encoder_t *encoder, video_t *video)
{
	switch (video_output_get_format(video)) {
	case VIDEO_FORMAT_I420:
	case VIDEO_FORMAT_NV12:
	case VIDEO_FORMAT_I010:
	case VIDEO_FORMAT_P010:
		break;
	default:
		obs_encoder_set_preferred_video_format(encoder, VIDEO_FORMAT_NV12);
	}
}

inline video_t *output_canvas_video(bool vertical)
{
	return vertical ? vto_get_vertical_video_t() : obs_get_video();
}
