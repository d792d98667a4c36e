// The background-music source for real: songs made by ffmpeg, played by the
// engine into a recording, its messages and answers read back.

#include "plugin-modules.h"

#include <harness/engine.h>
#include <harness/ffprobe.h>
#include <harness/http-server.h>
#include <harness/process.h>
#include <harness/test-env.h>

#include <host-api/settings.h>
#include <libobs-vto/private-data.h>

#include <obs.hpp>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vto::test::waitUntil;

// "source_notify" of one source, in order.
class Notifications {
public:
	// Connect only after the engine has started, and let the object go before TearDown shuts the
	// engine down, since both ends use the engine's global signal handler.
	explicit Notifications(obs_source_t *source_) : source(source_)
	{
		signal_handler_connect(obs_get_signal_handler(), "source_notify", onNotify, this);
	}
	~Notifications() { signal_handler_disconnect(obs_get_signal_handler(), "source_notify", onNotify, this); }
	std::vector<std::pair<int, int>> all() const
	{
		// Callers get a copy made under the lock, so they can walk it while further notices
		// arrive.
		std::lock_guard lock(mutex);
		return seen;
	}
	bool has(int message, int subCode) const
	{
		std::lock_guard lock(mutex);
		for (const auto &n : seen)
			if (n.first == message && n.second == subCode)
				return true;
		return false;
	}
	void clear()
	{
		std::lock_guard lock(mutex);
		seen.clear();
	}

private:
	static void onNotify(void *param, calldata_t *data)
	{
		auto *self = static_cast<Notifications *>(param);
		// The pointer is read without the lock because it does not change after construction. Only
		// the list of notices is shared between threads.
		if (calldata_ptr(data, "source") != self->source)
			return;
		std::lock_guard lock(self->mutex);
		self->seen.emplace_back(int(calldata_int(data, "message")), int(calldata_int(data, "sub_code")));
	}
	obs_source_t *source;
	mutable std::mutex mutex;
	std::vector<std::pair<int, int>> seen;
};

// One row of the play list as the cases write it. The address and "type" (sent as "duration_type")
// together identify a song; the title is just a label to read back.
struct Song {
	std::string music;
	std::string type;
	std::string title;
};

class BgmSource : public testing::Test {
protected:
	void SetUp() override
	{
		// The order matters: the engine must run before signals are declared, video and audio must
		// be set before encoders and outputs use them, and the module must be loaded before a
		// source of its type can be created.
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// As the program does right after the engine starts.
		vto_declare_global_signals();
		ASSERT_TRUE(vto::test::resetVideo(160, 90));
		obs_audio_info oai = {48000, SPEAKERS_STEREO};
		ASSERT_TRUE(obs_reset_audio(&oai));
		// These two engine modules supply the AAC and x264 encoders and the muxer output that the
		// recording case creates by id.
		for (const char *engine : {"obs-ffmpeg", "obs-x264"})
			ASSERT_NE(vto::test::loadEngineModule(engine), nullptr) << engine;
		ASSERT_NE(vto::test::loadStudioModule("velto-bgm-source"), nullptr);
		dir = vto::test::makeTempDir("songs");
		source = obs_source_create("velto_bgm_source", "Music", nullptr, nullptr);
		ASSERT_TRUE(source);
	}
	void TearDown() override
	{
		// The output channel holds a reference of its own. Clearing it first lets the next line
		// drop the last one the fixture knows of, so that the source can go before the engine
		// shuts down.
		obs_set_output_source(0, nullptr);
		source = nullptr;
		vto::test::shutdownEngine();
	}

	// Has ffmpeg synthesise a sine tone and encode it as MP3. Any exit code but 0 gives an empty
	// path, so callers check isEmpty() before they use the song.
	QString makeSong(const QString &name, int frequency, double seconds)
	{
		const QString path = QDir(dir).filePath(name);
		const auto made =
			vto::test::runProcess("ffmpeg",
					      {"-v", "error", "-y", "-f", "lavfi", "-i",
					       QString("sine=frequency=%1:duration=%2").arg(frequency).arg(seconds),
					       "-c:a", "libmp3lame", "-metadata", "title=" + name, path},
					      30s);
		return made.exitCode == 0 ? path : QString();
	}

