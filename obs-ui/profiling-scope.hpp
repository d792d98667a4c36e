#pragma once
// An open libobs profiling scope, ended once: by stop() or at destruction.
// Not named like libobs' ScopeProfiler (util/profiler.hpp), which other
// front-end files use: two inline classes of one name share one set of
// member functions in an unoptimised build.

#include <util/profiler.h>

class ProfilingScope {
public:
	explicit ProfilingScope(const char *name) : name(name) { profile_start(name); }
	~ProfilingScope() { stop(); }

	ProfilingScope(const ProfilingScope &) = delete;
	ProfilingScope &operator=(const ProfilingScope &) = delete;

	void stop()
	{
		if (closed)
			return;
		profile_end(name);
		closed = true;
	}
	bool isClosed() const { return closed; }

private:
	const char *name;
	bool closed = false;
};
