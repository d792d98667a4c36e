// Projectors opened by the main window under the X server with the engine:
// where a projector draws (read back from the GPU), fitting the window to
// the picture, the monitor rules, the saved list, the source's signals,
// the first show's always-on-top, and the studio-mode preview.

#include "collection-fixture.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "saved-projector-info.hpp"
#include "window-projector.hpp"

#include <harness/test-env.h>

#include <libwidgetkit/VTODialogView.h>
#include <libwidgetkit/VTOToplevelView.h>

#include <graphics/graphics.h>
#include <graphics/vec4.h>
#include <gtest/gtest.h>
#include <obs-frontend-api.h>
#include <util/config-file.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>

using namespace std::chrono_literals;

namespace obsui_test::projectors_test {
namespace {

// The 16:9 canvas is where the expected numbers below come from: in a 1000 wide window the picture
// is 1000 * 1080 / 1920 = 562.5 high, cut to 562.
constexpr int k_cx = 1920;
constexpr int k_cy = 1080;
// The colour source's fill (ABGR) and the clear colour of the read-back.
constexpr uint32_t k_fill = 0xFF2060E0;
// QColor takes red first while k_fill keeps red in its lowest byte: 0xFF2060E0 splits into alpha
// FF, blue 20, green 60, red E0.
const QColor k_fill_on_screen(0xE0, 0x60, 0x20);
// Must stay equal to the clear colour set in capture(), and far from the fill: green differs by 96
// and blue by 223, well past the tolerance of near().
const QColor k_clear(0xFF, 0x00, 0xFF);

// Every channel may be off by up to 12 of 255, which leaves room for rounding on the way through
// the GPU. Alpha is not compared.
bool near(const QColor &a, const QColor &b)
{
	return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
	       std::abs(a.blue() - b.blue()) <= 12;
}

// Two threads share the capture fields. The test thread fills in captured_projector and
// captureSize, then raises captureWanted; the display's draw callback takes the flag, renders,
// stores the image under capturedMutex and raises captures, which picture() waits for.
class ProjectorsTest : public CollectionTest {
protected:
	ProjectorsTest()
	{
		// Set in the constructor because it runs before SetUp, so the base fixture's SetUp already
		// finds this canvas size.
		canvasCx = k_cx;
		canvasCy = k_cy;
	}
	void SetUp() override
	{
		// Qt's application object refers to argc and argv for as long as it lives, so they are
		// static and not locals of SetUp.
		static int argc = 1;
		static char name[] = "obsui-projectors-test";
		static char *argv[] = {name, nullptr};
		// Qt allows one application object at a time, so this has to come before OBSApp is
		// constructed.
		vto::test::releaseApp();
		app = std::make_unique<OBSApp>(argc, argv, nullptr);
		QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast");
		ASSERT_TRUE(app->InitGlobalConfig());
		ASSERT_TRUE(app->InitGlobalConfigDefaults());
		// The base fixture starts only now, once the application and its global config exist; the
		// main window and the tests read settings from that config.
		CollectionTest::SetUp();
		// A fatal assertion inside the base SetUp returns from that function only, so the failure
		// is asked for again here.
		ASSERT_FALSE(HasFatalFailure());
	}
	void TearDown() override
	{
		// First of all steps: the display belongs to a projector that ClearProjectors is about to
		// close, and the callback holds a pointer to this fixture. Once it is removed, no draw can
		// touch the texture objects destroyed below.
		if (captureDisplay) {
			obs_display_remove_draw_callback(captureDisplay, &ProjectorsTest::draw, this);
			captureDisplay = nullptr;
		}
		if (main)
			window().ClearProjectors();
		// Destroying graphics objects needs the graphics context. Tests that took no picture get
		// here with both pointers null, which the two destroy calls accept.
		obs_enter_graphics();
		gs_texrender_destroy(texrender);
		gs_stagesurface_destroy(stage);
		obs_leave_graphics();
		texrender = nullptr;
		stage = nullptr;
		if (main && window().IsPreviewProgramMode())
			window().DisablePreviewProgram();
		// The fixture's own scene references go before the base tears the collection down;
		// otherwise they would keep the scenes alive past it.
		scenes.clear();
		CollectionTest::TearDown();
		// Last, since widgets must not outlive the application object and the window reads its
		// config.
		app.reset();
	}

