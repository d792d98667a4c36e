// The context bar's media transport over real libobs: clips made by ffmpeg
// played by Debian's media source, a slide show of real images, and a media
// source of the test's own that records every seek it is asked for.

#include "frame-app.hpp"
#include "locale.hpp"
#include "media-controls.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "window-basic-main.hpp"

#include "absolute-slider.hpp"
#include "clickable-label.hpp"
#include "frontend-api/frontend-callbacks.hpp"

#include <harness/engine.h>
#include <harness/process.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace media_controls_test {
namespace {

// The module is initialised only if it could be opened; false stands for a failure of either step.
// The paths are those of Debian's packages for 64-bit x86.
bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// A media source whose clock the test sets and whose seeks it reads back.
struct SeekProbe {
	// Times are in milliseconds, as libobs gives them, so the default length is ten seconds.
	int64_t time = 0;
	int64_t duration = 10000;
	obs_media_state state = OBS_MEDIA_STATE_PLAYING;
	std::vector<int64_t> seeks;
	int restarts = 0;
};
// One state for every probe source: creating a source hands out this address and destroying it
// frees nothing. It outlives the tests, so SetUp puts it back to its defaults.
SeekProbe g_probe;

void register_seek_probe()
{
	// Zeroed first, so callbacks not set below stay null. The lambdas capture nothing, which lets
	// them convert to the plain function pointers that libobs takes, and they reach the state
	// through g_probe.
	obs_source_info info = {};
	info.id = "media_seek_probe";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_CONTROLLABLE_MEDIA;
	info.get_name = [](void *) { return "Seek probe"; };
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return &g_probe; };
	info.destroy = [](void *) {};
	info.media_get_time = [](void *) { return g_probe.time; };
	info.media_get_duration = [](void *) { return g_probe.duration; };
	info.media_get_state = [](void *) { return g_probe.state; };
	// Records the time exactly as asked, without holding it in range, so a seek outside the media
	// would show in the list. The clock jumps at once, and a second relative seek therefore starts
	// from the new time.
	info.media_set_time = [](void *, int64_t ms) {
		g_probe.seeks.push_back(ms);
		g_probe.time = ms;
	};
	info.media_play_pause = [](void *, bool pause) {
		g_probe.state = pause ? OBS_MEDIA_STATE_PAUSED : OBS_MEDIA_STATE_PLAYING;
	};
	// Counts the call and sets the state, but leaves the clock where it is.
	info.media_restart = [](void *) {
		++g_probe.restarts;
		g_probe.state = OBS_MEDIA_STATE_PLAYING;
	};
	obs_register_source(&info);
}

