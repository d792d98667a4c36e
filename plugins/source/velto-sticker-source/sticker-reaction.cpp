/*
 * Plays a reaction clip, or shows a still picture in its place, as one libobs source. Two private
 * child sources do the decoding: sticker_update picks the landscape or portrait files for the
 * canvas and passes them on, and the tick draws the chosen child into a texture that rendering
 * then shows. The file paths come from the source's private settings and the loop flag from the
 * ordinary ones. Pausing and restarting the clip are recorded by the update and carried out by a
 * later tick.
 */
#include "sticker-reaction.h"

#include <libobs-vto/media-info.h>
#include <libobs-vto/private-data.h>

#include <obs-module.h>
#include <obs.hpp>

#include <string>

namespace {

constexpr auto k_icon_reaction_sticker = static_cast<obs_icon_type>(0x38AF000A);

struct ReactionSticker {
	obs_source_t *source = nullptr;
	// Both children are owned here and released in sticker_destroy; media_child also holds an
	// active reference from its creation.
	obs_source_t *image_child = nullptr;
	obs_source_t *media_child = nullptr;
	gs_texture_t *texture = nullptr;
	std::string previous_video, previous_image;
	std::string current_video, current_image;
	std::string landscape_video, landscape_image, portrait_video, portrait_image;
	uint32_t width = 0, height = 0;
	int64_t duration = 0;
	bool loop = false;
	bool landscape = false;
	bool first_tick_pending = true;
	// Pausing or restarting the clip waits for a later frame than the
	// child's update: the media source reopens its file in that update,
	// and a restart sent before it can leave the clip ended.
	enum class MediaAction { None, Pause, Restart } media_action = MediaAction::None;
	uint64_t media_action_frame = 0;
};

// A square canvas counts as landscape, and so does the time before video is set up.
bool canvas_is_landscape()
{
	obs_video_info ovi = {};
	if (!obs_get_video_info(&ovi))
		return true;
	return ovi.base_width >= ovi.base_height;
}

std::string private_path(obs_data_t *settings, const char *key)
{
	const char *value = obs_data_get_string(settings, key);
	return value ? value : "";
}

void restart(obs_source_t *child)
{
	obs_source_dec_active(child);
	obs_source_media_restart(child);
	obs_source_inc_active(child);
}

void update_image_child(ReactionSticker *s)
{
	if (s->current_image.empty())
		return;
	if (s->image_child && s->current_image == s->previous_image)
		return;
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "file", s->current_image.c_str());
	obs_data_set_bool(settings, "unload", false);
	if (!s->image_child)
		s->image_child = obs_source_create_private("image_source", nullptr, settings);
	else
		obs_source_update(s->image_child, settings);
}

// old_loop is the flag before this update; info_reread forces the child to be updated even when
// its file and looping are the same.
void update_media_child(ReactionSticker *s, bool old_loop, bool info_reread)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_bool(settings, "looping", s->loop);
	obs_data_set_string(settings, "local_file", s->current_video.c_str());
	if (!s->media_child) {
		// Activation alone does not restart the clip, and the file is closed while the child is
		// inactive.
		obs_data_set_bool(settings, "restart_on_activate", false);
		obs_data_set_bool(settings, "close_when_inactive", true);
		s->media_child = obs_source_create_private("ffmpeg_source", "ffmpeg_sticker", settings);
		// The child is private and in no scene that would activate it, so it gets an active
		// reference here; sticker_destroy and compose give it back.
		if (s->media_child)
			obs_source_inc_active(s->media_child);
		return;
	}
	// Compared before obs_source_update, which writes the new values into this same settings
	// object.
	OBSDataAutoRelease current = obs_source_get_settings(s->media_child);
	const bool file_changed = s->current_video != private_path(current, "local_file");
	// The media source reopens its file on every update; an update that
	// changes nothing, while the clip still opens, could leave it ended.
	if (!file_changed && obs_data_get_bool(current, "looping") == s->loop && !info_reread)
		return;
	obs_source_update(s->media_child, settings);

	const bool has_video = !s->current_video.empty();
	using Action = ReactionSticker::MediaAction;
	// Turning looping off wins over a new file: loop 1 to 0 with another clip ends in Pause, while
	// 0 to 0 with another clip ends in Restart.
	if (old_loop && !s->loop && has_video)
		s->media_action = Action::Pause;
	else if (!old_loop && s->loop && has_video)
		s->media_action = Action::Restart;
	else if (file_changed || info_reread)
		s->media_action = Action::Restart;
	s->media_action_frame = obs_get_video_frame_time();
}