	// Changes the config in memory only. Code that reads a setting once has to be told afterwards,
	// as the cursor test does with UpdateProjectorsCursor().
	void setGlobal(const char *key, bool value) { config_set_bool(app->GlobalConfig(), "BasicWindow", key, value); }

	// A scene filled by one canvas-sized colour source.
	obs_source_t *addScene(const char *name, uint32_t abgr = k_fill)
	{
		OBSSceneAutoRelease scene = obs_scene_create(name);
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "color", abgr);
		obs_data_set_int(settings, "width", k_cx);
		obs_data_set_int(settings, "height", k_cy);
		OBSSourceAutoRelease fill =
			obs_source_create("color_source", (std::string(name) + " fill").c_str(), settings, nullptr);
		// The scene item takes its own reference to the fill, so the local one may be released on
		// return.
		obs_scene_add(scene, fill);
		// This reference keeps the returned pointer valid after the local one is released. Callers
		// get a borrowed pointer, good until scenes is cleared.
		scenes.emplace_back(scene.Get());
		return obs_scene_get_source(scene);
	}

	// CreateProjector returns the top-level window, while the projector is a widget somewhere
	// inside it; findChild searches all depths. Null in, or no projector inside, gives null.
	static OBSProjector *projectorOf(QWidget *window)
	{
		return window ? window->findChild<OBSProjector *>() : nullptr;
	}

	// A closed window goes away through deleteLater(), and processEvents() called outside an event
	// loop does not deliver those deletions, so they are sent by hand. Several rounds are made
	// because a deletion can post further events.
	static void settle()
	{
		for (int i = 0; i < 3; ++i) {
			QCoreApplication::processEvents();
			QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		}
	}

	// Runs on the graphics thread with the context already entered, so capture() may use gs_ calls
	// directly. The exchange takes the request and clears it in one step, so one request gives one
	// capture however many frames follow.
	static void draw(void *data, uint32_t, uint32_t)
	{
		auto *self = static_cast<ProjectorsTest *>(data);
		if (self->captureWanted.exchange(false))
			self->capture();
		++self->frames;
	}

	// The projector's own draw callback run into a texture of the wanted
	// size and read back: a grab of the window would show whatever other
	// programs' windows on the shared X server lie over it.
	void capture()
	{
		const uint32_t cx = captureSize.width(), cy = captureSize.height();
		if (!texrender)
			texrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
		// Staging copies between surfaces of the same size and format, so a change of captureSize
		// needs a new stage. The texrender takes its size at each begin and is kept.
		if (!stage || gs_stagesurface_get_width(stage) != cx || gs_stagesurface_get_height(stage) != cy) {
			gs_stagesurface_destroy(stage);
			stage = gs_stagesurface_create(cx, cy, GS_RGBA);
		}
		// Without the reset, begin would refuse to render a second time into a texrender that
		// already holds a picture.
		gs_texrender_reset(texrender);
		if (gs_texrender_begin(texrender, cx, cy)) {
			vec4 clear;
			vec4_set(&clear, 1.0f, 0.0f, 1.0f, 1.0f);
			gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
			OBSProjector::OBSRender(captured_projector, cx, cy);
			gs_texrender_end(texrender);
			// Staged after the texrender has ended, so the drawing is complete; mapping then waits
			// for the GPU to finish the copy.
			gs_stage_texture(stage, gs_texrender_get_texture(texrender));
			uint8_t *data = nullptr;
			uint32_t linesize = 0;
			if (gs_stagesurface_map(stage, &data, &linesize)) {
				// The image only wraps the mapped memory, with linesize as its stride because rows
				// may be padded. The deep copy below has to be made before the unmap, when that
				// memory stops being valid.
				const QImage image(data, int(cx), int(cy), int(linesize), QImage::Format_RGBA8888);
				std::lock_guard lock(capturedMutex);
				captured = image.copy();
				gs_stagesurface_unmap(stage);
			}
		}
		// Counted even when the read-back failed, so picture() does not sit out its timeout. If
		// the first capture fails, captured is still a null image, which the caller checks for.
		++captures;
	}

