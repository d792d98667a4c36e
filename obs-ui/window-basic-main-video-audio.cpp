/*
 * Turns the text and numbers of the profile's "Video" and "Audio" sections into libobs structures
 * and resets the engine with them. The free functions do the translation and give each unknown
 * name a fallback, so they need neither a window nor a running engine. ResetVideo writes corrected
 * sizes back to the profile, takes the vertical view down, resets the main video, and then
 * rebuilds the view and the layouts that depend on the canvas size. SetupVerticalCanvas reads its
 * own size keys but shares the frame rate and color settings. The audio methods reset the mixer
 * and place device sources on the output channels.
 */
#include "video-audio-parameters.hpp"
#include "window-basic-main-dropfiles.hpp"
#include "window-basic-main.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"

#include "draw-pen-control.hpp"
#include "frontend-api/OBSFrontendCallbacks.h"
#include "outro/VTOWatermark.h"

#include <libobs-vto/vertical-canvas.h>
#include <obs-compat/obs-compat.h>

#include <obs-nix-platform.h>
#include <util/profiler.hpp>

#include <QtGlobal>

#include <cstring>
#include <optional>

namespace {

constexpr const char *k_module = "main/main-frame";
// The smallest width or height that main_video_from_profile accepts. A missing key reads as 0 and
// so falls below it.
constexpr uint32_t k_min_size = 32;
// Sent after a successful main reset and also after the vertical canvas is set up, so listeners
// can get it twice for one ResetVideo.
constexpr int k_host_event_video_reset = 24;
// The mark of global audio device sources.
constexpr uint32_t k_global_audio_flag = 8;

bool equal_nocase(const char *a, const char *b)
{
	// Null matches nothing, not even another null, so an unset value runs through to the caller's
	// fallback.
	return a && b && qstricmp(a, b) == 0;
}

bool equal(const char *a, const char *b)
{
	return a && b && std::strcmp(a, b) == 0;
}

// The size keys are parameters so that the main and vertical canvases share all other settings.
// The sizes are passed on unchecked; main_video_from_profile corrects its own afterwards.
obs_video_info video_info_from(config_t *profile, config_t *global, const char *cx_key, const char *cy_key,
			       const char *out_cx_key, const char *out_cy_key, uint32_t fps_num, uint32_t fps_den)
{
	obs_video_info ovi = {};
	ovi.graphics_module = App() ? App()->RendererModule() : "libobs-opengl";
	// A stored rate of 0 becomes 30, so "FPSInt" 0 gives 30/1.
	ovi.fps_num = fps_num ? fps_num : 30;
	ovi.fps_den = fps_den;
	ovi.base_width = static_cast<uint32_t>(config_get_uint(profile, "Video", cx_key));
	ovi.base_height = static_cast<uint32_t>(config_get_uint(profile, "Video", cy_key));
	ovi.output_width = static_cast<uint32_t>(config_get_uint(profile, "Video", out_cx_key));
	ovi.output_height = static_cast<uint32_t>(config_get_uint(profile, "Video", out_cy_key));
	ovi.output_format = video_format_from_name(config_get_string(profile, "Video", "ColorFormat"));
	ovi.adapter = global ? static_cast<uint32_t>(config_get_uint(global, "Video", "AdapterIdx")) : 0;
	ovi.gpu_conversion = true;
	ovi.colorspace = color_space_from_name(config_get_string(profile, "Video", "ColorSpace"));
	// Anything but "Full", in any letter case, means partial range, an unset value included.
	ovi.range = equal_nocase(config_get_string(profile, "Video", "ColorRange"), "Full") ? VIDEO_RANGE_FULL
											    : VIDEO_RANGE_PARTIAL;
	ovi.scale_type = scale_type_from_name(config_get_string(profile, "Video", "ScaleType"));
	return ovi;
}

bool has_device_entries(const char *sourceId)
{
	obs_properties_t *props = obs_get_source_properties(sourceId);
	if (!props)
		return false;
	obs_property_t *devices = obs_properties_get(props, "device_id");
	// The list belongs to the property set, so it must be counted before the set is destroyed.
	const bool any = devices && obs_property_list_item_count(devices) > 0;
	obs_properties_destroy(props);
	return any;
}

} // namespace

