#include "engine-start-ahead.hpp"

#include <graphics/graphics.h>
#include <graphics/vec4.h>

#include <cstring>

namespace {

bool same_text(const char *a, const char *b)
{
	return (!a && !b) || (a && b && std::strcmp(a, b) == 0);
}

// A driver compiles a shader for the state it is drawn with at its first
// draw: llvmpipe took 11 ms for the program view's first frame and 5 for the
// preview's, after the engine's tick had come. Drawn here once, off the UI
// thread's path, with the engine's effects the displays draw with.
void draw_display_effects_once()
{
	constexpr uint32_t size = 16;
	uint32_t pixels[size * size] = {};
	const auto *data = reinterpret_cast<const uint8_t *>(pixels);
	obs_enter_graphics();
	gs_texture_t *target = gs_texture_create(size, size, GS_BGRA, 1, nullptr, GS_RENDER_TARGET);
	gs_texture_t *image = gs_texture_create(size, size, GS_BGRA, 1, &data, 0);
	if (target && image) {
		gs_texture_t *previousTarget = gs_get_render_target();
		gs_zstencil_t *previousZ = gs_get_zstencil_target();
		gs_set_render_target(target, nullptr);
		gs_viewport_push();
		gs_projection_push();
		gs_set_viewport(0, 0, int(size), int(size));
		gs_ortho(0.0f, float(size), 0.0f, float(size), -100.0f, 100.0f);
		gs_effect_t *image_effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
		gs_effect_set_texture(gs_effect_get_param_by_name(image_effect, "image"), image);
		while (gs_effect_loop(image_effect, "Draw"))
			gs_draw_sprite(image, 0, size, size);
		gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
		vec4 colour;
		vec4_set(&colour, 0.0f, 0.0f, 0.0f, 1.0f);
		gs_effect_set_vec4(gs_effect_get_param_by_name(solid, "color"), &colour);
		while (gs_effect_loop(solid, "Solid"))
			gs_draw_sprite(nullptr, 0, size, size);
		gs_projection_pop();
		gs_viewport_pop();
		gs_set_render_target(previousTarget, previousZ);
		gs_flush();
	}
	gs_texture_destroy(image);
	gs_texture_destroy(target);
	obs_leave_graphics();
}

} // namespace

bool same_audio_info(const obs_audio_info2 &a, const obs_audio_info2 &b)
{
	return a.samples_per_sec == b.samples_per_sec && a.speakers == b.speakers &&
	       a.max_buffering_ms == b.max_buffering_ms && a.fixed_buffering == b.fixed_buffering;
}

bool same_video_info(const obs_video_info &a, const obs_video_info &b)
{
	return same_text(a.graphics_module, b.graphics_module) && a.fps_num == b.fps_num && a.fps_den == b.fps_den &&
	       a.base_width == b.base_width && a.base_height == b.base_height && a.output_width == b.output_width &&
	       a.output_height == b.output_height && a.output_format == b.output_format && a.adapter == b.adapter &&
	       a.gpu_conversion == b.gpu_conversion && a.colorspace == b.colorspace && a.range == b.range &&
	       a.scale_type == b.scale_type;
}

EngineStartAhead::~EngineStartAhead()
{
	wait();
}

void EngineStartAhead::start(const obs_audio_info2 &audio, const obs_video_info &video)
{
	if (thread.joinable() || audioPending || videoPending)
		return;
	audioInfo = audio;
	videoInfo = video;
	// The settings' text may not outlive the caller's.
	graphicsModule = video.graphics_module ? video.graphics_module : "";
	videoInfo.graphics_module = video.graphics_module ? graphicsModule.c_str() : nullptr;
	audioPending = true;
	videoPending = true;
	resetsDone = false;
	thread = std::thread([this] {
		audioResult = obs_reset_audio2(&audioInfo);
		if (audioResult) {
			videoAsReset = videoInfo;
			videoResult = obs_reset_video(&videoAsReset);
		}
		{
			std::lock_guard lock(mutex);
			resetsDone = true;
		}
		resetsOver.notify_all();
		if (audioResult && videoResult == OBS_VIDEO_SUCCESS)
			draw_display_effects_once();
	});
}

void EngineStartAhead::waitForResets()
{
	std::unique_lock lock(mutex);
	resetsOver.wait(lock, [this] { return resetsDone || !thread.joinable(); });
}

void EngineStartAhead::wait()
{
	if (thread.joinable())
		thread.join();
}

std::optional<bool> EngineStartAhead::takeAudio(const obs_audio_info2 &audio)
{
	waitForResets();
	if (!audioPending)
		return std::nullopt;
	audioPending = false;
	if (!same_audio_info(audio, audioInfo))
		return std::nullopt;
	return audioResult;
}

std::optional<int> EngineStartAhead::takeVideo(obs_video_info &video)
{
	waitForResets();
	// No video reset follows a failed audio one.
	if (!videoPending || !audioResult)
		return std::nullopt;
	videoPending = false;
	if (!same_video_info(video, videoInfo))
		return std::nullopt;
	const char *module = video.graphics_module;
	video = videoAsReset;
	video.graphics_module = module;
	return videoResult;
}