	// Gets one picture of the projector at the given size, whatever size its window has. Every
	// wait that runs out returns a null image instead of failing the test here.
	QImage picture(OBSProjector *projector, QSize size)
	{
		if (!vto::test::waitUntil([&] { return projector->GetDisplay() != nullptr; }, 10s))
			return {};
		// Both are plain fields, so they must be written before captureWanted is raised below: the
		// atomic flag is what makes them visible to the graphics thread.
		captured_projector = projector;
		captureSize = size;
		// One callback per test is enough. It serves only to get onto the graphics thread; what is
		// drawn is decided by captured_projector, not by the display that calls.
		if (!captureDisplay) {
			captureDisplay = projector->GetDisplay();
			obs_display_add_draw_callback(captureDisplay, &ProjectorsTest::draw, this);
		}
		// Lets some draws pass first: with frames at 5 the wait ends at 8, so at least two whole
		// draws have begun and ended after the callback was in place.
		const int from = frames.load();
		if (!vto::test::waitUntil([&] { return frames.load() > from + 2; }, 10s))
			return {};
		// Read before the flag is raised. Read afterwards, it could already include the new
		// capture, and the wait would look for one that nobody asked for.
		const int before = captures.load();
		captureWanted = true;
		if (!vto::test::waitUntil([&] { return captures.load() > before; }, 10s))
			return {};
		std::lock_guard lock(capturedMutex);
		return captured;
	}

