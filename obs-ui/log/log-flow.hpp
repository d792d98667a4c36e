#pragma once
// Records tagged with the flow they belong to ("AppInit", "LiveStatus", ...),
// and for live sessions with the video sequence and the abort reason.

#include <libjournal/journal.h>

void log_flow_va(bool personal, vto_log_level_t level, const char *module, const char *flow, const char *file, int line,
		 int argument_count, const char *format, ...);
void log_live_flow_va(bool personal, vto_log_level_t level, const char *module, const char *flow, const char *video_seq,
		      const char *file, int line, int argument_count, const char *format, ...);
void log_live_abort_va(bool personal, vto_log_level_t level, const char *module, const char *flow,
		       const char *video_seq, const char *live_abort, const char *file, int line, int argument_count,
		       const char *format, ...);
// A user-interface step within a flow.
void log_live_flow_step(bool personal, const char *module, const char *flow, const char *video_seq,
			const char *controls, const char *action, const char *file, int line);