	// Builds the fields that both an inserted row and a "bgm_play" message carry. "duration" is
	// the fixed text "1" whatever the real length, so no case may rely on it.
	static OBSDataAutoRelease row(const Song &song)
	{
		OBSDataAutoRelease r = obs_data_create();
		obs_data_set_string(r, "title", song.title.c_str());
		obs_data_set_string(r, "music", song.music.c_str());
		obs_data_set_string(r, "duration_type", song.type.c_str());
		obs_data_set_string(r, "duration", "1");
		obs_data_set_bool(r, "is_local_file", true);
		return r;
	}

	void send(obs_data_t *message) { vto_source_set_private_data(source, message); }
	// Sets the method, lets the caller add its own fields, then sends. The filler runs before this
	// returns, so lambdas may capture the caller's locals by reference.
	void sendMethod(const char *method, const std::function<void(obs_data_t *)> &fill = {})
	{
		OBSDataAutoRelease message = obs_data_create();
		obs_data_set_string(message, "method", method);
		if (fill)
			fill(message);
		send(message);
	}

	// Sends the songs as the dock does: one message, last song first.
	void insert(const std::vector<Song> &songs)
	{
		OBSDataArrayAutoRelease list = obs_data_array_create();
		// Walks backwards so the source's list ends up in the order written by the case: {a, b, c}
		// is sent as c, b, a and reads back as a, b, c.
		for (auto it = songs.rbegin(); it != songs.rend(); ++it) {
			OBSDataAutoRelease r = row(*it);
			obs_data_array_push_back(list, r);
		}
		sendMethod("bgm_insert_playlist", [&](obs_data_t *m) { obs_data_set_array(m, "play list", list); });
	}

	// Takes two steps: "bgm_play" makes the song current and the restart then plays it. Cases that
	// only need a current song send the message without the restart.
	void playSong(const Song &song)
	{
		OBSDataAutoRelease message = row(song);
		obs_data_set_string(message, "method", "bgm_play");
		send(message);
		obs_source_media_restart(source);
	}

	// "music" of each row with its "is_disable" ("!" marks a disabled row).
	std::vector<std::string> rows()
	{
		OBSDataAutoRelease state = obs_data_create();
		// A request without a "method" is answered with the whole state, play list and mode flags
		// included, written into the same object.
		vto_source_get_private_data(source, state);
		OBSDataArrayAutoRelease list = obs_data_get_array(state, "play list");
		std::vector<std::string> out;
		for (size_t i = 0; i < obs_data_array_count(list); ++i) {
			OBSDataAutoRelease r = obs_data_array_item(list, i);
			out.push_back(std::string(obs_data_get_bool(r, "is_disable") ? "!" : "") +
				      obs_data_get_string(r, "title"));
		}
		return out;
	}

	// The request object also receives the answer. With no current song the title reads as an
	// empty string, which the case about the list's end relies on.
	std::string currentTitle()
	{
		OBSDataAutoRelease request = obs_data_create();
		obs_data_set_string(request, "method", "get_current_url");
		vto_source_get_private_data(source, request);
		return obs_data_get_string(request, "title");
	}

	// Polls the state, so it suits states that last. A state that passes quickly can slip between
	// two polls; the order of such states is checked through the notices instead.
	bool waitState(obs_media_state state, std::chrono::milliseconds bound = 10s)
	{
		return waitUntil([&] { return obs_source_media_get_state(source) == state; }, bound);
	}

	QString dir;
	OBSSourceAutoRelease source;
};

// The loudest sample of the file's audio, in dB, from ffmpeg's own meter.
double maxVolume(const QString &path)
{
	// The volumedetect filter prints its result to stderr at info level, hence "-v info" here and
	// run.err below. The null muxer decodes the file without writing one.
	const auto run = vto::test::runProcess(
		"ffmpeg", {"-v", "info", "-i", path, "-af", "volumedetect", "-f", "null", "-"}, 30s);
	const QRegularExpression volume("max_volume: (-?[0-9.]+|-inf) dB");
	const auto match = volume.match(QString::fromUtf8(run.err));
	// A failed run, a file without audio and pure digital silence all give -1000, far below any
	// threshold, so a "louder than" check fails instead of passing by accident.
	if (!match.hasMatch() || match.captured(1) == "-inf")
		return -1000.0;
	return match.captured(1).toDouble();
}

