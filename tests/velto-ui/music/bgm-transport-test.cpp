// The dock's transport controls over the studio's music source: the play
// button by media state, previous and next, loop and play mode, and seeking
// with the slider on a scaled clock.

#include "bgm-dock-fixture.hpp"

#include "absolute-slider.hpp"
#include "music/VTOBgmClock.h"
#include "music/VTOBgmMedia.h"
#include "music/VTOBgmPlayListRow.h"

#include <libwidgetkit/VTODelayResponseButton.h>

#include <QElapsedTimer>
#include <QPushButton>

#include <string>
#include <vector>

namespace bgm_transport_test {

using bgm_dock_test::drain;
using bgm_dock_test::MediaLog;

// Every test starts with one 20-second song in the list of the current source "Music", added but
// not yet played. Tests that need a running song call startPlaying() themselves.
class BgmTransport : public bgm_dock_test::BgmDock {
protected:
	void SetUp() override
	{
		BgmDock::SetUp();
		if (HasFatalFailure())
			return;
		vto::bgm::Clock::SetScale(0.1);
		dir = vto::test::makeTempDir("songs");
		song = QDir(dir).filePath("long.mp3");
		ASSERT_EQ(vto::test::runProcess("ffmpeg",
						{"-v", "error", "-y", "-f", "lavfi", "-i",
						 "sine=frequency=440:duration=20", "-c:a", "libmp3lame", "-metadata",
						 "title=Long", song},
						30s)
				  .exitCode,
			  0);
		item = addMusic(scene, "Music");
		drain();
		view->SelectCurrentSource();
		ASSERT_EQ(view->CurrentSourceName(), "Music");
		// Takes the path of a file dropped on the list. The count is checked right after, without
		// draining, so the song has to be added within the signal call.
		emit view->PlayList()->AudioFileDraggedIn({song});
		ASSERT_EQ(view->PlayList()->Count(), 1);
		source = obs_get_source_by_name("Music");
		slider = view->findChild<AbsoluteSlider *>("playingSlider");
		ASSERT_NE(slider, nullptr);
	}
	void TearDown() override
	{
		MediaLog::remove();
		vto::bgm::Clock::SetScale(1.0);
		// The source is null when SetUp stopped at an earlier assertion.
		if (source)
			obs_source_media_stop(source);
		source = nullptr;
		BgmDock::TearDown();
	}
	QPushButton *button(const char *name) { return view->findChild<QPushButton *>(name); }
	bool waitState(obs_media_state state)
	{
		return vto::test::waitUntil(
			[&] {
				drain();
				return obs_source_media_get_state(source) == state;
			},
			10s);
	}
	// As the user starts a song: a double click on its row.
	void startPlaying()
	{
		emit view->PlayList()->MouseDoublePressedSignal(view->PlayList()->GetIndex(0));
		ASSERT_TRUE(waitState(OBS_MEDIA_STATE_PLAYING));
		// Playing can be reported before the length is known, and slider positions are converted
		// to times by means of that length.
		ASSERT_TRUE(vto::test::waitUntil([&] { return obs_source_media_get_duration(source) > 0; }, 5s));
	}
	// Holds the slider for `ms` dock milliseconds, moving it a step every few real ones.
	void waitEnabled()
	{
		// The mode and loop buttons become usable only some time after the song starts, and
		// click() has no effect on a disabled button.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				drain();
				return button("refreshBtn")->isEnabled();
			},
			5s));
	}
	// The length is given in dock time: 1000 ms at scale 0.1 last 100 real milliseconds. The
	// slider moves up by 3 per pass, starting from the given value.
	void drag(int from, int ms)
	{
		emit slider->sliderPressed();
		QElapsedTimer real;
		real.start();
		int value = from;
		while (real.elapsed() < ms * vto::bgm::Clock::Scale()) {
			emit slider->sliderMoved(value += 3);
			// Lets the dock's timers fire between two moves; without it no seek could happen
			// before the release.
			QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
		}
		// Kept so that a test can compare the final seek with the position at which the slider was
		// let go.
		lastValue = value;
		emit slider->sliderReleased();
	}

	QString dir;
	QString song;
	obs_sceneitem_t *item = nullptr;
	OBSSourceAutoRelease source;
	AbsoluteSlider *slider = nullptr;
	int lastValue = -1;
};

