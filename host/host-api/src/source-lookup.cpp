/*
 * Turns a bare address back into a source reference, which the caller must release, by comparing
 * it with the live sources.
 */
#include "host-api/source-lookup.h"

#include <obs.h>

obs_source_t *vto_get_source_by_pointer_address(const void *address)
{
	if (!address)
		return nullptr;
	struct Search {
		const void *address;
		obs_source_t *found;
	} search{address, nullptr};
	obs_enum_all_sources(
		[](void *param, obs_source_t *source) {
			auto *s = static_cast<Search *>(param);
			// Only addresses are compared; the given pointer is never dereferenced, so it may be
			// stale.
			if (static_cast<const void *>(source) != s->address)
				return true;
			// A source on its way out answers null here.
			s->found = obs_source_get_ref(source);
			return false;
		},
		&search);
	return search.found;
}
