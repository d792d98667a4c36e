#include "bgm-source.h"

#include "bgm-decoder.h"
#include "bgm-play-list.h"

#include <libobs-vto/private-data.h>

#include <obs-module.h>
#include <obs.hpp>

#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Messages of "source_notify".
constexpr int k_media_state_changed = 22;
constexpr int k_loop_changed = 23;
constexpr int k_mode_changed = 24;
// sub_code 1 while a song is fetched from the network, 0 when that ends.
constexpr int k_loading = 30;

struct BgmSource {
	obs_source_t *source = nullptr;
	std::mutex mutex;
	BgmPlayList list;
	obs_media_state state = OBS_MEDIA_STATE_NONE;
	// The song the decoder was last asked for; its reports count only
	// while it still is.
	uint64_t token = 0;
	// The saved list is read on first use: libobs hands a loaded source
	// its private settings only after creating it.
	bool loaded = false;
	std::unique_ptr<BgmDecoder> decoder;
	// Notifications not yet raised, in the order their changes were made,
	// and whether a thread is raising them (both under mutex).
	std::deque<std::pair<int, int>> notes;
	bool raising = false;
};

void ensureLoadedLocked(BgmSource *s)
{
	if (s->loaded)
		return;
	s->loaded = true;
	OBSDataAutoRelease settings = obs_source_get_private_settings(s->source);
	s->list.load(settings);
	s->list.save(settings);
}

// Notifications gathered under the lock, raised after it is released: the
// receivers may ask the source again at once. Changes made on two threads
// (a play here, the decoder's start there) are raised in the order they were
// made: one thread raises them all, the other leaves its own to it.
class Notifier {
public:
	explicit Notifier(BgmSource *s_) : s(s_) {}
	~Notifier()
	{
		{
			std::lock_guard lock(s->mutex);
			if (s->raising || s->notes.empty())
				return;
			s->raising = true;
		}
		for (;;) {
			std::pair<int, int> note;
			{
				std::lock_guard lock(s->mutex);
				if (s->notes.empty()) {
					s->raising = false;
					return;
				}
				note = s->notes.front();
				s->notes.pop_front();
			}
			calldata_t data;
			calldata_init(&data);
			calldata_set_ptr(&data, "source", s->source);
			calldata_set_int(&data, "message", note.first);
			calldata_set_int(&data, "sub_code", note.second);
			signal_handler_signal(obs_get_signal_handler(), "source_notify", &data);
			calldata_free(&data);
		}
	}
	// Under the source's lock.
	void add(int message, int subCode) { s->notes.emplace_back(message, subCode); }

private:
	BgmSource *s;
};

void setState(BgmSource *s, obs_media_state state, Notifier &notifier)
{
	s->state = state;
	notifier.add(k_media_state_changed, state);
}

void saveLocked(BgmSource *s)
{
	OBSDataAutoRelease settings = obs_source_get_private_settings(s->source);
	s->list.save(settings);
}

// Plays the current song from its start, or stops when there is none.
void startCurrentLocked(BgmSource *s, Notifier &notifier)
{
	++s->token;
	if (!s->list.hasCurrent()) {
		s->decoder->stop();
		setState(s, OBS_MEDIA_STATE_STOPPED, notifier);
		return;
	}
	s->decoder->play(s->list.currentMusic(), s->token);
	setState(s, OBS_MEDIA_STATE_OPENING, notifier);
}

bool playingLocked(const BgmSource *s)
{
	return s->state == OBS_MEDIA_STATE_PLAYING || s->state == OBS_MEDIA_STATE_OPENING;
}

void onStarted(BgmSource *s, uint64_t token)
{
	Notifier notifier(s);
	std::lock_guard lock(s->mutex);
	if (token == s->token)
		setState(s, OBS_MEDIA_STATE_PLAYING, notifier);
}

void onEnded(BgmSource *s, uint64_t token, BgmDecoder::End end)
{
	Notifier notifier(s);
	std::lock_guard lock(s->mutex);
	if (token != s->token)
		return;
	ensureLoadedLocked(s);
	if (end == BgmDecoder::End::Failed) {
		setState(s, OBS_MEDIA_STATE_ERROR, notifier);
		return;
	}
	if (s->list.advance(true, false)) {
		saveLocked(s);
		setState(s, OBS_MEDIA_STATE_ENDED, notifier);
		startCurrentLocked(s, notifier);
		return;
	}
	saveLocked(s);
	setState(s, OBS_MEDIA_STATE_ENDED, notifier);
}

void onLoading(BgmSource *s, uint64_t token, bool begins)
{
	Notifier notifier(s);
	std::lock_guard lock(s->mutex);
	if (token == s->token)
		notifier.add(k_loading, begins ? 1 : 0);
}

const char *bgm_get_name(void *)
{
	return obs_module_text("BgmSource");
}

void *bgm_create(obs_data_t *, obs_source_t *source)
{
	auto *s = new BgmSource;
	s->source = source;
	s->decoder = std::make_unique<BgmDecoder>(
		source, [s](uint64_t token) { onStarted(s, token); },
		[s](uint64_t token, BgmDecoder::End end) { onEnded(s, token, end); },
		[s](uint64_t token, bool begins) { onLoading(s, token, begins); });
	return s;
}

