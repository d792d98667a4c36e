// The context bar's transport strip over the studio's music source: made for
// a selected music item, driven by that source's notifications only, and gone
// with its connection when the bar is rebuilt.

#include "bgm-dock-fixture.hpp"

#include "absolute-slider.hpp"
#include "locale.hpp"
#include "music/VTOBgmClock.h"
#include "music/VTOBgmControlsView.h"
#include "music/VTOBgmPlayListRow.h"
#include "source-tree-model.hpp"
#include "source-tree.hpp"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace bgm_strip_test {

using bgm_dock_test::drain;
using bgm_dock_test::MediaLog;

// Unlike a fixture with a ready source, this one leaves each test to make its own, either as scene
// items or as free sources that a strip is bound to directly.
class BgmStrip : public bgm_dock_test::BgmDock {
protected:
	void SetUp() override
	{
		BgmDock::SetUp();
		if (HasFatalFailure())
			return;
		vto::bgm::Clock::SetScale(0.1);
		dir = vto::test::makeTempDir("songs");
	}
	void TearDown() override
	{
		MediaLog::remove();
		vto::bgm::Clock::SetScale(1.0);
		// A test may already have released its source, in which case the weak reference yields
		// null and is skipped. Sources that still live are stopped so that they do not play on
		// into the next test.
		for (const OBSWeakSource &weak : played)
			if (OBSSource s = OBSGetStrongRef(weak))
				obs_source_media_stop(s);
		played.clear();
		BgmDock::TearDown();
	}
	// The input list is placed right after "-i", so it can bring further options, such as "-t" and
	// "3700" behind a silent source. At 8 kbit/s those 3700 seconds take only about 3.7 MB. An
	// empty string reports a failed run.
	QString makeSong(const QString &name, const QStringList &input)
	{
		const QString path = QDir(dir).filePath(name);
		QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i"};
		args << input << "-c:a"
		     << "libmp3lame"
		     << "-b:a"
		     << "8k"
		     << "-metadata"
		     << "title=" + name << path;
		return vto::test::runProcess("ffmpeg", args, 60s).exitCode == 0 ? path : QString();
	}
	// A music source with one song, current and playing.
	OBSSourceAutoRelease playingSource(const char *name, const QString &song)
	{
		OBSSourceAutoRelease source = obs_source_create("velto_bgm_source", name, nullptr, nullptr);
		VTOBgmItemData row;
		row.title = song;
		row.duration_type = 0;
		row.setUrl(song, 0);
		row.is_local_file = true;
		OBSDataArrayAutoRelease rows = obs_data_array_create();
		OBSDataAutoRelease r = obs_data_create();
		WritePlayListRow(r, row);
		obs_data_array_push_back(rows, r);
		OBSDataAutoRelease insert = obs_data_create();
		obs_data_set_string(insert, "method", "bgm_insert_playlist");
		obs_data_set_array(insert, "play list", rows);
		// The row goes into the list before bgm_play names it as the current song.
		vto_source_set_private_data(source, insert);
		OBSDataAutoRelease play = obs_data_create();
		obs_data_set_string(play, "method", "bgm_play");
		WritePlayListRow(play, row);
		vto_source_set_private_data(source, play);
		// This only asks for playback; the source may still be opening the song when the function
		// returns, so callers wait for the playing state.
		obs_source_media_restart(source);
		// Only a weak reference is kept for TearDown. The returned object holds the test's
		// reference, so a test can still end the source's life by releasing it.
		played.push_back(OBSGetWeakRef(source.Get()));
		return source;
	}
	bool waitFor(const std::function<bool()> &done)
	{
		return vto::test::waitUntil(
			[&] {
				drain();
				return done();
			},
			10s);
	}
	// Refreshes the tree first, so that items added just before have a row to select. Selecting
	// goes through the tree's selection model, and ClearAndSelect drops what was selected earlier.
	// An item the tree does not hold leaves the selection unchanged.
	void selectOnly(obs_sceneitem_t *item)
	{
		SourceTree *tree = studio().SourceList();
		tree->RefreshItems();
		drain();
		const QList<OBSSceneItem> items = tree->ItemList();
		for (int i = 0; i < items.size(); ++i)
			if (items[i].Get() == item)
				tree->selectionModel()->select(tree->GetStm()->index(i, 0),
							       QItemSelectionModel::ClearAndSelect);
		drain();
	}
	// Returns null when the bar holds no toolbar or one of another type, so the result also tells
	// whether a music strip is shown.
	VTOBgmControlsView *barStrip() { return qobject_cast<VTOBgmControlsView *>(studio().ContextBarToolbar()); }
	template<typename T> static T *part(QWidget *strip, const char *name) { return strip->findChild<T *>(name); }

