// libobs' own scope guard, used in a file of its own: the front end has files
// that use it beside files that use ours, and the two must stay apart.

#include "libobs-profile-scope.hpp"

#include <util/profiler.hpp>

#include <string>

uint64_t finishedProfileCalls(const char *name)
{
	struct Query {
		std::string name;
		uint64_t calls = 0;
	} query{name};
	profiler_snapshot_t *snapshot = profile_snapshot_create();
	profiler_snapshot_enumerate_roots(
		snapshot,
		[](void *context, profiler_snapshot_entry_t *entry) {
			auto &q = *static_cast<Query *>(context);
			if (q.name == profiler_snapshot_entry_name(entry))
				q.calls = profiler_snapshot_entry_overall_count(entry);
			return true;
		},
		&query);
	profile_snapshot_free(snapshot);
	return query.calls;
}

uint64_t libobsScopeCallsAfterStop(const char *name)
{
	ScopeProfiler scope(name);
	scope.Stop();
	return finishedProfileCalls(name);
}
