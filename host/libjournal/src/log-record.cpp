/*
 * Builds the JSON body of one log record and the small values that go into it. The clock is read
 * into a Timestamp, which isoTime turns into text, while fieldsObject passes each non-null value
 * through the censor before it reaches the body. makeBody puts these together and censors nothing
 * itself, so message and fields have to arrive censored.
 */
#include "log-record.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace vto::journal {

Timestamp currentTime()
{
	using namespace std::chrono;
	const auto now = system_clock::now();
	const auto sinceEpoch = now.time_since_epoch();
	const time_t seconds = time_t(duration_cast<std::chrono::seconds>(sinceEpoch).count());
	// Taken from the same clock reading as the seconds, so the two cannot disagree across a
	// second's edge.
	const int millis = int(duration_cast<milliseconds>(sinceEpoch).count() % 1000);
	struct tm local = {};
	localtime_r(&seconds, &local);
	Timestamp stamp;
	stamp.local = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
		       local.tm_min,         local.tm_sec,     millis};
	stamp.utcOffsetSeconds = local.tm_gmtoff;
	return stamp;
}

std::string isoTime(const Timestamp &time)
{
	const vto_datetime_t &t = time.local;
	// The sign is printed apart from the size: -1800 s gives "-00:30", where plain division would
	// lose the minus in a zero hour.
	const long offset = time.utcOffsetSeconds < 0 ? -time.utcOffsetSeconds : time.utcOffsetSeconds;
	char text[48];
	snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", t.year, t.month, t.day, t.hour,
		 t.minute, t.second, t.millisecond, time.utcOffsetSeconds < 0 ? '-' : '+', offset / 3600,
		 (offset % 3600) / 60);
	return text;
}

const char *levelName(vto_log_level_t level)
{
	switch (level) {
	case VTO_LOG_ERROR:
		return "error";
	case VTO_LOG_WARN:
		return "warn";
	case VTO_LOG_INFO:
		return "info";
	case VTO_LOG_DEBUG:
		return "debug";
	}
	return "info";
}

vto_log_level_t clampLevel(int level)
{
	// Relies on error being the lowest level and debug the highest; numbers outside that range go
	// to the nearer end.
	if (level <= VTO_LOG_ERROR)
		return VTO_LOG_ERROR;
	if (level >= VTO_LOG_DEBUG)
		return VTO_LOG_DEBUG;
	return vto_log_level_t(level);
}

unsigned currentThreadId()
{
	// The system call is made once per thread and its answer kept.
	thread_local const unsigned id = unsigned(syscall(SYS_gettid));
	return id;
}

std::string censoredValue(std::string_view key, std::string_view value)
{
	if (!value.empty() && vto_log_is_sensitive_key(key))
		return "****";
	return vto_log_censor(value);
}

Json fieldsObject(const vto_log_fields_t &fields)
{
	Json object = Json::object();
	for (const auto &[key, value] : fields) {
		// A null key is skipped and a null value becomes JSON null; when a key comes twice, the
		// later value wins.
		if (!key)
			continue;
		if (value)
			object[key] = censoredValue(key, value);
		else
			object[key] = nullptr;
	}
	return object;
}

Json makeBody(const RecordSource &source, const Timestamp &time, unsigned thread, const std::string &message,
	      Json fields)
{
	// The ordered JSON type keeps keys as assigned here, so moving a line changes the output.
	Json body = Json::object();
	body["time"] = isoTime(time);
	body["level"] = levelName(source.level);
	body["kind"] = source.kind;
	body["module"] = source.module ? source.module : "";
	if (source.file && *source.file)
		body["file"] = source.file;
	body["line"] = source.line;
	body["thread"] = thread;
	body["personal"] = source.personal;
	body["message"] = message;
	body["fields"] = std::move(fields);
	return body;
}

} // namespace vto::journal
