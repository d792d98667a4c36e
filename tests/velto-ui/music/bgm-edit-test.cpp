// Editing the play list of the studio's music source through the dock, with
// songs made by ffmpeg: what the source is told and what the list shows.

#include "bgm-dock-fixture.hpp"

#include "locale.hpp"
#include "music/VTOBgmItemData.h"
#include "music/VTOBgmPlayListRow.h"

#include <libbasekit/network-state.h>

#include <QSignalSpy>

#include <string>
#include <vector>

namespace bgm_edit_test {

using bgm_dock_test::drain;
using bgm_dock_test::SentMessages;

// Reads messages and source states alike, since both keep their rows in the same form. Each row
// gives the URL for its own duration type, as viewMusic() does, so the lists can be compared
// directly.
QStringList musicOf(obs_data_t *holder)
{
	QStringList urls;
	for (const VTOBgmItemData &row : ReadPlayList(holder))
		urls.append(row.url(row.duration_type));
	return urls;
}

// Adds an empty source named "Music" that the dock is already showing, a directory for songs, and
// the message recorder. The tests then compare three things: what was sent, what the source holds
// and what the list shows.
class BgmEdit : public bgm_dock_test::BgmDock {
protected:
	void SetUp() override
	{
		BgmDock::SetUp();
		if (HasFatalFailure())
			return;
		dir = vto::test::makeTempDir("songs");
		item = addMusic(scene, "Music");
		drain();
		view->SelectCurrentSource();
		ASSERT_EQ(view->CurrentSourceName(), "Music");
		// Installed last, so the messages of the setup itself are not in the record.
		SentMessages::install();
	}
	void TearDown() override
	{
		SentMessages::remove();
		// The network state is one shared object, so a test that reported it offline, even one
		// that stopped halfway, must not leave it so for the next.
		vto::NetworkState::instance()->reportAvailability(true);
		BgmDock::TearDown();
	}
	// A one-second song; tags only when a title is given.
	QString makeSong(const QString &name, const QString &title = {})
	{
		const QString path = QDir(dir).filePath(name);
		QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
		if (name.endsWith(".mp3"))
			args << "-c:a"
			     << "libmp3lame";
		// Drops the metadata ffmpeg would carry over; the title and artist added below are then
		// the tags asked for. The artist "Band" is what the dock shows as producer.
		args << "-map_metadata"
		     << "-1";
		if (!title.isEmpty())
			args << "-metadata"
			     << "title=" + title << "-metadata"
			     << "artist=Band";
		args << path;
		// An empty path stands for failure, which is why the tests check their songs before
		// dropping them.
		return vto::test::runProcess("ffmpeg", args, 30s).exitCode == 0 ? path : QString();
	}
	QStringList viewMusic() const
	{
		QStringList urls;
		for (const VTOBgmItemData &row : view->PlayList()->GetData())
			urls.append(row.url(row.duration_type));
		return urls;
	}
	// Each call asks the source anew and hands the caller a fresh object, so an earlier result
	// doesn't follow later edits.
	OBSDataAutoRelease sourceState()
	{
		OBSSourceAutoRelease source = obs_get_source_by_name("Music");
		OBSDataAutoRelease state = obs_data_create();
		vto_source_get_private_data(source, state);
		return state;
	}
	// Emits the signal of a finished drag, so no real drag is needed. The tests read the outcome
	// straight after it, without draining, and so count on the handling taking place within the
	// emit.
	void drop(const QStringList &paths) { emit view->PlayList()->AudioFileDraggedIn(paths); }

