// What the vertical canvas shows is shown, active and heard in libobs as a
// horizontal item's source is. libobs 29 only counts a source as shown when
// something it walks holds it, and mixes only what hangs below the main
// view's channels: so a private source of the layer sits on one channel and
// holds what the vertical canvas draws as its active children, the way a
// scene holds its visible items, and mixes the sound of those the program
// does not already carry.

#include "vertical-internal.h"

#include <media-io/audio-io.h>

#include <algorithm>

namespace vto::vertical {
namespace {

constexpr const char *kActivitySourceId = "vto_vertical_sources";
constexpr uint32_t kActivityChannel = MAX_CHANNELS - 1;
constexpr int kMaxDepth = 16;

// Lock order: channel_mutex, then mutex, then what activating a child takes.
struct Activity {
	Engine *engine = nullptr;
	obs_source_t *self = nullptr;

	// Held by the graphics thread's update and by taking the source onto or
	// off its channel, so the children never change while libobs walks them
	// for a change of the channel.
	std::mutex channel_mutex;
	// While set, the graphics thread keeps the children and the channel.
	bool attached = false;
	bool channel_taken_logged = false;

	// libobs walks these on its audio thread; the graphics thread changes them.
	std::mutex mutex;
	// Held, and given to libobs as active children of self.
	std::vector<obs_source_t *> shown;
	// Those of shown whose sound the program does not carry already.
	std::vector<obs_source_t *> heard;
};

bool contains(const std::vector<obs_source_t *> &list, obs_source_t *source)
{
	return std::find(list.begin(), list.end(), source) != list.end();
}

// Walks as render_vertical draws: through scenes and groups by their items
// visible on the vertical canvas, down to the sources drawn.
void collect_shown(Engine &e, obs_source_t *source, int depth, std::vector<OBSSource> &out)
{
	if (!source || depth > kMaxDepth)
		return;
	obs_scene_t *scene = scene_of(source);
	if (!scene) {
		if (std::none_of(out.begin(), out.end(), [&](const OBSSource &s) { return s.Get() == source; }))
			out.emplace_back(source);
		return;
	}
	struct Walk {
		Engine *engine;
		std::vector<OBSSource> sources;
	} walk{&e, {}};
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			auto *w = static_cast<Walk *>(param);
			if (visible_on_vertical(*w->engine, item))
				w->sources.emplace_back(obs_sceneitem_get_source(item));
			return true;
		},
		&walk);
	for (const OBSSource &child : walk.sources)
		collect_shown(e, child, depth + 1, out);
}

// What libobs already mixes through the horizontal canvas's channel.
std::vector<obs_source_t *> program_tree()
{
	std::vector<obs_source_t *> tree;
	OBSSourceAutoRelease output = obs_get_output_source(0);
	if (!output)
		return tree;
	obs_source_enum_active_tree(
		output,
		[](obs_source_t *, obs_source_t *child, void *param) {
			static_cast<std::vector<obs_source_t *> *>(param)->push_back(child);
		},
		&tree);
	tree.push_back(output);
	return tree;
}

void release_all(Engine &e, std::vector<obs_source_t *> &sources)
{
	// At shutdown libobs destroys every source left by itself.
	if (!engine_shut_down(e))
		for (obs_source_t *source : sources)
			obs_source_release(source);
	sources.clear();
}

// On its own channel, or on it again after someone cleared the channels
// (a collection is cleared that way). Graphics thread.
bool on_channel(Activity &a)
{
	OBSSourceAutoRelease current = obs_get_output_source(kActivityChannel);
	if (current.Get() == a.self)
		return true;
	if (current) {
		if (!a.channel_taken_logged)
			blog(LOG_WARNING,
			     "[vertical canvas] channel %u is taken: the vertical canvas's sources stay inactive",
			     kActivityChannel);
		a.channel_taken_logged = true;
		return false;
	}
	obs_set_output_source(kActivityChannel, a.self);
	return true;
}

void activity_tick(void *data, float)
{
	auto &a = *static_cast<Activity *>(data);
	std::vector<OBSSource> wanted;
	std::vector<obs_source_t *> dropped;
	{
		std::lock_guard channel(a.channel_mutex);
		if (!a.attached)
			return;
		Engine &e = *a.engine;
		if (on_channel(a)) {
			OBSSourceAutoRelease program = program_source();
			collect_shown(e, program, 0, wanted);
		}
		const std::vector<obs_source_t *> tree =
			wanted.empty() ? std::vector<obs_source_t *>{} : program_tree();

		std::lock_guard lock(a.mutex);
		for (auto it = a.shown.begin(); it != a.shown.end();) {
			const bool still = std::any_of(wanted.begin(), wanted.end(),
						       [&](const OBSSource &s) { return s.Get() == *it; });
			if (still) {
				++it;
				continue;
			}
			obs_source_remove_active_child(a.self, *it);
			dropped.push_back(*it);
			it = a.shown.erase(it);
		}
		for (const OBSSource &source : wanted) {
			if (contains(a.shown, source) || !obs_source_add_active_child(a.self, source))
				continue;
			a.shown.push_back(obs_source_get_ref(source));
		}
		a.heard.clear();
		for (obs_source_t *source : a.shown)
			if (!contains(tree, source))
				a.heard.push_back(source);
	}
	release_all(*a.engine, dropped);
}

