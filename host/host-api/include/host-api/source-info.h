#pragma once
// What the support snapshot asks of a source beyond the engine's own queries.

#include <string>

struct obs_source;

// The source's settings as JSON text; empty when it has none.
std::string vto_get_source_setting(struct obs_source *source);
// Whether sources of that type take a noise-suppression filter: the
// microphone and line-in captures.
bool vto_source_support_rnnoise(const char *sourceId);
