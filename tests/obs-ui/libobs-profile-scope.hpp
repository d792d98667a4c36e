#pragma once

#include <cstdint>

// Finished calls of the profiler root called name.
uint64_t finishedProfileCalls(const char *name);

// Opens a libobs profiling scope through util/profiler.hpp, stops it, and
// answers the finished calls of name seen while the scope object still lives.
uint64_t libobsScopeCallsAfterStop(const char *name);
