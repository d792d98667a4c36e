#pragma once
// The printf formatting of the journal's records, for lines that reach the
// journal already formatted (the engine's).

#include <cstdarg>
#include <string>

// The text of any length; the format itself when it does not format, empty
// for a null format.
std::string vto_log_format(const char *format, va_list args);
