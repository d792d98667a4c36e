/*
 * Attaches flow fields to a record and hands it to libjournal. The variadic functions build the
 * field list, open a va_list over their arguments and forward it with argument_count, since the
 * list itself cannot tell its length. flow_fields is shared by the live variants, so they treat a
 * missing video sequence alike.
 */
#include "log-flow.hpp"

namespace {

bool has_text(const char *text)
{
	return text && *text;
}

// ("LiveStatus", "42") gives flow and videoSeq; with a null or empty sequence the record carries
// flow alone, not an empty videoSeq.
vto_log_fields_t flow_fields(const char *flow, const char *video_seq)
{
	vto_log_fields_t fields{{"flow", flow}};
	if (has_text(video_seq))
		fields.emplace_back("videoSeq", video_seq);
	return fields;
}

} // namespace

void log_flow_va(bool personal, vto_log_level_t level, const char *module, const char *flow, const char *file, int line,
		 int argument_count, const char *format, ...)
{
	const vto_log_fields_t fields{{"flow", flow}};
	va_list args;
	va_start(args, format);
	vto_logvaex(personal, level, module, file, line, fields, argument_count, format, args);
	va_end(args);
}

void log_live_flow_va(bool personal, vto_log_level_t level, const char *module, const char *flow, const char *video_seq,
		      const char *file, int line, int argument_count, const char *format, ...)
{
	const vto_log_fields_t fields = flow_fields(flow, video_seq);
	va_list args;
	va_start(args, format);
	vto_logvaex(personal, level, module, file, line, fields, argument_count, format, args);
	va_end(args);
}

void log_live_abort_va(bool personal, vto_log_level_t level, const char *module, const char *flow,
		       const char *video_seq, const char *live_abort, const char *file, int line, int argument_count,
		       const char *format, ...)
{
	vto_log_fields_t fields = flow_fields(flow, video_seq);
	// Unlike videoSeq, this field is present even without a value: a null reason becomes "", so an
	// abort record can be told by the field itself.
	fields.emplace_back("liveAbort", live_abort ? live_abort : "");
	va_list args;
	// va_start has to name the last parameter before the dots, so format must stay last in the
	// signature.
	va_start(args, format);
	vto_logvaex(personal, level, module, file, line, fields, argument_count, format, args);
	va_end(args);
}

void log_live_flow_step(bool personal, const char *module, const char *flow, const char *video_seq,
			const char *controls, const char *action, const char *file, int line)
{
	vto_ui_stepex(personal, module, controls, action, file, line, flow_fields(flow, video_seq));
}
