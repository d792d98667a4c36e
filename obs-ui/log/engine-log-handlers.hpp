#pragma once
// The engine's log and crash callbacks, and the record handler given to
// libjournal.

#include <libjournal/journal.h>
#include <libobs-vto/vto-obs.h>

#include <chrono>
#include <cstdarg>
#include <string>
#include <string_view>

void obs_log_handler(int level, const char *format, va_list args, void *param);
void obs_log_handler_ex(bool personal, int level, const char *format, va_list args, const vto_log_field_pair *fields,
			int field_count);
// Logs the crash, shows it to the user (bounded wait) and ends the process
// with the engine-crash status. Never returns.
void obs_crash_handler(const char *format, va_list args, void *param);

// The first known reason found in the text, else the whole text.
std::string crash_reason_key(const std::string &text);
// The crash message as logged and shown: cut to 1023 characters.
std::string format_crash_message(const char *format, va_list args);

// An engine line at the warning or error level that reports an EGL or GL
// error: what is recorded or streamed may no longer show the scene.
bool is_graphics_fault(int obs_level, std::string_view text);
// Called on the logging thread, after the line is logged, for each engine
// line that is a graphics fault; null for none.
using graphics_fault_listener_t = void (*)();
void set_graphics_fault_listener(graphics_fault_listener_t listener);

bool journal_record_handler(bool personal, vto_log_level_t level, const char *module, const vto_datetime_t &time,
			    unsigned thread_id, const char *file, int line, const char *message, void *param);

// How long a crashing thread waits for the user to close the crash alert.
void set_crash_alert_timeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds crash_alert_timeout();
