// The level meter's ballistics and drawing under a clock the test moves.

#include "frame-app.hpp"
#include "volume-meter.hpp"

#include <harness/engine.h>
#include <harness/frames.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollArea>
#include <QTest>

#include <obs-audio-controls.h>

#include <cmath>

namespace {

uint64_t g_now = 0;
uint64_t fake_clock()
{
	return g_now;
}

constexpr uint64_t k_ms = 1000000ULL;

// A source that carries mono audio once it has put out a frame.
obs_source_info mono_source_info()
{
	obs_source_info info = {};
	info.id = "mixer_test_mono_audio";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_AUDIO;
	info.get_name = [](void *) { return "mono audio"; };
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return reinterpret_cast<void *>(1); };
	info.destroy = [](void *) {};
	return info;
}

OBSSourceAutoRelease mono_source()
{
	static const obs_source_info info = mono_source_info();
	static const bool registered = (obs_register_source(&info), true);
	(void)registered;
	OBSSourceAutoRelease source = obs_source_create_private(info.id, "mono", nullptr);
	static float samples[480] = {};
	obs_source_audio audio = {};
	audio.data[0] = reinterpret_cast<const uint8_t *>(samples);
	audio.frames = 480;
	audio.speakers = SPEAKERS_MONO;
	audio.format = AUDIO_FORMAT_FLOAT;
	audio.samples_per_sec = 48000;
	audio.timestamp = os_gettime_ns();
	obs_source_output_audio(source, &audio);
	return source;
}

const QColor k_bg_nominal(38, 127, 38);
const QColor k_fg_nominal(76, 255, 76);
const QColor k_fg_error(255, 76, 76);
const QColor k_bg_warning(127, 127, 38);
const QColor k_fg_warning(255, 255, 76);

// Counts the events of one kind an object is sent.
class EventCount : public QObject {
public:
	EventCount(QObject *target, QEvent::Type type) : type(type) { target->installEventFilter(this); }
	int count = 0;

protected:
	bool eventFilter(QObject *, QEvent *event) override
	{
		if (event->type() == type)
			count++;
		return false;
	}

private:
	QEvent::Type type;
};

class VolumeMeterTest : public testing::Test {
protected:
	void SetUp() override
	{
		frame_test::frameApp();
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(320, 180));
		g_now = 1000 * k_ms;
		VolumeMeter::SetClock(fake_clock);
	}
	void TearDown() override
	{
		VolumeMeter::SetClock(nullptr);
		if (volmeter)
			obs_volmeter_destroy(volmeter);
		if (started)
			vto::test::shutdownEngine();
	}

	static void resetAudio(speaker_layout speakers)
	{
		obs_audio_info oai = {48000, speakers};
		ASSERT_TRUE(obs_reset_audio(&oai));
	}

	// Every channel at the same levels, or one channel apart.
	static void push(VolumeMeter &meter, float magnitude, float peak, float input, int only = -1)
	{
		float m[MAX_AUDIO_CHANNELS], p[MAX_AUDIO_CHANNELS], in[MAX_AUDIO_CHANNELS];
		for (int c = 0; c < MAX_AUDIO_CHANNELS; c++) {
			const bool lit = only < 0 || c == only;
			m[c] = lit ? magnitude : -60.0f;
			p[c] = lit ? peak : -60.0f;
			in[c] = lit ? input : -60.0f;
		}
		meter.PushLevels(m, p, in);
	}
	static QImage paint(VolumeMeter &meter)
	{
		QImage image(meter.size(), QImage::Format_RGB32);
		meter.render(&image);
		return image;
	}
	// A meter laid out for its channels, the levels cleared, with bars 300 px long.
	static void layOut(VolumeMeter &meter, bool vertical)
	{
		paint(meter);
		if (vertical)
			meter.resize(meter.minimumWidth(), 303);
		else
			meter.resize(314, meter.minimumHeight());
	}

	// A horizontal meter on the screen with bars 300 px long from x = 4, so a
	// level of L dB ends at 304 + 5 L.
	static void showOnScreen(VolumeMeter &meter)
	{
		layOut(meter, false);
		meter.show();
		ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
	}
	// What the first bar shows on the screen at each x, within a bound.
	static bool screenShows(VolumeMeter &meter, std::initializer_list<std::pair<int, QColor>> pixels)
	{
		return vto::test::waitUntil(
			[&] {
				const QImage shown = vto::test::grabOnScreen(&meter);
				for (const auto &[x, color] : pixels) {
					if (shown.isNull() || shown.pixelColor(x, 0) != color)
						return false;
				}
				return true;
			},
			std::chrono::seconds(3));
	}
	static bool waitTicks(EventCount &ticks, int n)
	{
		const int until = ticks.count + n;
		return vto::test::waitUntil([&] { return ticks.count >= until; }, std::chrono::seconds(3));
	}

	bool started = false;
	obs_volmeter_t *volmeter = nullptr;
};

