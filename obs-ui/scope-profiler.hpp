#pragma once
// An open libobs profiling scope, ended once: by stop() or at destruction.

#include <util/profiler.h>

class ScopeProfiler {
public:
	explicit ScopeProfiler(const char *name) : name(name) { profile_start(name); }
	~ScopeProfiler() { stop(); }

	ScopeProfiler(const ScopeProfiler &) = delete;
	ScopeProfiler &operator=(const ScopeProfiler &) = delete;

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
