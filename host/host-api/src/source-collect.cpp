/*
 * Walks the libobs sources, filters them by type id and by one setting's text, and returns the
 * matches as strong references that release themselves.
 */
#include "host-api/source-collect.h"

#include <cstring>

std::vector<OBSSourceAutoRelease> vto_get_all_source(const char *sourceId, const char *settingKey,
						     const std::function<bool(const char *value)> &predicate)
{
	struct Walk {
		const char *id;
		const char *key;
		const std::function<bool(const char *)> &predicate;
		std::vector<OBSSourceAutoRelease> found;
	} walk{sourceId, settingKey, predicate, {}};
	// Before the engine starts (or after it stopped) there are no sources.
	if (!obs_initialized())
		return {};
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			auto *w = static_cast<Walk *>(data);
			if (w->id && *w->id) {
				const char *id = obs_source_get_id(source);
				if (!id || std::strcmp(id, w->id) != 0)
					return true;
			}
			// The setting is tested only with both a key and a predicate; lacking either, a
			// matching id is enough.
			if (w->key && *w->key && w->predicate) {
				OBSDataAutoRelease settings = obs_source_get_settings(source);
				if (!w->predicate(obs_data_get_string(settings, w->key)))
					return true;
			}
			// Null for a source already being destroyed, which is left out; otherwise the vector's
			// holder takes over the new reference.
			if (obs_source_t *ref = obs_source_get_ref(source))
				w->found.emplace_back(ref);
			return true;
		},
		&walk);
	// A member is not moved implicitly on return, and these holders cannot be copied.
	return std::move(walk.found);
}
