// Switching scenes through channel 0's transition against the real engine,
// and the transitions dialog that keeps the list.

#include "collection-fixture.hpp"
#include "mainwin-test-plugin.hpp"

#include "common/VTONameDialog.h"
#include "frontend-api/OBSFrontendCallbacks.h"
#include "locale.hpp"
#include "scene/VTOSceneListView.h"
#include "scene/VTOSceneTransitionsView.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <libwidgetkit/VTOSpinBox.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// One recorded call to StartTransition. The sources are held by reference, so pointers compared
// later in a test stay valid, even for a private scene copy nothing else keeps. The target is null
// when the program goes to nothing.
struct Start {
	OBSSource transition;
	uint32_t duration;
	OBSSource target;
};

class SwitchWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
	OBSSource program() { return programScene.source().Get(); }
	// Upgrading the weak source adds a reference that the temporary drops at the end of the
	// statement, after the returned OBSSource has taken its own. Once the source is gone, the
	// result is null.
	OBSSource previousProgram() { return OBSSourceAutoRelease(obs_weak_source_get_source(lastScene)).Get(); }
	void setDuplication(bool on) { sceneDuplicationMode = on; }

	std::vector<Start> starts;

protected:
	bool StartTransition(obs_source_t *transition, obs_transition_mode mode, uint32_t duration,
			     obs_source_t *target) override
	{
		// Recorded before the base class runs, so starts counts the requests that get this far,
		// whatever the base returns. A request turned away earlier leaves no entry, and that is
		// how the tests tell a dropped or directly set scene from a started one.
		starts.push_back({transition, duration, target});
		return OBSBasic::StartTransition(transition, mode, duration, target);
	}
};

// The main window's "main/scene" log lines.
class SceneLog {
public:
	SceneLog() { vto_set_log_handler(&SceneLog::handle, this); }
	~SceneLog() { vto_reset_log_handler(); }
	bool has(const std::string &line) const
	{
		// Lines may be logged from other threads, so reads and writes share the mutex. The match
		// is on the whole message, not on a part of it.
		std::lock_guard lock(mutex);
		return std::find(lines.begin(), lines.end(), line) != lines.end();
	}

private:
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		auto *self = static_cast<SceneLog *>(param);
		// Both the module and the message are tested for null before a std::string is built from
		// them; a null message is kept as an empty line.
		if (module && std::string(module) == "main/scene") {
			std::lock_guard lock(self->mutex);
			self->lines.emplace_back(message ? message : "");
		}
		return true;
	}
	mutable std::mutex mutex;
	std::vector<std::string> lines;
};

// A small canvas: the fades render both scenes each frame, which took
// cores at full size.
constexpr uint32_t k_canvas_cx = 320;
constexpr uint32_t k_canvas_cy = 180;

// A source that covers the whole canvas with one colour, so the centre pixel shows which scene is
// on. The colour has red in its lowest byte: 0xFF0000FF is opaque red, 0xFFFF0000 opaque blue.
OBSSourceAutoRelease fullColor(const char *name, uint32_t abgr)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "color", abgr);
	obs_data_set_int(settings, "width", k_canvas_cx);
	obs_data_set_int(settings, "height", k_canvas_cy);
	return obs_source_create("color_source", name, settings, nullptr);
}

// Runs what is queued for this thread. Tests call it where deferred work is meant to happen, so
// the state before and after that turn of the event loop can be checked separately.
void drain()
{
	QCoreApplication::sendPostedEvents();
	QCoreApplication::processEvents();
}

// Progress of whatever transition sits on channel 0, from 0 to 1. obs_get_output_source adds a
// reference, which the auto-release holder gives back on return.
float runningTime()
{
	OBSSourceAutoRelease transition = obs_get_output_source(0);
	return obs_transition_get_time(transition);
}

// Both ends count as not running: 0.5 is running, 0 and 1 are not. A transition just started can
// still read 1, so tests wait for this to turn true and don't check it straight after a switch.
bool running()
{
	const float t = runningTime();
	return t > 0.0f && t < 1.0f;
}

