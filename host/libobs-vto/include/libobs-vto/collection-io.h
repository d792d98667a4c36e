#pragma once
// Scene-collection reading and writing over libobs 29's own source data.

#include <obs.h>

// Called for every loaded source: first `loaded` (right after libobs loaded
// it), then `finished` (its filters and items are in place). Either may be null.
using vto_load_source_cb = void (*)(void *param, obs_source_t *source);
void vto_load_sources(obs_data_array_t *array, vto_load_source_cb loaded, vto_load_source_cb finished, void *param);

// Like obs_save_sources_filtered, also on the vertical canvas: vertical items
// live in their scenes (see docs/vertical-canvas.md), so the same sources.
obs_data_array_t *vto_save_sources_filtered_all(bool (*filter)(void *param, obs_source_t *source), void *param);

// The source's saved data; `light` is accepted for callers and changes nothing
// on libobs 29.
obs_data_t *vto_save_source_smart(obs_source_t *source, bool light);
