#pragma once
// Small services of the main-window layer that start-up and the reports
// need before, or without, a main window.

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <string>

class QWidget;

// The headers of every back-end API request. Runs on the sending thread.
QVariantMap make_api_headers(bool with_country_code);
// "Linux " and the kernel version's four numbers joined by ".".
QString get_windows_version_string();

// After a login expired: removes the user's caches and settings, then puts
// the launcher settings saved in global.bak back as global.ini.
void clear_user_config();

// True until the launch duration was logged (once per run).
inline std::atomic<bool> launch_duration_pending{true};

// The graphics adapter the main window selected ([Video] AdapterIdx).
std::string current_adapter_name();
void set_current_adapter_name(const std::string &name);

// Closes the main frame once; later calls only report that it is closing.
bool close_main_view(QWidget *view);
bool main_window_closing();
