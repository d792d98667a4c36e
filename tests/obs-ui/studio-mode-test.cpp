// Studio mode in a main window on the X server: the program display, what
// it and the preview show, the scenes and showing counts on the way in and
// out, the refusal under dual output and the mode kept on disk.

#include "collection-fixture.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "obs-app.hpp"
#include "qt-display.hpp"

#include <harness/test-env.h>
#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QScreen>
#include <QSettings>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// Drives a real main window in and out of studio mode and checks it from three sides: the engine's
// objects, the pixels on the screen and the settings file. The fixture builds the application, the
// engine and the window in that order for each test and takes them down in reverse. Output channel
// 0 holds a transition, and the scene active in it is what the program shows. Drawing runs on its
// own schedule, so checks of pixels poll with a time limit or let some frames pass first. Tests
// choose how the program scene is duplicated before they enter the mode or make a transition.
class StudioWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
	// The flags take effect when a program scene is next put together, on entering the mode or on
	// TransitionToScene. With duplicate off the program shows the edited scene itself, with it on
	// a private scene; copy then decides whether that scene holds the same sources or copies of
	// them.
	void setDuplication(bool duplicate, bool copy)
	{
		sceneDuplicationMode = duplicate;
		editPropertiesMode = copy;
	}
	using OBSBasic::ConnectPreviewDisplay;
};

// Log lines of one module.
class ModuleLog {
public:
	explicit ModuleLog(std::string module) : module(std::move(module))
	{
		// The handler is given this object's address, so the object must stay in place until its
		// destructor resets the handler. That reset also means two of these must not overlap: the
		// first to go would silence the other.
		vto_set_log_handler(&ModuleLog::handle, this);
	}
	~ModuleLog() { vto_reset_log_handler(); }
	std::vector<std::string> lines() const
	{
		// Returns a copy made under the lock, as a line may be logged from another thread while
		// the test reads.
		std::lock_guard lock(mutex);
		return heard;
	}
	size_t countStartingWith(const std::string &prefix) const
	{
		std::lock_guard lock(mutex);
		// With a start position of 0, rfind can match only at the front of the line, which makes
		// this a prefix test.
		return size_t(std::count_if(heard.begin(), heard.end(),
					    [&](const std::string &line) { return line.rfind(prefix, 0) == 0; }));
	}

private:
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		auto *self = static_cast<ModuleLog *>(param);
		// Lines without a module are passed over; a line of the right module without a message is
		// kept as an empty one, so it still counts.
		if (module && self->module == module) {
			std::lock_guard lock(self->mutex);
			self->heard.emplace_back(message ? message : "");
		}
		return true;
	}
	std::string module;
	mutable std::mutex mutex;
	std::vector<std::string> heard;
};

class StudioModeTest : public CollectionTest {
protected:
	void SetUp() override
	{
		// Qt keeps referring to argc and argv for as long as the application object lives, so they
		// must not be locals of this call.
		static int argc = 1;
		static char name[] = "obsui-studio-mode-test";
		static char *argv[] = {name, nullptr};
		// Qt allows one application object at a time, hence this call before the fixture makes its
		// own.
		vto::test::releaseApp();
		app = std::make_unique<OBSApp>(argc, argv, nullptr);
		QDir().mkpath(configDir());
		ASSERT_TRUE(app->InitGlobalConfig());
		ASSERT_TRUE(app->InitGlobalConfigDefaults());
		CollectionTest::SetUp();
		// A failed ASSERT in the base's SetUp returns only from that function. Without this check
		// the window would be built on a half-made setup.
		ASSERT_FALSE(HasFatalFailure());
		auto *w = new StudioWindow;
		// The fixture owns the window from here on; studio() relies on it being a StudioWindow.
		main.reset(w);
		w->InitOBSCallbacks();
		w->endStartup();
		w->CreateDefaultTransitions();
		ASSERT_TRUE(w->DefaultCutTransition());
		// The tests find what the program shows by asking channel 0 for its transition and that
		// for its active source, so a transition must be there before the first scene is set.
		obs_set_output_source(0, w->DefaultCutTransition());
		obs_frontend_add_event_callback(&StudioModeTest::onEvent, this);
	}
	void TearDown() override
	{
		// Goes first, so that events sent while the window closes no longer reach the fixture.
		obs_frontend_remove_event_callback(&StudioModeTest::onEvent, this);
		// The dual output test ends with dual output on; switching it off here keeps it from
		// reaching the next test.
		if (started)
			vto_set_dual_output_on(false);
		// The scene references are dropped while the engine is still up, and the application goes
		// last because the window needs it.
		scenes.clear();
		CollectionTest::TearDown();
		app.reset();
	}

