// The multiview drawn into a display on the X server and read back from the
// GPU: the
// cells of every layout and their frames, which scenes take cells, what a
// click hits, and where labels sit.

#include "collection-fixture.hpp"

#include "multiview/multiview.hpp"
#include "obs-app.hpp"
#include "qt-display.hpp"

#include <harness/test-env.h>

#include <graphics/graphics.h>
#include <graphics/vec4.h>
#include <gtest/gtest.h>
#include <obs-frontend-api.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace obsui_test::multiview_test {
namespace {

constexpr int k_cx = 640;
constexpr int k_cy = 360;

// Frame and background colours as the screen shows them.
const QColor k_grey(0x99, 0x99, 0x99);
const QColor k_red(0xD0, 0x00, 0x00);
const QColor k_green(0x00, 0xD0, 0x00);
const QColor k_black(0, 0, 0);

bool near(const QColor &a, const QColor &b)
{
	return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
	       std::abs(a.blue() - b.blue()) <= 12;
}

// Where scene cells lie in each layout, in fractions of the canvas.
struct Grid {
	int layout;
	int columns, rows;
	double left, top, cellWidth, cellHeight;
	// Centres of the preview and program cells; none in the scenes-only layouts.
	std::optional<QPoint> preview, program;
};

const Grid k_grids[] = {
	{0, 4, 2, 0, 1.0 / 2, 1.0 / 4, 1.0 / 4, QPoint(160, 90), QPoint(480, 90)},
	{1, 4, 2, 0, 0, 1.0 / 4, 1.0 / 4, QPoint(160, 270), QPoint(480, 270)},
	{2, 2, 4, 1.0 / 2, 0, 1.0 / 4, 1.0 / 4, QPoint(160, 270), QPoint(160, 90)},
	{3, 2, 4, 0, 0, 1.0 / 4, 1.0 / 4, QPoint(480, 270), QPoint(480, 90)},
	{4, 6, 4, 0, 1.0 / 3, 1.0 / 6, 1.0 / 6, QPoint(213, 60), QPoint(426, 60)},
	{5, 6, 3, 0, 1.0 / 2, 1.0 / 6, 1.0 / 6, QPoint(160, 90), QPoint(480, 90)},
	{6, 2, 2, 0, 0, 1.0 / 2, 1.0 / 2, {}, {}},
	{7, 3, 3, 0, 0, 1.0 / 3, 1.0 / 3, {}, {}},
	{8, 4, 4, 0, 0, 1.0 / 4, 1.0 / 4, {}, {}},
	{9, 5, 5, 0, 0, 1.0 / 5, 1.0 / 5, {}, {}},
	{12, 4, 2, 0, 1.0 / 2, 1.0 / 4, 1.0 / 4, QPoint(160, 90), QPoint(480, 90)},
};

QRect cellOf(const Grid &grid, int i)
{
	const double w = grid.cellWidth * k_cx, h = grid.cellHeight * k_cy;
	const double x = grid.left * k_cx + (i % grid.columns) * w;
	const double y = grid.top * k_cy + (i / grid.columns) * h;
	return QRect(int(x), int(y), int(w), int(h));
}

// The colour a colour source is given (ABGR) as the screen shows it.
QColor onScreen(uint32_t abgr)
{
	return QColor(int(abgr & 0xFF), int((abgr >> 8) & 0xFF), int((abgr >> 16) & 0xFF));
}

class MultiviewTest : public CollectionTest {
protected:
	MultiviewTest()
	{
		canvasCx = k_cx;
		canvasCy = k_cy;
	}
	void SetUp() override
	{
		static int argc = 1;
		static char name[] = "obsui-multiview-test";
		static char *argv[] = {name, nullptr};
		vto::test::releaseApp();
		app = std::make_unique<OBSApp>(argc, argv, nullptr);
		QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast");
		ASSERT_TRUE(app->InitGlobalConfig());
		ASSERT_TRUE(app->InitGlobalConfigDefaults());
		CollectionTest::SetUp();
		ASSERT_FALSE(HasFatalFailure());
		obs_module_t *text = nullptr;
		ASSERT_EQ(obs_open_module(&text, "/usr/lib/x86_64-linux-gnu/obs-plugins/text-freetype2.so",
					  "/usr/share/obs/obs-plugins/text-freetype2"),
			  MODULE_SUCCESS);
		ASSERT_TRUE(obs_init_module(text));
		window().CreateDefaultTransitions();
		ASSERT_TRUE(window().DefaultCutTransition());
		obs_set_output_source(0, window().DefaultCutTransition());
		multiview = std::make_unique<Multiview>(&window());
	}
	void TearDown() override
	{
		if (display) {
			obs_display_remove_draw_callback(display->GetDisplay(), &MultiviewTest::draw, this);
			display.reset();
		}
		obs_enter_graphics();
		gs_texrender_destroy(texrender);
		gs_stagesurface_destroy(stage);
		obs_leave_graphics();
		multiview.reset();
		if (main && window().IsPreviewProgramMode())
			window().DisablePreviewProgram();
		scenes.clear();
		CollectionTest::TearDown();
		app.reset();
	}