// Only the shared timer paints here: the levels pushed must reach the screen.
TEST_F(VolumeMeterTest, ALevelThatChangesIsRepaintedByTheTimerAndShows)
{
	resetAudio(SPEAKERS_STEREO);
	VolumeMeter meter;
	showOnScreen(meter);
	push(meter, -60.0f, -30.0f, -30.0f);
	EXPECT_TRUE(screenShows(meter, {{100, k_fg_nominal}, {180, k_bg_nominal}, {230, k_bg_warning}}));
	push(meter, -60.0f, -10.0f, -10.0f);
	EXPECT_TRUE(screenShows(meter, {{100, k_fg_nominal}, {180, k_fg_nominal}, {230, k_fg_warning}}));
}

// A meter whose drawing stays the same costs the timer no paint: neither a
// steady level nor silence once it has settled to its floor drawing.
TEST_F(VolumeMeterTest, AMeterWhoseDrawingStaysTheSameIsNotRepainted)
{
	resetAudio(SPEAKERS_STEREO);
	struct Case {
		const char *name;
		bool pushes;
		uint64_t silence;
		std::initializer_list<std::pair<int, QColor>> settled;
	};
	const Case cases[] = {
		{"steady level", true, 0, {{100, k_fg_nominal}, {180, k_bg_nominal}}},
		// An idle bar starts at the edge, in its background colours.
		{"silence", false, 600 * k_ms, {{0, k_bg_nominal}, {100, k_bg_nominal}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		VolumeMeter meter;
		showOnScreen(meter);
		EventCount paints(&meter, QEvent::Paint);
		EventCount ticks(VolumeMeter::SharedTimer().get(), QEvent::Timer);
		push(meter, -60.0f, -30.0f, -30.0f);
		ASSERT_TRUE(screenShows(meter, {{100, k_fg_nominal}}));
		g_now += c.silence;
		ASSERT_TRUE(screenShows(meter, c.settled));
		// A paint already asked for may still come.
		ASSERT_TRUE(waitTicks(ticks, 2));
		paints.count = 0;
		for (int tick = 0; tick < 10; tick++) {
			if (c.pushes)
				push(meter, -60.0f, -30.0f, -30.0f);
			ASSERT_TRUE(waitTicks(ticks, 1));
		}
		EXPECT_EQ(paints.count, 0);
		// Audio again after the silence is drawn at once.
		push(meter, -60.0f, -10.0f, -10.0f);
		EXPECT_TRUE(screenShows(meter, {{230, k_fg_warning}}));
	}
}

// A long mixer's meter scrolled out of view gets no paint, and shows the
// newest level, not the last it drew, as soon as it is scrolled back.
TEST_F(VolumeMeterTest, AMeterScrolledOutOfViewShowsTheNewestLevelWhenScrolledBack)
{
	resetAudio(SPEAKERS_STEREO);
	QScrollArea area;
	auto *content = new QWidget;
	content->resize(340, 2000);
	auto *meter = new VolumeMeter(content);
	layOut(*meter, false);
	meter->move(0, 1500);
	area.setWidget(content);
	area.resize(360, 200);
	area.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
	EventCount paints(meter, QEvent::Paint);
	EventCount ticks(VolumeMeter::SharedTimer().get(), QEvent::Timer);
	for (int step = 0; step < 10; step++) {
		push(*meter, -60.0f, -10.0f, -10.0f);
		ASSERT_TRUE(waitTicks(ticks, 1));
	}
	EXPECT_EQ(paints.count, 0) << "out of view";
	// Three seconds on the peak has fallen to the level now coming.
	g_now += 3000 * k_ms;
	push(*meter, -60.0f, -30.0f, -30.0f);
	area.ensureWidgetVisible(meter);
	EXPECT_TRUE(screenShows(*meter, {{100, k_fg_nominal}, {180, k_bg_nominal}, {252, k_fg_warning}}))
		<< "the -30 dB level with the -10 dB hold mark";
}

// A meter out of view or hidden costs the shared timer nothing until it is
// painted or shown again, and one out of view still takes a change of its
// channels, so that its strip keeps the height it needs.
TEST_F(VolumeMeterTest, AMeterOutOfViewOrHiddenLeavesTheTimerUntilPaintedOrShown)
{
	resetAudio(SPEAKERS_STEREO);
	QScrollArea area;
	auto *content = new QWidget;
	content->resize(340, 2000);
	auto *shown = new VolumeMeter(content);
	auto *below = new VolumeMeter(content);
	layOut(*shown, false);
	layOut(*below, false);
	below->move(0, 1500);
	area.setWidget(content);
	area.resize(360, 200);
	area.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
	auto offTheTimer = [&](VolumeMeter *meter) {
		return vto::test::waitUntil(
			[&] {
				push(*meter, -60.0f, -10.0f - float(g_now % 7), -10.0f);
				g_now += 50 * k_ms;
				return !meter->Ticked();
			},
			std::chrono::seconds(3));
	};
	ASSERT_TRUE(offTheTimer(below)) << "out of view";
	EXPECT_TRUE(shown->Ticked()) << "in view";

	const int stereoHeight = below->minimumHeight();
	resetAudio(SPEAKERS_MONO);
	EXPECT_TRUE(
		vto::test::waitUntil([&] { return below->minimumHeight() < stereoHeight; }, std::chrono::seconds(3)))
		<< "a mono layout for the meter out of view";
	ASSERT_TRUE(offTheTimer(below));

	area.ensureWidgetVisible(below);
	EXPECT_TRUE(vto::test::waitUntil([&] { return below->Ticked(); }, std::chrono::seconds(3)))
		<< "back on the timer once painted";

	area.hide();
	ASSERT_TRUE(offTheTimer(below)) << "hidden";
	area.show();
	EXPECT_TRUE(below->Ticked()) << "back on the timer when shown";
	resetAudio(SPEAKERS_STEREO);
}

// The shown peak falls at 11.76 dB a second and its hold mark stays, with no
// paint but the timer's.
TEST_F(VolumeMeterTest, ThePeakFallsOnTheScreenWhileItsHoldStays)
{
	resetAudio(SPEAKERS_STEREO);
	VolumeMeter meter;
	showOnScreen(meter);
	EventCount ticks(VolumeMeter::SharedTimer().get(), QEvent::Timer);
	push(meter, -60.0f, -10.0f, -10.0f);
	ASSERT_TRUE(screenShows(meter, {{230, k_fg_warning}, {252, k_fg_warning}}));
	for (int step = 0; step < 10; step++) {
		g_now += 100 * k_ms;
		push(meter, -60.0f, -30.0f, -30.0f);
		ASSERT_TRUE(waitTicks(ticks, 1));
	}
	// After one second the peak is at -21.76 dB, x = 196; the hold at -10 dB
	// marks x = 251 to 253.
	EXPECT_TRUE(screenShows(meter, {{190, k_fg_nominal},
					{200, k_bg_nominal},
					{230, k_bg_warning},
					{252, k_fg_warning},
					{256, k_bg_warning}}));
	EXPECT_NEAR(meter.ShownLevels(0).peak, -21.76f, 0.01f);
}

TEST_F(VolumeMeterTest, PeakDecaysAtItsRateNeverBelowTheCurrentPeak)
{
	resetAudio(SPEAKERS_STEREO);
	VolumeMeter meter;
	layOut(meter, false);
	push(meter, -60.0f, -10.0f, -10.0f);
	paint(meter);
	for (int step = 0; step < 50; step++) {
		g_now += 20 * k_ms;
		push(meter, -60.0f, -30.0f, -30.0f);
		paint(meter);
	}
	// 11.76 dB a second.
	EXPECT_NEAR(meter.ShownLevels(0).peak, -21.76f, 0.01f);
	for (int step = 0; step < 50; step++) {
		g_now += 20 * k_ms;
		push(meter, -60.0f, -30.0f, -30.0f);
		paint(meter);
	}
	EXPECT_FLOAT_EQ(meter.ShownLevels(0).peak, -30.0f);
}

// Peaks above 0 dBFS (a clipping input, a gain filter): the shown peak
// falls, but never below the current one.
TEST_F(VolumeMeterTest, APeakAboveFullScaleNeverShowsBelowTheCurrentPeak)
{
	resetAudio(SPEAKERS_STEREO);
	VolumeMeter meter;
	layOut(meter, false);
	push(meter, -60.0f, 6.0f, 6.0f);
	paint(meter);
	EXPECT_FLOAT_EQ(meter.ShownLevels(0).peak, 6.0f);
	for (int step = 0; step < 10; step++) {
		g_now += 20 * k_ms;
		push(meter, -60.0f, 3.0f, 3.0f);
		EXPECT_FLOAT_EQ(meter.ShownLevels(0).peak, 3.0f) << "pushed, step " << step;
		paint(meter);
		EXPECT_FLOAT_EQ(meter.ShownLevels(0).peak, 3.0f) << "painted, step " << step;
	}
}

TEST_F(VolumeMeterTest, PeakHoldLastsTwentySecondsAndInputHoldOne)
{
	resetAudio(SPEAKERS_STEREO);
	VolumeMeter meter;
	layOut(meter, false);
	const uint64_t start = g_now;
	push(meter, -60.0f, -10.0f, -10.0f);
	struct Check {
		uint64_t at;
		float peakHold, inputHold;
	};
	const Check checks[] = {
		{900 * k_ms, -10.0f, -10.0f},
		{1100 * k_ms, -10.0f, -30.0f},
		{19900 * k_ms, -10.0f, -30.0f},
		{20100 * k_ms, -30.0f, -30.0f},
	};
	for (const Check &check : checks) {
		while (g_now < start + check.at) {
			g_now += 100 * k_ms;
			push(meter, -60.0f, -30.0f, -30.0f);
		}
		SCOPED_TRACE(testing::Message() << (g_now - start) / k_ms << " ms");
		EXPECT_FLOAT_EQ(meter.ShownLevels(0).peakHold, check.peakHold);
		EXPECT_FLOAT_EQ(meter.ShownLevels(0).inputPeakHold, check.inputHold);
	}
}

TEST_F(VolumeMeterTest, MagnitudeFollowsAStepByItsIntegrationTime)
{
	resetAudio(SPEAKERS_STEREO);
	VolumeMeter meter;
	layOut(meter, false);
	for (int step = 0; step < 600; step++) {
		g_now += 16 * k_ms;
		push(meter, -60.0f, -60.0f, -60.0f);
		paint(meter);
	}
	ASSERT_NEAR(meter.ShownLevels(0).magnitude, -60.0f, 1e-4f);
	g_now += 16 * k_ms;
	push(meter, -20.0f, -20.0f, -20.0f);
	paint(meter);
	EXPECT_NEAR(meter.ShownLevels(0).magnitude, -60.0 + 40.0 * (0.016 / 0.3) * 0.99, 1e-3);
}

TEST_F(VolumeMeterTest, PeakMeterTypeSetsTheZones)
{
	resetAudio(SPEAKERS_STEREO);
	volmeter = obs_volmeter_create(OBS_FADER_LOG);
	VolumeMeter meter(nullptr, volmeter);
	struct Case {
		int type;
		double error, warning;
	};
	for (const Case &c : {Case{1, -2.0, -13.0}, Case{0, -9.0, -20.0}, Case{1, -2.0, -13.0}, Case{7, -9.0, -20.0}}) {
		SCOPED_TRACE(c.type);
		meter.ApplyPeakMeterType(c.type);
		EXPECT_DOUBLE_EQ(meter.property("errorLevel").toDouble(), c.error);
		EXPECT_DOUBLE_EQ(meter.property("warningLevel").toDouble(), c.warning);
	}
}

TEST_F(VolumeMeterTest, MonoMeterInSurroundDrawsTheCentreChannel)
{
	resetAudio(SPEAKERS_5POINT1);
	OBSSourceAutoRelease mono = mono_source();
	volmeter = obs_volmeter_create(OBS_FADER_LOG);
	ASSERT_TRUE(obs_volmeter_attach_source(volmeter, mono));
	ASSERT_EQ(obs_volmeter_get_nr_channels(volmeter), 1);
	struct Case {
		int litChannel;
		QColor shown;
	};
	for (const Case &c : {Case{2, k_fg_nominal}, Case{0, k_bg_nominal}, Case{1, k_bg_nominal}}) {
		SCOPED_TRACE(c.litChannel);
		VolumeMeter meter(nullptr, volmeter);
		layOut(meter, false);
		ASSERT_EQ(meter.ChannelCount(), 1);
		push(meter, -30.0f, -10.0f, -10.0f, c.litChannel);
		EXPECT_EQ(paint(meter).pixelColor(14, 0), c.shown);
	}
}

TEST_F(VolumeMeterTest, LevelsClearAfterHalfASecondWithoutAudio)
{
	resetAudio(SPEAKERS_STEREO);
	VolumeMeter meter;
	layOut(meter, false);
	push(meter, -30.0f, -10.0f, -10.0f);
	g_now += 400 * k_ms;
	const QImage live = paint(meter);
	EXPECT_EQ(live.pixelColor(14, 0), k_fg_nominal);
	EXPECT_NE(live.pixelColor(2, 0), k_bg_nominal) << "a live bar starts 4 px in";

	g_now += 200 * k_ms;
	const QImage idle = paint(meter);
	EXPECT_LT(meter.ShownLevels(0).peak, -1e37f);
	EXPECT_EQ(idle.pixelColor(14, 0), k_bg_nominal);
	EXPECT_EQ(idle.pixelColor(0, 0), k_bg_nominal) << "an idle bar starts at the edge";
}

TEST_F(VolumeMeterTest, AccessibilityGreenTakesItsBlueFromBitsSixteenToTwentyThree)
{
	resetAudio(SPEAKERS_STEREO);
	config_t *global = frame_test::frameApp().GlobalConfig();
	config_set_bool(global, "Accessibility", "OverrideColors", true);
	// Bits 24 to 31 carry nothing.
	config_set_int(global, "Accessibility", "MixerGreen", static_cast<int64_t>(0xA5FF0000u));
	VolumeMeter meter;
	layOut(meter, false);
	const QColor written(10, 20, 30);
	meter.setProperty("backgroundNominalColor", written);
	EXPECT_EQ(meter.property("backgroundNominalColor").value<QColor>(), written);
	const QImage image = paint(meter);
	EXPECT_EQ(image.pixelColor(50, 0), QColor(0, 0, 255));

	config_set_bool(global, "Accessibility", "OverrideColors", false);
	meter.setProperty("backgroundNominalColor", written);
	EXPECT_EQ(paint(meter).pixelColor(50, 0), written);
}

// A peak at the end of the bar with the magnitude settled above -1 dB: the
// loudest moment, which must show as the clip fill in both orientations.
TEST_F(VolumeMeterTest, PeakAtTheEndFillsTheBarInTheErrorColour)
{
	resetAudio(SPEAKERS_STEREO);
	for (const bool vertical : {false, true}) {
		SCOPED_TRACE(vertical ? "vertical" : "horizontal");
		VolumeMeter meter(nullptr, nullptr, vertical);
		layOut(meter, vertical);
		QImage image;
		for (int step = 0; step < 300; step++) {
			g_now += 16 * k_ms;
			push(meter, -0.5f, 0.0f, 0.0f);
			image = paint(meter);
		}
		ASSERT_GT(meter.ShownLevels(0).magnitude, -1.0f);
		// Well inside the nominal zone.
		const QPoint inside = vertical ? QPoint(8, image.height() - 20) : QPoint(20, 0);
		EXPECT_EQ(image.pixelColor(inside), k_fg_error);
		EXPECT_TRUE(meter.IsClipping());
	}
}

} // namespace