	static void onEvent(obs_frontend_event event, void *data)
	{
		if (event == OBS_FRONTEND_EVENT_STUDIO_MODE_ENABLED || event == OBS_FRONTEND_EVENT_STUDIO_MODE_DISABLED)
			static_cast<StudioModeTest *>(data)->events.push_back(event);
	}

	StudioWindow &studio() { return static_cast<StudioWindow &>(window()); }
	static QString configDir() { return qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast"; }

	// The mode as the file on disk has it, unset when the key is absent.
	QVariant modeOnDisk() const
	{
		// Reads the file instead of the configuration in memory, so a change that was never saved
		// shows as a failure. Values from an INI file come back as strings, which is why the tests
		// compare with "true" and not with a bool.
		QSettings file(configDir() + "/global.ini", QSettings::IniFormat);
		return file.value("BasicWindow/PreviewProgramMode");
	}

	// A scene filled by one colour, current when it is the first.
	obs_scene_t *addScene(const char *name, uint32_t abgr)
	{
		// The returned pointer is borrowed: the local reference ends with this call, and the one
		// kept in scenes holds the scene until TearDown. Tests look up the colour source by its
		// name, as in "Edited fill" for the scene "Edited".
		OBSSceneAutoRelease scene = obs_scene_create(name);
		OBSSourceAutoRelease fill = fullColour((std::string(name) + " fill").c_str(), abgr);
		obs_scene_add(scene, fill);
		scenes.emplace_back(scene.Get());
		if (scenes.size() == 1)
			window().SetCurrentScene(obs_scene_get_source(scene), true);
		return scene;
	}
	OBSSourceAutoRelease fullColour(const char *name, uint32_t abgr)
	{
		// As large as the canvas, so the centre pixel of a view tells which source is on top.
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "color", abgr);
		obs_data_set_int(settings, "width", canvasCx);
		obs_data_set_int(settings, "height", canvasCy);
		return obs_source_create("color_source", name, settings, nullptr);
	}

	static QColor centreOf(QWidget *widget)
	{
		// Takes the pixels from the screen, because the engine draws straight into the native
		// window, past Qt's own painting. The widget's size is used as pixel coordinates, which
		// fits a device pixel ratio of 1.
		const QImage image = QGuiApplication::primaryScreen()->grabWindow(widget->winId()).toImage();
		return image.pixelColor(widget->width() / 2, widget->height() / 2);
	}
	static bool looks(const QColor &c, bool red, bool green, bool blue)
	{
		// Each channel must lie on the asked side of 200, which leaves room for small shifts in
		// colour. Pure red (255, 0, 0) matches only true, false, false, and black matches three
		// times false.
		return (c.red() > 200) == red && (c.green() > 200) == green && (c.blue() > 200) == blue;
	}

	std::unique_ptr<OBSApp> app;
	std::vector<OBSScene> scenes;
	std::vector<int> events;
};

// The byte order is alpha, blue, green, red from the top, so red sits in the lowest byte.
constexpr uint32_t k_red = 0xFF0000FF;
constexpr uint32_t k_green = 0xFF00FF00;
constexpr uint32_t k_blue = 0xFFFF0000;

