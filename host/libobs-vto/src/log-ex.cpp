/*
 * Keeps one process-wide log handler and passes blogex calls to it with their fields, or to plain
 * libobs logging while none is set.
 */
#include "libobs-vto/vto-obs.h"

#include <util/base.h>

#include <atomic>

namespace {
std::atomic<log_handler_ex_t> g_log_handler_ex{nullptr};
} // namespace

void base_set_log_handler_ex(log_handler_ex_t handler)
{
	g_log_handler_ex.store(handler);
}

void blogex(bool personal, int level, const vto_log_field_pair *fields, int field_count, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	// Loaded once, so the pointer tested is the pointer called even if another thread swaps the
	// handler.
	if (const log_handler_ex_t handler = g_log_handler_ex.load())
		handler(personal, level, format, args, fields, field_count);
	else
		blogva(level, format, args); // plain libobs logging has no place for fields
	va_end(args);
}
