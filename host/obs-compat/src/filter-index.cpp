#include "obs-compat/obs-compat.h"

#if LIBOBS_API_MAJOR_VER < 30

namespace {

struct FilterSearch {
	obs_source_t *filter;
	int position = -1;
	int count = 0;
};

// Position in enumeration order, and the number of filters.
FilterSearch find_filter(obs_source_t *source, obs_source_t *filter)
{
	FilterSearch search{filter};
	obs_source_enum_filters(
		source,
		[](obs_source_t *, obs_source_t *child, void *param) {
			auto *s = static_cast<FilterSearch *>(param);
			if (child == s->filter && s->position < 0)
				s->position = s->count;
			++s->count;
		},
		&search);
	return search;
}

} // namespace

int obs_source_filter_get_index(obs_source_t *source, obs_source_t *filter)
{
	if (!source || !filter)
		return -1;
	const FilterSearch search = find_filter(source, filter);
	return search.position < 0 ? -1 : search.count - 1 - search.position;
}

void obs_source_filter_set_index(obs_source_t *source, obs_source_t *filter, size_t index)
{
	if (!source || !filter)
		return;
	const FilterSearch search = find_filter(source, filter);
	if (search.position < 0)
		return;
	const int last = search.count - 1;
	const int target = index > size_t(last) ? last : int(index);
	// Moving up raises the index by one.
	for (int current = last - search.position; current < target; ++current)
		obs_source_filter_set_order(source, filter, OBS_ORDER_MOVE_UP);
	for (int current = last - search.position; current > target; --current)
		obs_source_filter_set_order(source, filter, OBS_ORDER_MOVE_DOWN);
}

#endif