class TransitionsTest : public CollectionTest {
protected:
	void SetUp() override
	{
		// Assigned ahead of the base SetUp. The fills use the same two constants, so each one
		// covers the canvas exactly.
		canvasCx = k_canvas_cx;
		canvasCy = k_canvas_cy;
		CollectionTest::SetUp();
		// A fatal assertion in the base SetUp returns from that function only. Without this check
		// the code below would go on with a fixture that is half set up.
		if (HasFatalFailure())
			return;
		// The fixture's main pointer owns the window from here on. Since it always holds a
		// SwitchWindow in these tests, the static_cast in win() is valid.
		auto *window = new SwitchWindow;
		main.reset(window);
		window->InitOBSCallbacks();
		window->endStartup();
		window->CreateDefaultTransitions();
		ASSERT_NE(window->DefaultFadeTransition(), nullptr);
		ASSERT_NE(window->DefaultCutTransition(), nullptr);

		// The order matters: red(), blue() and green() are indexes 0, 1 and 2 of the scenes
		// vector. The vector takes its own reference to each scene, as the two local holders
		// release theirs at the end of every pass.
		for (auto [name, color] :
		     {std::pair{"Red", 0xFF0000FFu}, {"Blue", 0xFFFF0000u}, {"Green", 0xFF00FF00u}}) {
			OBSSceneAutoRelease scene = obs_scene_create(name);
			OBSSourceAutoRelease fill = fullColor(name, color);
			obs_scene_add(scene, fill);
			scenes.emplace_back(obs_scene_get_source(scene));
		}
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		// The scene references are dropped before the base class takes the rest down, so the
		// fixture does not keep scenes alive past that point.
		scenes.clear();
		CollectionTest::TearDown();
	}

	SwitchWindow &win() { return static_cast<SwitchWindow &>(window()); }
	VTOSceneTransitionsView &view()
	{
		return *qobject_cast<VTOSceneListView *>(window().SceneList())->transitionsView();
	}
	obs_source_t *red() { return scenes[0]; }
	obs_source_t *blue() { return scenes[1]; }
	obs_source_t *green() { return scenes[2]; }
	// A borrowed pointer, as obs_scene_get_source adds no reference. It serves for comparison with
	// red(), blue() and green(), which the scenes vector keeps alive.
	obs_source_t *currentScene() { return obs_scene_get_source(window().GetCurrentScene()); }
	void useFade(int ms)
	{
		view().setTransitionDuration(ms);
		view().setTransition(window().DefaultFadeTransition());
	}

	std::vector<OBSSource> scenes;
};

// RGBA of the canvas centre, from frames libobs converts for us, each with
// channel 0's transition time at its render. A frame carries the video time
// of the tick it was rendered after; a frame libobs repeats when it lags
// carries a time no tick had, and is left out.
class CentreProbe {
public:
	struct Frame {
		uint64_t time;
		float transition;
		std::array<int, 3> rgb;
	};

	CentreProbe()
	{
		// The scenes are whole-canvas fills: a small copy has the same centre.
		video_scale_info info = {};
		// libobs scales and converts each frame to this format before the callback, so frame() can
		// read plain four-byte pixels, red first, whatever the format of the canvas.
		info.format = VIDEO_FORMAT_RGBA;
		info.width = k_width;
		info.height = k_height;
		info.range = VIDEO_RANGE_FULL;
		info.colorspace = VIDEO_CS_709;
		conversion = info;
		// The tick callback goes in first and comes out last, so ticks are being recorded for as
		// long as frames arrive. Both hold a pointer to this probe and must be removed before its
		// members go.
		obs_add_tick_callback(&CentreProbe::tick, this);
		obs_add_raw_video_callback(&conversion, &CentreProbe::frame, this);
	}
	~CentreProbe()
	{
		obs_remove_raw_video_callback(&CentreProbe::frame, this);
		obs_remove_tick_callback(&CentreProbe::tick, this);
	}

	// A frame rendered after the call.
	std::optional<Frame> next()
	{
		// Compared with the video time at the call, so frames already kept don't count, nor does
		// one belonging to the current tick. The result is empty if none comes within three
		// seconds.
		const uint64_t now = obs_get_video_frame_time();
		return first([now](const Frame &f) { return f.time > now; }, 3s);
	}

	// The first frame kept or still to come that is wanted.
	std::optional<Frame> first(const std::function<bool(const Frame &)> &wanted, std::chrono::milliseconds bound)
	{
		// Polls the kept frames from the oldest on, taking the lock anew each time so the
		// callbacks can add more in between. Frames from before the call can match too; a caller
		// who wants later ones has to test the time in the predicate.
		std::optional<Frame> found;
		vto::test::waitUntil(
			[&] {
				std::lock_guard lock(mutex);
				for (const Frame &f : frames)
					if (wanted(f)) {
						found = f;
						return true;
					}
				return false;
			},
			bound);
		return found;
	}

private:
	// Bounds both the tick map and the frame queue: the entry that would be number 901 pushes out
	// the oldest.
	static constexpr size_t k_kept = 900;
	static constexpr uint32_t k_width = 128;
	static constexpr uint32_t k_height = 72;