// Runs the real engine around one MediaControls widget. Sources made by the helpers are also kept
// in the list, so they live until TearDown even when the test drops its own reference.
class MediaControlsTest : public testing::Test {
protected:
	void SetUp() override
	{
		frame_test::frameApp();
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// Set only once the engine is up: TearDown runs after a failed SetUp as well and must not
		// shut down an engine that never started.
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(320, 180));
		for (const char *name : {"obs-ffmpeg", "image-source"})
			ASSERT_TRUE(load_module(name)) << name;
		register_seek_probe();
		// Called after the modules and the probe are registered, as the closing step of loading.
		obs_post_load_modules();
		g_probe = SeekProbe();
		// The widget's texts go through the application's translator, as in the program.
		ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
		// Made after the translator is installed, so the texts it looks up while being built are
		// already translated.
		controls = std::make_unique<MediaControls>();
		controls->resize(888, 22);
	}
	void TearDown() override
	{
		// The widget goes first, while its source and the engine still exist. The sources are then
		// stopped and released, and the engine is shut down last.
		controls.reset();
		QCoreApplication::removeTranslator(&translator);
		for (OBSSource &source : sources)
			obs_source_media_stop(source);
		sources.clear();
		if (started)
			vto::test::shutdownEngine();
	}

	// A test card clip of `seconds`, without sound, kept by the media cache.
	// A key frame a second: the media source starts a seek at the one before.
	static QString makeClip(int seconds)
	{
		// A new folder for each call, so two clips of the same length do not overwrite each other.
		const QString path = vto::test::makeTempDir("clips") + QStringLiteral("/clip%1.mp4").arg(seconds);
		const auto made = vto::test::runProcess(
			"ffmpeg",
			{"-v", "error", "-y", "-f", "lavfi", "-i",
			 QStringLiteral("testsrc=size=64x36:rate=10:duration=%1").arg(seconds), "-c:v", "libx264", "-g",
			 "10", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path},
			60s);
		// An empty string reports that ffmpeg failed; callers check for it before they make a
		// source.
		return made.exitCode == 0 ? path : QString();
	}
	OBSSource mediaSource(const QString &clip, const char *name = "Clip")
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_bool(settings, "is_local_file", true);
		obs_data_set_string(settings, "local_file", clip.toUtf8().constData());
		// Without looping the clip reaches its end state, and with the next two settings off,
		// being shown or hidden neither restarts nor closes it.
		obs_data_set_bool(settings, "looping", false);
		obs_data_set_bool(settings, "restart_on_activate", false);
		obs_data_set_bool(settings, "close_when_inactive", false);
		OBSSourceAutoRelease made = obs_source_create("ffmpeg_source", name, settings, nullptr);
		// The list takes a reference of its own. The one from creation is dropped on return, and
		// the returned OBSSource holds another.
		sources.emplace_back(made.Get());
		return made.Get();
	}
	OBSSource probeSource()
	{
		OBSSourceAutoRelease made = obs_source_create("media_seek_probe", "Probe", nullptr, nullptr);
		sources.emplace_back(made.Get());
		return made.Get();
	}
	// Attached and playing, its length known.
	void playClip(OBSSource source)
	{
		// Attached before the restart, so the controls are already listening when the source
		// signals that it plays.
		controls->AttachSource(source);
		obs_source_media_restart(source);
		ASSERT_TRUE(waitFor([&] {
			return obs_source_media_get_state(source) == OBS_MEDIA_STATE_PLAYING &&
			       obs_source_media_get_duration(source) > 0;
		}));
		// The source's state can change before the widget has handled the signal, so the icon is
		// waited for separately. A failed ASSERT here only leaves this helper; the calling test
		// goes on.
		ASSERT_TRUE(waitFor([&] { return icon() == "pauseIcon"; }));
	}
	static bool waitFor(const std::function<bool()> &pred, std::chrono::milliseconds bound = 10s)
	{
		return vto::test::waitUntil(pred, bound);
	}

	// Looks a child up by its object name and gives null when the name or the type does not match.
	// The helpers below use the result unchecked.
	template<class T> T *part(const char *name) const { return controls->findChild<T *>(QLatin1String(name)); }
	QPushButton *button(const char *name) const { return part<QPushButton>(name); }
	AbsoluteSlider *slider() const { return part<AbsoluteSlider>("slider"); }
	QString text(const char *label) const { return part<QLabel>(label)->text(); }
	// The icon is known by the theme property on the button, not by its picture.
	QString icon() const { return button("playPauseButton")->property("themeID").toString(); }
	void trigger(const char *action) const
	{
		// Triggers the action directly, so no focus or active window is needed. The shortcut
		// context is checked as well, since it confines the keys to the controls and their
		// children.
		auto *found = controls->findChild<QAction *>(QLatin1String(action));
		ASSERT_NE(found, nullptr) << action;
		EXPECT_EQ(found->shortcutContext(), Qt::WidgetWithChildrenShortcut);
		found->trigger();
	}

	bool started = false;
	OBSTranslator translator;
	std::unique_ptr<MediaControls> controls;
	std::vector<OBSSource> sources;
};