TEST_F(BgmSource, MessagesChangeTheListInOrderAndItReadsBack)
{
	insert({{"/m/a.mp3", "0", "a"}, {"/m/b.mp3", "0", "b"}, {"/m/c.mp3", "0", "c"}});
	ASSERT_EQ(rows(), (std::vector<std::string>{"a", "b", "c"}));
	// The same address with another cut is another song; the same song is not added twice.
	insert({{"/m/a.mp3", "3", "a-full"}, {"/m/a.mp3", "0", "a-again"}, {"", "0", "no song"}});
	// Sent in reverse, the row without an address is dropped, the second "/m/a.mp3" with type "0"
	// is dropped as a duplicate and the old title "a" stays, and the one with type "3" goes to the
	// top.
	EXPECT_EQ(rows(), (std::vector<std::string>{"a-full", "a", "b", "c"}));

	// The steps share one list and run in order, so each expected list starts from the result of
	// the step before. Adding or moving a step changes what the later ones must expect.
	struct Step {
		const char *name;
		std::function<void()> send;
		std::vector<std::string> expected;
	};
	const Step steps[] = {
		{"remove",
		 [&] {
			 sendMethod("bgm_remove", [](obs_data_t *m) {
				 obs_data_set_string(m, "remove_url", "/m/a.mp3");
				 obs_data_set_string(m, "duration_type", "3");
			 });
		 },
		 {"a", "b", "c"}},
		{"remove of an unknown song",
		 [&] {
			 // The address is in the list, but with type "0" and not "2". A removal needs both to
			 // match, so nothing goes.
			 sendMethod("bgm_remove", [](obs_data_t *m) {
				 obs_data_set_string(m, "remove_url", "/m/b.mp3");
				 obs_data_set_string(m, "duration_type", "2");
			 });
		 },
		 {"a", "b", "c"}},
		{"disable",
		 [&] {
			 sendMethod("bgm_disable", [](obs_data_t *m) {
				 obs_data_set_string(m, "music", "/m/b.mp3");
				 obs_data_set_string(m, "duration_type", "0");
				 obs_data_set_bool(m, "goto_next_songs", false);
			 });
		 },
		 {"a", "!b", "c"}},
		{"move the first to the end",
		 [&] {
			 // The destination counts in the list as it is after the move: taking index 0 out of
			 // {a, !b, c} and putting it at index 2 gives {!b, c, a}. The disabled mark travels
			 // with its row.
			 sendMethod("bgm_row_changed", [](obs_data_t *m) {
				 obs_data_set_int(m, "src_index", 0);
				 obs_data_set_int(m, "dest_index", 2);
			 });
		 },
		 {"!b", "c", "a"}},
		{"move outside the list",
		 [&] {
			 // Three rows have the indices 0 to 2, so 3 is the first one outside, and the move
			 // must leave the list as it was.
			 sendMethod("bgm_row_changed", [](obs_data_t *m) {
				 obs_data_set_int(m, "src_index", 0);
				 obs_data_set_int(m, "dest_index", 3);
			 });
		 },
		 {"!b", "c", "a"}},
		{"enable",
		 [&] {
			 // Enabling takes an array of address and type pairs under "urls", while disabling
			 // names one song in the message itself.
			 OBSDataArrayAutoRelease urls = obs_data_array_create();
			 OBSDataAutoRelease url = obs_data_create();
			 obs_data_set_string(url, "music", "/m/b.mp3");
			 obs_data_set_string(url, "duration_type", "0");
			 obs_data_array_push_back(urls, url);
			 sendMethod("bgm_enable", [&](obs_data_t *m) { obs_data_set_array(m, "urls", urls); });
		 },
		 {"b", "c", "a"}},
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.name);
		step.send();
		EXPECT_EQ(rows(), step.expected);
	}

	// Disabling the current song with "goto_next_songs" makes the next one current.
	OBSDataAutoRelease play = row({"/m/c.mp3", "0", "c"});
	obs_data_set_string(play, "method", "bgm_play");
	send(play);
	EXPECT_EQ(currentTitle(), "c");
	sendMethod("bgm_disable", [](obs_data_t *m) {
		obs_data_set_string(m, "music", "/m/c.mp3");
		obs_data_set_string(m, "duration_type", "0");
		obs_data_set_bool(m, "goto_next_songs", true);
	});
	// The list is now {b, c, a}, so the song after "c" is "a".
	EXPECT_EQ(currentTitle(), "a");
	OBSDataAutoRelease select = obs_data_create();
	obs_data_set_string(select, "method", "get_select_url");
	vto_source_get_private_data(source, select);
	EXPECT_STREQ(obs_data_get_string(select, "music"), "/m/a.mp3");
	EXPECT_STREQ(obs_data_get_string(select, "duration_type"), "0");

	// An empty "bgm_play" leaves no current song.
	OBSDataAutoRelease none = obs_data_create();
	obs_data_set_string(none, "method", "bgm_play");
	send(none);
	OBSDataAutoRelease current = obs_data_create();
	obs_data_set_string(current, "method", "get_current_url");
	vto_source_get_private_data(source, current);
	// Reading a string gives "" for an absent key too. This check tells the two apart: the source
	// must have written "music" itself, as an empty text.
	EXPECT_TRUE(obs_data_has_user_value(current, "music"));
	EXPECT_STREQ(obs_data_get_string(current, "music"), "");
}