	// Before the render of the same video time, on the graphics thread.
	static void tick(void *param, float)
	{
		auto *self = static_cast<CentreProbe *>(param);
		// Read before the lock is taken, so the probe's mutex is not held while libobs looks up
		// channel 0's source.
		const float t = runningTime();
		std::lock_guard lock(self->mutex);
		self->ticks[obs_get_video_frame_time()] = t;
		// The map is ordered by video time, so its first entry is the oldest tick.
		if (self->ticks.size() > k_kept)
			self->ticks.erase(self->ticks.begin());
	}

	static void frame(void *param, video_data *data)
	{
		auto *self = static_cast<CentreProbe *>(param);
		// Row 36, pixel 64 of the 128 x 72 copy: 36 * linesize + 256 bytes. The row step has to
		// come from linesize, because rows may be padded beyond 128 * 4 = 512 bytes.
		const uint8_t *p = data->data[0] + k_height / 2 * data->linesize[0] + k_width / 2 * 4;
		std::lock_guard lock(self->mutex);
		const auto rendered = self->ticks.find(data->timestamp);
		if (rendered == self->ticks.end())
			return;
		self->frames.push_back({data->timestamp, rendered->second, {p[0], p[1], p[2]}});
		if (self->frames.size() > k_kept)
			self->frames.pop_front();
	}

	video_scale_info conversion;
	std::mutex mutex;
	std::map<uint64_t, float> ticks;
	std::deque<Frame> frames;
};

TEST_F(TransitionsTest, AFadeMixesBothScenesThenTellsPluginsItStoppedAndTheSceneChanged)
{
	MainwinPlugin plugin;
	ASSERT_TRUE(plugin.loaded());
	// Long enough that a loaded machine still draws frames in its middle
	// (0.9 s of them); the case waits for its end.
	useFade(3000);
	// Forced, so red is put on without a call to StartTransition; the check for a single start
	// after the switch to blue relies on that.
	window().SetCurrentScene(red(), true);
	EXPECT_EQ(currentScene(), red());
	CentreProbe probe;
	std::optional<CentreProbe::Frame> before = probe.next();
	ASSERT_TRUE(before);
	EXPECT_GT(before->rgb[0], 200) << "red on program";
	EXPECT_LT(before->rgb[2], 50);

	// Events still queued from the setup and the forced switch are delivered before the plugin
	// listens, so they can't be mistaken for events of the fade.
	drain();
	plugin.listen(true);
	const uint64_t switched = obs_get_video_frame_time();
	window().SetCurrentScene(blue());
	ASSERT_EQ(win().starts.size(), 1u);
	EXPECT_EQ(win().starts[0].duration, 3000u);
	EXPECT_EQ(currentScene(), blue());

	// Right after a start libobs reads 1 until the next frame begins it: a
	// frame of the fade is one rendered after the switch at a time between.
	std::optional<CentreProbe::Frame> mid = probe.first(
		[switched](const CentreProbe::Frame &f) {
			return f.time > switched && f.transition > 0.3f && f.transition < 0.6f;
		},
		10s);
	ASSERT_TRUE(mid) << "no frame was rendered in the middle of the fade";
	// At 0.3 a straight mix would give red about 178 and blue about 77, at 0.6 about 102 and 153.
	// The wide band from 40 to 215 asks only that both scenes contribute to the pixel.
	EXPECT_TRUE(mid->rgb[0] > 40 && mid->rgb[0] < 215) << "red " << mid->rgb[0] << " at " << mid->transition;
	EXPECT_TRUE(mid->rgb[2] > 40 && mid->rgb[2] < 215) << "blue " << mid->rgb[2] << " at " << mid->transition;

	// An event that is missing gets the position after the last one. If the stop never came, its
	// position could not be less than that of the scene change, and the order check fails as it
	// should.
	auto position = [](const std::vector<int> &events, int event) {
		return std::find(events.begin(), events.end(), event) - events.begin();
	};
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			drain();
			const auto events = plugin.events();
			return std::count(events.begin(), events.end(), OBS_FRONTEND_EVENT_SCENE_CHANGED) > 0;
		},
		10s));
	const std::vector<int> events = plugin.events();
	EXPECT_LT(position(events, OBS_FRONTEND_EVENT_TRANSITION_STOPPED),
		  position(events, OBS_FRONTEND_EVENT_SCENE_CHANGED));
	std::optional<CentreProbe::Frame> after = probe.next();
	ASSERT_TRUE(after);
	EXPECT_GT(after->rgb[2], 200) << "blue on program";

	// Once more to the scene that is current: nothing moves.
	plugin.listen(false);
	// The check for no events further down counts on this switching off and on to drop what was
	// recorded during the fade.
	plugin.listen(true);
	window().SetCurrentScene(blue());
	drain();
	EXPECT_FALSE(running());
	EXPECT_TRUE(plugin.events().empty());
	EXPECT_EQ(currentScene(), blue());
	plugin.listen(false);
}