TEST_F(BgmTransport, ThePlayButtonActsByTheSourcesMediaState)
{
	// The log stands in for the source: with forcedState set, the dock sees each media state in
	// turn without the source having to get there.
	MediaLog::install(false);
	struct Case {
		obs_media_state state;
		std::vector<std::string> calls;
	};
	// The source holds no song yet: where a restart would restart nothing,
	// the list plays from its first song.
	const Case cases[] = {
		{OBS_MEDIA_STATE_NONE, {"play"}},   {OBS_MEDIA_STATE_STOPPED, {"play"}},
		{OBS_MEDIA_STATE_ENDED, {"play"}},  {OBS_MEDIA_STATE_PLAYING, {"pause"}},
		{OBS_MEDIA_STATE_PAUSED, {"play"}}, {OBS_MEDIA_STATE_OPENING, {}},
		{OBS_MEDIA_STATE_BUFFERING, {}},    {OBS_MEDIA_STATE_ERROR, {}},
	};
	// While the source is opening or buffering, or after an error, the expected list is empty: the
	// button must do nothing, and an extra call would fail the comparison.
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.state));
		MediaLog::calls.clear();
		MediaLog::forcedState = c.state;
		// Also without a song to show the button is disabled; its handler is what is tested.
		ASSERT_TRUE(QMetaObject::invokeMethod(view, "OnPlayButtonClicked"));
		EXPECT_EQ(MediaLog::calls, c.calls);
	}
}

// A list that has not played yet plays its first song at the play button;
// it did nothing until a song was double-clicked.
TEST_F(BgmTransport, ThePlayButtonPlaysAListThatHasNotPlayedYet)
{
	ASSERT_NE(obs_source_media_get_state(source), OBS_MEDIA_STATE_PLAYING);
	// The slot is looked up by name at run time. invokeMethod() returns false if it is not found,
	// so a renamed slot fails here and not through a puzzling time-out.
	ASSERT_TRUE(QMetaObject::invokeMethod(view, "OnPlayButtonClicked"));
	EXPECT_TRUE(waitState(OBS_MEDIA_STATE_PLAYING));
}

TEST_F(BgmTransport, TheRealSourcePlaysPausesAndResumes)
{
	startPlaying();
	button("playBtn")->click();
	EXPECT_TRUE(waitState(OBS_MEDIA_STATE_PAUSED));
	button("playBtn")->click();
	EXPECT_TRUE(waitState(OBS_MEDIA_STATE_PLAYING));
	// The button changes when the source's notification is handled, which can be after the source
	// itself already reports playing, so its state is polled as well.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			drain();
			return button("playBtn")->property("state").toString() == "pause";
		},
		5s));
	EXPECT_TRUE(button("playBtn")->isEnabled());
}

TEST_F(BgmTransport, PreviousAndNextAnswerOneClickOfABurst)
{
	startPlaying();
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			drain();
			return button("nextBtn")->isEnabled();
		},
		5s));
	// With false the calls are recorded without acting on the source, so the song stays the same
	// during the burst.
	MediaLog::install(false);
	auto *next = view->findChild<VTODelayResponseButton *>("nextBtn");
	auto *previous = view->findChild<VTODelayResponseButton *>("preBtn");
	ASSERT_TRUE(next && previous);
	EXPECT_EQ(next->DelayMs(), 200) << "without a user value";
	EXPECT_EQ(previous->DelayMs(), 200);
	// The three clicks follow one another without a return to the event loop and must count as
	// one. The previous button keeps its own delay, so its click is not swallowed by the burst on
	// the other button.
	for (int i = 0; i < 3; ++i)
		next->click();
	previous->click();
	EXPECT_EQ(MediaLog::calls, (std::vector<std::string>{"next", "previous"}));
}

TEST_F(BgmTransport, ADragSeeksAtMostEveryTenthOfASecondAndEndsOnItsLastValue)
{
	startPlaying();
	MediaLog::install(true);
	// 1000 dock milliseconds hold ten intervals of 100, which gives at most ten seeks from the
	// timer plus one at the release.
	drag(100, 1000);
	EXPECT_GE(MediaLog::seeks.size(), 1u);
	EXPECT_LE(MediaLog::seeks.size(), 11u) << "ten from the timer and at most one at the release";
	// The final position has to be sought even if it was reached between two timer ticks;
	// otherwise playback would go on from a slightly older place.
	EXPECT_EQ(MediaLog::seeks.back(), view->SliderValueToTime(lastValue));
	EXPECT_EQ(MediaLog::calls.front(), "pause");
	EXPECT_EQ(MediaLog::calls.back(), "play") << "a playing source resumes";
	EXPECT_TRUE(waitState(OBS_MEDIA_STATE_PLAYING));
}