	static void draw(void *data, uint32_t cx, uint32_t cy)
	{
		auto *self = static_cast<MultiviewTest *>(data);
		if (!self->updating) {
			self->multiview->Draw(cx, cy);
			if (self->captureWanted.exchange(false))
				self->capture(cx, cy);
		}
		++self->frames;
	}

	// The same picture drawn again into a texture and read back: a grab of
	// the window would show whatever other programs' windows on the shared
	// X server lie over it.
	void capture(uint32_t cx, uint32_t cy)
	{
		if (!texrender)
			texrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
		if (!stage || gs_stagesurface_get_width(stage) != cx || gs_stagesurface_get_height(stage) != cy) {
			gs_stagesurface_destroy(stage);
			stage = gs_stagesurface_create(cx, cy, GS_RGBA);
		}
		gs_texrender_reset(texrender);
		if (gs_texrender_begin(texrender, cx, cy)) {
			vec4 clear;
			vec4_zero(&clear);
			gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
			multiview->Draw(cx, cy);
			gs_texrender_end(texrender);
			gs_stage_texture(stage, gs_texrender_get_texture(texrender));
			uint8_t *data = nullptr;
			uint32_t linesize = 0;
			if (gs_stagesurface_map(stage, &data, &linesize)) {
				const QImage image(data, int(cx), int(cy), int(linesize), QImage::Format_RGBA8888);
				std::lock_guard lock(capturedMutex);
				captured = image.copy();
				gs_stagesurface_unmap(stage);
			}
		}
		++captures;
	}

	// The scenes are listed once the window's queued work has run.
	obs_source_t *addScene(const std::string &name, uint32_t abgr)
	{
		OBSSceneAutoRelease scene = obs_scene_create(name.c_str());
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "color", abgr);
		obs_data_set_int(settings, "width", k_cx);
		obs_data_set_int(settings, "height", k_cy);
		OBSSourceAutoRelease fill =
			obs_source_create("color_source", (name + " fill").c_str(), settings, nullptr);
		obs_scene_add(scene, fill);
		scenes.emplace_back(scene.Get());
		colours.push_back(abgr);
		if (scenes.size() == 1)
			window().SetCurrentScene(obs_scene_get_source(scene), true);
		return obs_scene_get_source(scene);
	}
	static void listScenes()
	{
		QCoreApplication::processEvents();
		QCoreApplication::sendPostedEvents();
		QCoreApplication::processEvents();
	}

	// Refreshed the way the projector does it: no draw runs meanwhile.
	void refresh(int layout, bool names = false, bool areas = false)
	{
		listScenes();
		obs_enter_graphics();
		updating = true;
		obs_leave_graphics();
		multiview->Refresh(MultiviewLayout(layout), names, areas);
		updating = false;
	}