TEST_F(TransitionsTest, ASwitchDuringAFadeCutsItShortAndFollowsOnTheNextTurnWithoutForce)
{
	useFade(8000);
	std::atomic<int> stops = 0;
	// Declared after the counter it points to, so it disconnects before the counter goes. The
	// counter is atomic because the stop may be signalled from an engine thread.
	OBSSignal stopped(
		obs_source_get_signal_handler(window().DefaultFadeTransition()), "transition_stop",
		[](void *data, calldata_t *) { ++*static_cast<std::atomic<int> *>(data); }, &stops);
	window().SetCurrentScene(red(), true);
	window().SetCurrentScene(blue());
	ASSERT_TRUE(vto::test::waitUntil(running, 3s));
	ASSERT_EQ(stops, 0);

	// Force is passed although a fade is running. The fade stops inside this call, the current
	// scene stays blue, and only drain() lets the switch to green happen, as an ordinary start
	// with the selected duration.
	window().SetCurrentScene(green(), true);
	EXPECT_EQ(stops, 1) << "the fade was cut short";
	EXPECT_EQ(currentScene(), blue()) << "the switch waits a turn";
	EXPECT_EQ(win().starts.size(), 1u);

	drain();
	EXPECT_EQ(currentScene(), green());
	ASSERT_EQ(win().starts.size(), 2u) << "started, not set";
	EXPECT_EQ(win().starts[1].target.Get(), green());
	EXPECT_EQ(win().starts[1].duration, 8000u);
	EXPECT_TRUE(vto::test::waitUntil(running, 3s));
}

TEST_F(TransitionsTest, ASceneOverrideRunsWithItsOwnDurationAndHandsBackToTheSelectedTransition)
{
	view().setTransitionDuration(300);
	view().setTransition(window().DefaultCutTransition());
	window().SetCurrentScene(red(), true);
	{
		// The private settings are the source's own object, not a copy, so writing to them is
		// enough to give blue its override. 1200 differs from the selected 300, which shows whose
		// duration was used.
		OBSDataAutoRelease own = obs_source_get_private_settings(blue());
		obs_data_set_string(own, "transition", obs_source_get_name(window().DefaultFadeTransition()));
		obs_data_set_int(own, "transition_duration", 1200);
	}

	window().SetCurrentScene(blue());
	ASSERT_EQ(win().starts.size(), 1u);
	EXPECT_EQ(win().starts[0].transition.Get(), window().DefaultFadeTransition());
	EXPECT_EQ(win().starts[0].duration, 1200u);
	OBSSourceAutoRelease during = obs_get_output_source(0);
	EXPECT_EQ(during.Get(), window().DefaultFadeTransition());

	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			drain();
			OBSSourceAutoRelease now = obs_get_output_source(0);
			return now.Get() == window().DefaultCutTransition();
		},
		5s))
		<< "the selected transition is back after transition_stop";
	EXPECT_EQ(window().SelectedTransition().Get(), window().DefaultCutTransition());

	// A quick transition takes its own duration and no override.
	window().SetCurrentScene(red(), true);
	// Blue still has its fade of 1200 ms, yet the quick request runs the selected cut with the 100
	// passed here. The forced return to red adds no start, so this one is the second.
	window().TransitionToScene(OBSSource(blue()), false, true, 100);
	ASSERT_EQ(win().starts.size(), 2u);
	EXPECT_EQ(win().starts[1].transition.Get(), window().DefaultCutTransition());
	EXPECT_EQ(win().starts[1].duration, 100u);
}

TEST_F(TransitionsTest, TheOverrideMenuShowsAndWritesTheCurrentScenesChoice)
{
	window().SetCurrentScene(red(), true);
	std::unique_ptr<QMenu> menu(window().BuildSceneTransitionMenu());
	QAction *none = nullptr;
	QAction *fade = nullptr;
	VTOSpinBox *box = nullptr;
	for (QAction *action : menu->actions()) {
		// An action without the property reads as 0, not -1, so it can't be taken for the entry
		// that means no override.
		if (action->property("transition_index").toInt() == -1 && action->isCheckable())
			none = action;
		else if (action->text() == obs_source_get_name(window().DefaultFadeTransition()))
			fade = action;
		if (auto *widget = qobject_cast<QWidgetAction *>(action))
			box = qobject_cast<VTOSpinBox *>(widget->defaultWidget());
	}
	ASSERT_TRUE(none && fade && box);
	EXPECT_TRUE(none->isChecked());
	EXPECT_FALSE(fade->isChecked());
	EXPECT_EQ(box->value(), 300) << "no duration of its own";

	fade->trigger();
	box->setValue(1200);
	// Fetched once and read again after the none entry is triggered: it is the live settings
	// object of the scene, so later writes by the menu show up in it.
	OBSDataAutoRelease own = obs_source_get_private_settings(red());
	EXPECT_STREQ(obs_data_get_string(own, "transition"), obs_source_get_name(window().DefaultFadeTransition()));
	EXPECT_EQ(obs_data_get_int(own, "transition_duration"), 1200);
	EXPECT_EQ(window().SceneOverrideDuration(red()), 1200);

	none->trigger();
	EXPECT_STREQ(obs_data_get_string(own, "transition"), "");
	EXPECT_EQ(window().FindSceneOverrideTransition(red()).Get(), nullptr);
}

