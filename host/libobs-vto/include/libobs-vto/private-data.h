#pragma once
// Messages handed to a source outside its settings: a data object whose
// "method" names what the source is asked to do. A source type takes them
// when it registered a handler here; the others ignore them.

#include <obs.h>

struct vto_source_info {
	const char *id;
	// Called with the source's own data (obs_obj_get_data) and the message.
	void (*set_private_data)(void *data, obs_data_t *privateData);
};

// Keeps the info (the id is copied); a second one for the same id replaces it.
void register_vto_source_info(const struct vto_source_info *info);

// Nothing is stored: the message goes to the type's handler, when there is
// one.
void vto_source_set_private_data(obs_source_t *source, obs_data_t *privateData);
