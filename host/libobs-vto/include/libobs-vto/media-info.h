#pragma once
// What a media file or URL holds, read without decoding it: the size of its
// first video stream, its length and, for songs, its tags and cover.

#include <obs-data.h>

#include <cstddef>
#include <cstdint>

struct vto_media_info;
typedef struct vto_media_info *mi_handle_t;

// Open the container and probe its streams, reading tags and cover.
constexpr int MI_OPEN_PROBE = 1;
// Only whether it opens and its streams can be read; nothing is decoded.
constexpr int MI_OPEN_AVAILABLE = 5;

// Opens path (a local file, or an http/https URL) into *handle; true on
// success, *handle null otherwise. A file without a video stream opens (its
// sizes are 0). Other protocols are refused; opening and reading are bounded
// in time.
bool mi_open(mi_handle_t *handle, const char *path, int mode);
// "width" and "height" of the first video stream in pixels, "duration" in
// milliseconds (the container's, else the stream's), "video_format" the
// pixel format (FFmpeg's number) of that stream, else of the attached
// picture; 0 when unknown or for any other key.
int64_t mi_get_int(mi_handle_t handle, const char *key);
// The container's tags by name ("title", "artist", "album", ...), matched
// without regard to case; "" when absent. Valid while the handle lives.
const char *mi_get_string(mi_handle_t handle, const char *key);
// "has_cover": the file carries an attached picture; "has_audio",
// "has_video": it has such a stream. False for any other key.
bool mi_get_bool(mi_handle_t handle, const char *key);
// "cover": a new obs_data with "format" ("png", "mjpeg", ...) and "size" of
// the attached picture, and its bytes as "data" (base64); null when the file
// has none or for any other key. The caller releases it.
obs_data_t *mi_get_obj(mi_handle_t handle, const char *key);
void mi_free(mi_handle_t handle);

// The first video frame, decoded: its pixels come first, 4 bytes a pixel in
// the order R, G, B and an unused byte, rows of width x 4 bytes.
struct mi_frame {
	uint8_t *data;
	int width;
	int height;
};
// "first_frame_obj": the first frame of the first video stream (decoded on
// the first call, kept by the handle until mi_free); null when there is none
// or for any other key. "frame_count" of mi_get_int counts that stream's
// frames (the container's count where it has one).
const mi_frame *mi_get_frame(mi_handle_t handle, const char *key);

// "cover_obj": the attached picture decoded (on the first call, kept by the
// handle until mi_free): `size` bytes, 4 a pixel in the order R, G, B, A,
// rows of width x 4 bytes. Null when the file has none, it does not decode,
// it would be more than MI_PICTURE_MAX_PIXELS pixels, or for any other key.
struct mi_picture {
	const uint8_t *data;
	size_t size;
	int width;
	int height;
};
// A cover is a thumbnail: bigger ones are crafted, and would cost
// 4 bytes a pixel.
constexpr int64_t MI_PICTURE_MAX_PIXELS = int64_t(4096) * 4096;
const mi_picture *mi_get_picture(mi_handle_t handle, const char *key);