TEST_F(BgmSource, LoopAndModeAreStoredAndAnnounced)
{
	Notifications notes(source);
	struct Case {
		const char *method;
		bool loop, inOrder, random;
		std::pair<int, int> note;
	};
	// For message 23 the sub code is the loop flag, 1 or 0. For message 24 it is 2 for random, 1
	// for in order and 0 when neither flag is set: {true, false, true} gives {24, 2}.
	const Case cases[] = {
		{"bgm_loop", true, true, false, {23, 1}},       {"bgm_play_mode", true, false, true, {24, 2}},
		{"bgm_play_mode", true, false, false, {24, 0}}, {"bgm_loop", false, false, false, {23, 0}},
		{"bgm_play_mode", false, true, false, {24, 1}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.note.second));
		// Cleared for each case so that the comparison below demands exactly one notice, the one
		// this message causes. It is read without waiting, so it must be raised before the send
		// returns.
		notes.clear();
		sendMethod(c.method, [&](obs_data_t *m) {
			obs_data_set_bool(m, "is_loop", c.loop);
			obs_data_set_bool(m, "play in order", c.inOrder);
			obs_data_set_bool(m, "random play", c.random);
		});
		// The flags are read from the source's private settings, the store that is saved with the
		// source, and not from its answer to a request.
		OBSDataAutoRelease stored = obs_source_get_private_settings(source);
		EXPECT_EQ(obs_data_get_bool(stored, "is_loop"), c.loop);
		EXPECT_EQ(obs_data_get_bool(stored, "play in order"), c.inOrder);
		EXPECT_EQ(obs_data_get_bool(stored, "random play"), c.random);
		EXPECT_EQ(notes.all(), (std::vector<std::pair<int, int>>{c.note}));
	}
}

TEST_F(BgmSource, TheListSurvivesASaveAndLoadOfTheCollection)
{
	insert({{"/m/a.mp3", "0", "a"}, {"/m/b.mp3", "3", "b"}});
	sendMethod("bgm_loop", [](obs_data_t *m) { obs_data_set_bool(m, "is_loop", true); });
	OBSDataAutoRelease play = row({"/m/b.mp3", "3", "b"});
	obs_data_set_string(play, "method", "bgm_play");
	send(play);
	OBSDataAutoRelease saved = obs_save_source(source);
	// Lets the first source go before the saved data is loaded, so what is read back comes from
	// the save and not from the old object.
	source = nullptr;

	// The engine may still be destroying the released source on its own thread, so the loaded one
	// gets a name that cannot clash with it.
	obs_data_set_string(saved, "name", "Music again");
	OBSSourceAutoRelease loaded = obs_load_source(saved);
	ASSERT_TRUE(loaded);
	// Both smart pointers release what they hold, so the fixture needs a second reference.
	// Assigning the loaded pointer directly would release one reference twice.
	source = obs_source_get_ref(loaded);
	EXPECT_EQ(rows(), (std::vector<std::string>{"a", "b"}));
	EXPECT_EQ(currentTitle(), "b");
	OBSDataAutoRelease state = obs_data_create();
	vto_source_get_private_data(source, state);
	EXPECT_TRUE(obs_data_get_bool(state, "is_loop"));
	// No message in this case set a play mode, so in order without random is what the source falls
	// back to.
	EXPECT_TRUE(obs_data_get_bool(state, "play in order"));
	EXPECT_FALSE(obs_data_get_bool(state, "random play"));
}