	std::unique_ptr<OBSApp> app;
	std::vector<OBSScene> scenes;
	// Borrowed from the projector, and non-null exactly while the draw callback is attached.
	obs_display_t *captureDisplay = nullptr;
	OBSProjector *captured_projector = nullptr;
	QSize captureSize;
	std::atomic<bool> captureWanted = false;
	std::atomic<int> captures = 0;
	std::atomic<int> frames = 0;
	gs_texrender_t *texrender = nullptr;
	gs_stagesurf_t *stage = nullptr;
	std::mutex capturedMutex;
	QImage captured;
};

TEST_F(ProjectorsTest, AWideCanvasFillsTheWidthCentredAndTheWindowFitsToIt)
{
	obs_source_t *scene = addScene("Wide");
	QWidget *opened = window().CreateProjector(scene, -1, ProjectorType::Scene, false);
	ASSERT_TRUE(opened);
	OBSProjector *projector = projectorOf(opened);
	ASSERT_TRUE(projector);
	opened->resize(1000, 1000);
	// The window system applies a resize later, so the size is waited for. The projector is
	// expected to fill its window without margins.
	ASSERT_TRUE(vto::test::waitUntil([&] { return projector->size() == QSize(1000, 1000); }, 5s))
		<< projector->width() << "x" << projector->height();

	const QImage image = picture(projector, QSize(1000, 1000));
	ASSERT_FALSE(image.isNull());
	// 1000 x 562 at y 219: bars of 219 above and below.
	const struct {
		QPoint at;
		bool filled;
	} probes[] = {
		{{500, 218}, false}, {{500, 219}, true}, {{500, 780}, true}, {{500, 781}, false},
		{{0, 500}, true},    {{999, 500}, true}, {{500, 5}, false},  {{500, 995}, false},
	};
	// The picture takes rows 219 to 780, and 780 - 219 + 1 = 562. Probing both sides of each edge
	// catches a shift of a single row.
	for (const auto &probe : probes) {
		const QColor colour = image.pixelColor(probe.at);
		EXPECT_TRUE(near(colour, probe.filled ? k_fill_on_screen : k_clear))
			<< probe.at.x() << "," << probe.at.y() << " " << colour.name().toStdString();
	}

	projector->ResizeToContent();
	EXPECT_TRUE(vto::test::waitUntil([&] { return projector->size() == QSize(1000, 562); }, 5s))
		<< projector->width() << "x" << projector->height();
}

TEST_F(ProjectorsTest, ProjectorFitKeepsThePictureWholeAndCentred)
{
	// Worked for the first case: the width limits, 1000 / 1920 = 0.52, so the height is 562 and y
	// is (1000 - 562) / 2 = 219. The 0.0f in each expected value is a filler that is not compared.
	const struct {
		uint32_t w, h, cx, cy;
		ProjectorFit want;
	} cases[] = {
		{1920, 1080, 1000, 1000, {0, 219, 1000, 562, 0.0f, 1000, 562}},
		{1080, 1920, 1000, 1000, {219, 0, 562, 1000, 0.0f, 562, 1000}},
		{1280, 720, 1280, 720, {0, 0, 1280, 720, 0.0f, 1280, 720}},
		// A source without size is drawn as 1 x 1, filling the display.
		{0, 0, 300, 200, {50, 0, 200, 200, 0.0f, 200, 200}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " + std::to_string(c.cx) + "x" +
			     std::to_string(c.cy));
		const ProjectorFit fit = projector_fit(c.w, c.h, c.cx, c.cy);
		EXPECT_EQ(fit.x, c.want.x);
		EXPECT_EQ(fit.y, c.want.y);
		EXPECT_EQ(fit.cx, c.want.cx);
		EXPECT_EQ(fit.cy, c.want.cy);
		EXPECT_EQ(fit.width, c.want.width);
		EXPECT_EQ(fit.height, c.want.height);
	}
}

TEST_F(ProjectorsTest, MonitorsThatAreNotThereOpenNothing)
{
	obs_source_t *scene = addScene("Scene");
	// Screen indexes run from 0, so the count itself is the first index without a screen: with one
	// screen, that is 1.
	const int screens = int(QGuiApplication::screens().size());
	for (int monitor : {screens, 10, 11}) {
		SCOPED_TRACE(monitor);
		EXPECT_EQ(window().CreateProjector(scene, monitor, ProjectorType::Scene, false), nullptr);
	}
	EXPECT_EQ(window().OpenProjectorCount(), 0);
	// A refused projector leaves no entry at all, unlike a closed one, whose entry stays in the
	// list as a free one.
	EXPECT_TRUE(window().ProjectorWindows().empty());
}

TEST_F(ProjectorsTest, ASecondFullScreenOneClosesTheFirstOnItsMonitorOnlyAndTakesItsEntry)
{
	setGlobal("CloseExistingProjectors", true);
	obs_source_t *scene = addScene("Scene");
	// QPointer turns null when the window is destroyed, which is how the test sees that a
	// projector was really closed. The plain pointer would dangle.
	QPointer<QWidget> first = window().CreateProjector(scene, 0, ProjectorType::Scene, false);
	QPointer<QWidget> windowed = window().CreateProjector(scene, -1, ProjectorType::Scene, false);
	ASSERT_TRUE(first && windowed);
	ASSERT_EQ(window().ProjectorWindows().size(), 2u);

	QPointer<QWidget> second = window().CreateProjector(nullptr, 0, ProjectorType::Preview, false);
	settle();
	ASSERT_TRUE(second);
	EXPECT_TRUE(first.isNull());
	EXPECT_FALSE(windowed.isNull());
	// The first one's entry was freed and is used again: no third entry.
	const auto &entries = window().ProjectorWindows();
	ASSERT_EQ(entries.size(), 2u);
	EXPECT_EQ(entries[0].window.data(), second.data());
	EXPECT_EQ(entries[1].window.data(), windowed.data());
	EXPECT_TRUE(second->isFullScreen());
	EXPECT_EQ(projectorOf(second)->GetMonitor(), 0);

	OBSDataArrayAutoRelease saved = window().SaveProjectors();
	ASSERT_EQ(obs_data_array_count(saved), 2u);
	// obs_data_array_item hands out a new reference, hence the auto-release type for each record.
	OBSDataAutoRelease firstRecord = obs_data_array_item(saved, 0);
	OBSDataAutoRelease secondRecord = obs_data_array_item(saved, 1);
	// Types are saved as plain numbers, here 2 for Preview and 1 for Scene, so reordering
	// ProjectorType would change the meaning of lists already saved.
	EXPECT_EQ(obs_data_get_int(firstRecord, "type"), 2);
	EXPECT_EQ(obs_data_get_int(firstRecord, "monitor"), 0);
	EXPECT_FALSE(obs_data_has_user_value(firstRecord, "name"));
	EXPECT_EQ(obs_data_get_int(secondRecord, "type"), 1);
	EXPECT_EQ(obs_data_get_int(secondRecord, "monitor"), -1);
	EXPECT_STREQ(obs_data_get_string(secondRecord, "name"), "Scene");
	// Nobody set always-on-top on this projector, so the record leaves it out; the next test sets
	// it with the override argument and finds it saved.
	EXPECT_FALSE(obs_data_has_user_value(secondRecord, "alwaysOnTop"));

	// Off, a second full-screen one leaves the first open.
	setGlobal("CloseExistingProjectors", false);
	QPointer<QWidget> third = window().CreateProjector(nullptr, 0, ProjectorType::Preview, false);
	settle();
	EXPECT_TRUE(third && second);
	EXPECT_EQ(window().OpenProjectorCount(), 3);
}

TEST_F(ProjectorsTest, SavedProjectorsReopenWithTheCollection)
{
	setGlobal("SaveProjectors", true);
	obs_source_t *scene = addScene("Kept");
	window().SetCurrentScene(scene, true);
	QWidget *opened = window().CreateProjector(scene, -1, ProjectorType::Scene, false);
	ASSERT_TRUE(opened);
	opened->setGeometry(100, 120, 640, 360);
	// The second argument marks the state as chosen for this projector, which the record keeps as
	// alwaysOnTopOverridden.
	projectorOf(opened)->SetIsAlwaysOnTop(true, true);
	settle();
	const std::string file = path("kept.json");
	ASSERT_TRUE(window().Save(file.c_str()));

	const nlohmann::json json = readJson(file);
	ASSERT_EQ(json["saved_projectors"].size(), 1u);
	const nlohmann::json &record = json["saved_projectors"][0];
	EXPECT_EQ(record["name"], "Kept");
	EXPECT_EQ(record["type"], 1);
	EXPECT_EQ(record["monitor"], -1);
	EXPECT_EQ(record["alwaysOnTop"], true);
	EXPECT_EQ(record["alwaysOnTopOverridden"], true);
	const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(record["geometry"]));
	EXPECT_EQ(vto::ui::toplevelView_savedNormalGeometry(bytes).size(), QSize(640, 360));

