#pragma once
// Gathering the engine's sources by their kind and one of their settings.

#include <obs.hpp>

#include <functional>
#include <vector>

// The sources whose id is sourceId (all sources when it is empty) and for
// which the predicate, given the string value of settingKey in the source's
// settings, is true (every such source when there is no predicate or key),
// as new references in the engine's order; none while the engine is down.
std::vector<OBSSourceAutoRelease> vto_get_all_source(const char *sourceId = nullptr, const char *settingKey = nullptr,
						     const std::function<bool(const char *value)> &predicate = {});