void bgm_destroy(void *data)
{
	auto *s = static_cast<BgmSource *>(data);
	{
		// A song may end while the decoder is joined below: its report,
		// made stale here, starts no next song on a decoder that is going.
		std::lock_guard lock(s->mutex);
		++s->token;
	}
	// Joined before the play list goes: its reports lock the source.
	s->decoder.reset();
	delete s;
}

void bgm_set_private_data(void *data, obs_data_t *message)
{
	auto *s = static_cast<BgmSource *>(data);
	Notifier notifier(s);
	std::lock_guard lock(s->mutex);
	ensureLoadedLocked(s);
	const bool wasPlaying = playingLocked(s);
	const BgmPlayList::Effect effect = s->list.apply(message);
	saveLocked(s);
	if (effect.loop_changed)
		notifier.add(k_loop_changed, s->list.loop() ? 1 : 0);
	if (effect.mode_changed)
		notifier.add(k_mode_changed, s->list.mode());
	// The song that played left the list or was disabled: the next one
	// plays on, or nothing when none is left.
	if (effect.current_moved_on && wasPlaying)
		startCurrentLocked(s, notifier);
}

void bgm_get_private_data(void *data, obs_data_t *out)
{
	auto *s = static_cast<BgmSource *>(data);
	std::lock_guard lock(s->mutex);
	ensureLoadedLocked(s);
	s->list.answer(out);
}

void bgm_play_pause(void *data, bool pause)
{
	auto *s = static_cast<BgmSource *>(data);
	Notifier notifier(s);
	std::lock_guard lock(s->mutex);
	ensureLoadedLocked(s);
	if (pause) {
		if (playingLocked(s)) {
			s->decoder->setPaused(true);
			setState(s, OBS_MEDIA_STATE_PAUSED, notifier);
		}
		return;
	}
	if (s->state == OBS_MEDIA_STATE_PAUSED) {
		s->decoder->setPaused(false);
		setState(s, OBS_MEDIA_STATE_PLAYING, notifier);
		return;
	}
	if (playingLocked(s))
		return;
	if (!s->list.hasCurrent() && s->list.selectFirst())
		saveLocked(s);
	if (s->list.hasCurrent())
		startCurrentLocked(s, notifier);
}

void bgm_restart(void *data)
{
	auto *s = static_cast<BgmSource *>(data);
	Notifier notifier(s);
	std::lock_guard lock(s->mutex);
	ensureLoadedLocked(s);
	startCurrentLocked(s, notifier);
}

void bgm_stop(void *data)
{
	auto *s = static_cast<BgmSource *>(data);
	Notifier notifier(s);
	std::lock_guard lock(s->mutex);
	++s->token;
	s->decoder->stop();
	setState(s, OBS_MEDIA_STATE_STOPPED, notifier);
}

void move_on(void *data, bool forward)
{
	auto *s = static_cast<BgmSource *>(data);
	Notifier notifier(s);
	std::lock_guard lock(s->mutex);
	ensureLoadedLocked(s);
	if (!s->list.advance(forward, true))
		return;
	saveLocked(s);
	startCurrentLocked(s, notifier);
}

void bgm_next(void *data)
{
	move_on(data, true);
}

void bgm_previous(void *data)
{
	move_on(data, false);
}

int64_t bgm_get_duration(void *data)
{
	auto *s = static_cast<BgmSource *>(data);
	const int64_t probed = s->decoder->durationMs();
	if (probed > 0)
		return probed;
	std::lock_guard lock(s->mutex);
	ensureLoadedLocked(s);
	return static_cast<int64_t>(s->list.currentDurationSeconds()) * 1000;
}

int64_t bgm_get_time(void *data)
{
	return static_cast<BgmSource *>(data)->decoder->timeMs();
}

void bgm_set_time(void *data, int64_t ms)
{
	static_cast<BgmSource *>(data)->decoder->seek(ms);
}

void bgm_load(void *data, obs_data_t *)
{
	auto *s = static_cast<BgmSource *>(data);
	std::lock_guard lock(s->mutex);
	ensureLoadedLocked(s);
}

obs_media_state bgm_get_state(void *data)
{
	auto *s = static_cast<BgmSource *>(data);
	std::lock_guard lock(s->mutex);
	return s->state;
}

} // namespace

void register_bgm_source()
{
	obs_source_info info = {};
	info.id = "velto_bgm_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_AUDIO | OBS_SOURCE_CONTROLLABLE_MEDIA;
	info.icon_type = OBS_ICON_TYPE_AUDIO_OUTPUT;
	info.get_name = bgm_get_name;
	info.create = bgm_create;
	info.destroy = bgm_destroy;
	info.load = bgm_load;
	info.media_play_pause = bgm_play_pause;
	info.media_restart = bgm_restart;
	info.media_stop = bgm_stop;
	info.media_next = bgm_next;
	info.media_previous = bgm_previous;
	info.media_get_duration = bgm_get_duration;
	info.media_get_time = bgm_get_time;
	info.media_set_time = bgm_set_time;
	info.media_get_state = bgm_get_state;

	vto_source_info_ext ext = {};
	ext.set_private_data = bgm_set_private_data;
	ext.get_private_data = bgm_get_private_data;
	ext.host_event = [](void *) {};
	register_vto_source_info(&info, &ext);
	obs_register_source(&info);
}