TEST_F(BgmSource, SongsPlayIntoARecordingAndSwitchOnPlay)
{
	// Six seconds outlast the one-second waits below and put the duration safely above the 5000 ms
	// that is checked.
	const QString low = makeSong("low.mp3", 220, 6), mid = makeSong("mid.mp3", 440, 6),
		      high = makeSong("high.mp3", 880, 6);
	ASSERT_FALSE(low.isEmpty() || mid.isEmpty() || high.isEmpty());
	const Song songs[] = {
		{low.toStdString(), "0", "low"}, {mid.toStdString(), "0", "mid"}, {high.toStdString(), "0", "high"}};
	insert({songs[0], songs[1], songs[2]});
	// A source on an output channel is active and its audio is mixed into what the encoders get.
	// Without this the recording would hold no music.
	obs_set_output_source(0, source);
	Notifications notes(source);

	playSong(songs[0]);
	ASSERT_TRUE(waitState(OBS_MEDIA_STATE_PLAYING));
	// Message 22 carries the media state as its sub code.
	EXPECT_TRUE(notes.has(22, OBS_MEDIA_STATE_PLAYING));
	EXPECT_EQ(currentTitle(), "low");

	OBSEncoderAutoRelease aac = obs_audio_encoder_create("ffmpeg_aac", "aac", nullptr, 0, nullptr);
	ASSERT_TRUE(aac);
	obs_encoder_set_audio(aac, obs_get_audio());
	OBSDataAutoRelease x264Settings = obs_data_create();
	// The picture does not matter here, so the fastest preset keeps the load on the test machine
	// low.
	obs_data_set_string(x264Settings, "preset", "ultrafast");
	OBSEncoderAutoRelease x264 = obs_video_encoder_create("obs_x264", "video", x264Settings, nullptr);
	ASSERT_TRUE(x264);
	obs_encoder_set_video(x264, obs_get_video());
	const QString path = QDir(dir).filePath("recording.mkv");
	OBSDataAutoRelease outSettings = obs_data_create();
	obs_data_set_string(outSettings, "path", path.toUtf8().constData());
	OBSOutputAutoRelease output = obs_output_create("ffmpeg_muxer", "recording", outSettings, nullptr);
	obs_output_set_video_encoder(output, x264);
	obs_output_set_audio_encoder(output, aac, 0);
	ASSERT_TRUE(obs_output_start(output));

	// Media times are in milliseconds. The first song must pass 1000 before the switch, or a
	// position below 1000 afterwards would not prove that the new song began at its start.
	ASSERT_TRUE(waitUntil([&] { return obs_source_media_get_time(source) > 1000; }, 10s));
	playSong(songs[2]);
	ASSERT_TRUE(waitUntil([&] { return currentTitle() == "high"; }, 5s));
	ASSERT_TRUE(waitState(OBS_MEDIA_STATE_PLAYING));
	const int64_t afterSwitch = obs_source_media_get_time(source);
	EXPECT_LT(afterSwitch, 1000) << "the new song starts from its beginning";
	ASSERT_TRUE(waitUntil([&] { return obs_source_media_get_time(source) > 1000; }, 10s));
	EXPECT_GT(obs_source_media_get_duration(source), 5000);

	obs_output_stop(output);
	// Stopping only asks the output to finish. The file has to be closed before ffprobe and ffmpeg
	// read it, so wait until the output is inactive.
	ASSERT_TRUE(waitUntil([&] { return !obs_output_active(output); }, 15s));
	const auto probe = vto::test::ffprobe(path);
	ASSERT_TRUE(probe.has_value());
	const vto::test::ProbedStream *audio = probe->firstOf("audio");
	ASSERT_NE(audio, nullptr);
	EXPECT_EQ(audio->codec, "aac");
	// ffmpeg's sine is at -18 dBFS; silence reads about -91.
	EXPECT_GT(maxVolume(path), -30.0) << "the recording is silent";
}

