#pragma once
// An output of the tests' own: active without encoders or a network, and
// counting the raw frames libobs hands it.

#include <harness/test-env.h>

#include <obs.hpp>

#include <chrono>

namespace vto::test {

inline void registerRawTestOutput()
{
	obs_output_info info = {};
	info.id = "status_bar_raw_output";
	info.flags = OBS_OUTPUT_VIDEO;
	info.get_name = [](void *) -> const char * { return "Raw test output"; };
	info.create = [](obs_data_t *, obs_output_t *output) -> void * { return output; };
	info.destroy = [](void *) {};
	info.start = [](void *data) {
		auto *output = static_cast<obs_output_t *>(data);
		return obs_output_can_begin_data_capture(output, 0) && obs_output_begin_data_capture(output, 0);
	};
	info.stop = [](void *data, uint64_t) { obs_output_end_data_capture(static_cast<obs_output_t *>(data)); };
	info.raw_video = [](void *, video_data *) {};
	obs_register_output(&info);
}

// A started output, or null.
inline obs_output_t *startRawTestOutput(OBSOutputAutoRelease &holder, const char *name)
{
	holder = obs_output_create("status_bar_raw_output", name, nullptr, nullptr);
	if (!holder || !obs_output_start(holder) ||
	    !waitUntil([&] { return obs_output_active(holder); }, std::chrono::seconds(5)))
		return nullptr;
	return holder;
}

inline void stopRawTestOutput(OBSOutputAutoRelease &holder)
{
	if (holder && obs_output_active(holder)) {
		obs_output_stop(holder);
		waitUntil([&] { return !obs_output_active(holder); }, std::chrono::seconds(5));
	}
	holder = nullptr;
}

} // namespace vto::test