	// A picture of the display drawn after the last refresh.
	QImage picture()
	{
		if (!display) {
			display = std::make_unique<OBSQTDisplay>();
			display->resize(k_cx, k_cy);
			display->show();
			if (!vto::test::waitUntil([&] { return display->GetDisplay() != nullptr; }, 10s))
				return {};
			obs_display_add_draw_callback(display->GetDisplay(), &MultiviewTest::draw, this);
		}
		const int from = frames.load();
		if (!vto::test::waitUntil([&] { return frames.load() > from + 2; }, 10s))
			return {};
		const int before = captures.load();
		captureWanted = true;
		if (!vto::test::waitUntil([&] { return captures.load() > before; }, 10s))
			return {};
		std::lock_guard lock(capturedMutex);
		return captured;
	}

	std::unique_ptr<OBSApp> app;
	std::unique_ptr<Multiview> multiview;
	std::unique_ptr<OBSQTDisplay> display;
	std::atomic<bool> updating = false;
	std::atomic<bool> captureWanted = false;
	std::atomic<int> captures = 0;
	gs_texrender_t *texrender = nullptr;
	gs_stagesurf_t *stage = nullptr;
	std::mutex capturedMutex;
	QImage captured;
	std::atomic<int> frames = 0;
	std::vector<OBSScene> scenes;
	std::vector<uint32_t> colours;
};

std::string describe(const QColor &c)
{
	return c.name().toStdString();
}

TEST_F(MultiviewTest, EveryLayoutFramesItsCellsAndLeavesTheRestEmpty)
{
	addScene("Current", 0xFFFF0000);
	addScene("Second", 0xFF00FFFF);
	addScene("Third", 0xFFFF00FF);
	for (const Grid &grid : k_grids) {
		SCOPED_TRACE("layout " + std::to_string(grid.layout));
		refresh(grid.layout);
		ASSERT_EQ(multiview->SceneCount(), 3u);
		const QImage image = picture();
		ASSERT_FALSE(image.isNull());
		for (int i = 0; i < grid.columns * grid.rows; ++i) {
			SCOPED_TRACE("cell " + std::to_string(i));
			const QRect cell = cellOf(grid, i);
			const QColor frame = image.pixelColor(cell.left() + 3, cell.center().y());
			const QColor inside = image.pixelColor(cell.center());
			// Outside studio mode the current scene is the one on air.
			const QColor wantFrame = i == 0 ? k_red : k_grey;
			const QColor wantInside = i < 3 ? onScreen(colours[size_t(i)]) : k_black;
			EXPECT_TRUE(near(frame, wantFrame)) << describe(frame);
			EXPECT_TRUE(near(inside, wantInside)) << describe(inside);
		}
		// Both big cells show what goes out: the current scene.
		for (const auto &centre : {grid.preview, grid.program}) {
			if (!centre)
				continue;
			const QColor shown = image.pixelColor(*centre);
			EXPECT_TRUE(near(shown, onScreen(colours[0]))) << describe(shown);
		}
	}
}

TEST_F(MultiviewTest, StudioModeFramesThePreviewGreenAndTheProgramRed)
{
	addScene("On air", 0xFFFF0000);
	obs_source_t *next = addScene("Next", 0xFF00FFFF);
	addScene("Other", 0xFFFF00FF);
	window().EnablePreviewProgram();
	ASSERT_TRUE(window().IsPreviewProgramMode());
	window().SetCurrentScene(next, false);
	listScenes();
	// Names and guides on: they must leave the frames and the cells' middles alone.
	refresh(0, true, true);
	const QImage image = picture();
	ASSERT_FALSE(image.isNull());
	const Grid &grid = k_grids[0];
	const QColor want[] = {k_red, k_green, k_grey, k_grey};
	for (int i = 0; i < 4; ++i) {
		SCOPED_TRACE("cell " + std::to_string(i));
		const QRect cell = cellOf(grid, i);
		const QColor frame = image.pixelColor(cell.left() + 3, cell.center().y());
		EXPECT_TRUE(near(frame, want[i])) << describe(frame);
	}
	// The preview cell shows the scene being edited, the program what goes out.
	const QColor preview = image.pixelColor(*grid.preview);
	const QColor program = image.pixelColor(*grid.program);
	EXPECT_TRUE(near(preview, onScreen(colours[1]))) << describe(preview);
	EXPECT_TRUE(near(program, onScreen(colours[0]))) << describe(program);
}

