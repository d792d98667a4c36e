// The drawing pen on a running engine: strokes drawn through the manager show
// on the program output (and in a recording of it), never on the vertical
// canvas; the tools' looks, the rubber, resizing and hiding.

#include "main/VTODrawPen/VTODrawPenCore.h"
#include "main/VTODrawPen/VTODrawPenMgr.h"
#include "main/VTODrawPen/VTODrawPenView.h"
#include "main/VTODrawPen/VTODrawPenWin.h"
#include "vertical-fixture.h"
#include "window-basic-preview.hpp"

#include <harness/ffprobe.h>
#include <harness/process.h>
#include <harness/test-env.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/scene-canvas.h>
#include <libobs-vto/vertical-canvas.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QWheelEvent>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace vto::test;

namespace {

// The default pen colour as 0xRRGGBB, the order in which the pictures are read; the manager holds
// the same colour with red and blue swapped.
constexpr uint32_t kPenRgb = 0x06F7D8;

vec2 pt(float x, float y)
{
	vec2 v;
	v.x = x;
	v.y = y;
	return v;
}

// Compares red, green and blue one by one and ignores the top byte, so alpha needs a check of its
// own. With tolerance 2, 0x08F7D8 matches 0x06F7D8 and 0x09F7D8 does not. The casts to int keep a
// negative difference from wrapping.
bool near(uint32_t rgb, uint32_t expected, int tolerance)
{
	for (int shift : {0, 8, 16})
		if (std::abs(int((rgb >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
			return false;
	return true;
}

// The scene's picture as the core handed it over: premultiplied BGRA.
struct CanvasPixels {
	// The line is the byte length of a row as mapped, which may exceed width * 4, so rows are
	// found through it. A width of 0 means the scene had no picture.
	uint32_t width = 0, height = 0, line = 0;
	std::vector<uint8_t> bytes;
	// 0xAARRGGBB.
	uint32_t argb(uint32_t x, uint32_t y) const
	{
		// Blue comes first in memory and alpha last. The pixel must lie inside a picture that was
		// read; nothing here checks the range.
		const uint8_t *p = &bytes[size_t(y) * line + size_t(x) * 4];
		return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
	}
	int alpha(uint32_t x, uint32_t y) const { return int(argb(x, y) >> 24); }
};

class DrawPenRender : public VerticalEngineTest {
protected:
	void SetUp() override
	{
		VerticalEngineTest::SetUp();
		// A fatal failure in the base SetUp returns from that function alone, so without this
		// check the code below would run on a half-started engine.
		if (HasFatalFailure())
			return;
		// The effects are found beside the program, in the run folder.
		vto_set_app_dir_override(runDir() + "/bin/64bit");
		scene = obs_scene_create("Pen Scene");
		showScene(scene);
		pens()->resetTools();
		// Reads the current scene at each call and hands out a new reference that its holder
		// releases. It captures this, so TearDown has to remove it before the test object goes
		// away.
		pens()->setSceneSource([this] { return OBSSceneAutoRelease(obs_scene_get_ref(current)); });
		pens()->setPreviewScaleSource([] { return 1.0f; });
		// The drawing is listed under the scene's name before the switch, so that the manager has
		// one to show for it.
		pens()->addScene("Pen Scene");
		switchTo(scene);
		// The drawing thread starts by clearing every drawing.
		settle();
	}

	void TearDown() override
	{
		pens()->release();
		pens()->removeAllScenes();
		pens()->setScene(nullptr);
		pens()->setSceneSource(nullptr);
		pens()->resetTools();
		// The drawing thread holds the scene while a job of its runs: done
		// before the engine's objects are counted after the case.
		EXPECT_TRUE(waitUntil(drawingIdle, std::chrono::seconds(10)));
		vto_set_app_dir_override(QString());
		// Gives up the test's own reference before the base class takes the engine down.
		scene = nullptr;
		current = nullptr;
		VerticalEngineTest::TearDown();
	}

	static VTODrawPenMgr *pens() { return VTODrawPenMgr::instance(); }

	void switchTo(obs_scene_t *next)
	{
		// Set first, because the manager's scene source reads it and must not return the previous
		// scene during the calls that follow.
		current = next;
		showScene(next);
		pens()->setScene(next);
	}

	void stroke(std::initializer_list<vec2> points)
	{
		// Needs at least one point. The release repeats the last one, which stores nothing more
		// for a drawing tool but counts as another point for the rubber.
		auto it = points.begin();
		pens()->mousePress(*it);
		for (++it; it != points.end(); ++it)
			pens()->mouseMove(*it);
		pens()->mouseRelease(*(points.end() - 1));
	}

	// Whether the drawing thread has nothing left to do.
	static bool drawingIdle()
	{
		// With no core there is no work left, so TearDown can wait on this after releasing the
		// manager.
		const auto core = pens()->core();
		if (!core)
			return true;
		VTODrawPenEvents &e = pens()->events();
		// Relies on the events having consecutive values from the first to the last one named
		// here.
		for (int i = DrawPenEventJobs; i <= DrawPenEventErase; ++i)
			if (e.isSet(i))
				return false;
		// Asked after the events: in the other order, an event taken up between the two reads
		// could pass for no work at all.
		return core->idle();
	}

	// Waits until the drawing thread has nothing left to do.
	void settle()
	{
		// Without a core the wait below would succeed at once and prove nothing.
		ASSERT_NE(pens()->core(), nullptr);
		ASSERT_TRUE(waitUntil(drawingIdle, std::chrono::seconds(10)));
	}

	// Copies the scene's texture to a staging surface, which the CPU can map, and from there into
	// memory of its own. All graphics calls stay between entering and leaving the graphics
	// context. Without a canvas the result has width 0 and no bytes.
	CanvasPixels readCanvas()
	{
		CanvasPixels pixels;
		obs_enter_graphics();
		gs_texture_t *canvas = vto_scene_get_canvas(current);
		if (canvas) {
			pixels.width = gs_texture_get_width(canvas);
			pixels.height = gs_texture_get_height(canvas);
			gs_stagesurf_t *stage = gs_stagesurface_create(pixels.width, pixels.height, GS_BGRA);
			gs_stage_texture(stage, canvas);
			uint8_t *data = nullptr;
			if (gs_stagesurface_map(stage, &data, &pixels.line)) {
				// The mapped pointer is valid until the unmap, so the rows are copied out first,
				// with any padding at their ends.
				pixels.bytes.assign(data, data + size_t(pixels.line) * pixels.height);
				gs_stagesurface_unmap(stage);
			}
			gs_stagesurface_destroy(stage);
		}
		obs_leave_graphics();
		return pixels;
	}

	OBSSceneAutoRelease scene;
	// Borrowed, not counted: it points to the scene above or to one owned by a test. A test that
	// shows a scene of its own has to switch back before that reference ends, as TearDown still
	// runs with this pointer.
	obs_scene_t *current = nullptr;
};

TEST_F(DrawPenRender, APenStrokeShowsOnTheProgramOutputAlongItsPathAndNotOnTheVerticalCanvas)
{
	// Dual output has to be on for a vertical canvas to exist, or there would be nothing to find
	// empty.
	ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
	stroke({pt(100, 200), pt(300, 200), pt(500, 200), pt(700, 200)});
	settle();
	// Turning dual output on makes the vertical canvas; under load the
	// program may take a few more frames to show the stroke.
	Picture out;
	// The result is not checked: the last picture read stays in out, and the checks below report
	// what it shows.
	waitUntil(
		[&] {
			out = readHorizontal();
			return near(out.rgb(300, 200), kPenRgb, 2);
		},
		std::chrono::seconds(5));
	// Columns between the ends at 100 and 700, both on and between the points that were given.
	for (uint32_t x : {120u, 300u, 450u, 680u})
		EXPECT_TRUE(near(out.rgb(x, 200), kPenRgb, 2)) << "x " << x << ": " << std::hex << out.rgb(x, 200);
	EXPECT_EQ(out.rgb(400, 240), kNothing) << "off the path";
	EXPECT_EQ(out.rgb(60, 200), kNothing) << "before its start";

	const Picture vertical = readVertical();
	ASSERT_FALSE(vertical.empty());
	// Looks at one pixel in each 8 by 8 block, which keeps the scan short.
	for (uint32_t y = 0; y < vertical.height; y += 8)
		for (uint32_t x = 0; x < vertical.width; x += 8)
			ASSERT_EQ(vertical.rgb(x, y), kNothing)
				<< "the vertical canvas shows a stroke at " << x << ", " << y;
}

TEST_F(DrawPenRender, APressOutsideTheCanvasStartsNothing)
{
	// The press is half a pixel off the left edge; the later points lie inside, yet no stroke may
	// start from them.
	stroke({pt(-0.5f, 200), pt(300, 200), pt(500, 200)});
	EXPECT_TRUE(pens()->currentDrawing()->strokes().empty());
	// The limit itself counts as inside: x equal to the width and y equal to the height are
	// accepted.
	stroke({pt(float(kMainCx), float(kMainCy)), pt(500, 300)});
	EXPECT_EQ(pens()->currentDrawing()->strokes().size(), 1u) << "the canvas's far corner is inside";
}

struct LookCase {
	int tool;
	int width;
	// Premultiplied colour expected at the centre line, and alpha bounds a
	// few pixels off it.
	uint32_t centre;
	int centreTolerance;
	int offset;
	int offsetAlphaMin, offsetAlphaMax;
	int farOffset; // transparent from here
};

class DrawPenLooks : public DrawPenRender, public testing::WithParamInterface<LookCase> {};

TEST_P(DrawPenLooks, EachToolPaintsItsStrokeAsItShould)
{
	const LookCase &c = GetParam();
	pens()->setToolType(c.tool);
	pens()->setLineWidth(c.width);
	stroke({pt(100, 300), pt(400, 300), pt(700, 300)});
	// Painting runs on the drawing thread, so the picture is read after it has finished.
	settle();
	const CanvasPixels canvas = readCanvas();
	ASSERT_EQ(canvas.width, kMainCx);
	// near() skips the alpha byte, so the second half compares it.
	EXPECT_TRUE(near(canvas.argb(400, 300), c.centre, c.centreTolerance) &&
		    std::abs(canvas.alpha(400, 300) - int(c.centre >> 24)) <= c.centreTolerance)
		<< std::hex << canvas.argb(400, 300);
	// Row 300 + offset is the pixel offset + 0.5 from the centre line (300.5 below the point).
	const int off = canvas.alpha(400, uint32_t(300 + c.offset));
	EXPECT_GE(off, c.offsetAlphaMin) << "offset " << c.offset;
	EXPECT_LE(off, c.offsetAlphaMax) << "offset " << c.offset;
	EXPECT_EQ(canvas.alpha(400, uint32_t(300 + c.farOffset)), 0) << "far offset " << c.farOffset;
}

// The highlighter's centre is the pen colour times 0.6: 255 gives 153 (0x99), and 06, F7, D8 give
// 04, 94, 82. At 10 pixels wide it reaches 5 from the line, so the pixel 4.5 away still has full
// strength, 145 to 160. The pen reaches 4, so the same pixel lies in its soft edge and may be
// anything from 1 to 140.
INSTANTIATE_TEST_SUITE_P(Cases, DrawPenLooks,
			 testing::Values(
				 // The pen: its colour, a one-pixel soft edge.
				 LookCase{DrawPenToolPen, 8, 0xFF06F7D8, 2, 4, 1, 140, 6},
				 // The highlighter: 2 pixels wider, at 0.6 opacity.
				 LookCase{DrawPenToolHighlighter, 8, 0x99049482, 4, 4, 145, 160, 7},
				 // The glow pen: a white core as wide as the pen, a glow of half its width.
				 LookCase{DrawPenToolGlowPen, 8, 0xFFFFFFFF, 2, 5, 30, 220, 9}));

TEST_F(DrawPenRender, CrossingHighlighterStrokesOfOneBatchAreFadedOnce)
{
	pens()->setToolType(DrawPenToolHighlighter);
	stroke({pt(100, 300), pt(400, 300), pt(700, 300)});
	settle();
	// Drawn after the first stroke has settled, so the two reach the picture one after the other,
	// before the redraw paints them together.
	stroke({pt(400, 100), pt(400, 300), pt(400, 500)});
	settle();
	pens()->signalRedraw();
	settle();
	const CanvasPixels canvas = readCanvas();
	// 0.6 of 255 is 153. Two layers faded separately would give 1 - 0.4 * 0.4 = 0.84, about 214,
	// where the strokes cross.
	EXPECT_NEAR(canvas.alpha(400, 300), 153, 4) << "one layer, one opacity";
	EXPECT_NEAR(canvas.alpha(200, 300), 153, 4);
}

TEST_F(DrawPenRender, TheRubberErasesTheOlderOfTwoStrokesFirstOnePerPoint)
{
	stroke({pt(100, 300), pt(400, 300), pt(700, 300)});
	stroke({pt(400, 100), pt(400, 300), pt(400, 500)});
	// Kept before the erase, to tell by id which of the two is left.
	const std::string newer = pens()->currentDrawing()->strokes().back().id;
	settle();
	pens()->setToolType(DrawPenToolRubber);
	// Both strokes pass through this point, and one press may take just one of them.
	pens()->mousePress(pt(400, 300));
	// The erase is carried out by the drawing thread, so the list is read after it.
	settle();
	std::vector<VTODrawPenStroke> left = pens()->currentDrawing()->strokes();
	ASSERT_EQ(left.size(), 1u);
	EXPECT_EQ(left.front().id, newer);
	// (200, 300) lies on the older stroke alone, and (400, 200) on the newer one alone.
	EXPECT_EQ(readCanvas().alpha(200, 300), 0) << "the erased stroke is gone from the picture";
	EXPECT_GT(readCanvas().alpha(400, 200), 200);

	pens()->mouseRelease(pt(400, 300));
	settle();
	EXPECT_TRUE(pens()->currentDrawing()->strokes().empty()) << "the release point erases too";
	// Nothing is left to erase here, and the undo stack still holds the earlier steps.
	pens()->mousePress(pt(30, 30));
	settle();
	EXPECT_FALSE(pens()->currentDrawing()->isUndoEmpty());
}

TEST_F(DrawPenRender, ACanvasResizeRepaintsEveryStrokeAtItsStoredPlace)
{
	stroke({pt(100, 100), pt(200, 100), pt(300, 100)});
	settle();
	obs_video_info ovi;
	ASSERT_TRUE(obs_get_video_info(&ovi));
	ovi.base_width = ovi.output_width = 640;
	ovi.base_height = ovi.output_height = 360;
	ASSERT_EQ(obs_reset_video(&ovi), OBS_VIDEO_SUCCESS);
	showScene(current);
	// The manager is told the new size separately from the engine's video reset; the repaint
	// follows on the drawing thread.
	pens()->setCanvasSize(640, 360);
	settle();
	const CanvasPixels canvas = readCanvas();
	ASSERT_EQ(canvas.width, 640u);
	ASSERT_EQ(canvas.height, 360u);
	// Points are kept in canvas pixels and not scaled: the row drawn at y 100 is still there in
	// the smaller canvas.
	EXPECT_EQ(canvas.argb(200, 100), 0xFF06F7D8u);
	EXPECT_EQ(canvas.alpha(200, 130), 0);
}

TEST_F(DrawPenRender, AHiddenDrawingHandsOverNoPictureAndEachSceneKeepsItsOwn)
{
	stroke({pt(100, 200), pt(300, 200), pt(500, 200)});
	settle();
	// Shows that there was a picture, so the empty read below is due to the hiding.
	ASSERT_NE(readCanvas().width, 0u);

	pens()->setVisible(false);
	// Read without settling: hiding has to take the picture away at once. Showing it again needs
	// the drawing thread, hence the wait after setVisible(true).
	EXPECT_TRUE(readCanvas().bytes.empty()) << "the scene holds no picture to show";
	EXPECT_EQ(readHorizontal().rgb(300, 200), kNothing);
	pens()->setVisible(true);
	settle();
	EXPECT_TRUE(near(readHorizontal().rgb(300, 200), kPenRgb, 2));

	OBSSceneAutoRelease other = obs_scene_create("Other Scene");
	pens()->addScene("Other Scene");
	switchTo(other);
	EXPECT_EQ(readHorizontal().rgb(300, 200), kNothing) << "the other scene has no strokes";
	stroke({pt(100, 400), pt(300, 400), pt(500, 400)});
	settle();
	EXPECT_TRUE(near(readHorizontal().rgb(300, 400), kPenRgb, 2));
	EXPECT_EQ(pens()->currentDrawing()->strokes().size(), 1u);

	// Also needed for the pointer kept by the fixture, as the other scene's reference ends with
	// this test.
	switchTo(scene);
	Picture back = readHorizontal();
	EXPECT_TRUE(near(back.rgb(300, 200), kPenRgb, 2)) << "the first scene's stroke is back";
	EXPECT_EQ(back.rgb(300, 400), kNothing);
	EXPECT_EQ(pens()->currentDrawing()->strokes().size(), 1u);
	pens()->undo();
	settle();
	EXPECT_EQ(readHorizontal().rgb(300, 200), kNothing) << "undo acts on the shown scene's own stack";
	EXPECT_EQ(pens()->drawing("Other Scene")->strokes().size(), 1u);
	pens()->removeScene("Other Scene");
}

TEST_F(DrawPenRender, AStrokeFinishedBeforeTheDrawingThreadTakesUpANewSceneStillShows)
{
	// The scene shows a picture handed over while it had no strokes, then is
	// switched to again: the drawing thread takes up its picture only at its
	// next wake-up, and here the stroke is finished by then.
	pens()->setVisible(true);
	settle();
	ASSERT_NE(readCanvas().width, 0u);
	std::atomic<bool> release{false};
	// Holds the drawing thread in a job, so the switch and the whole stroke happen before it can
	// take up the scene's picture.
	pens()->core()->post([&release] {
		while (!release.load())
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
	});
	switchTo(scene);
	stroke({pt(100, 200), pt(300, 200), pt(500, 200)});
	// Must come before settle(), which would otherwise wait for a thread that cannot finish. The
	// job refers to a local variable, so nothing between the post and this line may leave the test
	// early.
	release = true;
	settle();
	const CanvasPixels canvas = readCanvas();
	ASSERT_NE(canvas.width, 0u);
	EXPECT_GT(canvas.alpha(300, 200), 200) << "the stroke is in the scene's picture";
}

// Input as the preview widget gets it; without a main window a widget pixel
// is a canvas pixel.
class PreviewInput {
public:
	explicit PreviewInput(OBSBasicPreview &preview) : preview(preview) {}

	// The button is the one that caused the event, the buttons are those held after it: a press
	// has left in both, a move has none and left, a release left and none. The event is handled
	// before sendEvent returns, so results can be checked right away.
	void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
	{
		QMouseEvent event(type, at, preview.mapToGlobal(at), button, buttons, Qt::NoModifier);
		QApplication::sendEvent(&preview, &event);
	}
	void drag(std::initializer_list<QPointF> points)
	{
		// Needs at least one point; the release comes at the last one, as in stroke().
		auto it = points.begin();
		mouse(QEvent::MouseButtonPress, *it, Qt::LeftButton, Qt::LeftButton);
		for (++it; it != points.end(); ++it)
			mouse(QEvent::MouseMove, *it, Qt::NoButton, Qt::LeftButton);
		mouse(QEvent::MouseButtonRelease, *(points.end() - 1), Qt::LeftButton, Qt::NoButton);
	}
	void tablet(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
	{
		// Pressure is 0.5; tilt, rotation and the other pen values stay 0.
		QTabletEvent event(type, QPointingDevice::primaryPointingDevice(), at, preview.mapToGlobal(at), 0.5, 0,
				   0, 0, 0, 0, Qt::NoModifier, button, buttons);
		QApplication::sendEvent(&preview, &event);
	}

private:
	OBSBasicPreview &preview;
};

TEST_F(DrawPenRender, ThePreviewHandsMouseAndTabletInputToThePenOnTheHorizontalCanvasOnly)
{
	OBSBasicPreview preview;
	preview.resize(1280, 720);
	preview.SetPenModeForTesting(true);
	PreviewInput input(preview);
	// Asks the manager each time, so every check sees the current list.
	auto strokes = [] { return pens()->currentDrawing()->strokes(); };

	input.drag({{100, 100}, {200, 110}, {300, 120}});
	ASSERT_EQ(strokes().size(), 1u);
	EXPECT_EQ(strokes().front().points.size(), 3u);

	// A press outside the canvas is refused with what follows it.
	input.drag({{-5, 100}, {200, 100}, {300, 100}});
	EXPECT_EQ(strokes().size(), 1u);

	// The pen lifted without a release: the stroke ends once.
	input.tablet(QEvent::TabletPress, {100, 300}, Qt::LeftButton, Qt::LeftButton);
	input.tablet(QEvent::TabletMove, {200, 300}, Qt::NoButton, Qt::LeftButton);
	input.tablet(QEvent::TabletMove, {300, 300}, Qt::NoButton, Qt::NoButton);
	EXPECT_FALSE(preview.tabletPressed);
	input.tablet(QEvent::TabletMove, {400, 300}, Qt::NoButton, Qt::NoButton);
	input.tablet(QEvent::TabletRelease, {400, 300}, Qt::LeftButton, Qt::NoButton);
	ASSERT_EQ(strokes().size(), 2u);
	EXPECT_EQ(strokes().back().points.size(), 2u);

	OBSBasicPreview vertical;
	vertical.resize(540, 960);
	vertical.isVerticalPreview = true;
	// Pen mode is on here as well, so the refusal is due to the preview being vertical.
	vertical.SetPenModeForTesting(true);
	PreviewInput(vertical).drag({{100, 100}, {200, 200}});
	EXPECT_EQ(strokes().size(), 2u) << "the vertical preview never draws";

	preview.SetPenModeForTesting(false);
	input.drag({{100, 100}, {200, 200}});
	EXPECT_EQ(strokes().size(), 2u) << "out of pen mode the preview edits";
	settle();
}

TEST_F(DrawPenRender, ZoomStepsAndPanLimits)
{
	OBSBasicPreview preview;
	struct Level {
		int level, stored;
		float amount;
	};
	// Levels stop at 20 and -20, where the zoom is 10 and 0.1; level 0 is 1. The tolerance grows
	// with the amount, since a fixed one would be too loose for 0.1 or too tight for 10.
	for (const Level &l : {Level{21, 20, 10.0f}, Level{-25, -20, 0.1f}, Level{0, 0, 1.0f}, Level{20, 20, 10.0f}}) {
		preview.SetScalingLevel(l.level);
		EXPECT_EQ(preview.scalingLevel, l.stored);
		EXPECT_NEAR(preview.scalingAmount, l.amount, l.amount * 1e-5f) << l.level;
	}
	preview.SetScalingAmount(1.0f);
	// The offset scales with the zoom: going from 1 to 2 turns (30, -12) into (60, -24).
	preview.scrollingOffset = pt(30, -12);
	preview.SetScalingAmount(2.0f);
	EXPECT_FLOAT_EQ(preview.scrollingOffset.x, 60.0f);
	EXPECT_FLOAT_EQ(preview.scrollingOffset.y, -24.0f);

	obs_video_info ovi;
	ASSERT_TRUE(obs_get_video_info(&ovi));
	ovi.base_width = ovi.output_width = 1920;
	ovi.base_height = ovi.output_height = 1080;
	ASSERT_EQ(obs_reset_video(&ovi), OBS_VIDEO_SUCCESS);
	struct Limit {
		int cx, cy;
		float x, y;
	};
	preview.SetScalingAmount(1.0f);
	// In both rows the limit is half of the larger of canvas and preview: 1920 / 2 = 960 for the
	// small preview, 3840 / 2 = 1920 for the large one. 5000 lies beyond both, in either
	// direction.
	for (const Limit &l : {Limit{960, 540, 960, 540}, Limit{3840, 2160, 1920, 1080}}) {
		preview.resize(l.cx, l.cy);
		for (float sign : {1.0f, -1.0f}) {
			preview.scrollingOffset = pt(sign * 5000, sign * 5000);
			preview.ClampScrollingOffsets();
			EXPECT_FLOAT_EQ(preview.scrollingOffset.x, sign * l.x) << l.cx;
			EXPECT_FLOAT_EQ(preview.scrollingOffset.y, sign * l.y) << l.cx;
		}
	}
}

TEST_F(DrawPenRender, SpaceEntersScrollModeWithAFixedZoomAndTheWheelStepsTheZoom)
{
	OBSBasicPreview preview;
	auto key = [&preview](QEvent::Type type, bool repeat) {
		QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat);
		QApplication::sendEvent(&preview, &event);
	};
	key(QEvent::KeyPress, false);
	EXPECT_FALSE(preview.scrollMode) << "fitting the window, nothing to pan";
	preview.fixedScaling = true;
	key(QEvent::KeyPress, true);
	EXPECT_FALSE(preview.scrollMode) << "an auto-repeated press enters nothing";
	key(QEvent::KeyPress, false);
	EXPECT_TRUE(preview.scrollMode);

	// Attached after the key presses, so its counts cover just the zoom and the drag.
	QSignalSpy resized(&preview, &OBSQTDisplay::DisplayResized);
	preview.SetScalingLevel(3);
	// From level 3 the steps go 4, 5, 4 and then stay, which gives three signals; setting the
	// level by itself gave none.
	for (int delta : {120, 120, -120, 0}) {
		QWheelEvent wheel({10, 10}, preview.mapToGlobal(QPointF(10, 10)), {}, {0, delta}, Qt::NoButton,
				  Qt::NoModifier, Qt::NoScrollPhase, false);
		QApplication::sendEvent(&preview, &wheel);
	}
	EXPECT_EQ(preview.scalingLevel, 4);
	EXPECT_EQ(resized.count(), 3) << "a wheel turn without a vertical step changes nothing";

	PreviewInput input(preview);
	input.mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
	input.mouse(QEvent::MouseMove, {130, 90}, Qt::NoButton, Qt::LeftButton);
	input.mouse(QEvent::MouseButtonRelease, {130, 90}, Qt::LeftButton, Qt::NoButton);
	// The offset was still 0, so it equals the drag: 130 - 100 = 30 and 90 - 100 = -10. The single
	// move adds the fourth signal.
	EXPECT_FLOAT_EQ(preview.scrollingOffset.x, 30.0f) << "the drag pans";
	EXPECT_FLOAT_EQ(preview.scrollingOffset.y, -10.0f);
	EXPECT_EQ(resized.count(), 4);

	// Turned off first, to show that leaving scroll mode does not depend on the fixed zoom that
	// entering it needs.
	preview.fixedScaling = false;
	key(QEvent::KeyRelease, false);
	EXPECT_FALSE(preview.scrollMode) << "the release always leaves";
}

TEST_F(DrawPenRender, TheToolBarsVisibilityButtonDisablesTheDrawingControlsAndFollowsTheScene)
{
	VTODrawPenView bar;
	bar.resize(700, 44);
	bar.show();
	bar.refreshForScene(scene.Get(), false);
	auto button = [&bar](const char *name) { return bar.findChild<QPushButton *>(name); };
	stroke({pt(100, 100), pt(200, 100)});
	ASSERT_TRUE(button("pushButton_Undo")->isEnabled()) << "the stroke can be undone";

	// The checks below run directly after the click, so the bar has to update its buttons within
	// it.
	button("pushButton_Visible")->click();
	EXPECT_FALSE(pens()->isVisible());
	EXPECT_FALSE(bar.isDrawPenActive());
	EXPECT_FALSE(button("pushButton_Visible")->property("visibled").toBool());
	for (const char *name : {"pushButton_Undo", "pushButton_Redo", "pushButton_Clear", "pushButton_Width",
				 "pushButton_Color", "pushButton_Pen", "pushButton_Rubber", "pushButton_ShapeOpen"})
		EXPECT_FALSE(button(name)->isEnabled()) << name;

	// Another scene's drawing is shown; back on this one the bar shows it hidden.
	OBSSceneAutoRelease other = obs_scene_create("Other Scene");
	pens()->addScene("Other Scene");
	// Set by hand instead of through switchTo(), so the bar's refresh is what brings the other
	// drawing up. The program output keeps showing the first scene, which the last picture check
	// relies on.
	current = other;
	bar.refreshForScene(other.Get(), false);
	EXPECT_TRUE(bar.isDrawPenActive());
	EXPECT_TRUE(button("pushButton_Pen")->isEnabled());
	current = scene;
	bar.refreshForScene(scene.Get(), false);
	// Hidden is a state of the drawing, not of the bar: the other scene's was visible, and this
	// one is still hidden on return.
	EXPECT_FALSE(bar.isDrawPenActive());
	EXPECT_FALSE(button("pushButton_Pen")->isEnabled());

	button("pushButton_Visible")->click();
	EXPECT_TRUE(bar.isDrawPenActive());
	EXPECT_TRUE(button("pushButton_Undo")->isEnabled());
	EXPECT_FALSE(button("pushButton_Redo")->isEnabled()) << "nothing to redo";
	EXPECT_TRUE(button("pushButton_Pen")->isEnabled());
	settle();
	EXPECT_TRUE(near(readHorizontal().rgb(150, 100), kPenRgb, 2)) << "shown again after the switch";
	pens()->removeScene("Other Scene");
}

// A recording of the program output, read back by ffmpeg.
class DrawPenRecording : public DrawPenRender {
protected:
	// The encoders and the muxer created in the test come from these modules.
	std::vector<std::string> extraModules() const override { return {"obs-x264", "obs-ffmpeg"}; }
	// This format stores colour at half resolution, one reason for the wide tolerance on the
	// decoded pixels.
	video_format outputFormat() const override { return VIDEO_FORMAT_NV12; }
};

struct Stopped {
	// Atomic because the stop signal can arrive on another thread than the one waiting for it.
	std::atomic<bool> done{false};
	static void onStop(void *data, calldata_t *) { static_cast<Stopped *>(data)->done = true; }
};

TEST_F(DrawPenRecording, ARecordingOfTheProgramShowsTheStrokeInItsColour)
{
	OBSBasicPreview preview;
	preview.resize(1280, 720);
	preview.SetPenModeForTesting(true);
	PreviewInput(preview).drag({{100, 360}, {400, 360}, {700, 360}, {1000, 360}});
	ASSERT_EQ(pens()->currentDrawing()->strokes().size(), 1u);
	// The stroke is in the picture before recording starts, so any frame may be picked later.
	settle();

	const QString path = QDir(makeTempDir("recording")).filePath("pen.mkv");
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "preset", "ultrafast");
	obs_data_set_int(settings, "bitrate", 4000);
	OBSEncoderAutoRelease video = obs_video_encoder_create("obs_x264", "pen video", settings, nullptr);
	ASSERT_NE(video.Get(), nullptr);
	obs_encoder_set_video(video, obs_get_video());
	OBSEncoderAutoRelease audio = obs_audio_encoder_create("ffmpeg_aac", "pen audio", nullptr, 0, nullptr);
	ASSERT_NE(audio.Get(), nullptr);
	obs_encoder_set_audio(audio, obs_get_audio());
	OBSDataAutoRelease outSettings = obs_data_create();
	obs_data_set_string(outSettings, "path", path.toUtf8().constData());
	OBSOutputAutoRelease output = obs_output_create("ffmpeg_muxer", "pen recording", outSettings, nullptr);
	ASSERT_NE(output.Get(), nullptr);
	obs_output_set_video_encoder(output, video);
	obs_output_set_audio_encoder(output, audio, 0);
	Stopped stopped;
	// Connected before the start, so that no stop is missed. The handler writes to the local
	// object, which must stay alive until the disconnect.
	signal_handler_connect(obs_output_get_signal_handler(output), "stop", Stopped::onStop, &stopped);
	ASSERT_TRUE(obs_output_start(output));
	std::atomic<int> frames{0};
	auto count = [](void *data, video_data *) { ++*static_cast<std::atomic<int> *>(data); };
	obs_add_raw_video_callback(nullptr, count, &frames);
	// Frame 20 is examined, so 45 rendered frames leave room for some that do not reach the file.
	// The result is asserted only after the output is stopped and both callbacks are removed,
	// since an early return would leave them pointing at dead locals.
	const bool enough = waitUntil([&] { return frames >= 45; }, std::chrono::seconds(20));
	obs_remove_raw_video_callback(count, &frames);
	obs_output_stop(output);
	// Stopping goes on in the background; the file is read once the stop signal has come.
	EXPECT_TRUE(waitUntil([&] { return stopped.done.load(); }, std::chrono::seconds(60)));
	signal_handler_disconnect(obs_output_get_signal_handler(output), "stop", Stopped::onStop, &stopped);
	ASSERT_TRUE(enough);

	// The filter counts frames from 0, so this is the 21st; the backslash keeps the comma from
	// separating filters. The frame comes back on standard output as bare RGB bytes.
	const ProcessResult decoded = runProcess("ffmpeg",
						 {"-v", "error", "-i", path, "-vf", "select=eq(n\\,20)", "-frames:v",
						  "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
						 std::chrono::seconds(30));
	ASSERT_EQ(decoded.exitCode, 0) << decoded.err.toStdString();
	// Exactly one frame of three bytes per pixel, which also keeps the pixel lookups below in
	// range.
	ASSERT_EQ(decoded.out.size(), qsizetype(kMainCx) * kMainCy * 3);
	auto rgb = [&](uint32_t x, uint32_t y) {
		const auto *p =
			reinterpret_cast<const uint8_t *>(decoded.out.constData()) + (size_t(y) * kMainCx + x) * 3;
		return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
	};
	// Columns inside the stroke from 100 to 1000. Encoding and colour conversion shift values a
	// little, so 14 steps per channel are allowed, while the background is 0.
	for (uint32_t x : {150u, 400u, 650u, 950u})
		EXPECT_TRUE(near(rgb(x, 360), kPenRgb, 14)) << "x " << x << ": " << std::hex << rgb(x, 360);
	EXPECT_TRUE(near(rgb(400, 420), 0x000000, 14)) << std::hex << rgb(400, 420);
	EXPECT_TRUE(near(rgb(1150, 360), 0x000000, 14)) << "past its end: " << std::hex << rgb(1150, 360);
}

} // namespace
