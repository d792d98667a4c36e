#pragma once
// Frame images to a video, in the engine's own FFmpeg libraries.

#ifdef __cplusplus
extern "C" {
#endif

// Writes an .mp4 at video_path from the image files of frame_folder, in name
// order, at frame_rate frames a second. Frames with see-through pixels are
// stored as PNG so the video keeps them; others as H.264. The file appears
// only when complete. False when the folder has no readable image, the
// frames differ in size, or the video cannot be written.
bool mi_remux_do(const char *frame_folder, const char *video_path, int frame_rate);

#ifdef __cplusplus
}
#endif
