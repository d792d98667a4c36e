#pragma once
// Profile texts to engine parameters. Unknown texts take a safe fallback.

#include <obs.h>
#include <util/config-file.h>

#include <cstdint>

// Case-insensitive; anything else is BGRA.
video_format video_format_from_name(const char *name);
// Exact; anything else is sRGB.
video_colorspace color_space_from_name(const char *name);
// Case-insensitive; anything else is bicubic.
obs_scale_type scale_type_from_name(const char *name);
// Exact; anything else is stereo.
speaker_layout speaker_layout_from_name(const char *name);
// Video/FPSType, FPSInt, FPSNum, FPSDen and FPSCommon of the profile.
void configured_fps(config_t *profile, uint32_t &num, uint32_t &den);
// The common-rate names of the settings; anything else (including "30") is 30/1.
void common_fps(const char *name, uint32_t &num, uint32_t &den);

// The main canvas's video from the profile. Sizes too small to use fall
// back, the base to 1920x1080 and the output to the base, and say so.
struct profile_video {
	obs_video_info info = {};
	bool baseFellBack = false;
	bool outputFellBack = false;
};
profile_video main_video_from_profile(config_t *profile, config_t *global);
obs_audio_info2 audio_from_profile(config_t *profile, config_t *global);
// The audio and video the current profile will give the window's start, read
// without writing anything; false when there is no profile to read.
bool engine_settings_ahead(config_t *global, obs_audio_info2 &audio, obs_video_info &video);
