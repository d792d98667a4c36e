/*
 * Asks libobs which bit rates the registered audio encoders offer and works out which encoder
 * serves a given rate. The first request probes the encoders once into shared lists; the AAC and
 * Opus maps are built from those lists, also once. Encoder types must be registered before the
 * first request, since one added later isn't picked up. The getters hand out references into these
 * containers, which stay unchanged after they are built.
 */
#include "audio-encoders.hpp"
#include "app-access.hpp"

#include "obs-app.hpp"
#include "window-basic-main-handle.hpp"

#include <obs.hpp>
#include <util/config-file.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::vector<int> fallback_bitrates;
std::map<std::string, std::vector<int>> encoder_bitrates;
std::map<int, std::string> aac_bitrate_map;
std::map<int, std::string> opus_bitrate_map;

// The containers above are written only inside the call_once of their flag, so readers that came
// through an ensure function need no lock.
std::once_flag lists_once;
std::once_flag aac_once;
std::once_flag opus_once;

const char *null_to_empty(const char *text)
{
	return text ? text : "";
}

// Hands the encoder's defaults, with the profile's sample rate written over them, to the
// property's modified callback, which may change the bit rate property of the same set. Without
// defaults or a profile the rates are read unadjusted.
void apply_profile_sample_rate(obs_property_t *prop, const char *id)
{
	OBSDataAutoRelease defaults = obs_encoder_defaults(id);
	if (!defaults) {
		blog(LOG_ERROR, "Failed to get defaults for encoder '%s' (%s) while populating bitrate map",
		     encoder_display_name(id).c_str(), id);
		return;
	}
	config_t *profile = main_window_profile_config(main_window());
	if (!profile) {
		blog(LOG_ERROR, "Failed to get main window while populating bitrate map");
		return;
	}
	uint32_t rate = static_cast<uint32_t>(config_get_uint(profile, "Audio", "SampleRate"));
	obs_data_set_int(defaults, "samplerate", rate);
	obs_property_modified(prop, defaults);
}

void read_int_bitrates(obs_property_t *prop, std::vector<int> &out)
{
	const int min = obs_property_int_min(prop);
	const int max = obs_property_int_max(prop);
	const int step = obs_property_int_step(prop);
	// A step of 0 or less would never reach the maximum: the minimum alone.
	if (step <= 0) {
		out.push_back(min);
		return;
	}
	// The wide counter cannot overflow when max is close to INT_MAX. With 64, 320 and 32 this
	// gives 64, 96 and so on to 320; with a max of 100 it stops at 96, and a min above max gives
	// nothing.
	for (long long value = min; value <= max; value += step)
		out.push_back(static_cast<int>(value));
}

void read_list_bitrates(obs_property_t *prop, const char *id, std::vector<int> &out)
{
	const obs_combo_format format = obs_property_list_format(prop);
	if (format != OBS_COMBO_FORMAT_INT) {
		blog(LOG_ERROR, "Encoder '%s' (%s) returned bitrate OBS_PROPERTY_LIST property of unhandled format %d",
		     encoder_display_name(id).c_str(), id, static_cast<int>(format));
		return;
	}
	const size_t count = obs_property_list_item_count(prop);
	for (size_t i = 0; i < count; i++) {
		// The sample rate callback may have disabled items; they are not offered.
		if (obs_property_list_item_disabled(prop, i))
			continue;
		out.push_back(static_cast<int>(obs_property_list_item_int(prop, i)));
	}
}

void read_encoder_bitrates(const char *id, std::vector<int> &out)
{
	obs_properties_t *props = obs_get_encoder_properties(id);
	if (!props) {
		blog(LOG_ERROR, "Failed to get properties for encoder '%s' (%s)", encoder_display_name(id).c_str(), id);
		return;
	}
	// Must come before the bit rates are read, or they would not reflect the profile's sample
	// rate.
	if (obs_property_t *rate = obs_properties_get(props, "samplerate"))
		apply_profile_sample_rate(rate, id);

	obs_property_t *bitrate = obs_properties_get(props, "bitrate");
	const obs_property_type type = obs_property_get_type(bitrate);
	switch (type) {
	case OBS_PROPERTY_INT:
		read_int_bitrates(bitrate, out);
		break;
	case OBS_PROPERTY_LIST:
		read_list_bitrates(bitrate, id, out);
		break;
	default:
		blog(LOG_ERROR, "Encoder '%s' (%s) returned bitrate property of unhandled type %d",
		     encoder_display_name(id).c_str(), id, static_cast<int>(type));
		break;
	}
	obs_properties_destroy(props);
}