video_format video_format_from_name(const char *name)
{
	// libobs 29 has no P216 and P416: those names take the fallback.
	static const std::pair<const char *, video_format> formats[] = {
		{"I420", VIDEO_FORMAT_I420}, {"NV12", VIDEO_FORMAT_NV12}, {"I444", VIDEO_FORMAT_I444},
		{"I010", VIDEO_FORMAT_I010}, {"P010", VIDEO_FORMAT_P010},
	};
	for (const auto &[text, format] : formats) {
		if (equal_nocase(name, text))
			return format;
	}
	// Null, empty and unknown names end here too.
	return VIDEO_FORMAT_BGRA;
}

video_colorspace color_space_from_name(const char *name)
{
	// Unlike the format and scale names, these must match in letter case: "2100pq" would fall
	// through to sRGB.
	if (equal(name, "601"))
		return VIDEO_CS_601;
	if (equal(name, "709"))
		return VIDEO_CS_709;
	if (equal(name, "2100PQ"))
		return VIDEO_CS_2100_PQ;
	if (equal(name, "2100HLG"))
		return VIDEO_CS_2100_HLG;
	return VIDEO_CS_SRGB;
}

obs_scale_type scale_type_from_name(const char *name)
{
	if (equal_nocase(name, "bilinear"))
		return OBS_SCALE_BILINEAR;
	if (equal_nocase(name, "lanczos"))
		return OBS_SCALE_LANCZOS;
	if (equal_nocase(name, "area"))
		return OBS_SCALE_AREA;
	return OBS_SCALE_BICUBIC;
}

speaker_layout speaker_layout_from_name(const char *name)
{
	static const std::pair<const char *, speaker_layout> layouts[] = {
		{"Mono", SPEAKERS_MONO},   {"2.1", SPEAKERS_2POINT1}, {"4.0", SPEAKERS_4POINT0},
		{"4.1", SPEAKERS_4POINT1}, {"5.1", SPEAKERS_5POINT1}, {"7.1", SPEAKERS_7POINT1},
	};
	for (const auto &[text, layout] : layouts) {
		if (equal(name, text))
			return layout;
	}
	// "Stereo" has no row in the table and arrives here like any unknown name.
	return SPEAKERS_STEREO;
}

// Both outputs are set on every path, so a caller need not prepare them. NTSC rates are kept as
// exact fractions: "29.97" gives 30000/1001, not a rounded number.
void common_fps(const char *name, uint32_t &num, uint32_t &den)
{
	static const struct {
		const char *name;
		uint32_t num;
		uint32_t den;
	} rates[] = {
		{"10", 10, 1}, {"20", 20, 1},     {"24 NTSC", 24000, 1001}, {"25 PAL", 25, 1}, {"29.97", 30000, 1001},
		{"48", 48, 1}, {"50 PAL", 50, 1}, {"59.94", 60000, 1001},   {"60", 60, 1},
	};
	for (const auto &rate : rates) {
		if (equal(name, rate.name)) {
			num = rate.num;
			den = rate.den;
			return;
		}
	}
	// "30" is not in the table; it gets its 30/1 from this fallback.
	num = 30;
	den = 1;
}

void configured_fps(config_t *profile, uint32_t &num, uint32_t &den)
{
	// Type 1 is a whole number, type 2 a fraction such as 60000 over 1001. Type 0, which an unset
	// key gives, and all others use the named rate.
	switch (config_get_uint(profile, "Video", "FPSType")) {
	case 1:
		num = static_cast<uint32_t>(config_get_uint(profile, "Video", "FPSInt"));
		den = 1;
		break;
	case 2:
		num = static_cast<uint32_t>(config_get_uint(profile, "Video", "FPSNum"));
		den = static_cast<uint32_t>(config_get_uint(profile, "Video", "FPSDen"));
		break;
	default:
		common_fps(config_get_string(profile, "Video", "FPSCommon"), num, den);
		break;
	}
}

void OBSBasic::GetConfiguredFPS(uint32_t &num, uint32_t &den) const
{
	configured_fps(ProfileConfig(), num, den);
}

