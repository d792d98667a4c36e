/*
 * Answers output and encoder calls around libobs: a mark kept per output, the count and names of
 * active outputs found by enumeration, and requests this engine cannot serve, which do nothing or
 * report zeros and log that once per process.
 */
#include "libobs-vto/vto-obs.h"

#include <obs.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex shopping_mutex;
// Outputs whose mark is on, held by address only; absence means off, and being listed does not
// keep an output alive.
std::set<const obs_output *> shopping_outputs;

} // namespace

void obs_encoder_set_request_keyframe(obs_encoder *encoder, bool request)
{
	static std::atomic<bool> logged{false};
	if (!encoder || !request)
		return;
	// exchange hands back the old value, so of several threads arriving together only one logs.
	if (!logged.exchange(true))
		blog(LOG_INFO, "keyframe requests are not available on this engine; encoders keep their interval");
}

void obs_output_set_torvu_shopping(obs_output *output, bool shopping)
{
	if (!output)
		return;
	std::lock_guard lock(shopping_mutex);
	if (shopping)
		shopping_outputs.insert(output);
	else
		shopping_outputs.erase(output);
}

bool obs_output_get_torvu_shopping(obs_output *output)
{
	std::lock_guard lock(shopping_mutex);
	return shopping_outputs.count(output) != 0;
}

int vto_get_active_output_count()
{
	// Callers ask before the engine starts and after it ends.
	if (!obs_initialized())
		return 0;
	int count = 0;
	obs_enum_outputs(
		[](void *data, obs_output_t *output) {
			if (obs_output_active(output))
				++*static_cast<int *>(data);
			return true;
		},
		&count);
	return count;
}

// index counts active outputs only. With three outputs that are active, inactive and active, index
// 1 passes the first (remaining goes from 1 to 0), skips the second and finds the third. A
// negative index, one past the end or a stopped engine gives an empty string.
const char *vto_get_active_output_name(int index)
{
	// Per thread, so a caller's text stays valid until its next call.
	thread_local std::string name;
	struct Search {
		int remaining;
		std::string found;
	} search{index, {}};
	if (index >= 0 && obs_initialized())
		obs_enum_outputs(
			[](void *data, obs_output_t *output) {
				auto *s = static_cast<Search *>(data);
				if (!obs_output_active(output))
					return true;
				if (s->remaining-- > 0)
					return true;
				const char *text = obs_output_get_name(output);
				s->found = text ? text : "";
				return false;
			},
			&search);
	name = std::move(search.found);
	return name.c_str();
}

void vto_statistics_get_dump(obs_output *output, OutputLatency *latency)
{
	static std::atomic<bool> logged{false};
	if (!latency)
		return;
	*latency = {};
	if (output && !logged.exchange(true))
		blog(LOG_INFO, "output latency breakdowns are not measured on this engine; they report 0");
}

double vto_output_avg_send_time_ms(obs_output *output)
{
	static std::atomic<bool> logged{false};
	if (output && !logged.exchange(true))
		blog(LOG_INFO, "output send times are not measured on this engine; they report 0");
	return 0.0;
}