TEST(MediaControlsClock, FormatsHoursMinutesAndSecondsWithoutCappingHours)
{
	// For example 3725 s is 1 h, 2 min and 5 s, and 360061 s is 100 h, 1 min and 1 s: two digits
	// are the least shown for the hours, not the most.
	const struct {
		int seconds;
		const char *shown;
	} cases[] = {
		{0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {36001, "10:00:01"}, {360061, "100:01:01"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(MediaControls::FormatClockTime(c.seconds), QLatin1String(c.shown)) << c.seconds;
}

TEST_F(MediaControlsTest, TheButtonAndTimesFollowTheSourcesMediaSignals)
{
	// Long enough that the clip does not reach its end while the test works with it.
	const QString clip = makeClip(90);
	ASSERT_FALSE(clip.isEmpty());
	OBSSource source = mediaSource(clip);
	playClip(source);
	EXPECT_TRUE(controls->isEnabled());
	EXPECT_FALSE(button("previousButton")->isVisibleTo(controls.get())) << "a single clip has no play list";
	EXPECT_FALSE(button("nextButton")->isVisibleTo(controls.get()));
	EXPECT_TRUE(slider()->isEnabled());
	EXPECT_TRUE(part<QLabel>("timerLabel")->property("playing").toBool());
	EXPECT_EQ(button("playPauseButton")->toolTip(), lookup_text("ContextBar.MediaControls.PauseMedia"));
	EXPECT_TRUE(waitFor([&] { return text("durationLabel").startsWith('-'); }, 3s))
		<< "the position timer shows the countdown, on by default: " << text("durationLabel").toStdString();

	// Changes made elsewhere, as a hotkey would.
	obs_source_media_play_pause(source, true);
	EXPECT_TRUE(waitFor([&] { return icon() == "playIcon"; }));
	EXPECT_EQ(button("playPauseButton")->toolTip(), lookup_text("ContextBar.MediaControls.PlayMedia"));

	// The same button does three things by state: here it resumes a paused clip, and after a stop
	// it restarts it.
	button("playPauseButton")->click();
	EXPECT_TRUE(waitFor([&] { return obs_source_media_get_state(source) == OBS_MEDIA_STATE_PLAYING; }));
	EXPECT_TRUE(waitFor([&] { return icon() == "pauseIcon"; }));

	button("stopButton")->click();
	EXPECT_TRUE(waitFor([&] { return icon() == "restartIcon"; }));
	EXPECT_EQ(button("playPauseButton")->toolTip(), lookup_text("ContextBar.MediaControls.RestartMedia"));
	EXPECT_EQ(text("timerLabel"), "--:--:--");
	EXPECT_EQ(text("durationLabel"), "--:--:--");
	EXPECT_FALSE(slider()->isEnabled());
	EXPECT_EQ(slider()->value(), 0);

	button("playPauseButton")->click();
	EXPECT_TRUE(waitFor([&] { return icon() == "pauseIcon"; })) << "the restart state restarts";
}

TEST_F(MediaControlsTest, TheEndOfAClipShowsTheRestartState)
{
	// One second and no looping, so the end comes by itself soon after the start.
	const QString clip = makeClip(1);
	ASSERT_FALSE(clip.isEmpty());
	OBSSource source = mediaSource(clip);
	playClip(source);
	EXPECT_TRUE(waitFor([&] { return obs_source_media_get_state(source) == OBS_MEDIA_STATE_ENDED; }));
	EXPECT_TRUE(waitFor([&] { return icon() == "restartIcon"; }));
	EXPECT_FALSE(slider()->isEnabled());
	EXPECT_EQ(text("timerLabel"), "--:--:--");
}

TEST_F(MediaControlsTest, ArrowKeysSeekFiveSecondsAndStopAtTheStart)
{
	const QString clip = makeClip(90);
	ASSERT_FALSE(clip.isEmpty());
	OBSSource source = mediaSource(clip);
	playClip(source);
	const int64_t duration = obs_source_media_get_duration(source);

	// The clip plays on while it is looked at, hence a range rather than one value. Anything below
	// 3000 ms is less than the five second step, so the step back has to stop at 0.
	obs_source_media_set_time(source, 2000);
	ASSERT_TRUE(waitFor([&] {
		const int64_t now = obs_source_media_get_time(source);
		return now >= 2000 && now < 3000;
	}));
	trigger("backwardShortcut");
	EXPECT_EQ(slider()->value(), 0) << "the slider moves at once";
	EXPECT_EQ(text("timerLabel"), "00:00:00");
	EXPECT_TRUE(waitFor([&] { return obs_source_media_get_time(source) < 1500; }));

	const int64_t before = obs_source_media_get_time(source);
	trigger("forwardShortcut");
	// The slider runs from 0 to 1024. From 500 ms in a clip of 90000 ms, the target 5500 ms gives
	// 62. A step is worth about 88 ms, so the tolerance of 2 allows for the time that passes
	// between reading the clock and the trigger.
	const int expected = int(float(before + 5000) / float(duration) * 1024.0f);
	EXPECT_NEAR(slider()->value(), expected, 2);
	EXPECT_TRUE(waitFor([&] {
		const int64_t now = obs_source_media_get_time(source);
		return now >= before + 4500 && now < before + 6500;
	})) << obs_source_media_get_time(source);
}

// The times a seek asks for, exactly: never before the start or past the end.
TEST_F(MediaControlsTest, SeeksByTheArrowsAreHeldWithinTheMedia)
{
	OBSSource probe = probeSource();
	controls->AttachSource(probe);
	EXPECT_TRUE(button("previousButton")->isVisibleTo(controls.get())) << "other media may have a play list";
	// The step is 5000 ms in a medium of 10000 ms: 7000 goes back to 2000, while 8000 would reach
	// 13000 and is held at 10000. From 0, a seek to 0 is still sent.
	const struct {
		int64_t at;
		const char *action;
		int64_t seek;
	} cases[] = {
		{2000, "backwardShortcut", 0},    {7000, "backwardShortcut", 2000}, {4000, "forwardShortcut", 9000},
		{8000, "forwardShortcut", 10000}, {0, "backwardShortcut", 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.at);
		g_probe.time = c.at;
		g_probe.seeks.clear();
		trigger(c.action);
		EXPECT_EQ(g_probe.seeks, std::vector<int64_t>{c.seek});
		// Rounded down: 9000 of 10000 ms is 921.6 and shows as 921.
		EXPECT_EQ(slider()->value(), int(c.seek * 1024 / g_probe.duration));
	}
}

TEST_F(MediaControlsTest, KeysActWhileTheControlsHaveTheFocusAndSpaceIsNotAmbiguous)
{
	// Uses a second set of controls in a window of its own, because key shortcuts need a shown and
	// active window with a focused widget.
	QWidget window;
	auto *other = new QPushButton(QStringLiteral("Other"), &window);
	auto *keyed = new MediaControls(&window);
	keyed->move(0, 40);
	window.resize(900, 80);
	window.show();
	window.activateWindow();
	ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
	OBSSource probe = probeSource();
	keyed->AttachSource(probe);
	g_probe.time = 4000;

	other->setFocus();
	QTest::keyClick(other, Qt::Key_Right);
	EXPECT_TRUE(g_probe.seeks.empty()) << "the arrows belong to the focused widget";

	keyed->setFocus();
	ASSERT_TRUE(keyed->hasFocus());
	QTest::keyClick(keyed, Qt::Key_Right);
	QTest::keyClick(keyed, Qt::Key_Left);
	// The first key goes from 4000 to 9000 and the probe's clock follows, so the second comes back
	// to 4000.
	EXPECT_EQ(g_probe.seeks, (std::vector<int64_t>{9000, 4000}));
	// The button's shortcut presses it as a click would show, then clicks.
	QTest::keyClick(keyed, Qt::Key_Space);
	EXPECT_TRUE(waitFor([&] { return g_probe.state == OBS_MEDIA_STATE_PAUSED; }, 2s));
	QTest::keyClick(keyed, Qt::Key_Space);
	EXPECT_TRUE(waitFor([&] { return g_probe.state == OBS_MEDIA_STATE_PLAYING; }, 2s));
	// A shortcut acts only in the active window, and other programs on the
	// shared X server may have taken the focus during the waits.
	vto::test::freshenXTime();
	window.activateWindow();
	ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
	QTest::keyClick(keyed, Qt::Key_R);
	EXPECT_EQ(g_probe.restarts, 1);
	// Lets go of the probe before the window takes the controls down with it.
	keyed->AttachSource(nullptr);
}

TEST_F(MediaControlsTest, TheSliderFollowsTheClockButNotBeforeItRunsNorByAZeroLength)
{
	OBSSource probe = probeSource();
	controls->AttachSource(probe);
	// The order of the rows matters: the second expects what the first left on screen. Both labels
	// drop fractions, so 7.5 s of 10 s shows 7 elapsed and 2 remaining. A clock past the end is
	// held at the length, and a zero length gives zeros instead of a division.
	const struct {
		int64_t time;
		int64_t duration;
		int value;
		const char *elapsed;
		const char *remaining;
	} cases[] = {
		{5000, 10000, 512, "00:00:05", "-00:00:05"},
		{0, 10000, 512, "00:00:05", "-00:00:05"}, // a clock below 1 ms keeps what was shown
		{7500, 10000, 768, "00:00:07", "-00:00:02"},
		{12000, 10000, 1024, "00:00:10", "-00:00:00"},
		{5000, 0, 0, "00:00:00", "-00:00:00"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.time << " of " << c.duration);
		g_probe.time = c.time;
		g_probe.duration = c.duration;
		// Called directly, so the rows do not depend on when the widget's timer fires.
		controls->SetSliderPosition();
		EXPECT_EQ(slider()->value(), c.value);
		EXPECT_EQ(text("timerLabel").toStdString(), c.elapsed);
		EXPECT_EQ(text("durationLabel").toStdString(), c.remaining);
	}
}

TEST_F(MediaControlsTest, AnOpeningSourceIsLookedAtAgainUntilItPlays)
{
	g_probe.state = OBS_MEDIA_STATE_OPENING;
	OBSSource probe = probeSource();
	controls->AttachSource(probe);
	EXPECT_EQ(icon(), "playIcon") << "nothing is shown for it yet";
	// Set without any signal, so the icon can only change if the controls ask the source again by
	// themselves.
	g_probe.state = OBS_MEDIA_STATE_PLAYING;
	EXPECT_TRUE(waitFor([&] { return icon() == "pauseIcon"; }, 2s));
}

TEST_F(MediaControlsTest, ScrubbingSeeksOnTheTimerAndAppliesTheLastValueOnce)
{
	OBSSource probe = probeSource();
	controls->AttachSource(probe);
	g_probe.time = 1000;
	controls->SetSliderPosition();

	// The slider's signals are emitted by hand in place of a mouse drag. No events run until the
	// wait below, so the timer cannot fire between the moves.
	emit slider()->sliderPressed();
	EXPECT_EQ(g_probe.state, OBS_MEDIA_STATE_PAUSED);
	for (int value = 100; value <= 1000; value += 100)
		emit slider()->sliderMoved(value);
	EXPECT_TRUE(g_probe.seeks.empty()) << "nothing before the timer's turn";
	EXPECT_EQ(slider()->value(), 1000);
	ASSERT_TRUE(waitFor([&] { return !g_probe.seeks.empty(); }, 2s));
	// Of the ten moves only the last is sought: 1000 of 1024 steps in ten seconds, a little under
	// 9.8 s.
	EXPECT_EQ(g_probe.seeks, std::vector<int64_t>{controls->SliderValueToTime(1000)});
	emit slider()->sliderReleased();
	EXPECT_EQ(g_probe.seeks.size(), 1u) << "the applied value is not sought again";
	// The press had paused a playing source, so the release sets it playing again.
	EXPECT_EQ(g_probe.state, OBS_MEDIA_STATE_PLAYING);
}

TEST_F(MediaControlsTest, APressPausesTheClipAndReleaseResumesUnlessItWasPaused)
{
	const QString clip = makeClip(90);
	ASSERT_FALSE(clip.isEmpty());
	OBSSource source = mediaSource(clip);
	playClip(source);

	emit slider()->sliderPressed();
	EXPECT_TRUE(waitFor([&] { return obs_source_media_get_state(source) == OBS_MEDIA_STATE_PAUSED; }));
	emit slider()->sliderMoved(512);
	// 512 is half of 1024, and half of 90 s is 45 s.
	EXPECT_EQ(text("timerLabel"), "00:00:45") << "the labels follow the held slider";
	emit slider()->sliderReleased();
	EXPECT_TRUE(waitFor([&] { return obs_source_media_get_state(source) == OBS_MEDIA_STATE_PLAYING; }));
	EXPECT_TRUE(waitFor([&] { return icon() == "pauseIcon"; }));
	// A paused clip reports its old time: the seek shows once it plays on.
	const int64_t half = controls->SliderValueToTime(512);
	// The range leaves room for a seek that lands slightly early and for the time the clip has
	// played since.
	EXPECT_TRUE(waitFor([&] {
		const int64_t now = obs_source_media_get_time(source);
		return now >= half - 500 && now <= half + 3000;
	})) << obs_source_media_get_time(source);

	// Second half: the clip is already paused before the press, so the release must not start it.
	obs_source_media_play_pause(source, true);
	ASSERT_TRUE(waitFor([&] { return icon() == "playIcon"; }));
	emit slider()->sliderPressed();
	emit slider()->sliderMoved(100);
	emit slider()->sliderReleased();
	// Runs what is still queued, so that a late resume would have shown before the state is
	// checked.
	frame_test::drainQueuedCalls();
	EXPECT_EQ(obs_source_media_get_state(source), OBS_MEDIA_STATE_PAUSED);
	EXPECT_EQ(icon(), "playIcon");
}

TEST_F(MediaControlsTest, TheCountdownShowsTheRemainingTimeAndARightPressTogglesIt)
{
	const QString clip = makeClip(90);
	ASSERT_FALSE(clip.isEmpty());
	OBSSource source = mediaSource(clip);
	playClip(source);
	// Paused once its clock runs: before that the labels keep what they show.
	ASSERT_TRUE(waitFor([&] { return obs_source_media_get_time(source) >= 500; }));
	obs_source_media_play_pause(source, true);
	ASSERT_TRUE(waitFor([&] { return icon() == "playIcon"; }));
	// The file may be slightly longer than asked. Within this second the labels, which show whole
	// seconds, still read 00:01:30 in full and 00:00:45 at the middle.
	ASSERT_GE(obs_source_media_get_duration(source), 90000);
	ASSERT_LT(obs_source_media_get_duration(source), 91000);
	controls->show();

	controls->UpdateLabels(512);
	EXPECT_EQ(text("timerLabel"), "00:00:45");
	EXPECT_EQ(text("durationLabel"), "-00:00:45");

	QTest::mouseClick(part<ClickableLabel>("durationLabel"), Qt::RightButton);
	EXPECT_FALSE(
		config_get_bool(frame_test::frameApp().GlobalConfig(), "BasicWindow", "MediaControlsCountdownTimer"));
	// With the countdown off, the label shows the whole length without a minus sign. The click
	// itself has to redraw it, as a paused clip has no running clock to do so.
	EXPECT_EQ(text("durationLabel").toStdString(), "00:01:30") << "a paused clip shows the change at once";

	// The left button toggles too, and this puts the saved setting back to on.
	QTest::mouseClick(part<ClickableLabel>("durationLabel"), Qt::LeftButton);
	EXPECT_TRUE(
		config_get_bool(frame_test::frameApp().GlobalConfig(), "BasicWindow", "MediaControlsCountdownTimer"));
	EXPECT_TRUE(text("durationLabel").startsWith('-'));
}

TEST_F(MediaControlsTest, ASlideShowCountsItsSlidesAndAnEmptyOneShowsDashes)
{
	const QString folder = vto::test::makeTempDir("slides");
	OBSDataArrayAutoRelease files = obs_data_array_create();
	for (int i = 0; i < 7; ++i) {
		const QString path = folder + QStringLiteral("/slide%1.png").arg(i);
		QImage image(16, 16, QImage::Format_RGB32);
		image.fill(QColor::fromHsv(i * 40, 200, 200));
		ASSERT_TRUE(image.save(path));
		OBSDataAutoRelease entry = obs_data_create();
		obs_data_set_string(entry, "value", path.toUtf8().constData());
		obs_data_array_push_back(files, entry);
	}
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_array(settings, "files", files);
	// In manual mode the slides move only when asked, so the count changes only through the calls
	// below.
	obs_data_set_string(settings, "slide_mode", "mode_manual");
	obs_data_set_string(settings, "transition", "cut");
	OBSSourceAutoRelease show = obs_source_create("slideshow", "Slides", settings, nullptr);
	ASSERT_NE(show.Get(), nullptr);
	// A slide show moves on only while it is drawn.
	OBSSceneAutoRelease stage = obs_scene_create("Stage");
	obs_scene_add(stage, show);
	// Channel 0 is drawn, which makes the stage and the slide show in it active.
	obs_set_output_source(0, obs_scene_get_source(stage));

	controls->AttachSource(show.Get());
	EXPECT_FALSE(slider()->isVisibleTo(controls.get()));
	EXPECT_TRUE(part<QWidget>("emptySpaceAgain")->isVisibleTo(controls.get()));
	// Polled, since the first slide need not be there right after the source is made. Slides are
	// counted from 1.
	EXPECT_TRUE(waitFor([&] {
		controls->UpdateSlideCounter();
		return text("timerLabel") == "1";
	}));
	for (const char *shown : {"2", "3"}) {
		// Until the slide is on screen a next is not taken.
		ASSERT_TRUE(waitFor([&] {
			// The call is repeated until it takes effect. Each try waits 200 ms for the label and
			// stops at the first match, so an accepted next is not followed by another that would
			// skip a slide.
			obs_source_media_next(show);
			return waitFor([&] { return text("timerLabel") == shown; }, 200ms);
		})) << text("timerLabel").toStdString()
		    << " of " << text("durationLabel").toStdString();
	}
	EXPECT_EQ(text("durationLabel"), "7");
	// The channel holds a reference to the stage, which is dropped here so that the scene can go
	// away.
	obs_set_output_source(0, nullptr);

	OBSSourceAutoRelease empty = obs_source_create("slideshow", "No slides", nullptr, nullptr);
	controls->AttachSource(empty.Get());
	controls->UpdateSlideCounter();
	EXPECT_EQ(text("timerLabel"), "-");
	EXPECT_EQ(text("durationLabel"), "-");
	controls->AttachSource(nullptr);
}

TEST_F(MediaControlsTest, AGoneOrUncontrollableSourceHidesAndDisablesTheControls)
{
	controls->show();
	{
		// The inner scope matters: the source is destroyed only after both the list's reference
		// and this local one are gone.
		OBSSource probe = probeSource();
		controls->AttachSource(probe);
		EXPECT_TRUE(controls->isVisible());
		sources.clear();
	}
	// The controls do not keep the source alive, so their current source turns null once the last
	// reference is dropped.
	ASSERT_TRUE(waitFor([&] { return !controls->CurrentSource(); }));
	controls->SyncControlsWithSource();
	EXPECT_FALSE(controls->isVisible());
	EXPECT_FALSE(controls->isEnabled());
	// Every action does nothing without its source.
	trigger("forwardShortcut");
	button("playPauseButton")->click();
	EXPECT_TRUE(g_probe.seeks.empty());

	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "width", 8);
	obs_data_set_int(settings, "height", 8);
	OBSSourceAutoRelease color = obs_source_create("color_source", "Color", settings, nullptr);
	// Shown again first, so that the hiding checked below is the work of attaching a source
	// without media controls.
	controls->show();
	controls->AttachSource(color.Get());
	EXPECT_FALSE(controls->isVisible());
	EXPECT_EQ(icon(), "restartIcon");
	controls->AttachSource(nullptr);
}

TEST_F(MediaControlsTest, AMediaSourceWithoutAFileShowsTheRestartState)
{
	// Marked as local but given no path, so there is nothing to play and only a restart can be
	// offered.
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_bool(settings, "is_local_file", true);
	OBSSourceAutoRelease empty = obs_source_create("ffmpeg_source", "Empty", settings, nullptr);
	controls->AttachSource(empty.Get());
	EXPECT_EQ(icon(), "restartIcon");
	EXPECT_FALSE(slider()->isEnabled());
	controls->AttachSource(nullptr);
}

// The chooser in a main window: which media sources get the transport, and
// that the same source keeps it.
class MediaControlsBarTest : public MediaControlsTest {
protected:
	void SetUp() override
	{
		MediaControlsTest::SetUp();
		// A failed ASSERT in the base only leaves the base's SetUp. Without this check the window
		// would be built without a working engine.
		if (HasFatalFailure())
			return;
		// Answers each alert with Ok, so that no dialog waits for a user.
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Ok); });
		window = std::make_unique<OBSBasic>();
		auto *toggle = window->findChild<QAction *>(QStringLiteral("toggleContextBar"));
		ASSERT_NE(toggle, nullptr);
		// Off and then on, because an action signals only a change: whatever the starting state,
		// the bar is switched on once.
		toggle->setChecked(false);
		toggle->setChecked(true);
		ASSERT_TRUE(window->ContextBarVisible());
		scene = obs_scene_create("Scene");
		window->SetScene(scene);
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		// The window goes first. The rounds after it run calls that are still queued while the
		// scene and the engine exist; then the scene is released and the base shuts the engine
		// down.
		window.reset();
		for (int i = 0; i < 20; ++i)
			QCoreApplication::processEvents();
		scene = nullptr;
		MediaControlsTest::TearDown();
		ReleaseRetiredFrontendCallbacks();
	}
	void selectOnly(obs_sceneitem_t *item)
	{
		// The item has to be in the list already, or nothing is selected. The context bar is
		// updated some time after the selection, so the helper waits for the update count to grow
		// before the caller looks at the bar.
		SourceTree *tree = window->SourceList();
		const QList<OBSSceneItem> items = tree->ItemList();
		for (int i = 0; i < items.size(); ++i)
			if (items[i].Get() == item)
				tree->selectionModel()->select(tree->GetStm()->index(i, 0),
							       QItemSelectionModel::ClearAndSelect);
		const int updates = window->ContextBarUpdates();
		ASSERT_TRUE(waitFor([&] { return window->ContextBarUpdates() > updates; }, 5s));
	}
	// Null both when the bar holds no toolbar and when it holds one of another kind.
	MediaControls *barControls() const { return qobject_cast<MediaControls *>(window->ContextBarToolbar()); }

	std::unique_ptr<OBSBasic> window;
	OBSSceneAutoRelease scene;
};

