// The dock follows what the studio's music source does: row states from its
// media-state and loading notifications, songs that end, fail or never load,
// and probes that stay off the UI thread and open only what a song may be.

#include "bgm-dock-fixture.hpp"

#include "locale.hpp"
#include "log/action-log.hpp"
#include "music/VTOBgmClock.h"
#include "music/VTOBgmItemViewModel.h"
#include "music/VTOBgmPlayListRow.h"

#include <libobs-vto/media-open.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bgm_states_test {

using bgm_dock_test::drain;
using bgm_dock_test::MediaLog;
using bgm_dock_test::SentMessages;

// Listens on the loopback and never answers: every request hangs there.
class SilentServer {
public:
	// The kernel completes TCP handshakes from the listen backlog even though accept() is not
	// called, so a client connects, sends its request and then waits for bytes that do not come.
	SilentServer()
	{
		fd = ::socket(AF_INET, SOCK_STREAM, 0);
		// The address is zeroed, so its port is 0 and the kernel picks a free one; no fixed port
		// can clash with another process.
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
		::listen(fd, 8);
		// getsockname() reads back the port that was picked, in network byte order, and ntohs()
		// turns it into the number url() prints.
		socklen_t length = sizeof(address);
		::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
		port = ntohs(address.sin_port);
	}
	// Closing the listener also drops the connections still waiting in its backlog, so a request
	// that hangs here ends at the latest with the server object.
	~SilentServer() { ::close(fd); }
	QString url(const char *path) const { return QString("http://127.0.0.1:%1/%2").arg(port).arg(path); }

private:
	int fd = -1;
	int port = 0;
};

// The address is stored under duration type 0, the same type the row names as its current cut. The
// local mark is taken as given and not derived from the address, so a test can mark an http
// address as a local file.
VTOBgmItemData song(const QString &url, bool local, const QString &title)
{
	VTOBgmItemData s;
	s.title = title;
	s.duration_type = 0;
	s.setUrl(url, 0);
	s.is_local_file = local;
	return s;
}

// Each test starts with the dock showing a source named "Music" whose list is still empty. The
// clock scale, the media time-out and the recording hooks are global, so TearDown has to put them
// back for the tests that follow.
class BgmStates : public bgm_dock_test::BgmDock {
protected:
	void SetUp() override
	{
		BgmDock::SetUp();
		// A failed ASSERT in the base SetUp returns from that function only; without this check
		// the lines below would go on with a scene or dock that may not exist.
		if (HasFatalFailure())
			return;
		// At 0.1 ten dock seconds last one real second, which keeps the load time-out test short.
		vto::bgm::Clock::SetScale(0.1);
		// This limit is in real milliseconds and is not scaled. Three seconds lie well above the
		// one real second of the dock's scaled load limit, so the two can be told apart.
		vto::media::set_timeout_ms(3000);
		dir = vto::test::makeTempDir("songs");
		item = addMusic(scene, "Music");
		drain();
		view->SelectCurrentSource();
		ASSERT_EQ(view->CurrentSourceName(), "Music");
		// The lookup returns a new reference, which the auto-release member gives back when it is
		// reassigned or destroyed.
		source = obs_get_source_by_name("Music");
	}
	void TearDown() override
	{
		// The hooks go before the sources are stopped, so the stops below are not recorded and no
		// recorder stays installed for the next test.
		SentMessages::remove();
		MediaLog::remove();
		vto::bgm::Clock::SetScale(1.0);
		vto::media::set_timeout_ms(0);
		// Either pointer may be null: source when SetUp returned early, otherSource in the tests
		// that make no second source.
		for (obs_source_t *s : {source.Get(), otherSource.Get()})
			if (s)
				obs_source_media_stop(s);
		// The references are dropped before the base fixture tears down, so this fixture does not
		// keep a source alive past it.
		source = nullptr;
		otherSource = nullptr;
		BgmDock::TearDown();
	}
	// Renders a sine tone of the given length to an mp3 in the test's own directory. An empty
	// string means ffmpeg failed, so callers assert on it before using the path.
	QString makeSong(const QString &name, double seconds)
	{
		const QString path = QDir(dir).filePath(name);
		const auto made = vto::test::runProcess("ffmpeg",
							{"-v", "error", "-y", "-f", "lavfi", "-i",
							 QString("sine=frequency=440:duration=%1").arg(seconds), "-c:a",
							 "libmp3lame", path},
							30s);
		return made.exitCode == 0 ? path : QString();
	}
	// The songs become the dock's list, in this order.
	void list(const QList<VTOBgmItemData> &songs) { view->OnAddCachePlayList(songs); }
	// Emits the signal of a double click on that row, so the dock takes the same path as for a
	// user. The row must already be in the list.
	void play(int row) { emit view->PlayList()->MouseDoublePressedSignal(view->PlayList()->GetIndex(row)); }
	// Reads the status from the list's model, which is what the row displays, and not from the
	// source; a test thereby sees whether a notification got as far as the row.
	MediaStatus status(int row)
	{
		return view->PlayList()->GetIndex(row).data(VTOBgmItemViewModel::MediaStatusRole).value<MediaStatus>();
	}
	// Every poll drains before it looks at the condition, because the condition often depends on
	// work that is still queued for this thread.
	bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds bound = 10s)
	{
		return vto::test::waitUntil(
			[&] {
				drain();
				return done();
			},
			bound);
	}
	bool waitState(obs_media_state state)
	{
		return waitFor([&] { return obs_source_media_get_state(source) == state; });
	}
	// Raises the global source_notify signal as if the source had sent it. Handlers run inside the
	// signal call and the call data holds a plain pointer, so the caller must keep its reference
	// to the source until this returns.
	void notify(obs_source_t *from, int message, int subCode)
	{
		calldata_t data;
		calldata_init(&data);
		calldata_set_ptr(&data, "source", from);
		calldata_set_int(&data, "message", message);
		calldata_set_int(&data, "sub_code", subCode);
		signal_handler_signal(obs_get_signal_handler(), "source_notify", &data);
		calldata_free(&data);
	}

	QString dir;
	obs_sceneitem_t *item = nullptr;
	OBSSourceAutoRelease source;
	OBSSourceAutoRelease otherSource;
};

