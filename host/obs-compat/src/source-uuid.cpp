#include "obs-compat/obs-compat.h"

#if LIBOBS_API_MAJOR_VER < 30

#include <obs.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char *k_uuid_key = "vto_uuid";

// Making a UUID is read-then-write on the settings; two threads asking at
// once must not give one source two UUIDs. Guards the holders below too.
std::mutex g_uuid_mutex;

// libobs copies private settings into a duplicate (and a saved source's
// data into a source loaded from it), so the UUID in a source's settings may
// be its original's. The holders tell the source a UUID was given to from
// its copies, which get one of their own. Weak references: a holder that is
// gone gives its UUID up.
std::unordered_map<std::string, obs_weak_source_t *> g_holders;
// The UUID each source was registered under, to know a source whose
// settings were overwritten by a copy of another's.
std::unordered_map<const obs_source_t *, std::string> g_registered;
size_t g_prune_at = 1024;
// Off from the engine's end: what it holds then would outlive the engine.
bool g_holding = false;

// The engine the registry belongs to; reset when it shuts down.
std::atomic<signal_handler_t *> g_followed{nullptr};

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

// Called by libobs when the engine frees its source types, before it
// destroys the sources still alive. Those it destroys without releasing
// them, so their weak references never expire and would hold their UUIDs,
// and their addresses, into a later engine of the process.
void on_engine_end(void *)
{
	std::vector<obs_weak_source_t *> released;
	{
		std::lock_guard lock(g_uuid_mutex);
		for (auto &[uuid, weak] : g_holders)
			released.push_back(weak);
		g_holders.clear();
		g_registered.clear();
		g_prune_at = 1024;
		g_holding = false;
	}
	for (obs_weak_source_t *weak : released)
		obs_weak_source_release(weak);
	g_followed = nullptr;
}

// Once per engine: a marker type whose end tells the registry the engine is
// gone. Sources are taken in their order of creation from the engine's own
// list when asked (libobs lists the newest first), not from its
// "source_create" signal, which only tells of the sources made while someone
// listens.
void follow_engine()
{
	signal_handler_t *handler = obs_initialized() ? obs_get_signal_handler() : nullptr;
	if (!handler || g_followed.load() == handler)
		return;
	static std::mutex follow_mutex;
	std::lock_guard lock(follow_mutex);
	if (g_followed.load() == handler)
		return;
	// Past the marker's end the engine has no source types left and only
	// destroys what remains: a marker registered now would never end.
	const char *type = nullptr;
	if (!obs_enum_source_types(0, &type))
		return;
	static obs_source_info end_marker = [] {
		obs_source_info info = {};
		info.id = "vto_uuid_registry";
		info.type = OBS_SOURCE_TYPE_INPUT;
		info.output_flags = OBS_SOURCE_CAP_DISABLED;
		info.get_name = [](void *) { return "UUID registry"; };
		info.create = [](obs_data_t *, obs_source_t *) -> void * { return nullptr; };
		info.destroy = [](void *) {};
		info.free_type_data = on_engine_end;
		// libobs frees only the types that carry data.
		static char engine_token;
		info.type_data = &engine_token;
		return info;
	}();
	obs_register_source(&end_marker);
	{
		std::lock_guard uuid_lock(g_uuid_mutex);
		g_holding = true;
	}
	g_followed = handler;
}

// Under the UUID lock from here on.

void prune_holders()
{
	if (g_holders.size() < g_prune_at)
		return;
	for (auto it = g_holders.begin(); it != g_holders.end();) {
		if (obs_weak_source_expired(it->second)) {
			obs_weak_source_release(it->second);
			it = g_holders.erase(it);
		} else {
			++it;
		}
	}
	for (auto it = g_registered.begin(); it != g_registered.end();) {
		const auto holder = g_holders.find(it->second);
		if (holder == g_holders.end())
			it = g_registered.erase(it);
		else
			++it;
	}
	g_prune_at = std::max<size_t>(1024, g_holders.size() * 2);
}

void hold(const std::string &uuid, obs_source_t *source)
{
	if (!g_holding)
		return;
	// A source answers to one UUID: the one it had before is free again.
	const auto previous = g_registered.find(source);
	if (previous != g_registered.end() && previous->second != uuid) {
		const auto it = g_holders.find(previous->second);
		if (it != g_holders.end() && obs_weak_source_references_source(it->second, source)) {
			obs_weak_source_release(it->second);
			g_holders.erase(it);
		}
	}
	obs_weak_source_t *weak = obs_source_get_weak_source(source);
	auto [it, added] = g_holders.try_emplace(uuid, weak);
	if (!added) {
		obs_weak_source_release(it->second);
		it->second = weak;
	}
	g_registered[source] = uuid;
	prune_holders();
}

// A live source is never held through the weak reference of a dead one
// that had the same address.
bool held_by(const std::string &uuid, const obs_source_t *source)
{
	const auto it = g_holders.find(uuid);
	return it != g_holders.end() && !obs_weak_source_expired(it->second) &&
	       obs_weak_source_references_source(it->second, const_cast<obs_source_t *>(source));
}