	QString dir;
	std::vector<OBSWeakSource> played;
};

TEST_F(BgmStrip, ASelectedMusicItemGetsAStripOfItsSourceKeptUntilTheBarIsRebuilt)
{
	obs_sceneitem_t *music = addMusic(scene, "Music", {"a.mp3"});
	obs_sceneitem_t *other = addMusic(scene, "Other", {"b.mp3"});
	drain();
	selectOnly(music);
	studio().UpdateContextBar(true);
	// A QPointer turns null when its object is deleted, which lets the test detect the old strip's
	// end without touching freed memory.
	QPointer<VTOBgmControlsView> strip = barStrip();
	ASSERT_TRUE(strip);
	// obs_sceneitem_get_source() adds no reference, so there is nothing to release here.
	EXPECT_EQ(strip->GetSource().Get(), obs_sceneitem_get_source(music));
	EXPECT_FALSE(part<QPushButton>(strip, "playBtn")->isEnabled()) << "nothing plays yet";

	studio().UpdateContextBar(false);
	EXPECT_EQ(barStrip(), strip.data()) << "the same source keeps its strip";

	selectOnly(other);
	// Passing false is enough this time, since the selected source differs from the one the strip
	// was made for.
	studio().UpdateContextBar(false);
	EXPECT_FALSE(strip) << "another source: the old strip is deleted";
	ASSERT_NE(barStrip(), nullptr);
	EXPECT_EQ(barStrip()->GetSource().Get(), obs_sceneitem_get_source(other));
}

TEST_F(BgmStrip, OnlyItsOwnSourcesNotificationsMoveIt)
{
	const QString song = makeSong("long.mp3", {"sine=frequency=440:duration=20"});
	ASSERT_FALSE(song.isEmpty());
	// This source has no song and stays idle, so a change on the strip could only come from the
	// other source.
	OBSSourceAutoRelease mine = obs_source_create("velto_bgm_source", "Mine", nullptr, nullptr);
	OBSSourceAutoRelease theirs = playingSource("Theirs", song);
	VTOBgmControlsView strip;
	strip.SetSource(OBSSource(mine.Get()));
	strip.UpdateControls();
	auto *play = part<QPushButton>(&strip, "playBtn");
	// Waits until the other source really plays and then delivers what is queued. Checked any
	// earlier, the "disable" state would hold simply because nothing had happened yet.
	ASSERT_TRUE(waitFor([&] { return obs_source_media_get_state(theirs) == OBS_MEDIA_STATE_PLAYING; }));
	drain();
	EXPECT_EQ(play->property("state").toString(), "disable") << "another source played";

	OBSSourceAutoRelease playing = playingSource("Playing", song);
	strip.SetSource(OBSSource(playing.Get()));
	// Bound after the source may have begun: what it says from now on, and
	// what it is doing now.
	strip.UpdateControls();
	// The state property names what a click would do and not what the source is doing: "pause"
	// while it plays, "play" while it is paused.
	EXPECT_TRUE(waitFor([&] { return play->property("state").toString() == "pause"; }));
	EXPECT_TRUE(play->isEnabled());
	EXPECT_EQ(play->toolTip(), lookup_text("Bgm.Pause"));
	obs_source_media_play_pause(playing, true);
	EXPECT_TRUE(waitFor([&] { return play->property("state").toString() == "play"; }));

	// Loop and mode follow the source's own settings when it says they changed.
	OBSDataAutoRelease loop = obs_data_create();
	obs_data_set_string(loop, "method", "bgm_loop");
	obs_data_set_bool(loop, "is_loop", true);
	// The request goes to the source and not to the strip, so the button can change only through
	// what the source reports back.
	vto_source_set_private_data(playing, loop);
	EXPECT_TRUE(waitFor([&] { return part<QRadioButton>(&strip, "loopBtn")->isChecked(); }));
	OBSDataAutoRelease mode = obs_data_create();
	obs_data_set_string(mode, "method", "bgm_play_mode");
	obs_data_set_bool(mode, "play in order", true);
	obs_data_set_bool(mode, "random play", false);
	vto_source_set_private_data(playing, mode);
	// Mode 0 is playing in order; the next test sees 1 after a switch to random play.
	EXPECT_TRUE(waitFor([&] { return strip.Mode() == 0; }));
	EXPECT_EQ(part<QPushButton>(&strip, "modeBtn")->property("playMode").toString(), "inOrder");
}