std::string bitrate_lines(const std::vector<int> &rates, const char *tail)
{
	std::string text;
	char line[64];
	for (int rate : rates) {
		std::snprintf(line, sizeof(line), "\n\t%3d kbit/s%s", rate, tail);
		text += line;
	}
	return text;
}

std::string mapping_lines(const std::map<int, std::string> &map)
{
	std::string text;
	char line[64];
	for (const auto &[rate, id] : map) {
		std::snprintf(line, sizeof(line), "\n\t%3d kbit/s: '", rate);
		text += line;
		text += encoder_display_name(id.c_str());
		text += "' (" + id + ")";
	}
	return text;
}

template<typename Fn> void for_each_encoder_type(Fn fn)
{
	const char *id = nullptr;
	for (size_t i = 0; obs_enum_encoder_types(i, &id); i++)
		fn(id);
}

void build_bitrate_lists()
{
	read_encoder_bitrates("ffmpeg_aac", fallback_bitrates);
	if (fallback_bitrates.empty())
		blog(LOG_ERROR, "Could not enumerate fallback encoder bitrates");
	blog(LOG_DEBUG, "Fallback encoder bitrates:%s", bitrate_lines(fallback_bitrates, ":").c_str());

	for_each_encoder_type([](const char *id) {
		if (obs_get_encoder_type(id) != OBS_ENCODER_AUDIO)
			return;
		// ffmpeg_aac is already in the fallback list. ffmpeg_opus gets no list of its own, so a
		// request for it is answered with the ffmpeg_aac rates.
		if (std::strcmp(id, "ffmpeg_aac") == 0 || std::strcmp(id, "ffmpeg_opus") == 0)
			return;
		std::vector<int> &list = encoder_bitrates[id];
		read_encoder_bitrates(id, list);
		if (list.empty())
			blog(LOG_ERROR, "Could not enumerate %s encoder bitrates", id);
		blog(LOG_DEBUG, "%s (%s) encoder bitrates:%s", encoder_display_name(id).c_str(), id,
		     bitrate_lines(list, "").c_str());
	});

	if (encoder_bitrates.empty() && fallback_bitrates.empty())
		blog(LOG_ERROR, "Could not enumerate any audio encoder bitrates");
}

const std::vector<int> *probed_list(const std::string &id)
{
	auto found = encoder_bitrates.find(id);
	if (found == encoder_bitrates.end() || found->second.empty())
		return nullptr;
	return &found->second;
}

// Goes from lowest to highest priority, later passes overwriting rates they share with earlier
// ones: ffmpeg_aac, other AAC encoders, libfdk_aac, CoreAudio_AAC. If ffmpeg_aac and libfdk_aac
// both offer 128, it maps to libfdk_aac unless CoreAudio_AAC offers it too.
void build_aac_bitrate_map()
{
	static const char *const named[] = {"ffmpeg_aac", "libfdk_aac", "CoreAudio_AAC"};
	for (int rate : fallback_bitrates)
		aac_bitrate_map[rate] = named[0];

	for_each_encoder_type([](const char *id) {
		const std::string name = null_to_empty(id);
		for (const char *n : named)
			if (name == n)
				return;
		if (encoder_codec(id) != "aac")
			return;
		if (const std::vector<int> *list = probed_list(name))
			for (int rate : *list)
				aac_bitrate_map[rate] = name;
	});

	for (const char *id : {named[1], named[2]}) {
		// An encoder that isn't registered has no codec name and is passed over here.
		if (encoder_codec(id) != "aac")
			continue;
		if (const std::vector<int> *list = probed_list(id))
			for (int rate : *list)
				aac_bitrate_map[rate] = id;
	}

	if (aac_bitrate_map.empty())
		blog(LOG_ERROR, "Could not enumerate any AAC encoder bitrates");
	else
		blog(LOG_DEBUG, "AAC simple encoder bitrate mapping:%s", mapping_lines(aac_bitrate_map).c_str());
}