TEST_F(MultiviewTest, TheFirstEightShownScenesTakeTheCellsAndAreKeptShowing)
{
	std::vector<obs_source_t *> made;
	for (int k = 0; k < 10; ++k) {
		const uint32_t abgr = 0xFF000000 | uint32_t(40 + 20 * k) | uint32_t(240 - 20 * k) << 8 |
				      uint32_t((60 * k) % 256) << 16;
		made.push_back(addScene("Scene " + std::to_string(k), abgr));
	}
	// Hidden from the multiview: takes no cell, the ones after it move up.
	{
		OBSDataAutoRelease priv = obs_source_get_private_settings(made[2]);
		obs_data_set_bool(priv, "show_in_multiview", false);
	}
	listScenes();
	obs_frontend_source_list list = {};
	obs_frontend_get_scenes(&list);
	std::vector<size_t> expected;
	for (size_t i = 0; i < list.sources.num && expected.size() < 8; ++i) {
		const auto it = std::find(made.begin(), made.end(), list.sources.array[i]);
		ASSERT_NE(it, made.end());
		if (*it != made[2])
			expected.push_back(size_t(it - made.begin()));
	}
	obs_frontend_source_list_free(&list);
	ASSERT_EQ(expected.size(), 8u);

	refresh(0);
	EXPECT_EQ(multiview->SceneCount(), 8u);
	const QImage image = picture();
	ASSERT_FALSE(image.isNull());
	std::vector<bool> celled(made.size(), false);
	for (int i = 0; i < 8; ++i) {
		SCOPED_TRACE("cell " + std::to_string(i));
		const QColor inside = image.pixelColor(cellOf(k_grids[0], i).center());
		EXPECT_TRUE(near(inside, onScreen(colours[expected[size_t(i)]])))
			<< describe(inside) << " for scene " << expected[size_t(i)];
		celled[expected[size_t(i)]] = true;
	}
	// Every celled scene shows while the multiview lives, the others do not
	// (the current one shows anyway, it is on air).
	for (size_t k = 1; k < made.size(); ++k)
		EXPECT_EQ(obs_source_showing(made[k]), bool(celled[k])) << "scene " << k;
	// The display still draws: no draw may read the multiview as it goes.
	obs_enter_graphics();
	updating = true;
	obs_leave_graphics();
	multiview.reset();
	for (size_t k = 1; k < made.size(); ++k)
		EXPECT_FALSE(obs_source_showing(made[k])) << "scene " << k;
}

TEST_F(MultiviewTest, ProgramChangesDuringDrawsLeaveTheFramesRight)
{
	addScene("Edited", 0xFFFF0000);
	obs_source_t *last = addScene("Last", 0xFF00FFFF);
	window().EnablePreviewProgram();
	ASSERT_TRUE(window().IsPreviewProgramMode());
	refresh(0);
	ASSERT_FALSE(picture().isNull());
	// Every program scene but the last lives for one change only: the one a
	// draw is reading goes away under it.
	const int from = frames.load();
	const auto until = std::chrono::steady_clock::now() + 10s;
	int changes = 0;
	while ((frames.load() < from + 30 || changes < 200) && changes < 20000 &&
	       std::chrono::steady_clock::now() < until) {
		OBSSceneAutoRelease brief = obs_scene_create_private("Brief");
		window().TransitionToScene(OBSSource(obs_scene_get_source(brief)), true);
		++changes;
	}
	EXPECT_GE(frames.load(), from + 30) << "the display stopped drawing";
	window().TransitionToScene(OBSSource(last), true);
	const QImage image = picture();
	ASSERT_FALSE(image.isNull());
	// The edited scene in preview (green), the last one on program (red).
	const QColor want[] = {k_green, k_red};
	for (int i = 0; i < 2; ++i) {
		const QRect cell = cellOf(k_grids[0], i);
		const QColor frame = image.pixelColor(cell.left() + 3, cell.center().y());
		EXPECT_TRUE(near(frame, want[i])) << "cell " << i << ": " << describe(frame);
	}
}

