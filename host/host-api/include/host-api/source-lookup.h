#pragma once
// Finding a source by an address that may or may not be one.

struct obs_source;

// The source at that address among all the engine's sources (inputs, scenes,
// filters, transitions, private ones), as a new reference the caller
// releases; null when no source lives there. The address is only compared,
// never followed.
struct obs_source *vto_get_source_by_pointer_address(const void *address);