TEST_F(BgmStrip, TheButtonsSendWhatTheySayAndASourceThatWentDisablesIt)
{
	OBSSourceAutoRelease source = obs_source_create("velto_bgm_source", "Music", nullptr, nullptr);
	VTOBgmControlsView strip;
	auto *mode = part<QPushButton>(&strip, "modeBtn");
	EXPECT_EQ(mode->toolTip(), lookup_text("Bgm.Shuffle")) << "before any source";
	EXPECT_TRUE(part<QPushButton>(&strip, "playBtn")->toolTip().isEmpty());
	strip.SetSource(OBSSource(source.Get()));
	strip.UpdateControls();
	// A source in in-order mode: the button offers random play.
	mode->setEnabled(true);
	mode->click();
	// Read from the source's private settings, which shows that the click reached the source and
	// did not just change the strip.
	OBSDataAutoRelease stored = obs_source_get_private_settings(source);
	EXPECT_TRUE(obs_data_get_bool(stored, "random play"));
	EXPECT_EQ(strip.Mode(), 1);
	auto *loopBtn = part<QRadioButton>(&strip, "loopBtn");
	loopBtn->setEnabled(true);
	// Set from code first, so that the click has a checked state to turn off and must end with
	// is_loop false.
	loopBtn->setChecked(true);
	loopBtn->click();
	EXPECT_FALSE(loopBtn->isChecked()) << "a click toggles it";
	EXPECT_FALSE(loopBtn->property("pressed").toBool());
	OBSDataAutoRelease again = obs_source_get_private_settings(source);
	EXPECT_FALSE(obs_data_get_bool(again, "is_loop"));

	MediaLog::install(false);
	// The handlers are called directly, so neither the enabled state of the buttons nor any click
	// delay plays a part in the log.
	strip.OnNextButtonClicked();
	strip.OnPreButtonClicked();
	EXPECT_EQ(MediaLog::calls, (std::vector<std::string>{"next", "previous"}));

	// This gives up the test's own reference. The strip must not keep the source alive, or the
	// next click would still be recorded as a call.
	source = nullptr;
	MediaLog::calls.clear();
	strip.UpdateControls();
	strip.OnNextButtonClicked();
	EXPECT_TRUE(MediaLog::calls.empty()) << "the source is gone";
	EXPECT_FALSE(part<QPushButton>(&strip, "playBtn")->isEnabled());
	EXPECT_EQ(part<QPushButton>(&strip, "playBtn")->property("state").toString(), "disable");
	// The time is reset too, so a vanished source leaves no old position on display.
	EXPECT_EQ(part<QLabel>(&strip, "currentTimeLabel")->text(), "00:00");
}

TEST_F(BgmStrip, AnHourLongSongShowsHoursAndADeletedStripHearsNothing)
{
	const QString song = makeSong("hour.mp3", {"anullsrc=r=8000:cl=mono", "-t", "3700"});
	ASSERT_FALSE(song.isEmpty());
	OBSSourceAutoRelease source = playingSource("Hour", song);
	auto *strip = new VTOBgmControlsView;
	strip->SetSource(OBSSource(source.Get()));
	ASSERT_TRUE(waitFor([&] { return obs_source_media_get_state(source) == OBS_MEDIA_STATE_PLAYING; }));
	// The length may become known only after playback has begun, and the seek below needs a song
	// that reaches past the hour.
	ASSERT_TRUE(waitFor([&] { return obs_source_media_get_duration(source) > 3600000; }));
	// 3650000 ms are 3650 s, or 1 h 0 min 50 s.
	obs_source_media_set_time(source, 3650000);
	ASSERT_TRUE(waitFor([&] { return obs_source_media_get_time(source) >= 3650000; }));
	strip->UpdateControls();
	// 3700 s are 3600 + 60 + 40, hence 01:01:40.
	EXPECT_EQ(part<QLabel>(strip, "durationLabel")->text(), "01:01:40");
	// The song plays on after the seek, so only the first digits are compared; anything from
	// 01:00:50 to 01:00:59 passes.
	EXPECT_TRUE(part<QLabel>(strip, "currentTimeLabel")->text().startsWith("01:00:5"))
		<< part<QLabel>(strip, "currentTimeLabel")->text().toStdString();

	// Deleted while its source is alive and playing, so notifications keep coming. A connection
	// left behind would call into a freed strip.
	delete strip;
	// Its connection went with it: these reach no strip.
	obs_source_media_play_pause(source, true);
	OBSDataAutoRelease loop = obs_data_create();
	obs_data_set_string(loop, "method", "bgm_loop");
	obs_data_set_bool(loop, "is_loop", true);
	vto_source_set_private_data(source, loop);
	// Delivers whatever the two changes queued for this thread. Getting past this point without a
	// crash is the result being tested.
	drain();
	SUCCEED();
}

} // namespace bgm_strip_test
