#pragma once
// Keeps the rest of the front end away from the operating system.

#include <cstdint>
#include <string>

class QWidget;

// Data files are looked up in "data/velto-studio/" and then in
// "../../data/velto-studio/", both against the program's own folder.
bool get_data_file_path(const char *name, std::string &path);
bool check_data_path(const char *name, const char *prefix, std::string &path);
std::string get_default_video_save_path();

// Linux has no Windows version: both read 0, so the 19041 test is false.
uint32_t get_windows_version();
uint32_t get_windows_build();
bool is_windows_build_19041_or_later();
// version is (major << 8) | minor, 0x0A00 for Windows 10 and 11.
bool is_build_19041_or_later(uint32_t version, uint32_t build);

bool is_always_on_top(QWidget *window);
void bring_window_to_front(QWidget *window);
// Brings the window to the front, then the modal dialog the user has open
// over it, so the one answer the studio waits for stays on top.
void bring_window_and_its_dialog_to_front(QWidget *window);
void set_always_on_top(QWidget *window, bool enable);
void set_process_priority(const char *name);
void set_window_accepts_drops(QWidget *window);
void init_taskbar_overlay();
void set_taskbar_overlay_icon(int status);
bool set_audio_ducking_disabled(bool disable);
