#include "window-basic-main.hpp"

#include "obs-app.hpp"
#include "log/log-wrappers.hpp"

#include <obs-nix-platform.h>
#include <util/profiler.hpp>

namespace {

constexpr const char *k_module = "main/main-frame";

constexpr uint32_t k_base_width = 1280;
constexpr uint32_t k_base_height = 720;
constexpr uint32_t k_fps = 30;
constexpr uint32_t k_sample_rate = 48000;

} // namespace

int OBSBasic::ResetVideo()
{
	ProfileScope("OBSBasic::ResetVideo");

	// libobs-opengl needs a display to draw on.
	if (!obs_get_nix_platform_display()) {
		log_info(false, k_module, __FILE__, __LINE__, "no display: the engine runs without video");
		return OBS_VIDEO_SUCCESS;
	}

	obs_video_info ovi = {};
	ovi.graphics_module = App()->RendererModule();
	ovi.fps_num = k_fps;
	ovi.fps_den = 1;
	ovi.base_width = k_base_width;
	ovi.base_height = k_base_height;
	ovi.output_width = k_base_width;
	ovi.output_height = k_base_height;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.adapter = 0;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	return obs_reset_video(&ovi);
}

bool OBSBasic::ResetAudio()
{
	obs_audio_info ai = {};
	ai.samples_per_sec = k_sample_rate;
	ai.speakers = SPEAKERS_STEREO;
	return obs_reset_audio(&ai);
}

void OBSBasic::ResetAudioDevice(const char *, const char *, const char *, int) {}

void OBSBasic::CreateDefaultAudioDevices() {}
