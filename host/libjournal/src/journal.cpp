// The logging entry points: format, censor, and hand the record to the sink.

#include "libjournal/journal.h"
#include "libjournal/journal-testing.h"
#include "libjournal/log-format.h"

#include "log-record.h"
#include "log-repeats.h"
#include "log-sink.h"

#include <cstdio>
#include <mutex>

using vto::journal::Json;
using vto::journal::LogSink;
using vto::journal::RepeatFilter;

namespace {

const vto_log_fields_t kNoFields;

std::string formatMessage(int argument_count, const char *format, va_list args)
{
	// With no arguments "100% done" must stay as it is; vsnprintf would read "% d" as a
	// conversion. A count of -1 goes through the formatter, as does a null format, which gives an
	// empty text.
	if (format && argument_count == 0)
		return format;
	return vto_log_format(format, args);
}

// countRepeats: the record may be counted instead of written (see
// log-repeats.h); the handler sees it either way.
void emit(const vto::journal::RecordSource &source, std::string_view rawMessage, Json fields, bool countRepeats = false)
{
	// Censored first, so that the repeat filter, the record and the handler all work on the masked
	// text and none of them gets rawMessage.
	const std::string message = vto_log_censor(rawMessage);
	// Without countRepeats the filter is not asked at all, so such a record neither counts as a
	// copy nor is followed.
	const bool written = !countRepeats || RepeatFilter::instance().admit(source, message, fields);
	const auto time = vto::journal::currentTime();
	const unsigned thread = vto::journal::currentThreadId();
	const vto::journal::HandlerView view = {source.personal, source.level, source.module, time.local,
						thread,          source.file,  source.line,   message.c_str()};
	// A counted copy builds no body and goes to the handler alone.
	if (!written) {
		LogSink::instance().notifyHandler(view);
		return;
	}
	// The fields are given away here, so anything that compares them, as admit() does above, has
	// to run earlier.
	Json body = vto::journal::makeBody(source, time, thread, message, std::move(fields));
	LogSink::instance().submit(std::move(body), view);
}

void logWithKind(const char *kind, bool personal, int level, const char *module, const char *file, int line,
		 const vto_log_fields_t &fields, int argument_count, const char *format, va_list args)
{
	const vto::journal::RecordSource source = {kind, personal, vto::journal::clampLevel(level), module, file, line};
	// The one caller that lets repeats be counted; user-interface, statistics and subprocess
	// records go straight to emit() and are written each time.
	emit(source, formatMessage(argument_count, format, args), vto::journal::fieldsObject(fields), true);
}

const char *statisticName(int type)
{
	switch (type) {
	case 1:
		return "process start";
	case 2:
		return "application object";
	}
	return nullptr;
}

// Guards the two values below. The flag is needed because no time point could itself mean "not
// known yet".
std::mutex processStartMutex;
bool processStartKnown = false;
std::chrono::steady_clock::time_point processStart;

} // namespace

void vto_logvaex(bool personal, vto_log_level_t level, const char *module, const char *file, int line,
		 const vto_log_fields_t &fields, int argument_count, const char *format, va_list args)
{
	// The other formatting entry points end up here. The argument list is used but not ended:
	// va_end stays with the function that called va_start.
	logWithKind("log", personal, level, module, file, line, fields, argument_count, format, args);
}

void vto_logex(bool personal, vto_log_level_t level, const char *module, const char *file, int line,
	       const vto_log_fields_t &fields, int argument_count, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vto_logvaex(personal, level, module, file, line, fields, argument_count, format, args);
	va_end(args);
}

void vto_log(bool personal, vto_log_level_t level, const char *module, const char *file, int line, int argument_count,
	     const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vto_logvaex(personal, level, module, file, line, kNoFields, argument_count, format, args);
	va_end(args);
}

// A macro because a variadic function cannot pass its "..." on to another: each one needs its own
// va_start on its own last named parameter.
#define VTO_LEVEL_FUNCTION(name, level)                                                                                \
	void name(bool personal, const char *module, const char *file, int line, int argument_count,                   \
		  const char *format, ...)                                                                             \
	{                                                                                                              \
		va_list args;                                                                                          \
		va_start(args, format);                                                                                \
		vto_logvaex(personal, level, module, file, line, kNoFields, argument_count, format, args);             \
		va_end(args);                                                                                          \
	}

VTO_LEVEL_FUNCTION(vto_error, VTO_LOG_ERROR)
VTO_LEVEL_FUNCTION(vto_warn, VTO_LOG_WARN)
VTO_LEVEL_FUNCTION(vto_info, VTO_LOG_INFO)
VTO_LEVEL_FUNCTION(vto_debug, VTO_LOG_DEBUG)

#undef VTO_LEVEL_FUNCTION

void vto_ui_stepex(bool personal, const char *module, const char *controls, const char *action, const char *file,
		   int line, const vto_log_fields_t &fields)
{
	// Null becomes an empty text. The strings are named locals because the field list below holds
	// only pointers into them, which must last until fieldsObject() has run.
	const std::string controlsText = controls ? controls : "";
	const std::string actionText = action ? action : "";
	vto_log_fields_t all = {{"controls", controlsText.c_str()}, {"action", actionText.c_str()}};
	all.insert(all.end(), fields.begin(), fields.end());
	const vto::journal::RecordSource source = {"ui", personal, VTO_LOG_INFO, module, file, line};
	// Controls "Start" and action "click" give the message "Start: click", with both also as
	// separate fields ahead of the caller's.
	emit(source, controlsText + ": " + actionText, vto::journal::fieldsObject(all));
}

