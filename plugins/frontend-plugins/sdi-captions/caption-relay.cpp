#include "caption-relay.h"

#include <obs-frontend-api.h>

namespace {

caption_relay *g_relay = nullptr;

// Runs on whichever engine thread delivers the source's captions: it reads
// only the front end and the output, never the relay record.
void forward_caption(void *, obs_source_t *, const obs_source_cea_708 *captions)
{
	obs_output_t *output = obs_frontend_get_streaming_output();
	if (!output)
		return;
	if (obs_frontend_streaming_active() && obs_output_active(output))
		obs_output_caption(output, captions);
	obs_output_release(output);
}

template<class Change> void with_selected_source(Change change)
{
	if (!g_relay || !g_relay->selected_source)
		return;
	if (obs_source_t *source = obs_weak_source_get_source(g_relay->selected_source)) {
		change(source);
		obs_source_release(source);
	}
}

} // namespace

caption_relay *relay_record()
{
	return g_relay;
}

void create_relay_record()
{
	if (!g_relay)
		g_relay = new caption_relay;
}

obs_weak_source_t *find_weak_source(const char *name)
{
	obs_source_t *source = obs_get_source_by_name(name);
	if (!source)
		return nullptr;
	obs_weak_source_t *weak = obs_source_get_weak_source(source);
	obs_source_release(source);
	return weak;
}

void attach_caption_relay()
{
	with_selected_source(
		[](obs_source_t *source) { obs_source_add_caption_callback(source, forward_caption, nullptr); });
}

void detach_caption_relay()
{
	with_selected_source(
		[](obs_source_t *source) { obs_source_remove_caption_callback(source, forward_caption, nullptr); });
}

void select_caption_source(const std::string &name)
{
	if (!g_relay)
		return;
	detach_caption_relay();
	g_relay->selected_name = name;
	obs_weak_source_release(g_relay->selected_source);
	g_relay->selected_source = find_weak_source(name.c_str());
	attach_caption_relay();
}

void save_load_caption_relay(obs_data_t *save_data, bool saving, void *)
{
	if (!g_relay)
		return;
	if (saving) {
		obs_data_t *record = obs_data_create();
		obs_data_set_string(record, "source", g_relay->selected_name.c_str());
		obs_data_set_obj(save_data, "sdi_captions", record);
		obs_data_release(record);
		return;
	}
	obs_data_t *record = obs_data_get_obj(save_data, "sdi_captions");
	const char *name = record ? obs_data_get_string(record, "source") : "";
	select_caption_source(name ? name : "");
	obs_data_release(record);
}