// Starts from the ffmpeg_aac rates under the name ffmpeg_opus; another Opus encoder then takes
// over the rates it offers. ffmpeg_opus passes the codec test below but has no probed list, so it
// changes nothing there.
void build_opus_bitrate_map()
{
	for (int rate : fallback_bitrates)
		opus_bitrate_map[rate] = "ffmpeg_opus";

	for_each_encoder_type([](const char *id) {
		if (encoder_codec(id) != "opus")
			return;
		if (const std::vector<int> *list = probed_list(null_to_empty(id)))
			for (int rate : *list)
				opus_bitrate_map[rate] = id;
	});

	if (opus_bitrate_map.empty())
		blog(LOG_ERROR, "Could not enumerate any Opus encoder bitrates");
	else
		blog(LOG_DEBUG, "Opus simple encoder bitrate mapping:%s", mapping_lines(opus_bitrate_map).c_str());
}

void ensure_lists()
{
	std::call_once(lists_once, build_bitrate_lists);
}

// The lists must exist first: the map build doesn't start the probe itself and runs once, so a map
// built from empty lists would stay empty.
void ensure_aac()
{
	ensure_lists();
	std::call_once(aac_once, build_aac_bitrate_map);
}

void ensure_opus()
{
	ensure_lists();
	std::call_once(opus_once, build_opus_bitrate_map);
}

std::vector<int> keys_of(const std::map<int, std::string> &map)
{
	std::vector<int> keys;
	keys.reserve(map.size());
	for (const auto &entry : map)
		keys.push_back(entry.first);
	return keys;
}

const char *encoder_for(const std::map<int, std::string> &map, int bitrate)
{
	auto found = map.find(bitrate);
	return found == map.end() ? nullptr : found->second.c_str();
}

} // namespace

std::string encoder_display_name(const char *encoder)
{
	return encoder ? null_to_empty(obs_encoder_get_display_name(encoder)) : "";
}

std::string encoder_codec(const char *encoder)
{
	return encoder ? null_to_empty(obs_get_encoder_codec(encoder)) : "";
}

// One pass, in any order of candidates: next shrinks towards the request from above, prev grows
// towards it from below. From 64, 128 and 160 a request of 130 ends with prev 128 and next 160 and
// returns 160, although 128 is nearer; 200 returns 160. Zero and negative candidates can't become
// prev.
int find_closest_bitrate(const std::vector<int> &candidates, int requested)
{
	int next = 10000;
	int prev = 0;
	for (int value : candidates) {
		if (value >= next)
			continue;
		if (value == requested)
			return requested;
		if (value > requested)
			next = value;
		else if (value > prev)
			prev = value;
	}
	if (next != 10000)
		return next;
	if (prev != 0)
		return prev;
	return 192;
}

// A null or unknown encoder, or one whose probe gave nothing, gets the fallback list, which may
// itself be empty.
const std::vector<int> &get_audio_encoder_bitrates(const char *encoder)
{
	ensure_lists();
	if (const std::vector<int> *list = probed_list(null_to_empty(encoder)))
		return *list;
	return fallback_bitrates;
}

int find_closest_audio_bitrate(const char *encoder, int bitrate)
{
	return find_closest_bitrate(get_audio_encoder_bitrates(encoder), bitrate);
}

const std::map<int, std::string> &get_aac_bitrate_map()
{
	ensure_aac();
	return aac_bitrate_map;
}

const std::map<int, std::string> &get_opus_bitrate_map()
{
	ensure_opus();
	return opus_bitrate_map;
}

// While the map holds a rate from 1 to 9999 the answer is one of its keys, so
// aac_encoder_for_bitrate() finds an encoder for it. With an empty map the answer is 192 and that
// lookup returns null.
int find_closest_aac_bitrate(int bitrate)
{
	return find_closest_bitrate(keys_of(get_aac_bitrate_map()), bitrate);
}

int find_closest_opus_bitrate(int bitrate)
{
	return find_closest_bitrate(keys_of(get_opus_bitrate_map()), bitrate);
}

const char *aac_encoder_for_bitrate(int bitrate)
{
	return encoder_for(get_aac_bitrate_map(), bitrate);
}

const char *opus_encoder_for_bitrate(int bitrate)
{
	return encoder_for(get_opus_bitrate_map(), bitrate);
}
