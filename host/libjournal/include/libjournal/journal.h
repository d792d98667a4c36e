#pragma once
// Leveled, structured logging: every record is one JSON line in the session's
// log file. Records logged before the log folder is known are buffered.
//
// A line holds: "time" (local ISO-8601 with milliseconds and UTC offset),
// "level" ("error", "warn", "info", "debug"), "kind" ("log", "ui", "stats",
// "subprocess", "journal"), "module", "file" (omitted when none), "line",
// "thread" (OS thread id), "personal", "message", "fields" (an object in the
// given order), then "project", "version", "session" and "global": an object
// of the global fields. The global fields sit in their own object so that a
// caller's key can never shadow a record key. Messages and every value pass
// through vto_log_censor; a value whose key is itself sensitive is masked
// whole. Invalid UTF-8 is replaced by U+FFFD.
//
// A "log" record repeated within a minute (same module, level, personal
// flag, censored message and fields; other records in between do not
// matter) is written 10 times; later copies are only counted, and once the
// minute is over (at the next copy, when its time is up, when the line
// stops being followed, or at vto_log_cleanup) one "journal" record of the
// line's module, level and personal flag says
// "\"<message>\" was logged <n> more times in <s> s (counted, not written)",
// with the fields "repeats" and "seconds". A few hundred lines are followed
// at once; lines of more than 8 KiB are always written.
//
// Set VELTOCAST_LOG_STDERR=1 to echo records to stderr as well.

#include <chrono>
#include <cstdarg>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum vto_log_level_t : int {
	VTO_LOG_ERROR = 0,
	VTO_LOG_WARN = 1,
	VTO_LOG_INFO = 2,
	VTO_LOG_DEBUG = 3,
};

struct vto_datetime_t {
	int year, month, day, hour, minute, second, millisecond;
};

// Borrowed pointers; valid for the duration of one call.
using vto_log_field_t = std::pair<const char *, const char *>;
using vto_log_fields_t = std::vector<vto_log_field_t>;

// Sees every record after it was written (or buffered), and every copy
// counted instead, with the censored message; the return value is ignored.
// Records logged from inside the handler are written but not handed to it
// again; the journal's own records are not handed to it.
using vto_log_handler_t = bool (*)(bool personal, vto_log_level_t level, const char *module, const vto_datetime_t &time,
				   unsigned thread_id, const char *file, int line, const char *message, void *param);

// argument_count: the number of format arguments, 0 for a format printed as
// it stands (no '%' is interpreted), -1 when not known.
void vto_info(bool personal, const char *module, const char *file, int line, int argument_count, const char *format,
	      ...);
void vto_warn(bool personal, const char *module, const char *file, int line, int argument_count, const char *format,
	      ...);
void vto_error(bool personal, const char *module, const char *file, int line, int argument_count, const char *format,
	       ...);
void vto_debug(bool personal, const char *module, const char *file, int line, int argument_count, const char *format,
	       ...);
void vto_log(bool personal, vto_log_level_t level, const char *module, const char *file, int line, int argument_count,
	     const char *format, ...);
void vto_logex(bool personal, vto_log_level_t level, const char *module, const char *file, int line,
	       const vto_log_fields_t &fields, int argument_count, const char *format, ...);
void vto_logvaex(bool personal, vto_log_level_t level, const char *module, const char *file, int line,
		 const vto_log_fields_t &fields, int argument_count, const char *format, va_list args);

// A user-interface step: which control, which action.
void vto_ui_step(bool personal, const char *module, const char *controls, const char *action, const char *file,
		 int line);
void vto_ui_stepex(bool personal, const char *module, const char *controls, const char *action, const char *file,
		   int line, const vto_log_fields_t &fields);

// Set-up. Returns false when called twice.
bool vto_velto_log_init(const char *version, const char *project, const char *session);
// Attached to every record written afterwards (and to buffered ones when flushed).
// A key added again replaces its value; a null value removes it. The tag is the
// caller's grouping and does not change the record.
void vto_add_global_field(const char *key, const char *value, int tag);
// The signed-in user as every later record names it: tag 1 the hashed user
// code (global field "hashedUserId"), tag 2 the user code ("userId"). A null
// or empty id removes the field; other tags are ignored.
void vto_set_user_id(const char *id, int tag);
// A runtime statistic record (type 1: process start, 2: application object).
void vto_runtime_stats(int type, std::chrono::steady_clock::time_point time,
		       const std::map<std::string, std::string> &fields);
// Both return once no other thread is still in the handler before, so that
// its parameter may be freed.
void vto_set_log_handler(vto_log_handler_t handler, void *param);
void vto_reset_log_handler();
// A child process reported failing by the engine.
void vto_subprocess_exception(const char *process, const char *pid);
// Flushes and closes the log file; later records are buffered again.
void vto_log_cleanup();

// Opens "<folder>/<session>.log" (folder created 0700, file 0600) and writes
// the buffered records to it. False when the folder or file cannot be made;
// records stay buffered then.
bool vto_log_set_directory(const char *folder);
// The open log file, empty while records are buffered.
std::string vto_log_file_path();
// Records buffered while no file is open (bounded; oldest dropped first).
size_t vto_log_buffered_count();

// Masks secrets in a text: values added with vto_log_add_secret wherever
// they appear, values of key=value, key: value and "key": "value" pairs whose
// key is sensitive (OAuth's "code" and "state" too, in a query, form or JSON),
// "Bearer <token>", Authorization/Cookie header values, and what
// vto_log_mask_url masks in any URL. Values become "****".
std::string vto_log_censor(std::string_view text);
// Whether a key name (streamKey, access_token, X-Api-Key, password ...)
// names a secret. Names are split into snake, kebab and camel-case words, so
// "monkey" or "keyboard" are not keys. The gateway's signing parameters
// (msgpad, md, sign) and OAuth verifiers and assertions count as secret too.
bool vto_log_is_sensitive_key(std::string_view key);

enum vto_url_kind_t : int {
	// Any URL: a request, or one found in a text.
	VTO_URL_ANY = 0,
	// A stream server address (a push URL), with or without scheme: the
	// stream key may be part of its path.
	VTO_URL_STREAM_SERVER = 1,
};

// The one masker of URLs. Masks the password of the user info, the values
// of sensitive query parameters, and the key path: for any URL the last of
// at least two path segments of an RTMP address (rtmp://host/app/****); for
// a stream server address all that follows the application of an RTMP
// address or of one without scheme (host:1935/app/****), and the whole path
// of any other scheme (https://host/****).
std::string vto_log_mask_url(std::string_view url, vto_url_kind_t kind = VTO_URL_ANY);
// The parts of a URL that vto_log_mask_url masks, in order.
std::vector<std::string> vto_log_url_secrets(std::string_view url, vto_url_kind_t kind = VTO_URL_ANY);

// A value the studio holds as secret (a stream key, a token, a password):
// from now on masked literally in every record, whoever writes it and in
// whatever form. Values shorter than 4 bytes are too common in ordinary text
// and are not kept. Kept for the life of the process.
void vto_log_add_secret(std::string_view value);
// vto_log_add_secret for each of vto_log_url_secrets(url, kind).
void vto_log_add_url_secrets(std::string_view url, vto_url_kind_t kind);
