#pragma once
// What every auto-configuration test runs inside: the user's video settings
// and output channels are kept and put back on every way out, and the
// encoders see noise instead of the user's scenes.

#include <obs.h>

#include <array>
#include <cstdint>

namespace auto_config {

class VideoTestScope {
public:
	VideoTestScope();
	~VideoTestScope();
	VideoTestScope(const VideoTestScope &) = delete;
	VideoTestScope &operator=(const VideoTestScope &) = delete;

	// The kept settings at another output size and rate.
	bool resize(uint32_t width, uint32_t height, uint32_t fpsNum, uint32_t fpsDen);

private:
	static void DrawNoise(void *data, uint32_t width, uint32_t height);

	obs_video_info saved = {};
	bool hadVideo = false;
	std::array<obs_source_t *, 6> channels{};
};

} // namespace auto_config