	// Drops the fixture's references, so the scene shown after loading has to come from the file
	// and not from the one made above.
	scenes.clear();
	window().Load(file.c_str(), false);
	settle();
	ASSERT_EQ(window().OpenProjectorCount(), 1);
	OBSProjector *reopened = window().ProjectorWindows()[0].projector;
	ASSERT_TRUE(reopened);
	EXPECT_EQ(reopened->GetProjectorType(), ProjectorType::Scene);
	OBSSource shown = reopened->GetSource();
	ASSERT_TRUE(shown);
	EXPECT_STREQ(obs_source_get_name(shown), "Kept");
	EXPECT_TRUE(reopened->IsAlwaysOnTop());
	EXPECT_EQ(reopened->window()->size(), QSize(640, 360));

	// Off, the file's list is not opened.
	setGlobal("SaveProjectors", false);
	// Loading also closes the projector reopened above, so the count falls from 1 to 0 and does
	// not stay at 1.
	window().Load(file.c_str(), false);
	settle();
	EXPECT_EQ(window().OpenProjectorCount(), 0);
}

TEST_F(ProjectorsTest, ASavedWindowedOneOffEveryScreenReopensCentred)
{
	VTODialogView far;
	// Far outside any screen, with a size unlike the main window's, so the checks below can tell
	// which of the two sizes was used.
	far.setGeometry(20000, 20000, 300, 200);
	SavedProjectorInfo info;
	info.type = int(ProjectorType::Preview);
	info.monitor = -1;
	info.geometry = far.saveGeometry().toBase64().toStdString();
	// The saved 300 x 200 is given up together with its position: the reopened window takes the
	// main window's size.
	window().resize(700, 500);
	window().OpenSavedProjector(&info);
	ASSERT_EQ(window().OpenProjectorCount(), 1);
	QWidget *reopened = window().ProjectorWindows()[0].window;
	settle();
	const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
	EXPECT_EQ(reopened->size(), QSize(700, 500));
	// Halving odd sizes in whole pixels can move a centre by one on each axis, so a total distance
	// of 2 is let through.
	EXPECT_LE((reopened->geometry().center() - screen.center()).manhattanLength(), 2);

	// A source that is gone opens nothing, and nothing is said.
	SavedProjectorInfo gone;
	gone.type = int(ProjectorType::Source);
	gone.name = "No such source";
	window().OpenSavedProjector(&gone);
	window().OpenSavedProjector(nullptr);
	EXPECT_EQ(window().OpenProjectorCount(), 1);
}

