#pragma once
// The handle behind mi_handle_t, shared by the probe and the frame reader.

#include "libobs-vto/media-info.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct vto_media_info {
	int64_t width = 0;
	int64_t height = 0;
	int64_t duration_ms = 0;
	bool has_audio = false;
	bool has_video = false;
	std::map<std::string, std::string> tags; // lower-cased keys
	std::string cover_format;
	std::vector<uint8_t> cover;
	int cover_codec = 0; // AVCodecID
	int64_t video_format = 0;
	bool picture_read = false;
	std::vector<uint8_t> picture_pixels;
	mi_picture picture{};
	// Read on demand from the file again: only some callers want frames.
	std::string path;
	std::optional<int64_t> frame_count;
	bool frame_read = false;
	std::vector<uint8_t> frame_pixels;
	mi_frame frame{};
};

namespace vto::media {

int64_t frame_count(vto_media_info *info);

} // namespace vto::media