// With studio mode on, the current scene is the preview and TransitionToScene changes the program,
// so the tests built on this fixture check program() and the recorded starts.
class StudioTransitionsTest : public TransitionsTest {
protected:
	void SetUp() override
	{
		TransitionsTest::SetUp();
		if (HasFatalFailure())
			return;
		window().SetStudioModeState(true);
		view().setTransitionDuration(300);
		view().setTransition(window().DefaultCutTransition());
	}
};

TEST_F(StudioTransitionsTest, FadeToBlackGoesOutAndComesBack)
{
	SceneLog log;
	window().TransitionToScene(OBSSource(red()), true);
	ASSERT_EQ(win().program().Get(), red());

	// The same call is made twice. With its last argument set it goes to black the first time and,
	// being in black already, back to the scene the second time.
	window().TransitionToScene(OBSSource(red()), false, false, 0, true);
	EXPECT_TRUE(window().IsFadedToBlack());
	ASSERT_EQ(win().starts.size(), 1u);
	EXPECT_EQ(win().starts[0].target.Get(), nullptr) << "to nothing";
	EXPECT_TRUE(log.has("User faded from scene 'Red' to black"));
	ASSERT_TRUE(vto::test::waitUntil([] { return !running(); }, 3s));

	window().TransitionToScene(OBSSource(red()), false, false, 0, true);
	EXPECT_FALSE(window().IsFadedToBlack());
	ASSERT_EQ(win().starts.size(), 2u);
	EXPECT_NE(win().starts[1].target.Get(), nullptr);
	// Compared by name, because a duplicated scene is a different source that carries the same
	// name.
	EXPECT_STREQ(obs_source_get_name(win().starts[1].target), "Red");
	EXPECT_TRUE(log.has("User faded from black to scene 'Red'"));
}

TEST_F(StudioTransitionsTest, SendingTheProgramSceneAgainDuplicatesItOnlyWithDuplicationOn)
{
	const struct {
		bool duplication;
		size_t starts;
	} cases[] = {{true, 2}, {false, 1}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.duplication);
		win().setDuplication(c.duplication);
		win().starts.clear();
		// Each case begins with green forced on, so the first request for blue is a real change.
		// The second is then a new copy with duplication on, 2 starts in all, or the very same
		// source with it off, which leaves 1.
		window().TransitionToScene(OBSSource(green()), true);
		window().TransitionToScene(OBSSource(blue()));
		window().TransitionToScene(OBSSource(blue()));
		ASSERT_EQ(win().starts.size(), c.starts);
		if (c.duplication) {
			for (const Start &start : win().starts) {
				EXPECT_NE(start.target.Get(), blue()) << "a private copy";
				EXPECT_STREQ(obs_source_get_name(start.target), "Blue");
			}
			EXPECT_NE(win().starts[0].target.Get(), win().starts[1].target.Get()) << "a fresh one";
		}
		// The program is reported as the original scene even when a private copy of it is what was
		// started.
		EXPECT_EQ(win().program().Get(), blue());
	}
}

TEST_F(StudioTransitionsTest, ARequestWhileATransitionRunsIsDroppedAndLeavesTheProgramAlone)
{
	// Without duplication the program is the scene itself, so the checks below can compare
	// pointers as well as names.
	win().setDuplication(false);
	useFade(5000);
	window().TransitionToScene(OBSSource(red()), true);
	window().TransitionToScene(OBSSource(blue()));
	// Between 0.2 and 0.6 of 5000 ms at least two seconds of the fade are left, enough for the
	// next request to arrive while it still runs.
	ASSERT_TRUE(vto::test::waitUntil([] { return runningTime() > 0.2f && runningTime() < 0.6f; }, 5s));

	window().TransitionToScene(OBSSource(green()));
	EXPECT_EQ(win().starts.size(), 1u) << "dropped";
	EXPECT_EQ(sceneNameOf(win().program()), "Blue");
	EXPECT_EQ(win().program().Get(), blue());
	EXPECT_EQ(sceneNameOf(win().previousProgram()), "Red");
	EXPECT_EQ(win().previousProgram().Get(), red());
	EXPECT_EQ(window().GetProgramSource().Get(), blue());
}