TEST_F(BgmStates, TheCurrentRowFollowsTheSourcesStates)
{
	// Twenty seconds is far longer than the steps normally take together, so neither song ends and
	// changes the rows by itself.
	const QString a = makeSong("a.mp3", 20), b = makeSong("b.mp3", 20);
	ASSERT_FALSE(a.isEmpty() || b.isEmpty());
	list({song(a, true, "A"), song(b, true, "B")});
	struct Step {
		const char *name;
		std::function<void()> act;
		MediaStatus first;
		MediaStatus second;
	};
	// The steps build on one another and cannot be reordered: "resumed" needs the pause before it,
	// and the loading pair needs row 1 to be playing. For example, sub-code 1 takes the rows from
	// Normal, Playing to Normal, Loading, and sub-code 0 takes them back.
	const Step steps[] = {
		{"before any song", [] {}, MediaStatus::Normal, MediaStatus::Normal},
		{"playing", [&] { play(1); }, MediaStatus::Normal, MediaStatus::Playing},
		{"paused", [&] { obs_source_media_play_pause(source, true); }, MediaStatus::Normal,
		 MediaStatus::Paused},
		{"resumed", [&] { obs_source_media_play_pause(source, false); }, MediaStatus::Normal,
		 MediaStatus::Playing},
		// The source reports it is fetching the song.
		{"loading", [&] { notify(source, 30, 1); }, MediaStatus::Normal, MediaStatus::Loading},
		{"loaded", [&] { notify(source, 30, 0); }, MediaStatus::Normal, MediaStatus::Playing},
		{"the other one plays", [&] { play(0); }, MediaStatus::Playing, MediaStatus::Normal},
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.name);
		step.act();
		// Both rows must match in the same poll. When row 0 starts in the last step, it is not
		// enough that it shows Playing; row 1 must also have lost its mark.
		EXPECT_TRUE(waitFor([&] { return status(0) == step.first && status(1) == step.second; }, 5s))
			<< int(status(0)) << " " << int(status(1));
	}
}