TEST_F(ProjectorsTest, PlugInsOpenProjectorsThroughTheFrontEndTable)
{
	addScene("Plug-in scene");
	// The type is given by name, and a null geometry is accepted as well as the empty one in the
	// next call.
	obs_frontend_open_projector("Scene", -1, nullptr, "Plug-in scene");
	obs_frontend_open_projector("Multiview", -1, "", nullptr);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			// Settling inside the condition runs whatever the calls have queued, on each poll.
			settle();
			return window().OpenProjectorCount() == 2;
		},
		5s));
	const auto &entries = window().ProjectorWindows();
	EXPECT_EQ(entries[0].projector->GetProjectorType(), ProjectorType::Scene);
	OBSSource shown = entries[0].projector->GetSource();
	ASSERT_TRUE(shown);
	EXPECT_STREQ(obs_source_get_name(shown), "Plug-in scene");
	EXPECT_EQ(entries[1].projector->GetProjectorType(), ProjectorType::Multiview);
	EXPECT_EQ(entries[1].projector->GetMonitor(), -1);
}

TEST_F(ProjectorsTest, ProjectorAlwaysOnTopIsAppliedAtTheFirstShowOnly)
{
	setGlobal("ProjectorAlwaysOnTop", true);
	QPointer<QWidget> opened = window().CreateProjector(nullptr, -1, ProjectorType::Preview, false);
	ASSERT_TRUE(opened);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return opened && opened->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }, 5s));
	// Changing a window flag makes Qt hide the window, so it is shown again. The second hide and
	// show checks that a later show does not bring the flag back.
	opened->setWindowFlag(Qt::WindowStaysOnTopHint, false);
	opened->show();
	opened->hide();
	opened->show();
	settle();
	ASSERT_TRUE(opened);
	EXPECT_FALSE(opened->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(ProjectorsTest, TheSettingsReachOpenProjectors)
{
	obs_source_t *scene = addScene("Scene");
	// Relies on CloseExistingProjectors being off: with it on, the second full-screen projector on
	// monitor 0 would close the first.
	QWidget *fullScene = window().CreateProjector(scene, 0, ProjectorType::Scene, false);
	QWidget *fullMultiview = window().CreateProjector(nullptr, 0, ProjectorType::Multiview, false);
	QWidget *windowed = window().CreateProjector(scene, -1, ProjectorType::Scene, false);
	ASSERT_TRUE(fullScene && fullMultiview && windowed);
	// A shape that neither setting produces, so any write to the windowed projector's cursor would
	// be noticed.
	projectorOf(windowed)->setCursor(Qt::CrossCursor);

	const struct {
		bool hide;
		Qt::CursorShape scene, multiview, windowed;
	} cases[] = {
		// A multiview keeps its cursor for its clicks; a window is left alone.
		{true, Qt::BlankCursor, Qt::ArrowCursor, Qt::CrossCursor},
		{false, Qt::ArrowCursor, Qt::ArrowCursor, Qt::CrossCursor},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.hide);
		setGlobal("HideProjectorCursor", c.hide);
		window().UpdateProjectorsCursor();
		EXPECT_EQ(projectorOf(fullScene)->cursor().shape(), c.scene);
		EXPECT_EQ(projectorOf(fullMultiview)->cursor().shape(), c.multiview);
		EXPECT_EQ(projectorOf(windowed)->cursor().shape(), c.windowed);
	}

	for (bool onTop : {true, false}) {
		SCOPED_TRACE(onTop);
		window().SetProjectorsAlwaysOnTop(onTop);
		for (QWidget *opened : {fullScene, fullMultiview, windowed}) {
			EXPECT_EQ(opened->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
			EXPECT_EQ(projectorOf(opened)->IsAlwaysOnTop(), onTop);
		}
	}
}

TEST_F(ProjectorsTest, RenamingRetitlesAndDestroyingTheSourceCloses)
{
	OBSSourceAutoRelease source = colorSource("Camera");
	QPointer<QWidget> opened = window().CreateProjector(source, -1, ProjectorType::Source, false);
	ASSERT_TRUE(opened);
	EXPECT_EQ(opened->windowTitle(), lookup_text("SourceWindow") + " - Camera");

	obs_source_set_name(source, "Stage camera");
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return opened && opened->windowTitle() == lookup_text("SourceWindow") + " - Stage camera"; }, 5s))
		<< opened->windowTitle().toStdString();
	// An open projector counts as showing its source, and this source is in no scene that could do
	// so instead.
	EXPECT_TRUE(obs_source_showing(source));

	// Removing the source signals its users to let go; the test then drops its own reference, so
	// the projector must not be what keeps it alive.
	obs_source_remove(source);
	source = nullptr;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			settle();
			return opened.isNull();
		},
		5s));
	EXPECT_EQ(window().OpenProjectorCount(), 0);
}