void run_media_action(ReactionSticker *s)
{
	using Action = ReactionSticker::MediaAction;
	// sticker_tick may run the update and then come here in the same frame; the equal frame time
	// then leaves the action for the next tick.
	if (s->media_action == Action::None || !s->media_child || obs_get_video_frame_time() == s->media_action_frame)
		return;
	if (s->media_action == Action::Pause)
		obs_source_media_play_pause(s->media_child, true);
	else
		restart(s->media_child);
	s->media_action = Action::None;
}

void sticker_update(void *data, obs_data_t *settings)
{
	auto *s = static_cast<ReactionSticker *>(data);
	// Saved before the flag is overwritten, since update_media_child needs to see the change.
	const bool old_loop = s->loop;
	s->loop = obs_data_get_bool(settings, "loop");

	OBSDataAutoRelease paths = obs_source_get_private_settings(s->source);
	s->landscape_video = private_path(paths, "landscapeVideo");
	s->landscape_image = private_path(paths, "landscapeImage");
	s->portrait_video = private_path(paths, "portraitVideo");
	s->portrait_image = private_path(paths, "portraitImage");

	const bool landscape = canvas_is_landscape();
	s->previous_image = s->current_image;
	s->previous_video = s->current_video;
	s->current_video = landscape ? s->landscape_video : s->portrait_video;
	s->current_image = landscape ? s->landscape_image : s->portrait_image;

	bool info_reread = false;
	// A size of 0 means nothing usable has been probed yet, so each update tries again until the
	// file can be read.
	if (s->current_video != s->previous_video || s->width == 0 || s->height == 0) {
		mi_handle_t info = nullptr;
		if (mi_open(&info, s->current_video.c_str(), MI_OPEN_PROBE)) {
			s->width = static_cast<uint32_t>(mi_get_int(info, "width"));
			s->height = static_cast<uint32_t>(mi_get_int(info, "height"));
			s->duration = mi_get_int(info, "duration");
			mi_free(info);
			info_reread = true;
		} else {
			s->width = s->height = 0;
			s->duration = 0;
		}
	}

	update_image_child(s);
	update_media_child(s, old_loop, info_reread);
}

void update_with_current_settings(ReactionSticker *s)
{
	OBSDataAutoRelease settings = obs_source_get_settings(s->source);
	sticker_update(s, settings);
}

// No files are chosen here: the first tick runs a full update with the current settings.
void *sticker_create(obs_data_t *, obs_source_t *source)
{
	auto *s = new ReactionSticker;
	s->source = source;
	return s;
}

void sticker_destroy(void *data)
{
	auto *s = static_cast<ReactionSticker *>(data);
	if (s->texture) {
		obs_enter_graphics();
		gs_texture_destroy(s->texture);
		obs_leave_graphics();
	}
	obs_source_release(s->image_child);
	// Returns the active reference taken when the child was created, before the ownership itself
	// is released.
	if (s->media_child)
		obs_source_dec_active(s->media_child);
	obs_source_release(s->media_child);
	delete s;
}

