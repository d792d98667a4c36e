#include "obs-compat/obs-compat.h"

#if LIBOBS_API_MAJOR_VER < 30

#include <obs.hpp>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char *k_uuid_key = "vto_uuid";

// Making a UUID is read-then-write on the settings; two threads asking at
// once must not give one source two UUIDs.
std::mutex g_uuid_mutex;

std::string new_uuid()
{
	static std::mutex random_mutex;
	static std::mt19937_64 random{std::random_device{}()};
	uint64_t high, low;
	{
		std::lock_guard lock(random_mutex);
		high = random();
		low = random();
	}
	// Version 4, variant 1.
	high = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
	low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;

	char text[37];
	std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
		      static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
		      static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
	return text;
}

const char *stored_uuid(obs_data_t *settings)
{
	const char *uuid = obs_data_get_string(settings, k_uuid_key);
	return uuid && *uuid ? uuid : nullptr;
}

// Taken out of the engine's source list first: a caller may ask for a UUID
// from inside an enumeration, so the UUID lock is never held under the
// engine's list lock.
std::vector<OBSSourceAutoRelease> all_sources()
{
	std::vector<OBSSourceAutoRelease> sources;
	obs_enum_all_sources(
		[](void *param, obs_source_t *source) {
			if (obs_source_t *ref = obs_source_get_ref(source))
				static_cast<std::vector<OBSSourceAutoRelease> *>(param)->emplace_back(ref);
			return true;
		},
		&sources);
	return sources;
}

} // namespace

const char *obs_source_get_uuid(const obs_source_t *source)
{
	if (!source)
		return nullptr;

	// The settings object lives as long as the source, so the text stays valid
	// after the reference is released.
	OBSDataAutoRelease settings = obs_source_get_private_settings(const_cast<obs_source_t *>(source));
	std::lock_guard lock(g_uuid_mutex);
	if (const char *uuid = stored_uuid(settings))
		return uuid;
	obs_data_set_string(settings, k_uuid_key, new_uuid().c_str());
	return stored_uuid(settings);
}

obs_source_t *obs_get_source_by_uuid(const char *uuid)
{
	if (!uuid || !*uuid)
		return nullptr;
	const std::vector<OBSSourceAutoRelease> sources = all_sources();
	std::lock_guard lock(g_uuid_mutex);
	for (const OBSSourceAutoRelease &source : sources) {
		OBSDataAutoRelease settings = obs_source_get_private_settings(source);
		const char *stored = stored_uuid(settings);
		if (stored && std::strcmp(stored, uuid) == 0)
			return obs_source_get_ref(source);
	}
	return nullptr;
}

void obs_reset_source_uuids(void)
{
	const std::vector<OBSSourceAutoRelease> sources = all_sources();
	std::lock_guard lock(g_uuid_mutex);
	for (const OBSSourceAutoRelease &source : sources) {
		OBSDataAutoRelease settings = obs_source_get_private_settings(source);
		obs_data_set_string(settings, k_uuid_key, new_uuid().c_str());
	}
}

#endif
