#include "host-api/audio-mute.h"

#include <obs.hpp>

#include <mutex>
#include <vector>

namespace {

std::mutex g_mute_record_mutex;
// The sources this layer muted, held weakly so a removed one simply drops out.
std::vector<OBSWeakSourceAutoRelease> g_muted_by_us;
bool g_mute_recording = false;

} // namespace

void vto_set_all_mute(bool mute)
{
	std::lock_guard lock(g_mute_record_mutex);
	if (mute) {
		if (g_mute_recording)
			return;
		g_mute_recording = true;
		// Muting raises signals: not from inside libobs' walk of its list.
		std::vector<OBSSource> audible;
		obs_enum_sources(
			[](void *param, obs_source_t *source) {
				if ((obs_source_get_output_flags(source) & OBS_SOURCE_AUDIO) &&
				    !obs_source_muted(source))
					static_cast<std::vector<OBSSource> *>(param)->emplace_back(source);
				return true;
			},
			&audible);
		for (const OBSSource &source : audible) {
			obs_source_set_muted(source, true);
			g_muted_by_us.emplace_back(obs_source_get_weak_source(source));
		}
		return;
	}
	std::vector<OBSWeakSourceAutoRelease> muted;
	muted.swap(g_muted_by_us);
	g_mute_recording = false;
	for (const OBSWeakSourceAutoRelease &weak : muted) {
		OBSSourceAutoRelease source = obs_weak_source_get_source(weak);
		if (source && obs_source_muted(source))
			obs_source_set_muted(source, false);
	}
}