	QString dir;
	obs_sceneitem_t *item = nullptr;
};

TEST_F(BgmEdit, DroppedSongsGoToTheSourceLastFirstAndShowInTheirOrderOnTop)
{
	const QString a = makeSong("a.mp3", "Song A"), b = makeSong("b.mp3", "Song B"), c = makeSong("c.mp3", "Song C");
	ASSERT_FALSE(a.isEmpty() || b.isEmpty() || c.isEmpty());
	// Fills the list with a, b and c, then drops all three again. The final count of 6 proves that
	// the repeat added nothing: three here and three below.
	drop({a});
	SentMessages::sent.clear();
	drop({b, c});
	drop({a, b, c});
	SentMessages::sent.clear();

	const QString d = makeSong("d.mp3", "Song D"), e = makeSong("e.mp3", "Song E"), f = makeSong("f.mp3", "Song F");
	drop({d, e, f});
	const auto inserts = SentMessages::of("bgm_insert_playlist");
	ASSERT_EQ(inserts.size(), 1u);
	// The batch travels in reverse: dropped as d, e, f, it is sent as f, e, d and ends up as d, e,
	// f on top of the older songs.
	EXPECT_EQ(musicOf(inserts[0]->data), (QStringList{f, e, d}));
	EXPECT_EQ(viewMusic().mid(0, 3), (QStringList{d, e, f}));
	EXPECT_EQ(view->PlayList()->GetData(0).title, "Song D");
	EXPECT_EQ(view->PlayList()->GetData(0).producer, "Band");
	EXPECT_EQ(musicOf(sourceState()), viewMusic());
	EXPECT_EQ(view->PlayList()->Count(), 6);
}

TEST_F(BgmEdit, EachKindOfFileGetsItsTitleProducerAndLength)
{
	struct Case {
		const char *file;
		const char *tagTitle;
		QString title;
		QString producer;
	};
	// The three paths differ, so none is refused as already listed. Without a tag title makeSong()
	// writes no artist either, and the row falls back to the file name and "Unknown".
	const Case cases[] = {
		{"tagged.mp3", "Tagged", "Tagged", "Band"},
		{"bare.mp3", nullptr, "bare.mp3", "Unknown"},
		// A wav's tags are not read, its length is.
		{"tagged.wav", "Ignored", "tagged.wav", "Unknown"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		const QString path = makeSong(c.file, c.tagTitle ? QString(c.tagTitle) : QString());
		ASSERT_FALSE(path.isEmpty());
		drop({path});
		// New songs go on top, so the one just dropped is row 0 whatever earlier cases added.
		const VTOBgmItemData row = view->PlayList()->GetData(0);
		EXPECT_EQ(row.url(0), path);
		EXPECT_EQ(row.title, c.title);
		EXPECT_EQ(row.producer, c.producer);
		EXPECT_EQ(row.duration(0), 1);
		EXPECT_TRUE(row.is_local_file);
	}
	EXPECT_EQ(musicOf(sourceState()), viewMusic());
}

TEST_F(BgmEdit, ListedAndUnsupportedFilesAreLeftOutWithOneNotice)
{
	const QString listed = makeSong("listed.mp3", "Listed"), fresh = makeSong("fresh.wav");
	ASSERT_FALSE(listed.isEmpty() || fresh.isEmpty());
	drop({listed});
	QFile text(QDir(dir).filePath("a.txt")), m4(QDir(dir).filePath("x.m4"));
	ASSERT_TRUE(text.open(QIODevice::WriteOnly) && m4.open(QIODevice::WriteOnly));
	text.close();
	m4.close();
	QSignalSpy toasts(view, &VTOBackgroundMusicView::ToastShown);
	struct Case {
		const char *name;
		QStringList paths;
		QStringList added;
		int notices;
	};
	// The order matters: the first case adds the new song, which makes it a listed one in the
	// second. There three refused paths still give a single notice, and files that are no songs
	// give none.
	const Case cases[] = {
		{"one listed, one new", {listed, fresh}, {fresh}, 1},
		{"only listed ones", {listed, fresh, listed}, {}, 1},
		{"no songs", {text.fileName(), m4.fileName()}, {}, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Record and notices are emptied for each case, while the play list keeps growing; its
		// count is therefore compared with the one before the drop.
		SentMessages::sent.clear();
		toasts.clear();
		const int before = view->PlayList()->Count();
		drop(c.paths);
		const auto inserts = SentMessages::of("bgm_insert_playlist");
		ASSERT_EQ(inserts.size(), 1u) << "an empty batch is still sent";
		EXPECT_EQ(musicOf(inserts[0]->data), c.added);
		EXPECT_EQ(view->PlayList()->Count(), before + c.added.size());
		// A fatal check, because the next lines read the first notice.
		ASSERT_EQ(toasts.count(), c.notices);
		if (c.notices) {
			EXPECT_EQ(toasts.at(0).at(0).toString(), lookup_text("Bgm.Existed.Same.Url.Tips"));
		}
		EXPECT_EQ(musicOf(sourceState()), viewMusic());
	}
}

TEST_F(BgmEdit, RemoveAndMoveAreTheSourcesToDoAndTheListFollows)
{
	const QString a = makeSong("a.mp3", "A"), b = makeSong("b.mp3", "B"), c = makeSong("c.mp3", "C");
	ASSERT_FALSE(a.isEmpty() || b.isEmpty() || c.isEmpty());
	drop({a, b, c});
	SentMessages::sent.clear();

	emit view->PlayList()->RowChanged(2, 2);
	EXPECT_TRUE(SentMessages::sent.empty()) << "a move onto itself sends nothing";

	// Moves the row at index 2 to index 0: a, b, c becomes c, a, b. The source's own list is
	// compared as well, since a change in the view alone would not be enough.
	emit view->PlayList()->RowChanged(2, 0);
	ASSERT_EQ(SentMessages::of("bgm_row_changed").size(), 1u);
	EXPECT_EQ(obs_data_get_int(SentMessages::of("bgm_row_changed")[0]->data, "src_index"), 2);
	EXPECT_EQ(viewMusic(), (QStringList{c, a, b}));
	EXPECT_EQ(musicOf(sourceState()), viewMusic());

	SentMessages::sent.clear();
	// After the move row 1 is a, so its URL is expected in the message and c, b remain. The
	// duration type travels as text, hence "0" rather than a number.
	emit view->PlayList()->DelButtonClickedSignal(view->PlayList()->GetData(1), false);
	const auto removes = SentMessages::of("bgm_remove");
	ASSERT_EQ(removes.size(), 1u);
	EXPECT_STREQ(obs_data_get_string(removes[0]->data, "remove_url"), a.toUtf8().constData());
	EXPECT_STREQ(obs_data_get_string(removes[0]->data, "duration_type"), "0");
	EXPECT_EQ(viewMusic(), (QStringList{c, b}));
	EXPECT_EQ(musicOf(sourceState()), viewMusic());

	SentMessages::sent.clear();
	emit view->PlayList()->DelButtonClickedSignal(VTOBgmItemData(), false);
	EXPECT_TRUE(SentMessages::sent.empty()) << "a row without title is no song";
}

TEST_F(BgmEdit, DisabledSongsComeBackWhenTheyCanBePlayedAgain)
{
	const QString back = makeSong("back.mp3", "Back");
	ASSERT_FALSE(back.isEmpty());
	const QString gone = QDir(dir).filePath("gone.mp3");
	OBSSourceAutoRelease source = obs_get_source_by_name("Music");
	// Builds a row that is disabled from the start, with the URL doubling as title so that it
	// counts as a song.
	auto row = [](const QString &url, bool local) {
		VTOBgmItemData song;
		song.title = url;
		song.duration_type = 0;
		song.setUrl(url, 0);
		song.is_local_file = local;
		song.is_disable = true;
		return song;
	};
	// Remote rows: their URLs are never opened by these checks.
	const QList<VTOBgmItemData> songs{row(back, true), row(gone, true), row("https://music.test/r.mp3", false)};
	OBSDataArrayAutoRelease rows = obs_data_array_create();
	for (const VTOBgmItemData &song : songs) {
		OBSDataAutoRelease r = obs_data_create();
		WritePlayListRow(r, song);
		// Inserting at the front reverses the rows, the same order the dock sends, so the source's
		// list reads back, gone, remote.
		obs_data_array_insert(rows, 0, r);
	}
	OBSDataAutoRelease insert = obs_data_create();
	obs_data_set_string(insert, "method", "bgm_insert_playlist");
	obs_data_set_array(insert, "play list", rows);
	vto_source_set_private_data(source, insert);
	SentMessages::sent.clear();

	auto disabled = [&] {
		QStringList urls;
		for (const VTOBgmItemData &song : ReadPlayList(sourceState()))
			if (song.is_disable)
				urls.append(song.url(0));
		return urls;
	};
	// Offline is reported before the list is loaded, so the checks that loading starts already
	// find the network missing.
	vto::NetworkState::instance()->reportAvailability(false);
	// The rows went to the source behind the dock's back; loading makes the dock read them and
	// check the disabled ones.
	view->LoadPlayList(view->CurrentSceneItem());
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			drain();
			return !SentMessages::of("bgm_enable").empty();
		},
		10s));
	// The check of the missing file answers too; give it the same time.
	drain();
	EXPECT_EQ(disabled(), (QStringList{gone, "https://music.test/r.mp3"}))
		<< "only the file that is back; the remote song waits for the network";
	EXPECT_FALSE(view->PlayList()->GetData(view->PlayList()->GetRow(songs[0])).is_disable);

	// With the network back, hiding and showing the dock gives it the occasion to check again. The
	// remote song is enabled this time, while the file that doesn't exist stays disabled.
	vto::NetworkState::instance()->reportAvailability(true);
	view->hide();
	view->show();
	drain();
	EXPECT_EQ(disabled(), (QStringList{gone}));
	EXPECT_FALSE(view->PlayList()->GetData(view->PlayList()->GetRow(songs[2])).is_disable);
	view->hide();
}

} // namespace bgm_edit_test
