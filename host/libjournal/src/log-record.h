#pragma once
// One record as it is kept before it is written: everything but the session
// context, which is added when the line is rendered.

#include "libjournal/journal.h"

#include <nlohmann/json.hpp>

#include <string>

namespace vto::journal {

using Json = nlohmann::ordered_json;

struct Timestamp {
	vto_datetime_t local;
	long utcOffsetSeconds;
};

Timestamp currentTime();
std::string isoTime(const Timestamp &time);
const char *levelName(vto_log_level_t level);
vto_log_level_t clampLevel(int level);
unsigned currentThreadId();

struct RecordSource {
	const char *kind;
	bool personal;
	vto_log_level_t level;
	const char *module;
	const char *file;
	int line;
};

// The censored value of a field: masked whole when the key names a secret.
std::string censoredValue(std::string_view key, std::string_view value);
Json fieldsObject(const vto_log_fields_t &fields);

Json makeBody(const RecordSource &source, const Timestamp &time, unsigned thread, const std::string &message,
	      Json fields);

} // namespace vto::journal
