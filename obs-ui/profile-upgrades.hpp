#pragma once
// One-time rewrites of old profile settings, run at every start: each
// upgrade first checks that its new key is absent, so none repeats.

#include <obs-data.h>
#include <util/config-file.h>

void upgrade_profile_encoder_settings();

bool upgrade_ffmpeg_output(config_t *profile);
bool upgrade_reconnect_settings(config_t *profile);
bool move_reconnect_keys(config_t *profile, const char *section);
void upgrade_encoder_json(const char *encoder_id, const char *json_path);
void convert_nvenc_h264_preset(obs_data_t *settings);
void convert_nvenc_hevc_preset(obs_data_t *settings);
bool upgrade_simple_nvenc_preset(config_t *profile);
