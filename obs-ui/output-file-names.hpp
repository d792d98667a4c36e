#pragma once
// Recording file paths: extensions of the container formats, the user's
// file-name format, and numbering instead of overwriting.

#include <string>

// "hls" -> "m3u8", "mpegts" -> "ts", the fragmented and hybrid MP4/MOV
// formats -> "mp4"/"mov"; any other name is its own extension.
std::string recording_format_extension(const char *format);

// Puts the prefix before the last path component and the suffix after the
// format, each with a separating space, and makes the text file-name safe.
std::string apply_filename_format(std::string format, const std::string &prefix, const std::string &suffix);

// The full path of a new recording in `folder`, numbered when the name is
// taken (unless overwriting); empty after telling the user the folder is
// unusable.
std::string build_output_filename(const std::string &folder, const char *format, bool noSpace, bool overwrite,
				  const char *filenameFormat);

std::string generate_specified_filename(const char *extension, bool noSpace, const char *format);
// "name.ext" -> "name (2).ext" or, without spaces, "name_2.ext"; the first
// free one wins.
void find_best_filename(std::string &path, bool noSpace);
void ensure_parent_dir(const std::string &path);