profile_video main_video_from_profile(config_t *profile, config_t *global)
{
	uint32_t num = 0;
	uint32_t den = 1;
	configured_fps(profile, num, den);
	profile_video video;
	obs_video_info &ovi = video.info;
	ovi = video_info_from(profile, global, "BaseCX", "BaseCY", "OutputCX", "OutputCY", num, den);
	// One bad side replaces both, so 800 by 16 becomes 1920 by 1080 and not a mix. The base must
	// be settled before the output, which may copy it: base 2560 by 1440 with output 0 by 0 gives
	// an output of 2560 by 1440.
	if (ovi.base_width < k_min_size || ovi.base_height < k_min_size) {
		ovi.base_width = 1920;
		ovi.base_height = 1080;
		// The profile is not touched here; the two flags tell ResetVideo which keys to write back.
		video.baseFellBack = true;
	}
	if (ovi.output_width < k_min_size || ovi.output_height < k_min_size) {
		ovi.output_width = ovi.base_width;
		ovi.output_height = ovi.base_height;
		video.outputFellBack = true;
	}
	return video;
}

obs_audio_info2 audio_from_profile(config_t *profile, config_t *global)
{
	obs_audio_info2 ai = {};
	ai.samples_per_sec = static_cast<uint32_t>(config_get_uint(profile, "Audio", "SampleRate"));
	ai.speakers = speaker_layout_from_name(config_get_string(profile, "Audio", "ChannelSetup"));
	const bool low_latency = global && config_get_bool(global, "Audio", "LowLatencyAudioBuffering");
	// Low latency fixes the buffering at 20 ms. Zero sets no limit of its own and leaves it to
	// libobs.
	ai.max_buffering_ms = low_latency ? 20 : 0;
	ai.fixed_buffering = low_latency;
	return ai;
}

int OBSBasic::ResetVideo()
{
	// Tested before anything changes, so a refused reset leaves the profile, the vertical view and
	// the layouts alone.
	if (OutputsActive())
		return OBS_VIDEO_CURRENTLY_ACTIVE;

	ProfileScope("OBSBasic::ResetVideo");

	profile_video video = main_video_from_profile(profileConfig, App()->GlobalConfig());
	// A reference into the result, so the sizes written to the profile are the same ones the
	// engine gets.
	obs_video_info &ovi = video.info;
	if (video.baseFellBack) {
		config_set_uint(profileConfig, "Video", "BaseCX", ovi.base_width);
		config_set_uint(profileConfig, "Video", "BaseCY", ovi.base_height);
	}
	if (video.outputFellBack) {
		config_set_uint(profileConfig, "Video", "OutputCX", ovi.output_width);
		config_set_uint(profileConfig, "Video", "OutputCY", ovi.output_height);
	}

	// libobs-opengl needs a display to draw on: fail rather than run without video.
	if (!obs_get_nix_platform_display()) {
		log_error(false, k_module, __FILE__, __LINE__, "no display for the renderer: video cannot be reset");
		// Returning here, before the vertical view is removed, keeps the existing view in place.
		return OBS_VIDEO_FAIL;
	}

	// The engine's reset frees every view's video with the main one, and an
	// encoder of the vertical canvas would read it freed: the view goes
	// first and comes back on the new video.
	vto_vertical_view_remove();
	verticalView = nullptr;
	// An empty result means nothing was reset ahead for these settings, and the engine is reset
	// now; otherwise the earlier result stands in for that call.
	const std::optional<int> ahead = App()->EngineAhead().takeVideo(ovi);
	const int result = ahead ? *ahead : obs_reset_video(&ovi);
	// Runs whatever the result was, because the view was taken down above even if the main reset
	// then failed.
	if (vto_is_dual_output_on())
		SetupVerticalCanvas();
	if (result == OBS_VIDEO_CURRENTLY_ACTIVE) {
		blog(LOG_WARNING, "Tried to reset when already active");
	} else if (result == OBS_VIDEO_SUCCESS) {
		if (api)
			api->dispatchHostEvent(k_host_event_video_reset, {});
		obs_set_video_levels(
			static_cast<float>(config_get_uint(profileConfig, "Video", "SdrWhiteLevel")),
			static_cast<float>(config_get_uint(profileConfig, "Video", "HdrNominalPeakLevel")));
		if (OBSDrawPenControl *pens = draw_pen_control())
			pens->setCanvasSize(int(ovi.base_width), int(ovi.base_height));
		// The displays' fit is of the canvas's size: with the old one kept, a
		// new size showed shrunk or cut until a display was resized.
		UpdatePreviewLayout(ovi.base_width, ovi.base_height);
		FitProgramView(ovi.base_width, ovi.base_height);
		// Without a vertical canvas the query fails and its preview layout is left alone.
		obs_video_info vertical = {};
		if (vto_get_vertical_video_info(&vertical))
			UpdateVerticalPreviewLayout(vertical.base_width, vertical.base_height);
		if (watermark)
			watermark->updateLayout();
		showEncodingInStatusBar();
	}
	return result;
}

