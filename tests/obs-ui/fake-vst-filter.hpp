#pragma once
// A stand-in for the outside "vst_filter" plug-in, speaking what the studio's
// page relies on: its two settings, the "open_vst_settings" button, the
// "get_vst_state" request and the "vst_state_changed" signal. libobs keeps a
// type for the process, so every test registers this same one.

#include <libobs-vto/private-data.h>

#include <obs.h>

#include <string>

// One filter's settings as the filter read them.
struct FakeVst {
	std::string path;
	bool openWhenActive = false;
	int updates = 0;
};

struct FakeVstCounters {
	int interfaceClicks = 0;
	int answeredState = 100;
};
inline FakeVstCounters g_fake_vst;

inline FakeVst &fake_vst_of(obs_source_t *filter)
{
	return *static_cast<FakeVst *>(obs_obj_get_data(filter));
}

inline void fake_vst_register()
{
	obs_source_info info = {};
	info.id = "vst_filter";
	info.type = OBS_SOURCE_TYPE_FILTER;
	info.output_flags = OBS_SOURCE_AUDIO;
	info.get_name = [](void *) { return "VST 2.x Plug-in"; };
	info.create = [](obs_data_t *settings, obs_source_t *source) -> void * {
		signal_handler_add(obs_source_get_signal_handler(source),
				   "void vst_state_changed(ptr source, string vst_path, int vst_state)");
		auto *made = new FakeVst;
		made->path = obs_data_get_string(settings, "plugin_path");
		return made;
	};
	info.destroy = [](void *data) { delete static_cast<FakeVst *>(data); };
	info.update = [](void *data, obs_data_t *settings) {
		auto *self = static_cast<FakeVst *>(data);
		self->path = obs_data_get_string(settings, "plugin_path");
		self->openWhenActive = obs_data_get_bool(settings, "open_when_active_vst_settings");
		++self->updates;
	};
	info.get_properties = [](void *) {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_button(props, "open_vst_settings", "Open",
					  [](obs_properties_t *, obs_property_t *, void *) {
						  ++g_fake_vst.interfaceClicks;
						  return false;
					  });
		return props;
	};
	info.filter_audio = [](void *, obs_audio_data *audio) { return audio; };
	vto_source_info_ext ext = {};
	ext.get_private_data = [](void *data, obs_data_t *out) {
		if (std::string(obs_data_get_string(out, "method")) != "get_vst_state")
			return;
		obs_data_set_string(out, "vst_path", static_cast<FakeVst *>(data)->path.c_str());
		obs_data_set_int(out, "vst_state", g_fake_vst.answeredState);
	};
	register_vto_source_info(&info, &ext);
	if (!obs_source_get_display_name("vst_filter"))
		obs_register_source(&info);
}
