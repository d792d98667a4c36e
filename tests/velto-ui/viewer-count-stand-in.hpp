#pragma once
// The studio's viewer-count source type as the cases of this program know
// it. libobs keeps a source type for the life of the process and refuses a
// second registration of its id, so two cases with stand-ins of their own
// met whichever ran first; every case takes this one. It draws a small
// square, offers a template list and records what the studio hands it.

#include <libobs-vto/private-data.h>
#include <libobs-vto/property-kinds.h>

#include <obs.h>

#include <mutex>
#include <string>
#include <vector>

namespace vto::test {

inline constexpr const char *viewerCountId = "velto_viewer_count_source";

struct ViewerCountMessage {
	std::string text;
	int code = 0;
};

inline std::mutex &viewerCountMutex()
{
	static std::mutex mutex;
	return mutex;
}

inline std::vector<ViewerCountMessage> &viewerCountHeardLocked()
{
	static std::vector<ViewerCountMessage> heard;
	return heard;
}

inline std::vector<ViewerCountMessage> viewerCountHeard()
{
	std::lock_guard lock(viewerCountMutex());
	return viewerCountHeardLocked();
}

inline void clearViewerCountHeard()
{
	std::lock_guard lock(viewerCountMutex());
	viewerCountHeardLocked().clear();
}

inline obs_properties_t *viewerCountProperties(void *)
{
	obs_properties_t *props = obs_properties_create();
	vto_properties_add_kind(props, "templates", "Templates", VTO_PROPERTY_TEMPLATE_LIST);
	return props;
}

inline obs_source_info viewerCountInfo(const char *id)
{
	obs_source_info info = {};
	info.id = id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.get_name = [](void *) { return "viewers"; };
	info.create = [](obs_data_t *, obs_source_t *source) -> void * { return source; };
	info.destroy = [](void *) {};
	info.get_width = [](void *) -> uint32_t { return 16; };
	info.get_height = [](void *) -> uint32_t { return 16; };
	info.video_render = [](void *, gs_effect_t *) {};
	info.get_properties = viewerCountProperties;
	return info;
}

// Once a process (the engine keeps it); a later call finds it there.
inline void registerViewerCountStandIn()
{
	if (obs_get_source_output_flags(viewerCountId) != 0)
		return;
	obs_source_info info = viewerCountInfo(viewerCountId);
	vto_source_info_ext ext = {};
	ext.update_extern_params = [](void *, calldata_t *params) {
		std::lock_guard lock(viewerCountMutex());
		viewerCountHeardLocked().push_back(
			{calldata_string(params, "cjson"), int(calldata_int(params, "sub_code"))});
	};
	register_vto_source_info(&info, &ext);
	obs_register_source(&info);
}

} // namespace vto::test