TEST_F(ProjectorsTest, ClosingTheLastProjectorLeavesTheStudioRunning)
{
	// Qt applications quit by default after this signal, so a single emission would mean that
	// closing a projector could end the program.
	QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
	QPointer<QWidget> opened = window().CreateProjector(nullptr, -1, ProjectorType::StudioProgram, false);
	ASSERT_TRUE(opened);
	settle();
	opened->close();
	settle();
	EXPECT_TRUE(opened.isNull());
	EXPECT_EQ(lastClosed.count(), 0);
	EXPECT_EQ(window().OpenProjectorCount(), 0);
	// The entry stays, free.
	EXPECT_EQ(window().ProjectorWindows().size(), 1u);
}

TEST_F(ProjectorsTest, TheMenuOutlivesItsProjector)
{
	QPointer<QWidget> opened = window().CreateProjector(nullptr, -1, ProjectorType::Preview, false);
	ASSERT_TRUE(opened);
	OBSProjector *projector = projectorOf(opened);
	// The caller owns the menu. It must not be a child of the projector, or closing the window
	// would delete it while it is still open.
	QPointer<QMenu> menu = projector->BuildContextMenu();
	ASSERT_TRUE(menu);
	const int entries = int(menu->actions().size());
	// Fullscreen, fit to content, always on top, close.
	EXPECT_EQ(entries, 4);
	opened->close();
	settle();
	EXPECT_TRUE(opened.isNull());
	ASSERT_TRUE(menu);
	EXPECT_EQ(int(menu->actions().size()), entries);
	delete menu.data();
}

TEST_F(ProjectorsTest, InStudioModeThePreviewProjectorFollowsTheCurrentScene)
{
	obs_source_t *first = addScene("First");
	obs_source_t *second = addScene("Second");
	window().SetCurrentScene(first, true);
	window().EnablePreviewProgram();
	ASSERT_TRUE(window().IsPreviewProgramMode());

	QPointer<QWidget> opened = window().CreateProjector(nullptr, -1, ProjectorType::Preview, false);
	ASSERT_TRUE(opened);
	OBSProjector *projector = projectorOf(opened);
	// Read on this thread while the draws replace it.
	auto shows = [&](obs_source_t *want) {
		return vto::test::waitUntil([&] { return projector->GetSource().Get() == want; }, 5s);
	};
	// The expected source is the scene the window reports as current, not the pointer given to
	// SetCurrentScene. The returned OBSSource holds its own reference, so it stays valid after the
	// scene's is released.
	auto edited = [&] {
		OBSSceneAutoRelease current = window().GetCurrentScene();
		return OBSSource(obs_scene_get_source(current));
	};
	window().SetCurrentScene(second, false);
	const OBSSource before = edited();
	ASSERT_TRUE(shows(before));
	EXPECT_TRUE(obs_source_showing(before));
	window().SetCurrentScene(first, false);
	const OBSSource after = edited();
	ASSERT_NE(after, before);
	ASSERT_TRUE(shows(after));
	// Nothing else shows the scene left: the projector gave its count back,
	// in the draw that took the new scene, right after the swap read above.
	EXPECT_TRUE(vto::test::waitUntil([&] { return !obs_source_showing(before); }, 5s));

	window().DisablePreviewProgram();
	// Outside studio mode the preview projector holds no source of its own.
	EXPECT_TRUE(shows(nullptr));
	opened->close();
	settle();
	EXPECT_TRUE(opened.isNull());
}