void activity_enum(void *data, obs_source_enum_proc_t callback, void *param)
{
	auto &a = *static_cast<Activity *>(data);
	std::lock_guard lock(a.mutex);
	for (obs_source_t *source : a.shown)
		callback(a.self, source, param);
}

// Mixes as a scene mixes its items: each child's sound at its place after
// the earliest child's timestamp.
bool activity_audio_render(void *data, uint64_t *ts_out, obs_source_audio_mix *output, uint32_t mixers, size_t channels,
			   size_t sample_rate)
{
	auto &a = *static_cast<Activity *>(data);
	std::lock_guard lock(a.mutex);
	uint64_t timestamp = 0;
	for (obs_source_t *source : a.heard) {
		if (obs_source_audio_pending(source))
			continue;
		const uint64_t ts = obs_source_get_audio_timestamp(source);
		if (ts && (!timestamp || ts < timestamp))
			timestamp = ts;
	}
	if (!timestamp)
		return false;
	for (obs_source_t *source : a.heard) {
		if (obs_source_audio_pending(source))
			continue;
		const uint64_t ts = obs_source_get_audio_timestamp(source);
		if (!ts)
			continue;
		const size_t pos = static_cast<size_t>(ns_to_audio_frames(sample_rate, ts - timestamp));
		if (pos >= AUDIO_OUTPUT_FRAMES)
			continue;
		const size_t count = AUDIO_OUTPUT_FRAMES - pos;
		obs_source_audio_mix child;
		obs_source_get_audio_mix(source, &child);
		for (size_t mix = 0; mix < MAX_AUDIO_MIXES; mix++) {
			if ((mixers & (1u << mix)) == 0)
				continue;
			for (size_t ch = 0; ch < channels; ch++) {
				float *out = output->output[mix].data[ch] + pos;
				const float *in = child.output[mix].data[ch];
				for (size_t i = 0; i < count; i++)
					out[i] += in[i];
			}
		}
	}
	*ts_out = timestamp;
	return true;
}

void *activity_create(obs_data_t *, obs_source_t *source)
{
	auto *a = new Activity;
	a->engine = &engine();
	a->self = source;
	return a;
}

void activity_destroy(void *data)
{
	auto *a = static_cast<Activity *>(data);
	release_all(*a->engine, a->shown);
	delete a;
}

} // namespace

void register_activity_source()
{
	obs_source_info info = {};
	info.id = kActivitySourceId;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_COMPOSITE | OBS_SOURCE_CAP_DISABLED;
	info.get_name = [](void *) { return "Vertical canvas sources"; };
	info.create = activity_create;
	info.destroy = activity_destroy;
	info.video_tick = activity_tick;
	info.enum_active_sources = activity_enum;
	info.audio_render = activity_audio_render;
	obs_register_source(&info);
}

void attach_activity(Engine &e)
{
	OBSSourceAutoRelease source = obs_source_create_private(kActivitySourceId, "vertical canvas sources", nullptr);
	if (!source)
		return;
	obs_source_set_audio_mixers(source, (1u << MAX_AUDIO_MIXES) - 1);
	auto *a = static_cast<Activity *>(obs_obj_get_data(source));
	{
		std::lock_guard channel(a->channel_mutex);
		a->attached = true;
		// No children yet: libobs' walk on putting it there finds none.
		on_channel(*a);
	}
	e.activity = std::move(source);
}

void detach_activity(Engine &e)
{
	OBSSourceAutoRelease source = std::move(e.activity);
	if (!source)
		return;
	auto *a = static_cast<Activity *>(obs_obj_get_data(source));
	std::vector<obs_source_t *> shown;
	{
		std::lock_guard channel(a->channel_mutex);
		a->attached = false;
		// libobs walks the children as it takes the source off: they are
		// given back there, and the list is then only let go.
		OBSSourceAutoRelease current = obs_get_output_source(kActivityChannel);
		if (current.Get() == source.Get())
			obs_set_output_source(kActivityChannel, nullptr);
		std::lock_guard lock(a->mutex);
		shown.swap(a->shown);
		a->heard.clear();
	}
	release_all(e, shown);
}

} // namespace vto::vertical