TEST_F(BgmSource, SongsFollowEachOtherAndTheListEnds)
{
	// Half-second songs let the whole list play out well within the wait.
	const QString first = makeSong("first.mp3", 330, 0.5), second = makeSong("second.mp3", 660, 0.5);
	ASSERT_FALSE(first.isEmpty() || second.isEmpty());
	insert({{first.toStdString(), "0", "first"}, {second.toStdString(), "0", "second"}});
	obs_set_output_source(0, source);
	Notifications notes(source);
	// The flag means pause, so false is play. With nothing playing yet, it starts the list from
	// its first song.
	obs_source_media_play_pause(source, false);
	ASSERT_TRUE(waitState(OBS_MEDIA_STATE_ENDED, 10s));
	EXPECT_EQ(currentTitle(), "") << "nothing follows the last song";
	// Other kinds of message may be noted as well, so only the sub codes of message 22 are
	// compared.
	std::vector<int> states;
	for (const auto &[message, subCode] : notes.all())
		if (message == 22)
			states.push_back(subCode);
	// Both songs must pass through opening, playing and ended in that order, with no third
	// opening, since the list does not loop.
	EXPECT_EQ(states, (std::vector<int>{OBS_MEDIA_STATE_OPENING, OBS_MEDIA_STATE_PLAYING, OBS_MEDIA_STATE_ENDED,
					    OBS_MEDIA_STATE_OPENING, OBS_MEDIA_STATE_PLAYING, OBS_MEDIA_STATE_ENDED}));
}

TEST_F(BgmSource, PauseSeekAndSkipActOnThePlayingSong)
{
	// Eight seconds leave about three to play after the seek to 5000, so the song does not end in
	// the middle of the checks.
	const QString a = makeSong("a.mp3", 300, 8), b = makeSong("b.mp3", 500, 8), c = makeSong("c.mp3", 700, 8);
	ASSERT_FALSE(a.isEmpty() || b.isEmpty() || c.isEmpty());
	insert({{a.toStdString(), "0", "a"}, {b.toStdString(), "0", "b"}, {c.toStdString(), "0", "c"}});
	obs_set_output_source(0, source);
	obs_source_media_play_pause(source, false);
	ASSERT_TRUE(waitState(OBS_MEDIA_STATE_PLAYING));
	EXPECT_EQ(currentTitle(), "a") << "play starts the first song";

	obs_source_media_play_pause(source, true);
	EXPECT_EQ(obs_source_media_get_state(source), OBS_MEDIA_STATE_PAUSED);
	const int64_t pausedAt = obs_source_media_get_time(source);
	// The wait is expected to time out. A song that went on playing would advance about 600 ms in
	// this time, well past the 300 ms of leeway.
	EXPECT_FALSE(waitUntil([&] { return obs_source_media_get_time(source) > pausedAt + 300; }, 600ms))
		<< "a paused song stands still";
	obs_source_media_play_pause(source, false);
	EXPECT_EQ(obs_source_media_get_state(source), OBS_MEDIA_STATE_PLAYING);

	obs_source_media_set_time(source, 5000);
	EXPECT_TRUE(waitUntil([&] { return obs_source_media_get_time(source) >= 5000; }, 5s));

	struct Step {
		void (*move)(obs_source_t *);
		const char *title;
	};
	// The titles follow from where the last step stopped: a, b, c, then past the end to a, and
	// back over the top to c.
	const Step steps[] = {
		{obs_source_media_next, "b"},
		{obs_source_media_next, "c"},
		{obs_source_media_next, "a"}, // around to the top
		{obs_source_media_previous, "c"},
	};
	for (const Step &step : steps) {
		step.move(source);
		EXPECT_EQ(currentTitle(), step.title);
	}
	EXPECT_TRUE(waitState(OBS_MEDIA_STATE_PLAYING));
	obs_source_media_stop(source);
	EXPECT_EQ(obs_source_media_get_state(source), OBS_MEDIA_STATE_STOPPED);
}

