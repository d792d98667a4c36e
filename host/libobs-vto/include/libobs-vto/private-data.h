#pragma once
// What a source type takes from the studio outside its settings: private
// data objects, JSON parameters, script events for its page, requests for
// its state. A type says which through an extension record registered next
// to its obs_source_info; types without one ignore them.

#include <obs.h>

// Seven slots, in this order; each handler gets the source's own data
// (obs_obj_get_data) first. The studio's modules leave 1 empty and give 5 an
// empty handler.
struct vto_source_info_ext {
	void (*reserved1)(void *data);
	// A data object pushed with vto_source_set_private_data.
	void (*set_private_data)(void *data, obs_data_t *private_data);
	// The studio asks for data: out carries the request ("method", or none
	// for the whole state) and receives the answer.
	void (*get_private_data)(void *data, obs_data_t *out);
	// The studio wants the source's current state (vto_source_request_state).
	void (*request_state)(void *data);
	void (*host_event)(void *data);
	// Call data with the string "cjson" and the integer "sub_code".
	void (*update_extern_params)(void *data, calldata_t *params);
	// A script event and its JSON payload for the source's page.
	void (*dispatch_js_event)(void *data, const char *event, const char *json);
};

// Keeps a copy of the record for info->id; a second one for the same id
// replaces it, a null record removes it. Call before obs_register_source.
void register_vto_source_info(const struct obs_source_info *info, const struct vto_source_info_ext *ext);

// The kept record of a type, null when it has none. Valid until the type's
// record is replaced.
const struct vto_source_info_ext *vto_get_source_info_ext(const char *id);

// Slot 2. Nothing is stored.
void vto_source_set_private_data(obs_source_t *source, obs_data_t *private_data);
// Slot 3: out is filled by the source; left as it was for a type without it.
void vto_source_get_private_data(obs_source_t *source, obs_data_t *out);
// Slot 6, with json as "cjson" and sub_code as "sub_code".
void vto_source_update_extern_params_json(obs_source_t *source, const char *json, int sub_code);
// Slot 7 of a page-showing source.
void vto_source_dispatch_cef_js(obs_source_t *source, const char *event, const char *json);
// Slot 4.
void vto_source_request_state(obs_source_t *source);

// The engine's global signals of the studio: "source_create_finished"
// (int source_address) and "source_notify" (ptr source, int message, int
// sub_code). Once for each engine start, right after obs_startup.
void vto_declare_global_signals(void);

// Data a plug-in shares with the studio as a whole, by plug-in name: only
// "browser_source" keeps any (its interaction window settings); other names
// keep nothing. set keeps a copy; get gives a new reference, null when none.
void vto_plugin_set_private_data(const char *plugin, obs_data_t *data);
obs_data_t *vto_plugin_get_private_data(const char *plugin);

// The source's private settings, a new reference (release it); null for a
// null source.
obs_data_t *vto_get_source_private_setting(obs_source_t *source);