TEST_F(StudioModeTest, TheProgramShowsAPrivateDuplicateWhileThePreviewEditsTheScene)
{
	ASSERT_TRUE(showPreview());
	obs_scene_t *scene = addScene("Edited", k_red);
	studio().setDuplication(true, false);

	window().EnablePreviewProgram();
	ASSERT_TRUE(window().IsPreviewProgramMode());
	EXPECT_EQ(events, (std::vector<int>{OBS_FRONTEND_EVENT_STUDIO_MODE_ENABLED}));
	EXPECT_EQ(modeOnDisk(), QVariant(QStringLiteral("true")));
	OBSQTDisplay *program = window().ProgramDisplay();
	ASSERT_TRUE(program);
	EXPECT_EQ(program->objectName(), "mainPreviewDisplay");

	// The program is a private scene of the same name, not the edited one.
	OBSSourceAutoRelease transition = obs_get_output_source(0);
	OBSSourceAutoRelease shown = obs_transition_get_active_source(transition);
	ASSERT_TRUE(shown);
	EXPECT_NE(shown.Get(), obs_scene_get_source(scene));
	EXPECT_STREQ(obs_source_get_name(shown), "Edited");
	// The window still names the edited scene as the program's source, although the transition
	// holds the duplicate.
	EXPECT_EQ(OBSSource(window().GetProgramSource()).Get(), obs_scene_get_source(scene));

	// The edit shows in the preview only.
	OBSSourceAutoRelease green = fullColour("Edit", k_green);
	// Added after the duplicate was made. The two scenes share their sources but not their lists
	// of items, so the new item reaches only the edited scene.
	obs_scene_add(scene, green);
	auto *preview = window().findChild<QWidget *>(QStringLiteral("preview"));
	// The two share the row in halves.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return preview->width() > 100 && std::abs(preview->width() - program->width()) <= 2; }, 5s))
		<< "preview " << preview->width() << " px, program " << program->width() << " px";
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return window().ProgramFramesDrawn() > 2 && looks(centreOf(program), true, false, false) &&
			       looks(centreOf(preview), false, true, false);
		},
		10s))
		<< "program " << centreOf(program).name().toStdString() << ", preview "
		<< centreOf(preview).name().toStdString();

	window().DisablePreviewProgram();
	EXPECT_FALSE(window().ProgramDisplay());
	EXPECT_EQ(modeOnDisk(), QVariant(QStringLiteral("false")));
}

// The preview draws the program's texture only while that is its own
// picture: each edit of the scene put live brings back its own render, and
// undoing the edit the program's texture again.
TEST_F(StudioModeTest, ThePreviewDrawsTheProgramsTextureOnlyWhileItShowsTheSamePicture)
{
	ASSERT_TRUE(showPreview());
	obs_scene_t *scene = addScene("Edited", k_red);
	obs_scene_t *other = addScene("Other", k_green);
	obs_sceneitem_t *fill = obs_scene_find_source(scene, "Edited fill");
	ASSERT_TRUE(fill);
	studio().setDuplication(true, false);
	window().EnablePreviewProgram();
	OBSQTDisplay *program = window().ProgramDisplay();
	ASSERT_TRUE(program);
	auto *preview = window().findChild<QWidget *>(QStringLiteral("preview"));
	// What the next frames of both show, and by which path the preview drew.
	auto settlesOn = [&](bool fromProgram, bool red, bool green, bool blue) {
		return vto::test::waitUntil(
			[&] {
				// Waits for two frames past the one counted here, 42 after 40, so that a frame
				// already under way when the edit was made cannot pass for a new one. The program
				// must stay red throughout, as the edits are never put live.
				const uint64_t frame = window().PreviewFramesDrawn();
				return vto::test::waitUntil([&] { return window().PreviewFramesDrawn() > frame + 1; },
							    2s) &&
				       window().PreviewDrawsProgram() == fromProgram &&
				       looks(centreOf(preview), red, green, blue) &&
				       looks(centreOf(program), true, false, false);
			},
			10s);
	};
	auto state = [&] {
		return "preview " + centreOf(preview).name().toStdString() + " by " +
		       (window().PreviewDrawsProgram() ? "the program's texture" : "its own render") + ", program " +
		       centreOf(program).name().toStdString();
	};
	ASSERT_TRUE(settlesOn(true, true, false, false)) << state();

	OBSSourceAutoRelease blue = fullColour("Blue", k_blue);
	// One canvas width to the right puts the fill wholly outside the picture. The crop further
	// down takes the same width off its right side and so leaves nothing of it.
	const vec2 moved{float(canvasCx), 0.0f};
	const vec2 home{0.0f, 0.0f};
	const obs_sceneitem_crop cropped{0, 0, int(canvasCx), 0};
	const obs_sceneitem_crop whole{0, 0, 0, 0};
	struct Case {
		const char *edit;
		std::function<void()> apply, undo;
		bool red, green, blue;
	};
	// Filled by the "covered" case's apply and read by its undo, both by reference, so apply must
	// run first.
	obs_sceneitem_t *added = nullptr;
	const Case cases[] = {
		{"hidden", [&] { obs_sceneitem_set_visible(fill, false); },
		 [&] { obs_sceneitem_set_visible(fill, true); }, false, false, false},
		{"moved off", [&] { obs_sceneitem_set_pos(fill, &moved); }, [&] { obs_sceneitem_set_pos(fill, &home); },
		 false, false, false},
		{"cropped away", [&] { obs_sceneitem_set_crop(fill, &cropped); },
		 [&] { obs_sceneitem_set_crop(fill, &whole); }, false, false, false},
		{"covered", [&] { added = obs_scene_add(scene, blue); }, [&] { obs_sceneitem_remove(added); }, false,
		 false, true},
		{"another scene edited", [&] { window().SetCurrentScene(obs_scene_get_source(other), true); },
		 [&] { window().SetCurrentScene(obs_scene_get_source(scene), true); }, false, true, false},
	};
	// Each undo has to bring back the shared texture, so every case starts from the same state and
	// a failure does not hide behind the one before.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.edit);
		c.apply();
		EXPECT_TRUE(settlesOn(false, c.red, c.green, c.blue)) << state();
		c.undo();
		EXPECT_TRUE(settlesOn(true, true, false, false)) << state();
	}

	// Its sources copied, the program's picture is its own.
	studio().setDuplication(true, true);
	// Builds the program scene anew under the flags just set. Both pictures stay red, so only the
	// drawing path can show that copied sources are no longer taken for the same picture.
	window().TransitionToScene(OBSSource(obs_scene_get_source(scene)), true);
	EXPECT_TRUE(settlesOn(false, true, false, false)) << state();
	window().DisablePreviewProgram();
}

