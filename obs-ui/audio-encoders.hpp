#pragma once
// Audio bit rates as the installed encoders report them, probed once per
// process at the profile's sample rate, and the encoder the simple output
// mode uses for a bit rate. Bit rates in kbit/s.

#include <map>
#include <string>
#include <vector>

// The encoder's own list, or the "ffmpeg_aac" list when it has none.
const std::vector<int> &get_audio_encoder_bitrates(const char *encoder);
int find_closest_audio_bitrate(const char *encoder, int bitrate);

const std::map<int, std::string> &get_aac_bitrate_map();
const std::map<int, std::string> &get_opus_bitrate_map();
int find_closest_aac_bitrate(int bitrate);
int find_closest_opus_bitrate(int bitrate);
// Exact keys only; null for a bit rate that is not in the map.
const char *aac_encoder_for_bitrate(int bitrate);
const char *opus_encoder_for_bitrate(int bitrate);

// The rule behind every closest-bit-rate answer: the exact value, else the
// smallest one above, else the largest one below; values of 10000 and more
// never count; 192 when nothing fits.
int find_closest_bitrate(const std::vector<int> &candidates, int requested);

std::string encoder_display_name(const char *encoder);
std::string encoder_codec(const char *encoder);
