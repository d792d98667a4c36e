#pragma once
// What a media file holds, read without decoding it: the size of its first
// video stream and its length.

#include <cstdint>

struct vto_media_info;
typedef struct vto_media_info *mi_handle_t;

// The one mode: open the container and probe its streams.
constexpr int MI_OPEN_PROBE = 1;

// Opens path into *handle; true on success, *handle null otherwise. A file
// without a video stream opens (its sizes are 0).
bool mi_open(mi_handle_t *handle, const char *path, int mode);
// "width" and "height" of the first video stream in pixels, "duration" in
// milliseconds (the container's, else the stream's); 0 when unknown or for
// any other key.
int64_t mi_get_int(mi_handle_t handle, const char *key);
void mi_free(mi_handle_t handle);