TEST_F(MultiviewTest, ClicksFindTheSceneUnderThemAndNothingInBarsOrEmptyCells)
{
	std::vector<obs_source_t *> made;
	for (const char *name : {"A", "B", "C"})
		made.push_back(addScene(name, 0xFF808080));
	struct Case {
		int layout;
		QSize window;
		QPoint at;
		int scene; // -1: none
	};
	// 800 x 300 is pillarboxed: the picture spans x 134..666, cells 106 x 60
	// in layout 9. 640 x 500 is letterboxed: y 70..430.
	const Case cases[] = {
		{9, {800, 300}, {50, 150}, -1}, {9, {800, 300}, {750, 150}, -1}, {9, {800, 300}, {144, 10}, 0},
		{9, {800, 300}, {250, 10}, 1},  {9, {800, 300}, {351, 5}, 2},    {9, {800, 300}, {457, 5}, -1},
		{9, {800, 300}, {144, 70}, -1}, {0, {640, 360}, {10, 10}, -1},   {0, {640, 360}, {170, 200}, 1},
		{0, {640, 360}, {330, 200}, 2}, {0, {640, 360}, {10, 300}, -1},  {12, {640, 360}, {10, 200}, 0},
		{6, {640, 500}, {10, 50}, -1},  {6, {640, 500}, {10, 80}, 0},    {6, {640, 500}, {400, 80}, 1},
		{6, {640, 500}, {10, 300}, 2},  {6, {640, 500}, {400, 300}, -1}, {7, {640, 360}, {10, 130}, -1},
		{2, {640, 360}, {330, 10}, 0},  {2, {640, 360}, {490, 10}, 1},   {2, {640, 360}, {100, 10}, -1},
		{9, {4, 4}, {1, 1}, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE("layout " + std::to_string(c.layout) + " at " + std::to_string(c.at.x()) + "," +
			     std::to_string(c.at.y()) + " in " + std::to_string(c.window.width()) + "x" +
			     std::to_string(c.window.height()));
		refresh(c.layout);
		OBSSource hit = multiview->SourceAtPosition(c.at.x(), c.at.y(), c.window);
		EXPECT_EQ(hit.Get(), c.scene < 0 ? nullptr : made[size_t(c.scene)]);
	}
}

TEST_F(MultiviewTest, LabelsAreCentredAndWideOnesOverhangBothSides)
{
	struct Case {
		int layout;
		int labelWidth; // 0: no label
		uint32_t cellWidth;
		int offset;
	};
	const Case cases[] = {
		{0, 100, 320, 135}, {5, 100, 320, 135}, {12, 100, 320, 135}, {4, 60, 100, 40},
		{7, 60, 213, 96},   {8, 80, 160, 70},   {9, 1000, 128, -36}, {9, 0, 128, 64},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE("layout " + std::to_string(c.layout) + ", label " + std::to_string(c.labelWidth));
		OBSSourceAutoRelease label;
		if (c.labelWidth) {
			OBSDataAutoRelease settings = obs_data_create();
			obs_data_set_int(settings, "width", c.labelWidth);
			obs_data_set_int(settings, "height", 20);
			label = obs_source_create_private("color_source", "label", settings);
		}
		EXPECT_EQ(multiview_label_offset(MultiviewLayout(c.layout), label, c.cellWidth), c.offset);
	}
	// The text source the labels use measures its text.
	OBSSourceAutoRelease text = create_multiview_label("A long scene name", 120);
	ASSERT_TRUE(text);
	EXPECT_STREQ(obs_source_get_id(text), "text_ft2_source");
	EXPECT_STREQ(obs_source_get_name(text), "A long scene name");
	OBSDataAutoRelease settings = obs_source_get_settings(text);
	EXPECT_STREQ(obs_data_get_string(settings, "text"), " A long scene name ");
	OBSDataAutoRelease font = obs_data_get_obj(settings, "font");
	EXPECT_EQ(obs_data_get_int(font, "size"), 12);
}

} // namespace
} // namespace obsui_test::multiview_test