void OBSBasic::SetupVerticalCanvas()
{
	// ResetVideo has already cleared the pointer; for any other caller the old view must go before
	// a new one is added.
	if (verticalView) {
		vto_vertical_view_remove();
		verticalView = nullptr;
	}
	uint32_t num = 0;
	uint32_t den = 1;
	GetConfiguredFPS(num, den);
	const obs_video_info ovi = video_info_from(profileConfig, App()->GlobalConfig(), "BaseCXV", "BaseCYV",
						   "OutputCXV", "OutputCYV", num, den);
	verticalView = vto_vertical_view_add(&ovi);
	if (api)
		api->dispatchHostEvent(k_host_event_video_reset, {});
}

bool OBSBasic::ResetAudio()
{
	ProfileScope("OBSBasic::ResetAudio");

	const obs_audio_info2 ai = audio_from_profile(profileConfig, App()->GlobalConfig());
	// As with video, a result obtained ahead is returned as it is, and the engine is not reset a
	// second time.
	if (const std::optional<bool> ahead = App()->EngineAhead().takeAudio(ai))
		return *ahead;
	return obs_reset_audio2(&ai);
}

// Gives a channel the wanted device in one of three ways: "disabled" empties it, a source already
// there is pointed at the new device, and an empty channel gets a new source. Reusing the source
// keeps its name, volume and filters.
void OBSBasic::ResetAudioDevice(const char *sourceId, const char *deviceId, const char *deviceDesc, int channel)
{
	const bool disable = equal(deviceId, "disabled");
	OBSSourceAutoRelease current = obs_get_output_source(static_cast<uint32_t>(channel));
	if (current) {
		if (disable) {
			obs_set_output_source(static_cast<uint32_t>(channel), nullptr);
			return;
		}
		OBSDataAutoRelease settings = obs_source_get_settings(current);
		// These are the source's live settings, so the comparison has to come before the write. An
		// unchanged device skips the update.
		if (!equal(obs_data_get_string(settings, "device_id"), deviceId)) {
			obs_data_set_string(settings, "device_id", deviceId);
			obs_source_update(current, settings);
		}
		return;
	}
	if (disable)
		return;

	const std::string name = unique_source_name(deviceDesc);
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "device_id", deviceId);
	OBSSourceAutoRelease created = obs_source_create(sourceId, name.c_str(), settings, nullptr);
	// On failure the channel stays empty and the mixer order gets no entry.
	if (!created) {
		log_warn(false, k_module, __FILE__, __LINE__, "audio device source %s could not be created", sourceId);
		return;
	}
	// Every scene's mixer order places a new global device by its name.
	mixerOrder.insertSource("", obs_source_get_uuid(created), obs_source_get_name(created));
	// The mark is added to the flags already set, so none of them is lost.
	obs_source_set_flags(created, obs_source_get_flags(created) | k_global_audio_flag);
	// The channel takes its own reference, so the source outlives the local one that is released
	// at the end.
	obs_set_output_source(static_cast<uint32_t>(channel), created);
}

void OBSBasic::CreateDefaultAudioDevices()
{
	const std::string output = OBSApp::OutputAudioSourceId();
	const std::string input = OBSApp::InputAudioSourceId();
	// A system that lists no devices for this kind of source gets none. If channel 1 already holds
	// a source, ResetAudioDevice switches it to "default" and adds no second one. The temporary
	// string lasts until the call returns, which is long enough for its pointer.
	if (has_device_entries(output.c_str()))
		ResetAudioDevice(output.c_str(), "default", lookup_text("Basic.DesktopDevice1").toStdString().c_str(),
				 1);
	// Input goes to channel 3; channel 2 is not touched here.
	if (has_device_entries(input.c_str()))
		ResetAudioDevice(input.c_str(), "default", lookup_text("Basic.AuxDevice1").toStdString().c_str(), 3);
}
