#pragma once
// The libobs 30 calls the system uses, on libobs 29. Declared under their
// libobs 30 names only while the engine lacks them, so the same callers build
// unchanged against a newer engine.

#include <obs.h>

#if LIBOBS_API_MAJOR_VER < 30

#ifdef __cplusplus
extern "C" {
#endif

// --- source UUIDs ------------------------------------------------------------------
// Kept in the source's private settings, so they are saved and loaded with it.
// Made on first ask; the text lives as long as the source, or until
// obs_reset_source_uuids.
const char *obs_source_get_uuid(const obs_source_t *source);
// A new reference, or null when no source carries the UUID.
obs_source_t *obs_get_source_by_uuid(const char *uuid);
// Every source gets a new UUID.
void obs_reset_source_uuids(void);

// --- scene items -----------------------------------------------------------------------
// libobs 29 has no crop-to-bounds: the transform is passed as it is.
void obs_sceneitem_get_info2(const obs_sceneitem_t *item, struct obs_transform_info *info);
void obs_sceneitem_set_info2(obs_sceneitem_t *item, const struct obs_transform_info *info);

// --- transitions -------------------------------------------------------------------------
// Ends a transition that is under way (time strictly between 0 and 1) at once;
// true when there was one to end.
bool obs_transition_interrupt(obs_source_t *transition);

// --- services ------------------------------------------------------------------------------
enum obs_service_connect_info {
	OBS_SERVICE_CONNECT_INFO_SERVER_URL = 0,
	OBS_SERVICE_CONNECT_INFO_STREAM_ID = 2,
	OBS_SERVICE_CONNECT_INFO_STREAM_KEY = 2,
	OBS_SERVICE_CONNECT_INFO_USERNAME = 4,
	OBS_SERVICE_CONNECT_INFO_PASSWORD = 6,
	OBS_SERVICE_CONNECT_INFO_ENCRYPT_PASSPHRASE = 8,
	OBS_SERVICE_CONNECT_INFO_BEARER_TOKEN = 10,
};

// From the service's URL, key, user name and password; null for the rest.
const char *obs_service_get_connect_info(const obs_service_t *service, uint32_t type);
// True when the service has a server URL, and a key unless it is a custom
// server (whose URL may carry the key).
bool obs_service_can_try_to_connect(const obs_service_t *service);

// --- protocols ------------------------------------------------------------------------------
// libobs 29 has no protocol registry: the protocol comes from the scheme of
// the service's URL ("rtmp://" -> "RTMP", "rtmps://" -> "RTMPS", "srt://",
// "rist://", an ".m3u8" address over HTTP -> "HLS"), null when none fits.
const char *obs_service_get_protocol(const obs_service_t *service);
// The output type the service asks for (libobs 29's obs_service_get_output_type).
const char *obs_service_get_preferred_output_type(const obs_service_t *service);
// True when an output type that speaks the protocol is registered.
bool obs_is_output_protocol_registered(const char *protocol);
void obs_enum_output_types_with_protocol(const char *protocol, void *data, bool (*enum_cb)(void *data, const char *id));

// --- filter order ------------------------------------------------------------------
// The index counts as libobs 30 counts it: the filter applied first to the
// source has the highest index, so it is the reverse of obs_source_enum_filters'
// order. -1 when the filter is not one of the source's.
int obs_source_filter_get_index(obs_source_t *source, obs_source_t *filter);
// Moves the filter to the index (clamped to the list) one step at a time, so
// "reorder_filters" comes once a step.
void obs_source_filter_set_index(obs_source_t *source, obs_source_t *filter, size_t index);

// --- property lists ----------------------------------------------------------------------
// libobs 29 lists take libobs 30's radio type and bool format as plain
// numbers, but hold no bool items: a bool item reads as false.
#define OBS_COMBO_TYPE_RADIO ((enum obs_combo_type)3)
#define OBS_COMBO_FORMAT_BOOL ((enum obs_combo_format)4)
bool obs_property_list_item_bool(obs_property_t *p, size_t idx);

#ifdef __cplusplus
}
#endif

#endif
