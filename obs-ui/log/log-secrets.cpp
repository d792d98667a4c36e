/*
 * Walks a libobs settings tree and treats its string values by key name. One use registers the
 * secrets it finds with the journal, so later records are masked; the other builds a masked JSON
 * copy for logging. Both share for_each_string and the same two key tests, so a change to what
 * counts as secret should reach both.
 */
#include "log-secrets.hpp"

#include "log-wrappers.hpp"

#include <obs.hpp>

#include <cstring>

namespace {

constexpr const char *k_mask = "****";

bool is_server_key(const char *name)
{
	return std::strcmp(name, "server") == 0;
}

// Calls visit(item, name, value) for every string item, at every depth.
template<typename Visit> void for_each_string(obs_data_t *data, Visit &&visit)
{
	// obs_data_item_next releases the current item and moves to the next, so the loop must run on
	// to null or release the item itself.
	for (obs_data_item_t *item = obs_data_first(data); item; obs_data_item_next(&item)) {
		const char *name = obs_data_item_get_name(item);
		switch (obs_data_item_gettype(item)) {
		case OBS_DATA_STRING:
			// The visitor gets the item's address because setting a string may reallocate the item
			// and update the pointer the loop goes on with.
			if (name)
				visit(&item, name, obs_data_item_get_string(item));
			break;
		case OBS_DATA_OBJECT: {
			OBSDataAutoRelease child = obs_data_item_get_obj(item);
			for_each_string(child, visit);
			break;
		}
		case OBS_DATA_ARRAY: {
			OBSDataArrayAutoRelease array = obs_data_item_get_array(item);
			for (size_t i = 0; i < obs_data_array_count(array); i++) {
				OBSDataAutoRelease element = obs_data_array_item(array, i);
				for_each_string(element, visit);
			}
			break;
		}
		default:
			break;
		}
	}
}

} // namespace

void log_remember_service_secrets(obs_data_t *settings)
{
	if (!settings)
		return;
	for_each_string(settings, [](obs_data_item_t **, const char *name, const char *value) {
		if (!value || !*value)
			return;
		if (vto_log_is_sensitive_key(name))
			vto_log_add_secret(value);
		else if (is_server_key(name))
			vto_log_add_url_secrets(value, VTO_URL_STREAM_SERVER);
	});
}

void log_remember_service_secrets(obs_service_t *service)
{
	if (!service)
		return;
	OBSDataAutoRelease settings = obs_service_get_settings(service);
	log_remember_service_secrets(settings);
}

std::string censored_settings_json(obs_data_t *settings)
{
	if (!settings)
		return "{}";
	// Rebuilt from JSON so that masking changes the copy and leaves the caller's live settings as
	// they were.
	OBSDataAutoRelease copy = obs_data_create_from_json(obs_data_get_json(settings));
	for_each_string(copy, [](obs_data_item_t **item, const char *name, const char *value) {
		if (!value || !*value)
			return;
		if (vto_log_is_sensitive_key(name))
			obs_data_item_set_string(item, k_mask);
		else if (is_server_key(name))
			obs_data_item_set_string(item, vto_log_mask_url(value, VTO_URL_STREAM_SERVER).c_str());
	});
	// The JSON text belongs to copy; it is turned into a std::string before copy is released on
	// return.
	const char *json = obs_data_get_json(copy);
	return json ? json : "{}";
}