TEST_F(TransitionsTest, PluginsSwitchScenesAndSetTheTransitionThroughTheFrontEndTable)
{
	OBSFrontendCallbacks *api = window().Api();
	ASSERT_NE(api, nullptr);
	view().setTransition(window().DefaultCutTransition());
	window().SetCurrentScene(red(), true);

	api->obs_frontend_set_current_scene(blue());
	EXPECT_EQ(currentScene(), blue()) << "studio mode off: the current scene";

	api->obs_frontend_set_transition_duration(700);
	EXPECT_EQ(view().getTransitionDuration(), 700);
	EXPECT_EQ(api->obs_frontend_get_transition_duration(), 700);

	const std::vector<obs_source_t *> listed = api->obs_frontend_get_transitions();
	ASSERT_EQ(int(listed.size()), view().getTransitionCount());
	api->obs_frontend_set_current_transition(window().DefaultFadeTransition());
	OBSSourceAutoRelease current = api->obs_frontend_get_current_transition();
	EXPECT_EQ(current.Get(), window().DefaultFadeTransition());
	OBSSourceAutoRelease output = obs_get_output_source(0);
	EXPECT_EQ(output.Get(), window().DefaultFadeTransition());

	// Blue is already the current scene when studio mode goes on. The same front-end call now
	// changes the program to green and leaves blue as it was.
	window().SetStudioModeState(true);
	api->obs_frontend_set_current_scene(green());
	EXPECT_EQ(win().program().Get(), green()) << "studio mode: the program";
	EXPECT_EQ(currentScene(), blue()) << "the preview stays";
}

// Answers name dialogs as they open, in order; nullopt cancels. Records what
// each one proposed.
class NameAnswers : public QObject {
public:
	explicit NameAnswers(std::deque<std::optional<QString>> answers) : answers(std::move(answers))
	{
		qApp->installEventFilter(this);
	}
	~NameAnswers() override { qApp->removeEventFilter(this); }

	QStringList proposals;

protected:
	// Installed on the application, this sees the events of every widget, so it picks out name
	// dialogs at their show event. It always returns false, which lets the event go on to the
	// dialog.
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		auto *dialog = qobject_cast<VTONameDialog *>(watched);
		if (!dialog || event->type() != QEvent::Show)
			return false;
		proposals << dialog->userText->text();
		// With the list used up the dialog is cancelled as well, so one dialog more than a test
		// expects ends at once and shows up in the proposals.
		std::optional<QString> answer = answers.empty() ? std::nullopt : answers.front();
		if (!answers.empty())
			answers.pop_front();
		// The dialog may be gone by the time the queued call runs; the guarded pointer is null
		// then and nothing is touched.
		QPointer<VTONameDialog> guarded = dialog;
		// Queued so that the answer is given after the show event has been handled, once the event
		// loop runs again, and not from within it.
		QMetaObject::invokeMethod(
			qApp,
			[guarded, answer] {
				if (!guarded)
					return;
				if (!answer) {
					guarded->reject();
					return;
				}
				guarded->userText->setText(*answer);
				guarded->buttonBox->button(QDialogButtonBox::Ok)->click();
			},
			Qt::QueuedConnection);
		return false;
	}

private:
	std::deque<std::optional<QString>> answers;
};

// Answers every alert with one fixed button and keeps the messages in order. The handler points to
// this object, so it is cleared when the log goes out of scope.
class AlertLog {
public:
	explicit AlertLog(int button)
	{
		vto::alerts::setHandler([this, button](const vto::alerts::AlertRequest &request) {
			messages << request.message;
			return button;
		});
	}
	~AlertLog() { vto::alerts::clearHandler(); }
	QStringList messages;
};

