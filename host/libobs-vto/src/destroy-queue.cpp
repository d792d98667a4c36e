#include "libobs-vto/vto-obs.h"

#include <obs.h>

#include <cstddef>

namespace {

void nothing(void *) {}

size_t count_sources()
{
	size_t count = 0;
	obs_enum_all_sources(
		[](void *param, obs_source_t *) {
			++*static_cast<size_t *>(param);
			return true;
		},
		&count);
	return count;
}

} // namespace

bool vto_drain_destroy_queue(int max_rounds)
{
	// On the destroy thread the queue cannot get past the caller's own task.
	if (!obs_initialized() || obs_in_task_thread(OBS_TASK_DESTROY))
		return false;
	// A source leaves the list when its last reference goes, and only then
	// queues its destruction: a round that saw none leave queued nothing new.
	for (int round = 0; round < max_rounds; ++round) {
		const size_t before = count_sources();
		obs_queue_task(OBS_TASK_DESTROY, nothing, nullptr, true);
		if (count_sources() == before)
			return true;
	}
	return false;
}