// Draws the chosen child into the texture; called inside the graphics context.
void compose(ReactionSticker *s)
{
	// The texture is kept between frames and made anew only when the clip's size changes, e.g.
	// from 640x360 to 360x640.
	if (!s->texture) {
		s->texture = gs_texture_create(s->width, s->height, GS_RGBA, 1, nullptr, GS_RENDER_TARGET);
	} else if (gs_texture_get_width(s->texture) != s->width || gs_texture_get_height(s->texture) != s->height) {
		gs_texture_destroy(s->texture);
		s->texture = gs_texture_create(s->width, s->height, GS_RGBA, 1, nullptr, GS_RENDER_TARGET);
	}
	if (!s->texture)
		return;

	// The caller's viewport, projection and render target are saved here and put back at the end,
	// since whatever is drawn afterwards relies on them.
	gs_viewport_push();
	gs_projection_push();
	gs_texture_t *previous_target = gs_get_render_target();
	gs_zstencil_t *previous_zstencil = gs_get_zstencil_target();
	gs_set_render_target(s->texture, nullptr);
	vec4 clear_color;
	vec4_zero(&clear_color);
	gs_clear(GS_CLEAR_COLOR, &clear_color, 1.0f, 0);
	gs_enable_depth_test(false);
	gs_set_cull_mode(GS_NEITHER);
	gs_ortho(0.0f, float(s->width), 0.0f, float(s->height), -100.0f, 100.0f);
	gs_set_viewport(0, 0, int(s->width), int(s->height));

	// The still picture stands in only when looping is off and an image child exists. A pointer to
	// the field is taken so that the field itself can be nulled below.
	obs_source_t **chosen = s->image_child && !s->loop ? &s->image_child : &s->media_child;
	// A child marked as removed is let go instead of drawn; once media_child is null, the tick
	// draws nothing new until an update creates another.
	if (obs_source_removed(*chosen)) {
		if (chosen == &s->media_child)
			obs_source_dec_active(*chosen);
		obs_source_release(*chosen);
		*chosen = nullptr;
	} else {
		obs_source_video_render(*chosen);
	}

	gs_set_render_target(previous_target, previous_zstencil);
	gs_projection_pop();
	gs_viewport_pop();
}

void sticker_tick(void *data, float)
{
	auto *s = static_cast<ReactionSticker *>(data);
	const bool landscape = canvas_is_landscape();
	const bool was_landscape = s->landscape;
	s->landscape = landscape;
	// After the first tick, a reload starts from here only when the canvas turns between landscape
	// and portrait.
	if (s->first_tick_pending) {
		s->first_tick_pending = false;
		update_with_current_settings(s);
	} else if (s->media_child && landscape != was_landscape) {
		update_with_current_settings(s);
	}
	run_media_action(s);
	if (!s->media_child || s->width == 0 || s->height == 0)
		return;
	obs_enter_graphics();
	compose(s);
	obs_leave_graphics();
}

void sticker_render(void *data, gs_effect_t *effect)
{
	auto *s = static_cast<ReactionSticker *>(data);
	if (!s->texture)
		return;
	gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), s->texture);
	gs_draw_sprite(s->texture, 0, s->width, s->height);
}

// Pushed from the application's thread while the video thread may be ticking
// the source: the update with the current settings is left to the video
// thread, as libobs does with every settings change of a video source. The
// new files are loaded before the next frame is drawn.
void sticker_private_data(void *data, obs_data_t *private_data)
{
	if (!data || !private_data)
		return;
	obs_source_update(static_cast<ReactionSticker *>(data)->source, nullptr);
}

} // namespace

void register_sticker_reaction_source()
{
	obs_source_info info = {};
	info.id = "velto_sticker_reaction";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.icon_type = k_icon_reaction_sticker;
	info.get_name = [](void *) { return obs_module_text("VELTOStickerReaction"); };
	info.create = sticker_create;
	info.destroy = sticker_destroy;
	info.get_width = [](void *data) { return static_cast<ReactionSticker *>(data)->width; };
	info.get_height = [](void *data) { return static_cast<ReactionSticker *>(data)->height; };
	info.get_defaults = [](obs_data_t *settings) {
		obs_data_set_default_bool(settings, "noLabelHeader", true);
		obs_data_set_default_bool(settings, "loop", true);
	};
	info.get_properties = [](void *data) -> obs_properties_t * {
		if (!data)
			return nullptr;
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_bool(props, "loop", obs_module_text("StickerReactionLoop"));
		return props;
	};
	info.update = sticker_update;
	// Passes the source's own activity on to the clip; until an update has made the child there is
	// nothing to pass it to.
	info.activate = [](void *data) {
		if (auto *child = static_cast<ReactionSticker *>(data)->media_child)
			obs_source_inc_active(child);
	};
	info.deactivate = [](void *data) {
		if (auto *child = static_cast<ReactionSticker *>(data)->media_child)
			obs_source_dec_active(child);
	};
	info.video_tick = sticker_tick;
	info.video_render = sticker_render;

	vto_source_info_ext ext = {};
	ext.set_private_data = sticker_private_data;
	register_vto_source_info(&info, &ext);
	obs_register_source(&info);
}