TEST_F(BgmTransport, AClickAloneSeeksOnceAndAPausedSourceStaysPaused)
{
	startPlaying();
	struct Case {
		const char *name;
		bool paused;
		std::vector<std::string> calls;
	};
	const Case cases[] = {
		{"playing", false, {"pause", "seek", "play"}},
		{"paused", true, {"seek"}},
	};
	// The cases share one running song and depend on their order: the first must leave it playing,
	// because the second begins by pausing it.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.paused) {
			obs_source_media_play_pause(source, true);
			ASSERT_TRUE(waitState(OBS_MEDIA_STATE_PAUSED));
		}
		// Installed after the pause, so that the test's own call is not in the log.
		MediaLog::install(true);
		// 512 corresponds to half the song, about 10000 ms here. The value is set from code and no
		// sliderMoved is sent, so the single seek comes from the press and release alone.
		slider->setValue(512);
		emit slider->sliderPressed();
		emit slider->sliderReleased();
		EXPECT_EQ(MediaLog::calls, c.calls);
		ASSERT_EQ(MediaLog::seeks.size(), 1u);
		EXPECT_NEAR(MediaLog::seeks[0], obs_source_media_get_duration(source) / 2, 50);
		drain();
		EXPECT_TRUE(waitState(c.paused ? OBS_MEDIA_STATE_PAUSED : OBS_MEDIA_STATE_PLAYING));
	}
}

TEST_F(BgmTransport, ThePlayModeFollowsTheSettingsAndTheButton)
{
	using Mode = VTOBackgroundMusicView::PlayMode;
	struct Case {
		bool inOrder;
		bool random;
		Mode expected;
	};
	// Random play wins when both flags are set, and playing in order is the fallback when neither
	// is.
	const Case cases[] = {
		{true, false, Mode::InOrderMode},
		{false, true, Mode::RandomMode},
		{true, true, Mode::RandomMode},
		{false, false, Mode::InOrderMode},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.inOrder << c.random);
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_bool(settings, "play in order", c.inOrder);
		obs_data_set_bool(settings, "random play", c.random);
		view->UpdateUIBySourceSettings(settings, OBSSource(source.Get()), view->CurrentSceneItem(), false);
		EXPECT_EQ(view->CurrentPlayMode(), c.expected);
		OBSDataAutoRelease stored = obs_source_get_private_settings(source);
		EXPECT_EQ(obs_data_get_bool(stored, "random play"), c.expected == Mode::RandomMode)
			<< "the source is told";
	}
	startPlaying();
	waitEnabled();
	// The last case above left the mode at in order, so the first click switches to random and the
	// second one back.
	button("refreshBtn")->click();
	EXPECT_EQ(view->CurrentPlayMode(), Mode::RandomMode);
	EXPECT_EQ(button("refreshBtn")->property("playMode").toString(), "random");
	button("refreshBtn")->click();
	EXPECT_EQ(view->CurrentPlayMode(), Mode::InOrderMode);
	OBSDataAutoRelease stored = obs_source_get_private_settings(source);
	EXPECT_TRUE(obs_data_get_bool(stored, "play in order"));
}

TEST_F(BgmTransport, TheLoopButtonTellsTheSource)
{
	// Fetches the settings anew on every call, so each check sees what the source holds at that
	// moment and not an earlier copy.
	auto loop = [&] {
		OBSDataAutoRelease stored = obs_source_get_private_settings(source);
		return obs_data_get_bool(stored, "is_loop");
	};
	ASSERT_TRUE(loop()) << "a new source loops";
	startPlaying();
	waitEnabled();
	auto *loopBtn = view->findChild<QAbstractButton *>("loopBtn");
	ASSERT_TRUE(loopBtn->isChecked());
	loopBtn->click();
	EXPECT_FALSE(loop());
	EXPECT_FALSE(loopBtn->property("pressed").toBool());
	// The source's own change comes back through its notification.
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", "bgm_loop");
	obs_data_set_bool(message, "is_loop", true);
	vto_source_set_private_data(source, message);
	// Calls the dock's handler directly, so the check needs no wait. Only the source's name is
	// passed; the new loop value has to be read from the source.
	view->OnLoopStateChanged("Music");
	EXPECT_TRUE(loopBtn->isChecked());
}

} // namespace bgm_transport_test