TEST_F(BgmStates, ResumingAPausedSongRefreshesNothing)
{
	const QString a = makeSong("a.mp3", 20);
	ASSERT_FALSE(a.isEmpty());
	list({song(a, true, "A")});
	play(0);
	ASSERT_TRUE(waitState(OBS_MEDIA_STATE_PLAYING));
	drain();
	auto *slider = view->findChild<QSlider *>("playingSlider");
	// The states are handed to the dock directly while the real source keeps playing, so the
	// outcome depends only on the order in which states are reported.
	view->OnMediaStateChanged("Music", OBS_MEDIA_STATE_PAUSED);
	// 300 is a marker value: it survives if the dock leaves the slider alone and becomes 0 if the
	// dock starts the song's display again. The test runs no events between these calls, so a
	// progress update is not given the chance to move it.
	slider->setValue(300);
	view->OnMediaStateChanged("Music", OBS_MEDIA_STATE_PLAYING);
	EXPECT_EQ(slider->value(), 300) << "the same song only resumed";
	// Playing after opening is a song begun: the labels and slider start again.
	view->OnMediaStateChanged("Music", OBS_MEDIA_STATE_OPENING);
	slider->setValue(300);
	view->OnMediaStateChanged("Music", OBS_MEDIA_STATE_PLAYING);
	EXPECT_EQ(slider->value(), 0);
}

TEST_F(BgmStates, APlayedSongIsLogged)
{
	// The pending records are shared by the whole process, so leftovers of an earlier test could
	// satisfy the search below; they are cleared again at the end for the same reason.
	reset_action_logs_for_tests();
	const QString a = makeSong("logged.mp3", 5);
	ASSERT_FALSE(a.isEmpty());
	list({song(a, true, "Logged Song")});
	play(0);
	ASSERT_TRUE(waitState(OBS_MEDIA_STATE_PLAYING));
	EXPECT_TRUE(waitFor([&] {
		// All four texts have to be in one record; matches spread over several records do not
		// count. Returning false makes waitFor() poll again, as the record may come later than the
		// playing state.
		for (const QString &record : pending_action_logs_for_tests())
			if (record.contains("\"play\"") && record.contains("veltoMusic") &&
			    record.contains("\"played\"") && record.contains("Logged Song"))
				return true;
		return false;
	}));
	reset_action_logs_for_tests();
}

TEST_F(BgmStates, ASongThatNeverLoadsTimesOutIsDisabledAndTheNextPlays)
{
	SilentServer server;
	const QString next = makeSong("next.mp3", 20);
	ASSERT_FALSE(next.isEmpty());
	list({song(server.url("slow.mp3"), false, "Slow Song"), song(next, true, "Next")});
	// Recording and the toast spy start before the song does, so nothing sent early is missed.
	SentMessages::install();
	QSignalSpy toasts(view, &VTOBackgroundMusicView::ToastShown);
	QElapsedTimer clock;
	// Started before play(), so the measured time can only be longer than the dock's own wait and
	// the lower bound below stays valid.
	clock.start();
	play(0);
	ASSERT_TRUE(waitFor([&] { return status(0) == MediaStatus::Loading; }, 3s));
	ASSERT_TRUE(waitFor([&] { return !SentMessages::of("bgm_disable").empty(); }, 5s));
	// Ten seconds at scale 0.1 are 1000 real milliseconds; the bound of 900 leaves some room for
	// timer inaccuracy, yet still fails if the song is given up at once.
	EXPECT_GE(clock.elapsed(), 900) << "ten scaled seconds";
	const auto disable = SentMessages::of("bgm_disable")[0];
	// The message identifies the song by its address, not by its row or title.
	EXPECT_EQ(QString(obs_data_get_string(disable->data, "music")), server.url("slow.mp3"));
	EXPECT_TRUE(obs_data_get_bool(disable->data, "goto_next_songs"));
	ASSERT_GE(toasts.count(), 1);
	EXPECT_EQ(toasts.at(0).at(0).toString(), lookup_text("Bgm.Songs.Invalid.Toast").arg("Slow Song"));
	// The test does not start row 1 itself. The move comes from the goto_next_songs flag that the
	// disable message carries.
	EXPECT_TRUE(waitFor([&] { return status(1) == MediaStatus::Playing; })) << "the source moved on";
	// Checked after the next song plays, so it also shows that the change of row does not wipe the
	// Invalid mark.
	EXPECT_EQ(status(0), MediaStatus::Invalid);
}