// Both views show the program at one size: it is scaled once a frame for
// both, and what each shows is the picture the preview drew on its own.
TEST_F(StudioModeTest, BothViewsShowTheProgramScaledOnceAsThePreviewDrewItAlone)
{
	ASSERT_TRUE(showPreview());
	obs_scene_t *scene = addScene("Edited", 0xFF303030);
	// Mid-tone bars at odd places and widths: their scaled edges blend, and
	// an offset, a filter or an sRGB step in the copy would change them.
	for (int i = 0; i < 7; ++i) {
		OBSDataAutoRelease settings = obs_data_create();
		// The bar's own value moves through the three colour channels. For i = 2 it is 0x50 + 0x26
		// = 0x76, shifted by 16, which gives 0xFF767070.
		obs_data_set_int(settings, "color", 0xFF000000u | uint32_t(0x50 + i * 0x13) << (8 * (i % 3)) | 0x7070);
		obs_data_set_int(settings, "width", 23 + i * 17);
		obs_data_set_int(settings, "height", int(canvasCy) - 41 * i);
		OBSSourceAutoRelease bar =
			obs_source_create("color_source", ("Bar " + std::to_string(i)).c_str(), settings, nullptr);
		const vec2 at{13.3f + float(i) * 171.7f, 7.0f + float(i) * 19.0f};
		obs_sceneitem_set_pos(obs_scene_add(scene, bar), &at);
	}
	studio().setDuplication(true, false);
	window().EnablePreviewProgram();
	OBSQTDisplay *program = window().ProgramDisplay();
	ASSERT_TRUE(program);
	auto *preview = window().findChild<QWidget *>(QStringLiteral("preview"));
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			// A pixel by pixel comparison needs both views at one size. The scaled canvas widths
			// are compared as whole pixels, the way the crop below cuts them.
			const OBSBasic::PreviewGeometry g = window().GetPreviewGeometry(false);
			return preview->width() > 100 && program->width() == preview->width() &&
			       program->height() == preview->height() &&
			       int(float(canvasCx) * g.scale) == int(float(canvasCx) * window().GetProgramView().scale);
		},
		5s))
		<< "preview " << preview->width() << " px, program " << program->width() << " px";
	// A few frames more, so that none drawn at an earlier size is grabbed.
	auto frames = [&](uint64_t count) {
		const uint64_t from = window().PreviewFramesDrawn();
		return vto::test::waitUntil([&] { return window().PreviewFramesDrawn() >= from + count; }, 5s);
	};
	auto canvas = [](QWidget *view, int x, int y, float scale, uint32_t cx, uint32_t cy) {
		// Cuts out the canvas alone, since it may start at another corner in each view. One common
		// format without alpha lets the pixel values be compared directly.
		const QImage image = QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage();
		return image.copy(x, y, int(float(cx) * scale), int(float(cy) * scale))
			.convertToFormat(QImage::Format_RGB32);
	};
	auto previewCanvas = [&] {
		const OBSBasic::PreviewGeometry g = window().GetPreviewGeometry(false);
		return canvas(preview, g.x, g.y, g.scale, canvasCx, canvasCy);
	};
	auto programCanvas = [&] {
		const ViewSnapshot::View v = window().GetProgramView();
		return canvas(program, v.x, v.y, v.scale, canvasCx, canvasCy);
	};
	ASSERT_TRUE(frames(5));
	// Counts only from here, when the views have settled; a growing counter over the next five
	// frames shows that sharing goes on and did not just happen once.
	const uint64_t shared = window().ProgramPicturesShared();
	ASSERT_TRUE(frames(5));
	EXPECT_GT(window().ProgramPicturesShared(), shared) << "the views did not share the scaled picture";
	// Both pictures must be taken before the program's display is switched off below.
	const QImage sharedPreview = previewCanvas();
	const QImage sharedProgram = programCanvas();

	// With the program's view off the preview scales the canvas itself.
	obs_display_set_enabled(program->GetDisplay(), false);
	ASSERT_TRUE(frames(5));
	// Read after five frames, so a picture shared while the display was being switched off is not
	// counted against the preview.
	const uint64_t alone = window().ProgramPicturesShared();
	ASSERT_TRUE(frames(5));
	EXPECT_EQ(window().ProgramPicturesShared(), alone) << "the preview kept copying a picture no other view used";
	const QImage ownPreview = previewCanvas();
	obs_display_set_enabled(program->GetDisplay(), true);

	// Two null images have the same size and no pixels, and would compare as equal below.
	ASSERT_FALSE(ownPreview.isNull());
	// Pixels that differ, or -1 for another size.
	auto differing = [](const QImage &a, const QImage &b) {
		if (a.size() != b.size())
			return -1;
		int count = 0;
		for (int y = 0; y < a.height(); ++y)
			for (int x = 0; x < a.width(); ++x)
				count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
		return count;
	};
	// Not one pixel may differ. Both shared pictures are held against the preview's own render, so
	// they must also equal each other.
	EXPECT_EQ(differing(sharedPreview, ownPreview), 0);
	EXPECT_EQ(differing(sharedProgram, ownPreview), 0);
	// The picture is not flat: the bars' edges blend at this scale.
	std::set<QRgb> levels;
	for (int x = 0; x < ownPreview.width(); ++x)
		levels.insert(ownPreview.pixel(x, ownPreview.height() / 2));
	// Seven opaque bars and the background give at most eight flat colours in a row of pixels. A
	// ninth can come only from blending at the edges, which proves the comparison had something to
	// find.
	EXPECT_GT(levels.size(), 8u);
	window().DisablePreviewProgram();
}