bool registered(const obs_source_t *source)
{
	const auto it = g_registered.find(source);
	return it != g_registered.end() && held_by(it->second, source);
}

// A live source other than this one holds the UUID.
bool held_by_another(const char *uuid, const obs_source_t *source)
{
	const auto it = g_holders.find(uuid);
	return it != g_holders.end() && !obs_weak_source_expired(it->second) &&
	       !obs_weak_source_references_source(it->second, const_cast<obs_source_t *>(source));
}

// The source's UUID, made its own: a copy of another live source's gets the
// UUID it was registered under before, or a new one. Without `keep` the
// source is not held.
const char *claim(obs_source_t *source, obs_data_t *settings, bool make, bool keep = true)
{
	const char *stored = stored_uuid(settings);
	if (stored && !held_by_another(stored, source)) {
		if (keep && !held_by(stored, source))
			hold(stored, source);
		return stored_uuid(settings);
	}
	if (!stored && !make)
		return nullptr;
	std::string uuid;
	const auto previous = g_registered.find(source);
	if (previous != g_registered.end() && held_by(previous->second, source))
		uuid = previous->second;
	else
		uuid = new_uuid();
	obs_data_set_string(settings, k_uuid_key, uuid.c_str());
	if (keep)
		hold(uuid, source);
	return stored_uuid(settings);
}

// Registers the sources not registered yet, oldest first: an original
// always comes before its copies and the first of a file's repeated UUIDs
// keeps it. `sources` as the engine lists them, newest first.
void settle(const std::vector<OBSSourceAutoRelease> &sources)
{
	for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
		if (registered(*it))
			continue;
		OBSDataAutoRelease settings = obs_source_get_private_settings(*it);
		claim(*it, settings, false);
	}
}

} // namespace

const char *obs_source_get_uuid(const obs_source_t *source)
{
	if (!source)
		return nullptr;
	follow_engine();
	// The settings object lives as long as the source, so the text stays valid
	// after the reference is released.
	OBSDataAutoRelease settings = obs_source_get_private_settings(const_cast<obs_source_t *>(source));
	// libobs signals a source's destruction on its destroy thread after
	// letting go of the source's weak reference, freed then unless someone
	// held one: a source asked there may not be held. Nor one asked past the
	// engine's end, when libobs has no threads to ask about.
	const bool keep = obs_initialized() && !obs_in_task_thread(OBS_TASK_DESTROY);
	{
		std::lock_guard lock(g_uuid_mutex);
		// Without a UUID in its settings the source is no copy of an older one
		// and its new UUID cannot clash: the older sources can wait until
		// asked. Walking them all for each such source made a save of many
		// sources quadratic.
		if (registered(source) || !stored_uuid(settings))
			return claim(const_cast<obs_source_t *>(source), settings, true, keep);
	}
	// Asked for the first time: the older sources that carry a UUID get theirs
	// first. Released after the UUID lock: a last reference let go under it
	// would destroy the source there.
	const std::vector<OBSSourceAutoRelease> sources = all_sources();
	std::lock_guard lock(g_uuid_mutex);
	settle(sources);
	return claim(const_cast<obs_source_t *>(source), settings, true, keep);
}

obs_source_t *obs_get_source_by_uuid(const char *uuid)
{
	if (!uuid || !*uuid)
		return nullptr;
	follow_engine();
	// Let go of after the UUID lock.
	OBSSourceAutoRelease found;
	{
		std::lock_guard lock(g_uuid_mutex);
		const auto holder = g_holders.find(uuid);
		if (holder != g_holders.end()) {
			if (obs_source_t *source = obs_weak_source_get_source(holder->second)) {
				OBSDataAutoRelease settings = obs_source_get_private_settings(source);
				const char *stored = stored_uuid(settings);
				if (stored && std::strcmp(stored, uuid) == 0)
					return source;
				found = source;
			}
		}
	}
	found = nullptr;
	// Not handed out yet: the oldest source that carries it becomes its holder.
	const std::vector<OBSSourceAutoRelease> sources = all_sources();
	std::lock_guard lock(g_uuid_mutex);
	settle(sources);
	for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
		OBSDataAutoRelease settings = obs_source_get_private_settings(*it);
		const char *stored = stored_uuid(settings);
		if (stored && std::strcmp(stored, uuid) == 0 && held_by(stored, *it))
			return obs_source_get_ref(*it);
	}
	return nullptr;
}

void obs_reset_source_uuids(void)
{
	follow_engine();
	const std::vector<OBSSourceAutoRelease> sources = all_sources();
	std::lock_guard lock(g_uuid_mutex);
	for (const OBSSourceAutoRelease &source : sources) {
		OBSDataAutoRelease settings = obs_source_get_private_settings(source);
		const std::string uuid = new_uuid();
		obs_data_set_string(settings, k_uuid_key, uuid.c_str());
		hold(uuid, source);
	}
}

#endif
