#include "background-template-source.h"

#include "background-template-path.h"

#include <libobs-vto/media-info.h>
#include <libobs-vto/private-data.h>
#include <libobs-vto/property-kinds.h>

#include <obs-module.h>
#include <obs.hpp>

#include <cstring>
#include <mutex>
#include <string>

namespace {

// "source_notify": a file of the chosen background cannot be shown.
constexpr int k_file_unusable = 7;

struct BgLayer {
	obs_source_t *child = nullptr;
	std::string path;
	bool media = false;
};

struct BgTemplateSource {
	obs_source_t *source = nullptr;
	// Guards the layers and the clicked id: the studio's thread, the
	// video thread and whoever draws the source meet here.
	std::mutex mutex;
	// One change of the layers at a time; not held while drawing.
	std::mutex changeMutex;
	BgLayer background, foreground;
	std::string clickedId;
};

void bg_notify_unusable(obs_source_t *source)
{
	calldata_t data;
	calldata_init(&data);
	calldata_set_ptr(&data, "source", source);
	calldata_set_int(&data, "message", k_file_unusable);
	calldata_set_int(&data, "sub_code", 0);
	signal_handler_signal(obs_get_signal_handler(), "source_notify", &data);
	calldata_free(&data);
}

void bg_release_layer(BgLayer &layer)
{
	if (layer.child && layer.media)
		obs_source_dec_active(layer.child);
	obs_source_release(layer.child);
	layer = {};
}

// A child drawing the file; null when the file does not open. Called
// without the lock: creating a child enters the graphics context.
obs_source_t *bg_make_child(const std::string &path, bool media)
{
	OBSDataAutoRelease settings = obs_data_create();
	if (!media) {
		obs_data_set_string(settings, "file", path.c_str());
		obs_data_set_bool(settings, "unload", false);
		obs_source_t *image = obs_source_create_private("image_source", "virtual background image", settings);
		// The picture is read while the child is made: no size, no picture.
		if (image && (!obs_source_get_width(image) || !obs_source_get_height(image))) {
			obs_source_release(image);
			return nullptr;
		}
		return image;
	}
	mi_handle_t info = nullptr;
	if (!mi_open(&info, path.c_str(), MI_OPEN_PROBE))
		return nullptr;
	const bool hasVideo = mi_get_bool(info, "has_video");
	mi_free(info);
	if (!hasVideo)
		return nullptr;
	obs_data_set_bool(settings, "is_local_file", true);
	obs_data_set_string(settings, "local_file", path.c_str());
	obs_data_set_bool(settings, "looping", true);
	obs_data_set_bool(settings, "restart_on_activate", false);
	obs_data_set_bool(settings, "close_when_inactive", false);
	obs_data_set_bool(settings, "hw_decode", false);
	obs_source_t *clip = obs_source_create_private("ffmpeg_source", "virtual background clip", settings);
	if (clip)
		obs_source_inc_active(clip);
	return clip;
}

// The layer as it should be; keeps the child it already has for the same
// file, so a clip does not start over on every settings change.
bool bg_build_layer(const BgLayer &current, const std::string &path, bool media, BgLayer &out)
{
	out = {};
	if (path.empty())
		return true;
	if (current.child && current.path == path && current.media == media) {
		out = current;
		return true;
	}
	out.path = path;
	out.media = media;
	out.child = bg_make_child(path, media);
	return out.child != nullptr;
}

void bg_template_update(void *data, obs_data_t *settings)
{
	auto *s = static_cast<BgTemplateSource *>(data);
	const bool veltoResource = obs_data_get_bool(settings, "velto_resource");
	const bool motion =
		obs_data_get_int(settings, "item_type") == 1 && obs_data_get_bool(settings, "motion_enabled");
	const std::string itemId = obs_data_get_string(settings, "item_id");
	const std::string filePath = obs_data_get_string(settings, "file_path");
	std::string stillPath = obs_data_get_string(settings, "image_file_path");
	if (stillPath.empty())
		stillPath = filePath;
	const std::string &chosen = motion ? filePath : stillPath;
	std::lock_guard change(s->changeMutex);

	BgLayer oldBackground, oldForeground;
	{
		std::lock_guard lock(s->mutex);
		oldBackground = s->background;
		oldForeground = s->foreground;
	}

	BgLayer background, foreground;
	bool usable = true;
	if (!itemId.empty() || !chosen.empty()) {
		const std::string resolved = bg_template_resolve(chosen, veltoResource);
		usable = !resolved.empty() && bg_build_layer(oldBackground, resolved, motion, background);
		// Only a downloaded item has a foreground, found beside its files.
		if (usable && veltoResource) {
			const std::string layer =
				bg_template_sibling(resolved, motion ? "foreground_motion" : "foreground_static");
			if (!bg_build_layer(oldForeground, layer, motion, foreground))
				foreground = {};
		}
		if (!usable)
			background = {};
	}

	{
		std::lock_guard lock(s->mutex);
		s->background = background;
		s->foreground = foreground;
	}
	if (oldBackground.child && oldBackground.child != background.child)
		bg_release_layer(oldBackground);
	if (oldForeground.child && oldForeground.child != foreground.child)
		bg_release_layer(oldForeground);
	if (!usable) {
		blog(LOG_WARNING, "[virtual background] item '%s': its file cannot be shown", itemId.c_str());
		bg_notify_unusable(s->source);
	}
}

void *bg_template_create(obs_data_t *settings, obs_source_t *source)
{
	auto *s = new BgTemplateSource;
	s->source = source;
	bg_template_update(s, settings);
	return s;
}

void bg_template_clear(BgTemplateSource *s)
{
	std::lock_guard change(s->changeMutex);
	BgLayer background, foreground;
	{
		std::lock_guard lock(s->mutex);
		std::swap(background, s->background);
		std::swap(foreground, s->foreground);
	}
	bg_release_layer(background);
	bg_release_layer(foreground);
}

void bg_template_destroy(void *data)
{
	auto *s = static_cast<BgTemplateSource *>(data);
	bg_template_clear(s);
	delete s;
}

uint32_t bg_template_width(void *data)
{
	auto *s = static_cast<BgTemplateSource *>(data);
	std::lock_guard lock(s->mutex);
	return s->background.child ? obs_source_get_width(s->background.child) : 0;
}

uint32_t bg_template_height(void *data)
{
	auto *s = static_cast<BgTemplateSource *>(data);
	std::lock_guard lock(s->mutex);
	return s->background.child ? obs_source_get_height(s->background.child) : 0;
}

// Draws a layer stretched over width x height.
void bg_draw_layer(obs_source_t *child, uint32_t width, uint32_t height)
{
	const uint32_t childWidth = obs_source_get_width(child);
	const uint32_t childHeight = obs_source_get_height(child);
	if (!childWidth || !childHeight)
		return;
	gs_matrix_push();
	gs_matrix_scale3f(float(width) / float(childWidth), float(height) / float(childHeight), 1.0f);
	obs_source_video_render(child);
	gs_matrix_pop();
}

void bg_template_render(void *data, gs_effect_t *)
{
	auto *s = static_cast<BgTemplateSource *>(data);
	std::lock_guard lock(s->mutex);
	if (!s->background.child)
		return;
	const uint32_t width = obs_source_get_width(s->background.child);
	const uint32_t height = obs_source_get_height(s->background.child);
	if (!width || !height)
		return;
	obs_source_video_render(s->background.child);
	if (s->foreground.child)
		bg_draw_layer(s->foreground.child, width, height);
}

void bg_template_set_private_data(void *data, obs_data_t *message)
{
	auto *s = static_cast<BgTemplateSource *>(data);
	if (!s || !message)
		return;
	const char *method = obs_data_get_string(message, "method");
	if (std::strcmp(method, "set_current_clicked_id") == 0) {
		std::lock_guard lock(s->mutex);
		s->clickedId = obs_data_get_string(message, "itemId");
	} else if (std::strcmp(method, "clear_image_texture") == 0) {
		// Nothing is drawn until the settings choose a background again.
		bg_template_clear(s);
	}
}

void bg_template_get_private_data(void *data, obs_data_t *out)
{
	auto *s = static_cast<BgTemplateSource *>(data);
	if (!s || !out || std::strcmp(obs_data_get_string(out, "method"), "get_current_clicked_id") != 0)
		return;
	std::lock_guard lock(s->mutex);
	obs_data_set_string(out, "itemId", s->clickedId.c_str());
}

obs_properties_t *bg_template_properties(void *)
{
	obs_properties_t *props = obs_properties_create();
	vto_properties_add_kind(props, "virtual_background_resource", obs_module_text("VirtualBackgroundResource"),
				VTO_PROPERTY_VIRTUAL_BACKGROUND_RESOURCE);
	return props;
}

} // namespace

void register_background_template_source()
{
	obs_source_info info = {};
	info.id = "velto_background_template_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.icon_type = OBS_ICON_TYPE_IMAGE;
	info.get_name = [](void *) { return obs_module_text("VELTOBackgroundTemplate"); };
	info.create = bg_template_create;
	info.destroy = bg_template_destroy;
	info.update = bg_template_update;
	info.get_width = bg_template_width;
	info.get_height = bg_template_height;
	info.video_render = bg_template_render;
	info.get_properties = bg_template_properties;
	info.get_defaults = [](obs_data_t *settings) {
		obs_data_set_default_bool(settings, "motion_enabled", true);
		obs_data_set_default_bool(settings, "velto_resource", false);
		obs_data_set_default_int(settings, "item_type", 0);
	};

	vto_source_info_ext ext = {};
	ext.set_private_data = bg_template_set_private_data;
	ext.get_private_data = bg_template_get_private_data;
	ext.host_event = [](void *) {};
	register_vto_source_info(&info, &ext);
	obs_register_source(&info);
}