TEST_F(StudioModeTest, DuplicationDecidesWhetherTheProgramSharesTheSources)
{
	struct Case {
		const char *what;
		bool duplicate, copy;
		bool sameScene, sameSource;
	};
	const Case cases[] = {
		{"no duplication", false, false, true, true},
		{"private references", true, false, false, true},
		{"private copies", true, true, false, false},
	};
	obs_scene_t *scene = addScene("Scene", k_blue);
	// A borrowed pointer, used only for its identity; the scene keeps the source alive.
	obs_source_t *fill = obs_sceneitem_get_source(obs_scene_find_source(scene, "Scene fill"));
	ASSERT_TRUE(fill);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		studio().setDuplication(c.duplicate, c.copy);
		// The mode is entered and left in every case, so that each program scene is made under
		// that case's flags.
		window().SetPreviewProgramMode(true);
		OBSSourceAutoRelease transition = obs_get_output_source(0);
		OBSSourceAutoRelease shown = obs_transition_get_active_source(transition);
		obs_scene_t *program = obs_scene_from_source(shown);
		ASSERT_TRUE(program);
		EXPECT_EQ(program == scene, c.sameScene);
		// Found by name when the sources are shared. For copies the lookup may fail, and the
		// branches below accept either outcome as long as the source is another one.
		obs_sceneitem_t *item = obs_scene_find_source(program, "Scene fill");
		if (c.sameSource) {
			ASSERT_TRUE(item);
			EXPECT_EQ(obs_sceneitem_get_source(item), fill);
		} else if (item) {
			EXPECT_NE(obs_sceneitem_get_source(item), fill);
		} else {
			// A copy of a source carries a name of its own.
			std::vector<obs_source_t *> sources;
			// The callback has to be a plain function without captures, so the vector travels
			// through the last argument. Returning true carries on to the next item.
			obs_scene_enum_items(
				program,
				[](obs_scene_t *, obs_sceneitem_t *i, void *p) {
					static_cast<std::vector<obs_source_t *> *>(p)->push_back(
						obs_sceneitem_get_source(i));
					return true;
				},
				&sources);
			// Must stop the test on failure, because the next line reads the first element.
			ASSERT_EQ(sources.size(), 1u);
			EXPECT_NE(sources[0], fill);
		}
		// Released by hand before the mode is left. Otherwise these references would keep the
		// program scene alive through the switch, until the end of the loop body.
		transition = nullptr;
		shown = nullptr;
		window().SetPreviewProgramMode(false);
	}
}