void vto_ui_step(bool personal, const char *module, const char *controls, const char *action, const char *file,
		 int line)
{
	vto_ui_stepex(personal, module, controls, action, file, line, kNoFields);
}

bool vto_velto_log_init(const char *version, const char *project, const char *session)
{
	return LogSink::instance().init(version, project, session);
}

void vto_add_global_field(const char *key, const char *value, int)
{
	LogSink::instance().setGlobalField(key, value);
}

void vto_set_user_id(const char *id, int tag)
{
	// Any other tag leaves the key null, and the call changes nothing.
	const char *key = tag == 1 ? "hashedUserId" : tag == 2 ? "userId" : nullptr;
	// An empty id is passed on as null, which removes the field instead of storing a blank user.
	if (key)
		LogSink::instance().setGlobalField(key, id && *id ? id : nullptr);
}

void vto_runtime_stats(int type, std::chrono::steady_clock::time_point time,
		       const std::map<std::string, std::string> &fields)
{
	using namespace std::chrono;
	Json object = Json::object();
	object["statType"] = std::to_string(type);
	// The steady clock has no calendar meaning; the number serves only to measure distances
	// between records.
	object["steadyMs"] = std::to_string(duration_cast<milliseconds>(time.time_since_epoch()).count());
	{
		// Held for the start time only and released before emit(), so that a handler may itself
		// call vto_runtime_stats() without blocking on this mutex.
		std::lock_guard lock(processStartMutex);
		if (type == 1) {
			processStart = time;
			processStartKnown = true;
		} else if (processStartKnown) {
			// With a start at 5000 ms, a type 2 record at 5230 ms gets "230". The start record
			// itself has no such field, nor has one that comes before it.
			object["sinceStartMs"] =
				std::to_string(duration_cast<milliseconds>(time - processStart).count());
		}
	}
	// Added last, so a caller's "statType" or "steadyMs" replaces the value set above.
	for (const auto &[key, value] : fields)
		object[key] = vto::journal::censoredValue(key, value);

	const char *name = statisticName(type);
	// An unnamed type 7 reads "runtime statistics: type 7". The temporary string behind c_str()
	// lives to the end of this statement, which is long enough for the concatenation.
	const std::string message =
		std::string("runtime statistics: ") + (name ? name : ("type " + std::to_string(type)).c_str());
	const vto::journal::RecordSource source = {"stats", false, VTO_LOG_INFO, "runtime", nullptr, 0};
	emit(source, message, std::move(object));
}

void vto_set_log_handler(vto_log_handler_t handler, void *param)
{
	LogSink::instance().setHandler(handler, param);
}

void vto_reset_log_handler()
{
	LogSink::instance().setHandler(nullptr, nullptr);
}

void vto_subprocess_exception(const char *process, const char *pid)
{
	const std::string processText = process ? process : "";
	const std::string pidText = pid ? pid : "";
	const vto_log_fields_t fields = {{"process", processText.c_str()}, {"pid", pidText.c_str()}};
	const vto::journal::RecordSource source = {"subprocess", false, VTO_LOG_ERROR, "subprocess", nullptr, 0};
	emit(source, "child process " + processText + " (pid " + pidText + ") failed",
	     vto::journal::fieldsObject(fields));
}

void vto_log_cleanup()
{
	// Has to precede the close: the filter's summaries of counted copies are records too and
	// belong in the file that is still open.
	RepeatFilter::instance().flushAll();
	LogSink::instance().close();
}

bool vto_log_set_directory(const char *folder)
{
	return LogSink::instance().setDirectory(folder);
}

std::string vto_log_file_path()
{
	return LogSink::instance().filePath();
}

size_t vto_log_buffered_count()
{
	return LogSink::instance().bufferedCount();
}

void vto_log_reset_for_testing()
{
	RepeatFilter::instance().resetForTesting();
	LogSink::instance().resetForTesting();
	vto_log_clear_secrets_for_testing();
	// Until the next type 1 record, statistics go without "sinceStartMs" again.
	std::lock_guard lock(processStartMutex);
	processStartKnown = false;
}

void vto_log_set_repeat_limits_for_testing(std::chrono::milliseconds window, unsigned written, size_t max_keys,
					   size_t max_bytes)
{
	RepeatFilter::instance().setLimitsForTesting({window, written, max_keys, max_bytes});
}

void vto_log_set_repeat_clock_for_testing(std::chrono::steady_clock::time_point (*now)())
{
	RepeatFilter::instance().setClockForTesting(now);
}

size_t vto_log_repeat_keys_for_testing()
{
	return RepeatFilter::instance().keysForTesting();
}

size_t vto_log_repeat_bytes_for_testing()
{
	return RepeatFilter::instance().bytesForTesting();
}

std::string vto_log_format(const char *format, va_list args)
{
	if (!format)
		return {};
	// A first try on the stack, which spares short texts a second formatting pass.
	char small[1024];
	va_list copy;
	// vsnprintf uses up the list it is given, so each pass works on a copy and args stays fresh
	// for the second.
	va_copy(copy, args);
	const int size = vsnprintf(small, sizeof(small), format, copy);
	va_end(copy);
	if (size < 0)
		return format;
	// The size leaves out the terminator: 1023 characters still fit, 1024 were cut and need the
	// second pass.
	if (size_t(size) < sizeof(small))
		return std::string(small, size_t(size));
	// One byte more for the terminator, taken off again below: a text of 2000 gets 2001 bytes,
	// then shrinks to 2000.
	std::string text(size_t(size) + 1, '\0');
	va_copy(copy, args);
	vsnprintf(text.data(), text.size(), format, copy);
	va_end(copy);
	text.resize(size_t(size));
	return text;
}
