#include "engine-start-ahead.hpp"

#include <cstring>

namespace {

bool same_text(const char *a, const char *b)
{
	return (!a && !b) || (a && b && std::strcmp(a, b) == 0);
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
	thread = std::thread([this] {
		audioResult = obs_reset_audio2(&audioInfo);
		if (!audioResult) {
			videoPending = false;
			return;
		}
		videoAsReset = videoInfo;
		videoResult = obs_reset_video(&videoAsReset);
	});
}

void EngineStartAhead::wait()
{
	if (thread.joinable())
		thread.join();
}

std::optional<bool> EngineStartAhead::takeAudio(const obs_audio_info2 &audio)
{
	wait();
	if (!audioPending)
		return std::nullopt;
	audioPending = false;
	if (!same_audio_info(audio, audioInfo))
		return std::nullopt;
	return audioResult;
}

std::optional<int> EngineStartAhead::takeVideo(obs_video_info &video)
{
	wait();
	if (!videoPending)
		return std::nullopt;
	videoPending = false;
	if (!same_video_info(video, videoInfo))
		return std::nullopt;
	const char *module = video.graphics_module;
	video = videoAsReset;
	video.graphics_module = module;
	return videoResult;
}