TEST_F(TransitionsTest, AddingProposesTheFirstFreeNumberAndAsksAgainForEmptyOrTakenNames)
{
	const char *id = "fade_to_color_transition";
	const QString display = QString::fromUtf8(obs_source_get_display_name(id));
	const int before = view().getTransitionCount();
	AlertLog alerts(QDialogButtonBox::Ok);
	{
		// The first two adds take the proposed names, which makes (3) the next free one. The third
		// is cancelled, so the list grows by two, not three.
		NameAnswers answers({display, display + " (2)", std::nullopt});
		view().addTransition(id);
		view().addTransition(id);
		view().addTransition(id);
		EXPECT_EQ(answers.proposals, (QStringList{display, display + " (2)", display + " (3)"}));
	}
	EXPECT_EQ(view().getTransitionCount(), before + 2);
	OBSSourceAutoRelease output = obs_get_output_source(0);
	EXPECT_STREQ(obs_source_get_name(output), (display + " (2)").toUtf8().constData())
		<< "the new one is the output transition";
	EXPECT_TRUE(alerts.messages.isEmpty());

	{
		// One add that opens the dialog three times: blanks only bring the empty-name alert, the
		// taken name the other one, and the last answer is accepted as "My Dip".
		NameAnswers answers({"   ", display, "  My   Dip  "});
		view().addTransition(id);
		EXPECT_EQ(answers.proposals.size(), 3);
	}
	EXPECT_EQ(alerts.messages, (QStringList{lookup_text("NoNameEntered.Text"), lookup_text("NameExists.Text")}));
	ASSERT_NE(view().findTransition("My Dip"), nullptr) << "trimmed, one inner space";
	EXPECT_EQ(view().findTransition("my dip"), nullptr) << "names match case";
}

TEST_F(TransitionsTest, RenamingToItsOwnNameIsRefused)
{
	AlertLog alerts(QDialogButtonBox::Ok);
	{
		NameAnswers answers({"Dip"});
		view().addTransition("fade_to_color_transition");
	}
	obs_source_t *dip = view().findTransition("Dip");
	ASSERT_NE(dip, nullptr);
	{
		// The transition's own name counts as taken, so the dialog opens a second time with the
		// old name proposed again, and the null answer ends it.
		NameAnswers answers({"Dip", std::nullopt});
		view().renameTransition(dip);
		EXPECT_EQ(answers.proposals, (QStringList{"Dip", "Dip"}));
	}
	EXPECT_EQ(alerts.messages, QStringList{lookup_text("NameExists.Text")});
	EXPECT_STREQ(obs_source_get_name(dip), "Dip");
	{
		NameAnswers answers({"Dip 2"});
		view().renameTransition(dip);
	}
	EXPECT_STREQ(obs_source_get_name(dip), "Dip 2");
	EXPECT_EQ(view().getTransitionComboBox()->currentText(), "Dip 2");
}

TEST_F(TransitionsTest, AFixedTransitionHidesTheDurationAndOnlyUserTransitionsAreRemovedWhenConfirmed)
{
	auto *duration = view().getTransitionDurationWidget();
	auto *remove = view().findChild<QPushButton *>("transitionRemove");
	ASSERT_TRUE(remove);
	view().setTransition(window().DefaultCutTransition());
	// isHidden() reports whether the widget itself was hidden, so the check does not depend on the
	// window being on screen.
	EXPECT_TRUE(duration->isHidden());
	EXPECT_FALSE(remove->isEnabled());
	view().setTransition(window().DefaultFadeTransition());
	EXPECT_FALSE(duration->isHidden());

	const int defaults = view().getTransitionCount();
	{
		AlertLog alerts(QDialogButtonBox::Yes);
		// The slot is called directly, past the disabled button, so this covers the slot's own
		// check that the transition may be removed.
		view().on_transitionRemove_clicked();
		EXPECT_TRUE(alerts.messages.isEmpty()) << "a default transition is not offered for removal";
	}
	EXPECT_EQ(view().getTransitionCount(), defaults);

	{
		NameAnswers answers({"Dip"});
		view().addTransition("fade_to_color_transition");
	}
	ASSERT_EQ(view().getCurrentTransition().Get(), view().findTransition("Dip"));
	EXPECT_TRUE(remove->isEnabled());
	{
		AlertLog alerts(QDialogButtonBox::Cancel);
		view().on_transitionRemove_clicked();
		EXPECT_EQ(alerts.messages.size(), 1);
	}
	EXPECT_NE(view().findTransition("Dip"), nullptr) << "kept without the confirmation";
	{
		AlertLog alerts(QDialogButtonBox::Ok);
		view().on_transitionRemove_clicked();
	}
	EXPECT_EQ(view().findTransition("Dip"), nullptr);
	EXPECT_EQ(view().getTransitionCount(), defaults);
	OBSSourceAutoRelease output = obs_get_output_source(0);
	EXPECT_EQ(output.Get(), view().getCurrentTransition().Get()) << "a neighbour took over";
}