TEST_F(BgmSource, ASongOverLocalHttpPlaysAndOtherProtocolsAreRefused)
{
	const QString song = makeSong("net.mp3", 440, 3);
	ASSERT_FALSE(song.isEmpty());
	QFile file(song);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	// The whole song is read into memory and captured by value below, so the route's handler
	// depends on neither the file nor a local variable.
	const QByteArray bytes = file.readAll();
	vto::test::LocalHttpServer server;
	ASSERT_GT(server.start(), 0);
	server.route("/net.mp3",
		     [bytes](const QHttpServerRequest &) { return QHttpServerResponse("audio/mpeg", bytes); });
	const std::string url = (server.baseUrl() + "/net.mp3").toStdString();
	// "concat:" is an ffmpeg protocol that joins inputs. Both parts name a song that exists, so
	// the error expected below cannot come from an absent file.
	const std::string concat = "concat:" + song.toStdString() + "|" + song.toStdString();
	insert({{url, "3", "net"}, {concat, "3", "concat"}});
	obs_set_output_source(0, source);

	playSong({url, "3", "net"});
	ASSERT_TRUE(waitState(OBS_MEDIA_STATE_PLAYING));
	// Playing alone could not show where the song came from; a request seen by the server does.
	EXPECT_FALSE(server.requests().isEmpty());
	ASSERT_TRUE(waitUntil([&] { return obs_source_media_get_time(source) > 500; }, 10s));

	playSong({concat, "3", "concat"});
	EXPECT_TRUE(waitState(OBS_MEDIA_STATE_ERROR));
}

// A library song plays from the back end; the list was saved in a run whose
// back end had another address, which the settings of this run name.
TEST_F(BgmSource, ASavedSongOfTheBackEndsFormerAddressPlaysFromItsCurrentOne)
{
	const QString song = makeSong("library.mp3", 440, 3);
	ASSERT_FALSE(song.isEmpty());
	QFile file(song);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const QByteArray bytes = file.readAll();
	vto::test::LocalHttpServer server;
	ASSERT_GT(server.start(), 0);
	server.route("/content/music/library.mp3",
		     [bytes](const QHttpServerRequest &) { return QHttpServerResponse("audio/mpeg", bytes); });
	vto::test::RefusingPort former;
	// This address stands for the back end of the earlier run. The song's route exists only on the
	// other server, so it cannot be fetched from here.
	ASSERT_GT(former.port(), 0);
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settings, "[backend]\nbase_url=" + server.baseUrl().toUtf8() +
							   "\nformer_base_urls=" + former.url().toUtf8() + "\n"));
	// The settings file is chosen for the whole process, so the guard sets it back when the case
	// ends, even if an ASSERT returns early.
	vto::settings::useFile(settings);
	const auto restore = qScopeGuard([] { vto::settings::useFile({}); });

	const std::string saved = (former.url() + "/content/music/library.mp3").toStdString();
	// The row is put in under the former address, then saved and loaded, because the load is where
	// the address is expected to change.
	insert({{saved, "3", "library"}});
	OBSDataAutoRelease collection = obs_save_source(source);
	source = nullptr;
	OBSSourceAutoRelease loaded = obs_load_source(collection);
	ASSERT_TRUE(loaded);
	source = obs_source_get_ref(loaded);
	OBSDataAutoRelease state = obs_data_create();
	vto_source_get_private_data(source, state);
	OBSDataArrayAutoRelease list = obs_data_get_array(state, "play list");
	ASSERT_EQ(obs_data_array_count(list), 1u);
	OBSDataAutoRelease kept = obs_data_array_item(list, 0);
	// Only the base is exchanged; the path "/content/music/library.mp3" stays the same.
	const std::string current = (server.baseUrl() + "/content/music/library.mp3").toStdString();
	EXPECT_EQ(obs_data_get_string(kept, "music"), current);

	obs_set_output_source(0, source);
	// Asks for the song by its new address and the same type "3", so it matches the row that was
	// loaded.
	playSong({current, "3", "library"});
	ASSERT_TRUE(waitState(OBS_MEDIA_STATE_PLAYING));
	EXPECT_FALSE(server.requests().isEmpty());
}

} // namespace
