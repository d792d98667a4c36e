#pragma once
// The media commands the music dock and strip give a source. They go to
// libobs; tests put counting ones in their place.

#include <obs.h>

namespace vto::bgm {

struct MediaCalls {
	obs_media_state (*get_state)(obs_source_t *source) = obs_source_media_get_state;
	void (*restart)(obs_source_t *source) = obs_source_media_restart;
	void (*play_pause)(obs_source_t *source, bool pause) = obs_source_media_play_pause;
	void (*next)(obs_source_t *source) = obs_source_media_next;
	void (*previous)(obs_source_t *source) = obs_source_media_previous;
	void (*set_time)(obs_source_t *source, int64_t ms) = obs_source_media_set_time;
};

// UI thread only.
inline MediaCalls &Media()
{
	static MediaCalls calls;
	return calls;
}

} // namespace vto::bgm