TEST_F(ProjectorsTest, AClickOnAMultiviewCellMakesItsSceneCurrentUnlessSwitchingIsOff)
{
	obs_source_t *first = addScene("A");
	obs_source_t *second = addScene("B");
	addScene("C");
	window().SetCurrentScene(first, true);
	config_set_int(app->GlobalConfig(), "BasicWindow", "MultiviewLayout", 0);
	settle();
	auto current = [&] {
		OBSSceneAutoRelease scene = window().GetCurrentScene();
		return obs_scene_get_source(scene);
	};
	// Off comes first because it must leave A current; the second round then starts from A, and
	// reaching B proves that the click did it.
	for (bool switching : {false, true}) {
		SCOPED_TRACE(switching);
		setGlobal("MultiviewMouseSwitch", switching);
		QPointer<QWidget> opened = window().CreateProjector(nullptr, -1, ProjectorType::Multiview, false);
		ASSERT_TRUE(opened);
		OBSProjector *projector = projectorOf(opened);
		opened->resize(640, 360);
		ASSERT_TRUE(vto::test::waitUntil([&] { return projector->size() == QSize(640, 360); }, 5s));
		// Makes open multiviews lay out their cells again, so the click meets the scenes and
		// layout set above.
		OBSProjector::UpdateMultiviewProjectors();
		// Layout 0 at 640 x 360: the second scene's cell lies under (170, 200).
		QTest::mouseClick(projector, Qt::LeftButton, Qt::NoModifier, QPoint(170, 200));
		if (switching) {
			EXPECT_TRUE(vto::test::waitUntil([&] { return current() == second; }, 5s));
		} else {
			// There is no change to wait for here, so pending events are run to give an unwanted
			// switch its chance to show.
			settle();
			EXPECT_EQ(current(), first);
		}
		opened->close();
		settle();
	}
}

TEST_F(ProjectorsTest, MonitorEntriesNameEachScreenAndCarryItsIndex)
{
	const QList<QScreen *> screens = QGuiApplication::screens();
	const QStringList names = get_projector_monitor_names();
	ASSERT_EQ(names.size(), screens.size());
	for (int i = 0; i < screens.size(); ++i) {
		const QRect g = screens[i]->geometry();
		// Sizes are in physical pixels and positions are not scaled: a 1280 x 720 screen at ratio
		// 2 and position 1280,0 reads ": 2560x1440 @ 1280,0".
		const QString size = QStringLiteral(": %1x%2 @ %3,%4")
					     .arg(qRound(g.width() * screens[i]->devicePixelRatio()))
					     .arg(qRound(g.height() * screens[i]->devicePixelRatio()))
					     .arg(g.x())
					     .arg(g.y());
		EXPECT_TRUE(names[i].endsWith(size)) << names[i].toStdString();
		EXPECT_FALSE(names[i].startsWith(QLatin1Char(':'))) << names[i].toStdString();
	}

	QMenu menu;
	AddProjectorMonitorActions(&menu, &window(), &OBSBasic::OpenPreviewProjector);
	ASSERT_EQ(menu.actions().size(), screens.size());
	// The last action carries the highest index, screens.size() - 1, so with several screens an
	// index stuck at 0 would be noticed.
	menu.actions().back()->trigger();
	settle();
	ASSERT_EQ(window().OpenProjectorCount(), 1);
	EXPECT_EQ(window().ProjectorWindows()[0].projector->GetMonitor(), int(screens.size()) - 1);
	EXPECT_EQ(window().ProjectorWindows()[0].projector->GetProjectorType(), ProjectorType::Preview);
}

} // namespace
} // namespace obsui_test::projectors_test
