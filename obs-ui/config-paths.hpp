#pragma once
// Every per-user file lives under one configuration folder: the user's
// application-data folder, or "<program folder>/../../config" in portable mode.

#include <cstddef>
#include <string>

// Length of the complete path (even when cut to the buffer), negative on error.
int get_config_path(char *buffer, size_t size, const char *name);
// bfree() the result; null on failure.
char *get_config_path_alloc(const char *name);
int get_program_data_path(char *buffer, size_t size, const char *name);
// The configuration path as a std::string, empty on failure.
std::string config_path_string(const char *name);

bool make_dirs_logged(const char *path);

void move_basic_to_profiles();
void move_basic_to_scene_collections();

bool make_file_safe_name(const char *name, std::string &file);
bool get_closest_free_file_name(std::string &path, const char *extension);
bool get_free_scene_collection_file(const char *name, std::string &file);
std::string find_profile_dir(const char *name);
std::string find_scene_collection_file(const char *name);
