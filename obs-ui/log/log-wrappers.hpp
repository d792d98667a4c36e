/*
 * Gives each log call a typed front that counts its format arguments at compile time. The plain
 * wrappers go straight to libjournal, while the flow variants go through the functions of
 * log-flow.hpp, which add their fields first. The personal flag is handed on unchanged;
 * log_text_without_personal later leaves records flagged that way out of an upload.
 */
#pragma once
// Leveled log calls onto libjournal. libjournal does the formatting; the
// wrappers only pass the number of format arguments along, so a format
// without arguments is written as it stands.

#include <libjournal/journal.h>

#include "log-flow.hpp"

// "100%" with no arguments passes 0 and is written literally; "%d files" with 3 passes 1 and is
// formatted as "3 files".
template<typename... Args>
inline void log_info(bool personal, const char *module, const char *file, int line, const char *format,
		     const Args &...args)
{
	// sizeof... yields a size_t, so the count is cast to int before it is passed.
	vto_info(personal, module, file, line, static_cast<int>(sizeof...(args)), format, args...);
}

template<typename... Args>
inline void log_warn(bool personal, const char *module, const char *file, int line, const char *format,
		     const Args &...args)
{
	vto_warn(personal, module, file, line, static_cast<int>(sizeof...(args)), format, args...);
}

template<typename... Args>
inline void log_error(bool personal, const char *module, const char *file, int line, const char *format,
		      const Args &...args)
{
	vto_error(personal, module, file, line, static_cast<int>(sizeof...(args)), format, args...);
}

template<typename... Args>
inline void log_debug(bool personal, const char *module, const char *file, int line, const char *format,
		      const Args &...args)
{
	vto_debug(personal, module, file, line, static_cast<int>(sizeof...(args)), format, args...);
}

// For a level known only at run time, as in qt_message_handler, which picks it from the message
// type.
template<typename... Args>
inline void log_at(bool personal, vto_log_level_t level, const char *module, const char *file, int line,
		   const char *format, const Args &...args)
{
	vto_log(personal, level, module, file, line, static_cast<int>(sizeof...(args)), format, args...);
}

// Takes extra fields beside the text; obs_crash_handler uses it to send the short crash reason as
// a field of its own.
template<typename... Args>
inline void log_ex(bool personal, vto_log_level_t level, const char *module, const char *file, int line,
		   const vto_log_fields_t &fields, const char *format, const Args &...args)
{
	vto_logex(personal, level, module, file, line, fields, static_cast<int>(sizeof...(args)), format, args...);
}

// The arguments end up in a C variadic call, so they must be types printf can take: pass a
// std::string as c_str(). A string literal bound to the reference decays to a pointer on the way.
template<typename... Args>
inline void log_flow(bool personal, vto_log_level_t level, const char *module, const char *flow, const char *file,
		     int line, const char *format, const Args &...args)
{
	log_flow_va(personal, level, module, flow, file, line, static_cast<int>(sizeof...(args)), format, args...);
}

// video_seq may be null or empty; the record then has the flow field alone.
template<typename... Args>
inline void log_live_flow(bool personal, vto_log_level_t level, const char *module, const char *flow,
			  const char *video_seq, const char *file, int line, const char *format, const Args &...args)
{
	log_live_flow_va(personal, level, module, flow, video_seq, file, line, static_cast<int>(sizeof...(args)),
			 format, args...);
}

// live_abort sits between the video sequence and the file, all of them C strings, so the compiler
// does not notice swapped arguments. A null reason is recorded as an empty one.
template<typename... Args>
inline void log_live_abort(bool personal, vto_log_level_t level, const char *module, const char *flow,
			   const char *video_seq, const char *live_abort, const char *file, int line,
			   const char *format, const Args &...args)
{
	log_live_abort_va(personal, level, module, flow, video_seq, live_abort, file, line,
			  static_cast<int>(sizeof...(args)), format, args...);
}