TEST_F(BgmStates, AtItsEndALocalSongIsSkippedByTheDockOrDisabledWhenGone)
{
	const QString first = makeSong("first.mp3", 20);
	ASSERT_FALSE(first.isEmpty());
	struct Case {
		const char *name;
		bool deleteIt;
	};
	for (const Case c : {Case{"still there", false}, Case{"deleted", true}}) {
		SCOPED_TRACE(c.name);
		// The flag is formatted as a number, giving last-0.mp3 and last-1.mp3, so the two cases do
		// not share a file. Half a second of sound makes the end come quickly.
		const QString last = makeSong(QString("last-%1.mp3").arg(c.deleteIt), 0.5);
		ASSERT_FALSE(last.isEmpty());
		view->PlayList()->Clear();
		list({song(first, true, "First"), song(last, true, "Last")});
		// With true the recorded calls still take effect: the restart noted below really starts
		// the song.
		MediaLog::install(true);
		SentMessages::install();
		// The last row: in order without looping the source stops there.
		OBSDataAutoRelease mode = obs_data_create();
		obs_data_set_string(mode, "method", "bgm_loop");
		obs_data_set_bool(mode, "is_loop", false);
		vto_source_set_private_data(source, mode);
		play(1);
		ASSERT_TRUE(waitState(OBS_MEDIA_STATE_PLAYING));
		// Starting a row costs exactly one restart. The log is then cleared, so what it holds
		// later was caused by the end of the song.
		ASSERT_EQ(MediaLog::calls, std::vector<std::string>{"restart"});
		MediaLog::calls.clear();
		if (c.deleteIt) {
			// The song is already playing here. On POSIX systems a reader that has the file open
			// can go on after the removal, so the song still reaches its end and the dock finds
			// the file missing only then.
			ASSERT_TRUE(QFile::remove(last));
		}
		if (!c.deleteIt) {
			// The whole log is compared, so a second "next", which would skip a song, fails as
			// well.
			EXPECT_TRUE(waitFor([&] { return MediaLog::calls == std::vector<std::string>{"next"}; }));
			EXPECT_TRUE(SentMessages::of("bgm_disable").empty());
		} else {
			ASSERT_TRUE(waitFor([&] { return !SentMessages::of("bgm_disable").empty(); }));
			const auto disable = SentMessages::of("bgm_disable")[0];
			EXPECT_EQ(QString(obs_data_get_string(disable->data, "music")), last);
			EXPECT_TRUE(obs_data_get_bool(disable->data, "goto_next_songs"));
			// No separate "next" may follow, because the disable message already asks the source
			// to move on; both together would advance twice.
			EXPECT_TRUE(MediaLog::calls.empty());
		}
		SentMessages::remove();
		MediaLog::remove();
		// Stopped before its rows are deleted, so the next case does not begin with a song still
		// playing.
		obs_source_media_stop(source);
		// Leaves an empty list for the next case.
		for (const VTOBgmItemData &row : view->PlayList()->GetData())
			view->OnDelButtonClicked(row);
	}
}