TEST_F(TransitionsTest, OnlyUserTransitionsAreSavedAndLoadingRestoresTheNamedOne)
{
	{
		NameAnswers answers({"Dip", "Wipe"});
		view().addTransition("fade_to_color_transition");
		view().addTransition("wipe_transition");
	}
	// The list holds the default transitions too, yet just the two added here are written, in the
	// order they were added.
	OBSDataArrayAutoRelease saved = view().saveTransitions();
	ASSERT_EQ(obs_data_array_count(saved), 2u);
	OBSDataAutoRelease first = obs_data_array_item(saved, 0);
	EXPECT_STREQ(obs_data_get_string(first, "name"), "Dip");
	EXPECT_STREQ(obs_data_get_string(first, "id"), "fade_to_color_transition");

	const struct {
		const char *current;
		const char *selected;
	} cases[] = {{"Wipe", "Wipe"}, {"Nowhere", nullptr}};
	// An unknown name falls back to the transition passed as the second argument, here cut. The
	// duration of 450 is taken over in both cases.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.current);
		window().CreateDefaultTransitions();
		view().loadTransitions(saved, window().DefaultCutTransition(), 450, c.current, nullptr, nullptr);
		EXPECT_EQ(view().getTransitionDuration(), 450);
		OBSSourceAutoRelease output = obs_get_output_source(0);
		if (c.selected)
			EXPECT_STREQ(obs_source_get_name(output), c.selected);
		else
			EXPECT_EQ(output.Get(), window().DefaultCutTransition()) << "an unknown name selects cut";
		EXPECT_EQ(view().getCurrentTransition().Get(), output.Get());
	}
}

TEST_F(CollectionTest, ALoadedCollectionSelectsItsTransitionByName)
{
	const struct {
		const char *current;
		const char *selected;
	} cases[] = {
		{R"("current_transition": "Dip",)", "Dip"}, {R"("current_transition": "Nope",)", "cut"}, {"", "fade"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.selected);
		const std::string file = path("pick.json");
		// The placeholder takes the whole key with its comma, so the empty case leaves the key out
		// altogether. That separates an unknown name, which selects cut, from no name at all,
		// which selects fade.
		const QString text = QString(R"({%1 "current_scene": "Stage",
			"sources": [{"id": "scene", "name": "Stage", "settings": {"items": []}}],
			"transitions": [{"name": "Dip", "id": "fade_to_color_transition", "settings": {}}]})")
					     .arg(c.current);
		ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(file), text.toUtf8()));
		window().Load(file.c_str(), false);
		obs_source_t *chosen = window().SceneList()->currentTransition();
		ASSERT_NE(chosen, nullptr);
		if (std::string(c.selected) == "cut")
			EXPECT_EQ(chosen, window().DefaultCutTransition());
		else if (std::string(c.selected) == "fade")
			EXPECT_EQ(chosen, window().DefaultFadeTransition()) << "none named: fade";
		else
			EXPECT_STREQ(obs_source_get_name(chosen), c.selected);
		OBSSourceAutoRelease output = obs_get_output_source(0);
		EXPECT_EQ(output.Get(), chosen);
	}
}

// Collects what the host callback receives. Its address is handed over with the callback and again
// on removal, which has to come before the object goes out of scope.
struct DurationEvents {
	std::vector<std::pair<int, QVariantList>> seen;
	static void record(int event, const QVariantList &arguments, void *data)
	{
		static_cast<DurationEvents *>(data)->seen.emplace_back(event, arguments);
	}
};

TEST_F(TransitionsTest, AddingOrRenamingATransitionTellsPluginsOnceAndTheDurationGoesToTheHost)
{
	MainwinPlugin plugin;
	ASSERT_TRUE(plugin.loaded());
	drain();
	// Both slots have the same signature, so one loop covers them. Each pass listens afresh and
	// must see the list change exactly once, since a second event would make plugins reload for
	// nothing.
	for (void (OBSBasic::*slot)() : {&OBSBasic::OnTransitionAdded, &OBSBasic::OnTransitionRenamed}) {
		plugin.listen(true);
		(window().*slot)();
		drain();
		const std::vector<int> events = plugin.events();
		EXPECT_EQ(std::count(events.begin(), events.end(), OBS_FRONTEND_EVENT_TRANSITION_LIST_CHANGED), 1);
		plugin.listen(false);
	}

	DurationEvents host;
	ASSERT_NE(window().Api(), nullptr);
	window().Api()->vto_frontend_add_event_callback(DurationEvents::record, &host);
	window().OnTransitionDurationValueChanged(450);
	window().Api()->vto_frontend_remove_event_callback(DurationEvents::record, &host);
	ASSERT_EQ(host.seen.size(), 1u);
	EXPECT_EQ(host.seen[0].first, 0);
	EXPECT_EQ(host.seen[0].second, QVariantList{450});
}

} // namespace
} // namespace obsui_test
