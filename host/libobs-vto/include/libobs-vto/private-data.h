#pragma once
// Data a source type takes from the front end outside its settings (a
// device confirmation, for example). A type that wants it registers a
// handler; libobs 29 has no such entry of its own.

#include <obs.h>

struct vto_source_info {
	// The versioned type id.
	const char *id;
	// Called on the caller's thread with the source's own data.
	void (*set_private_data)(void *data, obs_data_t *private_data);
};

// Later registrations of the same id replace earlier ones.
void register_vto_source_info(const struct vto_source_info *info);
// Hands data to the source's type; a type without a handler ignores it
// (logged once per type). Nothing is written into the private settings.
void vto_source_set_private_data(obs_source_t *source, obs_data_t *private_data);