TEST_F(BgmStates, ProbesOpenNothingTheyMayNotAndNeverWaitOnTheUIThread)
{
	// Refused before anything is opened, marked local or not.
	struct Case {
		const char *url;
		bool local;
	};
	const Case refused[] = {
		{"concat:/etc/passwd|/etc/group", true},
		{"file:///etc/passwd", false},
		{"http://10.0.0.1/x.mp3", false},
	};
	for (const Case &c : refused) {
		SCOPED_TRACE(c.url);
		QElapsedTimer clock;
		clock.start();
		EXPECT_FALSE(CheckValidThread::Probe(c.url));
		// Without an early refusal, a connection to an address that does not answer could last
		// until the fixture's 3000 ms time-out; 200 ms shows that no such wait took place.
		EXPECT_LT(clock.elapsed(), 200);
	}

	// Another music source whose song hangs on a server that never answers;
	// a collection may mark such an address as a local file.
	SilentServer server;
	// Shortens the hang to half a second. The bounds below are chosen around it: under 300 and 200
	// ms for calls that must not block, at least 400 ms for the probe's result.
	vto::media::set_timeout_ms(500);
	for (const bool markedLocal : {false, true}) {
		SCOPED_TRACE(markedLocal ? "marked local" : "remote");
		otherSource = obs_source_create("velto_bgm_source", "Other", nullptr, nullptr);
		obs_sceneitem_t *otherItem = obs_scene_add(scene, otherSource);
		// The item is hidden so that "Music" can stay the dock's current source, which is asserted
		// further down.
		obs_sceneitem_set_visible(otherItem, false);
		OBSDataArrayAutoRelease rows = obs_data_array_create();
		OBSDataAutoRelease row = obs_data_create();
		WritePlayListRow(row, song(server.url("hang.mp3"), markedLocal, "Hang"));
		obs_data_array_push_back(rows, row);
		OBSDataAutoRelease insert = obs_data_create();
		// Requests to the source are data objects whose "method" names the action. The row is put
		// into the list first, and the second request then makes that same row the current song.
		obs_data_set_string(insert, "method", "bgm_insert_playlist");
		obs_data_set_array(insert, "play list", rows);
		vto_source_set_private_data(otherSource, insert);
		OBSDataAutoRelease select = obs_data_create();
		obs_data_set_string(select, "method", "bgm_play");
		// The song's fields are written next to "method" in the same object, so the request
		// carries the complete row instead of an index.
		WritePlayListRow(select, song(server.url("hang.mp3"), markedLocal, "Hang"));
		vto_source_set_private_data(otherSource, select);
		// The stop is heard as well and probes first: the time-out counts from here.
		QElapsedTimer clock;
		clock.start();
		obs_source_media_stop(otherSource);
		drain();
		// A probe on this thread would hold the stop or the drain for the full 500 ms and break
		// the 300 ms bound.
		EXPECT_LT(clock.elapsed(), 300) << "the stop's probe runs on the check thread too";
		view->SelectCurrentSource();
		ASSERT_EQ(view->CurrentSourceName(), "Music");

		SentMessages::install();
		QElapsedTimer call;
		call.start();
		// The ending source is not the one the dock shows; the dock has to act on it by name all
		// the same.
		view->OnMediaStateChanged("Other", OBS_MEDIA_STATE_ENDED);
		EXPECT_LT(call.elapsed(), 200) << "the probe runs on the check thread";
		ASSERT_TRUE(waitFor([&] { return !SentMessages::of("bgm_disable").empty(); }, 5s));
		// The clock has run since the stop, whose probe uses the same 500 ms time-out; 400 leaves
		// a margin and still rules out a probe that failed immediately.
		EXPECT_GE(clock.elapsed(), 400) << "it ended at its time-out";
		EXPECT_TRUE(obs_data_get_bool(SentMessages::of("bgm_disable")[0]->data, "goto_next_songs"));
		SentMessages::remove();
		obs_source_media_stop(otherSource);
		obs_sceneitem_remove(otherItem);
		// Dropping the item and the reference lets the next pass create its own source under the
		// same name.
		otherSource = nullptr;
		drain();
	}
}

// A probe can stay in its open for long (a name lookup has no deadline of
// its own): closing the dock does not wait for it.
TEST_F(BgmStates, ClosingTheDockDuringAProbeDoesNotWaitForIt)
{
	// A QTcpServer is used here because it can tell when a connection has arrived. The test
	// neither reads from it nor answers.
	QTcpServer silent;
	ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
	const QString hang = QString("http://127.0.0.1:%1/hang.mp3").arg(silent.serverPort());
	// Fifteen seconds lie far above the one second allowed for closing, so a dock that waited for
	// its probe could not pass by luck.
	vto::media::set_timeout_ms(15000);
	otherSource = obs_source_create("velto_bgm_source", "Other", nullptr, nullptr);
	obs_sceneitem_set_visible(obs_scene_add(scene, otherSource), false);
	OBSDataArrayAutoRelease rows = obs_data_array_create();
	OBSDataAutoRelease row = obs_data_create();
	WritePlayListRow(row, song(hang, false, "Hang"));
	obs_data_array_push_back(rows, row);
	OBSDataAutoRelease insert = obs_data_create();
	obs_data_set_string(insert, "method", "bgm_insert_playlist");
	obs_data_set_array(insert, "play list", rows);
	vto_source_set_private_data(otherSource, insert);
	OBSDataAutoRelease select = obs_data_create();
	obs_data_set_string(select, "method", "bgm_play");
	WritePlayListRow(select, song(hang, false, "Hang"));
	vto_source_set_private_data(otherSource, select);
	drain();
	view->SelectCurrentSource();

	view->OnMediaStateChanged("Other", OBS_MEDIA_STATE_ENDED);
	// The dock may be deleted only once the probe is under way; otherwise the test could pass
	// without a probe to wait for.
	ASSERT_TRUE(vto::test::waitUntil([&] { return silent.hasPendingConnections(); }, 10s))
		<< "the probe never reached the server";
	QElapsedTimer clock;
	clock.start();
	delete view;
	// The pointer belongs to the base fixture, so it is cleared to keep later code from reaching
	// the deleted dock.
	view = nullptr;
	EXPECT_LT(clock.elapsed(), 1000) << "the dock waited for the probe";
}

} // namespace bgm_states_test