TEST_F(MediaControlsBarTest, ALocalClipGetsTheTransportAndARemoteStreamNone)
{
	const QString clip = makeClip(1);
	ASSERT_FALSE(clip.isEmpty());
	OBSSource local = mediaSource(clip, "Local");
	OBSDataAutoRelease remoteSettings = obs_data_create();
	obs_data_set_bool(remoteSettings, "is_local_file", false);
	OBSSourceAutoRelease remote = obs_source_create("ffmpeg_source", "Remote", remoteSettings, nullptr);
	obs_sceneitem_t *localItem = obs_scene_add(scene, local);
	// The same source a second time: a separate scene item, but no new media source.
	obs_sceneitem_t *localAgain = obs_scene_add(scene, local);
	obs_sceneitem_t *remoteItem = obs_scene_add(scene, remote);
	window->SourceList()->RefreshItems();

	selectOnly(localItem);
	// A QPointer turns null when the widget is deleted, which tells controls that were kept from
	// controls that were built again.
	QPointer<MediaControls> kept = barControls();
	ASSERT_TRUE(kept);
	EXPECT_EQ(kept->CurrentSource().Get(), local.Get());
	ASSERT_NE(kept->parentWidget(), nullptr);
	EXPECT_EQ(kept->parentWidget()->objectName(), "emptySpace");

	selectOnly(localAgain);
	EXPECT_EQ(barControls(), kept.data()) << "another item of the same source keeps its controls";
	window->UpdateContextBar(true);
	EXPECT_FALSE(kept) << "a forced refresh builds them again";
	ASSERT_NE(barControls(), nullptr);

	// The remote stream has the same source type as the clip; only its is_local_file setting keeps
	// the transport away.
	selectOnly(remoteItem);
	EXPECT_EQ(window->ContextBarToolbar(), nullptr);
}

} // namespace
} // namespace media_controls_test
