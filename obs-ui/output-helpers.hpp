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

inline video_t *output_canvas_video(bool vertical)
{
	return vertical ? vto_get_vertical_video_t() : obs_get_video();
}