TEST_F(StudioModeTest, LeavingMakesTheProgramSceneCurrentAndReleasesThePreview)
{
	addScene("A", k_red);
	obs_scene_t *b = addScene("B", k_green);
	obs_scene_t *c = addScene("C", k_blue);
	// Without duplication the program shows the scene itself, so B can be recognised by its
	// pointer.
	studio().setDuplication(false, false);

	window().SetPreviewProgramMode(true);
	// Puts B in the preview, then live, then C in the preview. On leaving, B has to become current
	// and C, which was never live, has to stop showing.
	window().SetCurrentScene(obs_scene_get_source(b), true);
	window().TransitionToScene(OBSSource(obs_scene_get_source(b)), true);
	window().SetCurrentScene(obs_scene_get_source(c), true);
	EXPECT_TRUE(obs_source_showing(obs_scene_get_source(c))) << "the preview shows C";
	EXPECT_EQ(OBSSource(window().GetProgramSource()).Get(), obs_scene_get_source(b));

	// A repeated request changes nothing.
	window().SetPreviewProgramMode(true);
	// One exit must undo both requests to enter: had the second one counted again, C would keep
	// showing or the events below would hold a third entry.
	window().DisablePreviewProgram();
	EXPECT_FALSE(window().IsPreviewProgramMode());
	OBSSceneAutoRelease current = window().GetCurrentScene();
	EXPECT_EQ(current.Get(), b);
	EXPECT_FALSE(obs_source_showing(obs_scene_get_source(c))) << "C kept a showing count";
	OBSSourceAutoRelease output = obs_get_output_source(0);
	OBSSourceAutoRelease shown = obs_transition_get_active_source(output);
	EXPECT_EQ(shown.Get(), obs_scene_get_source(b));
	EXPECT_EQ(events,
		  (std::vector<int>{OBS_FRONTEND_EVENT_STUDIO_MODE_ENABLED, OBS_FRONTEND_EVENT_STUDIO_MODE_DISABLED}));
	EXPECT_EQ(modeOnDisk(), QVariant(QStringLiteral("false")));
}

TEST_F(StudioModeTest, ADisabledPreviewIsShownForStudioModeAndHiddenAgainAfter)
{
	addScene("A", k_red);
	window().DisablePreview();
	QWidget *container = window().findChild<QWidget *>(QStringLiteral("previewContainer"));
	// isHidden tells whether the widget itself was hidden. isVisible would also be false under a
	// window that was never shown, and could not tell the two apart.
	ASSERT_TRUE(container->isHidden());
	window().SetPreviewProgramMode(true);
	EXPECT_FALSE(container->isHidden());
	EXPECT_EQ(container->property("studio_mode").toString(), "on");
	window().SetPreviewProgramMode(false);
	EXPECT_TRUE(container->isHidden());
	EXPECT_EQ(container->property("studio_mode").toString(), "off");
}

TEST_F(StudioModeTest, DualOutputRefusesStudioModeAndLeavesEverythingAsItWas)
{
	addScene("A", k_red);
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	// The key may be absent at this point, so the later check compares with this value and not
	// with "false".
	const QVariant before = modeOnDisk();
	// Tries both ways in, the direct request and the toggle; neither may change the mode, send an
	// event or leave the menu action checked.
	window().EnablePreviewProgram();
	window().TogglePreviewProgramMode();
	EXPECT_FALSE(window().IsPreviewProgramMode());
	EXPECT_FALSE(window().ProgramDisplay());
	EXPECT_TRUE(events.empty());
	EXPECT_EQ(modeOnDisk(), before);
	EXPECT_FALSE(window().findChild<QAction *>(QStringLiteral("actionStudioMode"))->isChecked());
}

TEST_F(StudioModeTest, TheProgramPictureFitsItsDisplayAndASmallOneIsTakenAsTwentyOne)
{
	ASSERT_TRUE(showPreview());
	// Makes the display without entering the mode, so the test alone decides its size.
	window().BuildProgramDisplay();
	OBSQTDisplay *program = window().ProgramDisplay();
	ASSERT_TRUE(program);
	// The expected figures below are in device pixels and equal the widget's size only at this
	// ratio.
	ASSERT_EQ(program->devicePixelRatioF(), 1.0);

	struct Case {
		int cx, cy;
		int x, y;
		float scale;
		size_t widthWarnings;
	};
	// 1000x500: area 980x480, by height, corner (490 - 426 + 10, 10).
	// 15 wide: taken as 21, a 1 x 280 area, corner (10, 140 + 10).
	const Case cases[] = {{1000, 500, 74, 10, 480.0f / 1080.0f, 0}, {15, 300, 10, 150, 1.0f / 1920.0f, 1}};
	// The scale is the smaller of the two fits: 980 / 1920 is about 0.51 and 480 / 1080 about
	// 0.44, so height decides and the picture is 853 wide, half of it 426. In the narrow case 21
	// less the margins of 20 leaves 1, hence 1 / 1920, and the picture's height rounds down to
	// nothing.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.cx);
		// A new log for each case, so warnings of the earlier one are not counted.
		ModuleLog log("main/preview");
		program->setGeometry(0, 0, c.cx, c.cy);
		window().FitProgramView(1920, 1080);
		const ViewSnapshot::View view = window().GetProgramView();
		EXPECT_EQ(view.x, c.x);
		EXPECT_EQ(view.y, c.y);
		EXPECT_FLOAT_EQ(view.scale, c.scale);
		EXPECT_EQ(log.countStartingWith("the program target width:15 was too small"), c.widthWarnings);
	}
}

TEST_F(StudioModeTest, ANegativeScaleIsLoggedAtItsFirstTenthAndHundredAndTenthTimes)
{
	ModuleLog log("main/preview");
	for (int i = 0; i < 250; ++i)
		EXPECT_FALSE(OBSBasic::CheckDisplayScale(-0.5f, 640, 360, 1.0));
	// Zero passes; of the two values tried, only the negative one is refused.
	EXPECT_TRUE(OBSBasic::CheckDisplayScale(0.0f, 640, 360, 1.0));
	const std::vector<std::string> lines = log.lines();
	// 250 refusals leave four lines, so a fault that recurs with every frame does not flood the
	// log.
	ASSERT_EQ(lines.size(), 4u);
	// Only the start is compared, since the call stack after it depends on the build.
	EXPECT_EQ(lines[0].rfind("Program invalid parameter previewScale: -0.500000, w: 640, h: 360, ratio: 1.000000\n"
				 "callstack:\n",
				 0),
		  0u)
		<< lines[0];
}

TEST_F(StudioModeTest, RemovingTheVerticalViewTellsTheHostOnlyWhenNoneWasThere)
{
	std::vector<int> heard;
	auto record = [](int event, const QList<QVariant> &, void *data) {
		static_cast<std::vector<int> *>(data)->push_back(event);
	};
	// The callback writes into the local vector, so it has to be removed with the same pair of
	// arguments before the test returns.
	window().Api()->vto_frontend_add_event_callback(record, &heard);
	struct Case {
		bool viewThere;
		bool told;
	};
	for (const Case &c : {Case{true, false}, Case{false, true}}) {
		SCOPED_TRACE(c.viewThere);
		ASSERT_TRUE(vto_set_dual_output_on(c.viewThere, 1080, 1920));
		// Switching dual output may send events of its own; only those of the removal are to be
		// counted.
		heard.clear();
		OBSBasic::RemoveVerticalView(window().Api());
		// The host hears event 24 once when there was no view to remove and not at all when there
		// was one. Either way no vertical video is left afterwards.
		EXPECT_EQ(std::count(heard.begin(), heard.end(), 24), c.told ? 1 : 0);
		EXPECT_FALSE(vto_get_vertical_video_t());
	}
	window().Api()->vto_frontend_remove_event_callback(record, &heard);
}

} // namespace
} // namespace obsui_test
