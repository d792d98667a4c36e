/*
 * Draws a grid of scene pictures, with large preview and program cells in some layouts, and maps a
 * window position back to the scene shown there. Refresh has to run first: it fixes the layout,
 * works out cell sizes in canvas units and fills the scene and label lists. Draw then fits the
 * canvas into the window and walks the cells, placing them with cellOrigin. SourceAtPosition
 * repeats that fitting and grid in whole window pixels, so a change to a layout's cells has to be
 * made in Refresh, cellOrigin and the hit test alike. Scenes are held weakly, yet stay marked as
 * showing between refreshes.
 */
#include "multiview.hpp"
#include "app-access.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "window-basic-main-scene-switch.hpp"

#include <graphics/graphics.h>
#include <graphics/vec4.h>
#include <obs-frontend-api.h>

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// Packed as alpha, red, green, blue from the high byte down, the order set_solid_colour takes.
constexpr uint32_t k_grey = 0xFF999999;
constexpr uint32_t k_red = 0xFFD00000;
constexpr uint32_t k_green = 0xFF00D000;
constexpr uint32_t k_black = 0xFF000000;
// Alpha 0x33 is 51 of 255, so this black is one fifth opaque.
constexpr uint32_t k_backdrop = 0x33000000;
constexpr uint32_t k_guide = 0xFFD0D0D0;

// A value past Scenes25 becomes HorizontalTop, which the layout switches handle in their default
// branches. Comparisons with Scenes4 elsewhere rely on the enumerator order: layouts with big
// cells come before it.
MultiviewLayout known(MultiviewLayout layout)
{
	return uint8_t(layout) <= uint8_t(MultiviewLayout::Scenes25) ? layout : MultiviewLayout::HorizontalTop;
}

// Needs the graphics context. The caller owns the returned buffer and has to destroy it with
// gs_vertexbuffer_destroy.
gs_vertbuffer_t *line_strip(std::initializer_list<std::pair<float, float>> points)
{
	gs_render_start(true);
	for (const auto &[x, y] : points)
		gs_vertex2f(x, y);
	return gs_render_save();
}

// Red and blue trade places while alpha and green stay: 0xFFD00000 becomes 0xFF0000D0. Call it
// before the pass begins, because that is when effect parameters are uploaded.
void set_solid_colour(gs_effect_t *solid, uint32_t argb)
{
	// vec4_from_rgba reads the bytes as R, G, B, A from the low end.
	const uint32_t abgr = (argb & 0xFF00FF00) | ((argb & 0xFF) << 16) | ((argb >> 16) & 0xFF);
	vec4 colour;
	vec4_from_rgba(&colour, abgr);
	gs_effect_set_vec4(gs_effect_get_param_by_name(solid, "color"), &colour);
}

// A 1 by 1 sprite is stretched by the matrix, so position and size are in the units of the
// caller's current matrix: canvas units in Draw, label pixels in drawLabel.
void fill(float x, float y, float cx, float cy, uint32_t argb)
{
	gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
	gs_technique_t *tech = gs_effect_get_technique(solid, "Solid");
	set_solid_colour(solid, argb);
	gs_technique_begin(tech);
	gs_technique_begin_pass(tech, 0);
	gs_matrix_push();
	gs_matrix_translate3f(x, y, 0.0f);
	gs_matrix_scale3f(cx, cy, 1.0f);
	gs_draw_sprite(nullptr, 0, 1, 1);
	gs_matrix_pop();
	gs_technique_end_pass(tech);
	gs_technique_end(tech);
}

// Draws `draw` into the canvas region (rx, ry, rw, rh) of a window whose
// canvas starts at (x0, y0) with scale f.
template<typename Draw> void draw_region(float rx, float ry, float rw, float rh, float x0, float y0, float f, Draw draw)
{
	// The projection spans the same canvas rectangle that the viewport covers in window pixels, so
	// drawing keeps its canvas coordinates while anything outside the region is cut off. With x0 =
	// 100, f = 0.5 and rx = 960 the viewport starts at pixel 580. The model matrix is left alone,
	// so the caller's translation and scale still apply to draw.
	gs_projection_push();
	gs_viewport_push();
	gs_set_viewport(int(x0 + rx * f), int(y0 + ry * f), int(rw * f), int(rh * f));
	gs_ortho(rx, rx + rw, ry, ry + rh, -100.0f, 100.0f);
	draw();
	gs_viewport_pop();
	gs_projection_pop();
}

} // namespace

// The text is fixed at creation, so a renamed scene keeps its old label until the next Refresh.
// The font size is cut to a whole number: on a canvas 1080 high, Refresh passes 540 for the big
// cells, giving 55, and 360 for scenes, giving 36.
OBSSourceAutoRelease create_multiview_label(const char *name, uint64_t height)
{
	OBSDataAutoRelease font = obs_data_create();
	obs_data_set_string(font, "face", "Arial");
	obs_data_set_int(font, "flags", 1);
	obs_data_set_int(font, "size", int64_t(double(height) / 9.81));

	OBSDataAutoRelease settings = obs_data_create();
	const std::string text = std::string(" ") + (name ? name : "") + " ";
	obs_data_set_string(settings, "text", text.c_str());
	obs_data_set_obj(settings, "font", font);
	obs_data_set_bool(settings, "outline", false);
	// The FreeType text source draws labels here; it has no opacity.
	return obs_source_create_private("text_ft2_source", name, settings);
}

// Gives the left offset that centres a label in its cell. Labels are drawn at about 1/divisor of
// their size (see Refresh), so half the drawn width is width / (2 * divisor), and n is that
// doubled divisor. A 400 wide label in a 960 wide cell with n = 4 starts at 480 - 100 = 380. A new
// divisor in Refresh needs a matching n here.
int multiview_label_offset(MultiviewLayout layout, obs_source_t *label, uint32_t cellWidth)
{
	int n;
	switch (known(layout)) {
	case MultiviewLayout::HorizontalExtendedTop:
	case MultiviewLayout::Scenes9:
		n = 6;
		break;
	case MultiviewLayout::Scenes16:
		n = 8;
		break;
	case MultiviewLayout::Scenes25:
		n = 10;
		break;
	default:
		n = 4;
	}
	const uint32_t width = label ? obs_source_get_width(label) : 0;
	return int(cellWidth) / 2 - int(float(width) * (1.0f / float(n)));
}

Multiview::Multiview(OBSBasic *main) : main(main)
{
	obs_enter_graphics();
	// The guides are stored in 0 to 1 coordinates and stretched to the canvas when drawn, so they
	// survive a change of resolution. A line strip does not close itself, hence the repeated first
	// point.
	actionSafeFrame =
		line_strip({{0.035f, 0.035f}, {0.035f, 0.965f}, {0.965f, 0.965f}, {0.965f, 0.035f}, {0.035f, 0.035f}});
	graphicsSafeFrame =
		line_strip({{0.05f, 0.05f}, {0.05f, 0.95f}, {0.95f, 0.95f}, {0.95f, 0.05f}, {0.05f, 0.05f}});
	// The width 0.675 and height 0.9 give 4:3 on a 16:9 canvas: 0.675 * 16 / (0.9 * 9) = 4/3. On
	// other canvas shapes the frame has another ratio.
	fourByThreeFrame =
		line_strip({{0.1625f, 0.05f}, {0.8375f, 0.05f}, {0.8375f, 0.95f}, {0.1625f, 0.95f}, {0.1625f, 0.05f}});
	leftCentreMark = line_strip({{0.0f, 0.5f}, {0.1f, 0.5f}});
	topCentreMark = line_strip({{0.5f, 0.0f}, {0.5f, 0.1f}});
	rightCentreMark = line_strip({{1.0f, 0.5f}, {0.9f, 0.5f}});
	obs_leave_graphics();
}

Multiview::~Multiview()
{
	// Balances the obs_source_inc_showing made in Refresh. A scene that is already gone yields
	// null and has no count left to return.
	for (const OBSWeakSource &weak : scenes) {
		OBSSourceAutoRelease source = obs_weak_source_get_source(weak);
		if (source)
			obs_source_dec_showing(source);
	}
	obs_enter_graphics();
	for (gs_vertbuffer_t *buffer :
	     {actionSafeFrame, graphicsSafeFrame, fourByThreeFrame, leftCentreMark, topCentreMark, rightCentreMark})
		gs_vertexbuffer_destroy(buffer);
	obs_leave_graphics();
}

OBSBasic *Multiview::mainWindow() const
{
	if (main)
		return main;
	return main_window();
}

void Multiview::Refresh(MultiviewLayout newLayout, bool names, bool safeAreas)
{
	layout = newLayout;
	drawNames = names;
	drawSafeAreas = safeAreas;

	// Drop the showing counts of the old scenes before the list is cleared; afterwards there is no
	// record of which sources were counted.
	for (const OBSWeakSource &weak : scenes) {
		OBSSourceAutoRelease source = obs_weak_source_get_source(weak);
		if (source)
			obs_source_dec_showing(source);
	}
	scenes.clear();
	labels.clear();

	// Zeroed first, so that without video the canvas size stays 0, on which Draw and
	// SourceAtPosition return early.
	obs_video_info ovi = {};
	obs_get_video_info(&ovi);
	canvasWidth = float(ovi.base_width);
	canvasHeight = float(ovi.base_height);
	canvasAspect = ovi.base_height ? canvasWidth / canvasHeight : 0.0f;

	obs_frontend_source_list list = {};
	obs_frontend_get_scenes(&list);

	// Labels 0 and 1 belong to preview and program, and scene i has label i + 2. Both are made
	// even for layouts without big cells, since Draw and drawBig count on these positions.
	for (const char *key : {"StudioMode.Preview", "StudioMode.Program"}) {
		OBSSourceAutoRelease label =
			create_multiview_label(lookup_text(key).toUtf8().constData(), ovi.base_height / 2);
		labels.emplace_back(label.Get());
	}

	// The big cell is the canvas divided by this in both directions. In the layouts without big
	// cells it is the number of columns and rows.
	float divisor = 2.0f;
	switch (known(layout)) {
	case MultiviewLayout::HorizontalExtendedTop:
		maxCells = 24;
		divisor = 3.0f;
		break;
	case MultiviewLayout::Horizontal18SceneTop:
		maxCells = 18;
		break;
	case MultiviewLayout::Scenes4:
		maxCells = 4;
		break;
	case MultiviewLayout::Scenes9:
		maxCells = 9;
		divisor = 3.0f;
		break;
	case MultiviewLayout::Scenes16:
		maxCells = 16;
		divisor = 4.0f;
		break;
	case MultiviewLayout::Scenes25:
		maxCells = 25;
		divisor = 5.0f;
		break;
	default:
		maxCells = 8;
	}
	bigCellWidth = canvasWidth / divisor;
	bigCellHeight = canvasHeight / divisor;
	bigInnerWidth = bigCellWidth - doubleBorder;
	bigInnerHeight = bigCellHeight - doubleBorder;
	bigScaleX = bigInnerWidth / canvasWidth;
	bigScaleY = bigInnerHeight / canvasHeight;

	const MultiviewLayout shape = known(layout);
	// On a 1920 wide canvas the 18 scene layout gets cells of 960 / 3 = 320, so six fit a row. The
	// pure scene grids use the undivided cell, and the rest halve it: 480 for four in a row, or
	// 320 in the extended layout, whose big cell is 640.
	if (shape == MultiviewLayout::Horizontal18SceneTop) {
		sceneCellWidth = bigCellWidth / 3.0f;
		sceneCellHeight = bigCellHeight / 3.0f;
	} else if (uint8_t(shape) >= uint8_t(MultiviewLayout::Scenes4)) {
		sceneCellWidth = bigCellWidth;
		sceneCellHeight = bigCellHeight;
	} else {
		sceneCellWidth = bigCellWidth / 2.0f;
		sceneCellHeight = bigCellHeight / 2.0f;
	}
	sceneInnerWidth = sceneCellWidth - doubleBorder;
	sceneInnerHeight = sceneCellHeight - doubleBorder;
	sceneScaleX = sceneInnerWidth / canvasWidth;
	sceneScaleY = sceneInnerHeight / canvasHeight;

	sceneCount = 0;
	// Hidden scenes take no cell, so cell numbers follow the visible scenes and not the frontend
	// list. sceneCount stays equal to scenes.size(), which lets Draw and SourceAtPosition index
	// scenes after checking it.
	for (size_t i = 0; i < list.sources.num && sceneCount < maxCells; ++i) {
		obs_source_t *scene = list.sources.array[i];
		OBSDataAutoRelease priv = obs_source_get_private_settings(scene);
		// A default does not override a stored choice; scenes that were never configured are
		// shown.
		obs_data_set_default_bool(priv, "show_in_multiview", true);
		if (!obs_data_get_bool(priv, "show_in_multiview"))
			continue;
		++sceneCount;
		OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(scene);
		scenes.emplace_back(weak.Get());
		// Keeps the scene counted as visible while it has a cell. Each increment is undone by the
		// next Refresh or the destructor.
		obs_source_inc_showing(scene);
		OBSSourceAutoRelease label = create_multiview_label(obs_source_get_name(scene), ovi.base_height / 3);
		labels.emplace_back(label.Get());
	}
	obs_frontend_source_list_free(&list);
}

// Leaves its result in cellX, cellY, innerX and innerY, which hold until the next call. In
// VerticalLeft on a 1920 by 1080 canvas, cell 5 lies at x = 960 + 480 = 1440 and y = 2 * 270 =
// 540.
void Multiview::cellOrigin(size_t i)
{
	const float w = sceneCellWidth, h = sceneCellHeight, W = bigCellWidth, H = bigCellHeight;
	switch (known(layout)) {
	case MultiviewLayout::HorizontalBottom:
		cellX = float(i < 4 ? i : i - 4) * w;
		cellY = i < 4 ? 0.0f : h;
		break;
	case MultiviewLayout::VerticalLeft:
		cellX = W + float(i % 2) * w;
		cellY = float(i / 2) * h;
		break;
	case MultiviewLayout::VerticalRight:
	case MultiviewLayout::Scenes4:
		cellX = float(i % 2) * w;
		cellY = float(i / 2) * h;
		break;
	case MultiviewLayout::HorizontalExtendedTop:
	case MultiviewLayout::Horizontal18SceneTop:
		cellX = float(i % 6) * w;
		cellY = H + float(i / 6) * h;
		break;
	case MultiviewLayout::Scenes9:
		cellX = float(i % 3) * w;
		cellY = float(i / 3) * h;
		break;
	case MultiviewLayout::Scenes16:
		cellX = float(i % 4) * w;
		cellY = float(i / 4) * h;
		break;
	case MultiviewLayout::Scenes25:
		cellX = float(i % 5) * w;
		cellY = float(i / 5) * h;
		break;
	default:
		cellX = float(i < 4 ? i : i - 4) * w;
		cellY = i < 4 ? H : H + h;
	}
	innerX = cellX + border;
	innerY = cellY + border;
}

// The y argument is the bottom edge of the cell, and the label is placed upwards from it. After
// the scaling, sizes and the border shift are in label pixels. Scene labels use the big cell's
// scale too, which multiview_label_offset relies on.
void Multiview::drawLabel(obs_source_t *label, float x, float y)
{
	const float lw = label ? float(obs_source_get_width(label)) : 0.0f;
	const float lh = label ? float(obs_source_get_height(label)) : 0.0f;
	gs_matrix_push();
	gs_matrix_translate3f(x, y - lh * bigScaleY - 3.0f * border, 0.0f);
	gs_matrix_scale3f(bigScaleX, bigScaleY, 1.0f);
	fill(0.0f, 0.0f, lw, lh + doubleBorder, k_backdrop);
	gs_matrix_translate3f(0.0f, border, 0.0f);
	if (label)
		obs_source_video_render(label);
	gs_matrix_pop();
}

void Multiview::drawBig(bool preview, obs_source_t *previewSource, bool studio, float x0, float y0, float f)
{
	const float b = border, W = bigCellWidth, H = bigCellHeight;
	obs_source_t *label = labels[preview ? 0 : 1];
	const float s = float(multiview_label_offset(layout, label, uint32_t(bigCellWidth)));
	float ix, iy;
	switch (known(layout)) {
	case MultiviewLayout::HorizontalBottom:
		ix = preview ? b : W + b;
		iy = H + b;
		labelX = preview ? s : W + s;
		labelY = 2.0f * H;
		break;
	case MultiviewLayout::VerticalLeft:
		ix = b;
		iy = preview ? H + b : b;
		labelX = s;
		labelY = preview ? 2.0f * H : H;
		break;
	case MultiviewLayout::VerticalRight:
		ix = W + b;
		iy = preview ? H + b : b;
		labelX = W + s;
		labelY = preview ? 2.0f * H : H;
		break;
	// The canvas is three big cells wide here, and the pair is centred with half a cell free on
	// either side: at 1920, preview covers 320 to 960 and program 960 to 1600. Draw blackens the
	// two gaps.
	case MultiviewLayout::HorizontalExtendedTop:
		ix = (preview ? W / 2.0f : 1.5f * W) + b;
		iy = b;
		labelX = (preview ? W / 2.0f : 1.5f * W) + s;
		labelY = H;
		break;
	default:
		ix = preview ? b : W + b;
		iy = b;
		labelX = preview ? s : W + s;
		labelY = H;
	}
	labelShift = s;

	fill(ix, iy, bigInnerWidth, bigInnerHeight, k_black);
	gs_matrix_push();
	gs_matrix_translate3f(ix, iy, 0.0f);
	gs_matrix_scale3f(bigScaleX, bigScaleY, 1.0f);
	draw_region(ix, iy, bigInnerWidth, bigInnerHeight, x0, y0, f, [&] {
		// Outside studio mode there is no separate preview, so both big cells show the main
		// output.
		if (preview && studio) {
			if (previewSource)
				obs_source_video_render(previewSource);
		} else {
			obs_render_main_texture();
		}
		if (preview && drawSafeAreas) {
			gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
			gs_technique_t *tech = gs_effect_get_technique(solid, "Solid");
			set_solid_colour(solid, k_guide);
			gs_technique_begin(tech);
			gs_technique_begin_pass(tech, 0);
			gs_matrix_push();
			// Turns the 0 to 1 guide coordinates into canvas units; the big cell's scale set above
			// then shrinks them along with the picture.
			gs_matrix_scale3f(float(int(canvasWidth)), float(int(canvasHeight)), 1.0f);
			for (gs_vertbuffer_t *guide : {actionSafeFrame, graphicsSafeFrame, fourByThreeFrame,
						       leftCentreMark, topCentreMark, rightCentreMark}) {
				gs_load_vertexbuffer(guide);
				// A vertex count of 0 draws the whole loaded buffer.
				gs_draw(GS_LINESTRIP, 0, 0);
			}
			gs_load_vertexbuffer(nullptr);
			gs_matrix_pop();
			gs_technique_end_pass(tech);
			gs_technique_end(tech);
		}
	});
	gs_matrix_pop();
	if (drawNames)
		drawLabel(label, labelX, labelY);
}

void Multiview::Draw(uint32_t width, uint32_t height)
{
	// The two fixed labels are missing until Refresh has run.
	if (labels.size() < 2)
		return;
	const int tw = int(canvasWidth), th = int(canvasHeight);
	if (tw <= 0 || th <= 0 || !width || !height)
		return;

	// Fits the canvas into the window with its shape kept and centres it. A 1920 by 1080 canvas in
	// a 1920 by 1200 window gets f = 1 and y0 = 600 - 540 = 60, leaving bars above and below.
	float f;
	int fittedWidth, fittedHeight;
	const double canvasRatio = double(tw) / double(th);
	if (double(width) / double(height) > canvasRatio) {
		f = float(height) / float(th);
		fittedWidth = int(double(height) * canvasRatio);
		fittedHeight = int(height);
	} else {
		f = float(width) / float(tw);
		fittedWidth = int(width);
		fittedHeight = int(float(width) / float(canvasRatio));
	}
	const float x0 = float(int(width) / 2 - fittedWidth / 2);
	const float y0 = float(int(height) / 2 - fittedHeight / 2);

	OBSBasic *window = mainWindow();
	// Has to outlive the drawing below, because previewSource is borrowed from this scene.
	OBSSceneAutoRelease current = main_window_current_scene(window);
	obs_source_t *previewSource = obs_scene_get_source(current);
	const OBSSource programSource = main_window_program_source(window);
	const bool studio = main_window_studio_mode(window);

	gs_projection_push();
	gs_viewport_push();
	gs_set_viewport(int(x0), int(y0), int(float(tw) * f), int(float(th) * f));
	gs_ortho(0.0f, canvasWidth, 0.0f, canvasHeight, -100.0f, 100.0f);
	fill(0.0f, 0.0f, canvasWidth, canvasHeight, k_grey);

	for (size_t i = 0; i < maxCells; ++i) {
		cellOrigin(i);
		// Cells beyond the last scene are still drawn, as black boxes with a grey frame.
		if (i >= sceneCount) {
			fill(cellX, cellY, sceneCellWidth, sceneCellHeight, k_grey);
			fill(innerX, innerY, sceneInnerWidth, sceneInnerHeight, k_black);
			continue;
		}
		OBSSourceAutoRelease scene = obs_weak_source_get_source(scenes[i]);
		uint32_t frame = k_grey;
		// Program is tested first, so a scene in both program and preview gets the red frame. A
		// scene deleted since the last Refresh keeps a grey frame around a black cell.
		if (scene && scene.Get() == programSource.Get())
			frame = k_red;
		else if (scene && scene.Get() == previewSource)
			frame = studio ? k_green : k_red;
		fill(cellX, cellY, sceneCellWidth, sceneCellHeight, frame);
		fill(innerX, innerY, sceneInnerWidth, sceneInnerHeight, k_black);
		if (scene) {
			gs_matrix_push();
			gs_matrix_translate3f(innerX, innerY, 0.0f);
			gs_matrix_scale3f(sceneScaleX, sceneScaleY, 1.0f);
			draw_region(innerX, innerY, sceneInnerWidth, sceneInnerHeight, x0, y0, f,
				    [&] { obs_source_video_render(scene); });
			gs_matrix_pop();
		}
		obs_source_t *label = i + 2 < labels.size() ? labels[i + 2].Get() : nullptr;
		if (drawNames && label) {
			labelShift = float(multiview_label_offset(layout, label, uint32_t(sceneCellWidth)));
			drawLabel(label, cellX + labelShift, cellY + sceneCellHeight);
		}
	}

	if (uint8_t(known(layout)) < uint8_t(MultiviewLayout::Scenes4)) {
		drawBig(true, previewSource, studio, x0, y0, f);
		drawBig(false, previewSource, studio, x0, y0, f);
		// Fills the free half cells beside preview and program. Each box is two scene cells high,
		// which equals one big cell. The right one starts at 2.5 big cells plus the border, or
		// 1600 plus the border at 1920.
		if (known(layout) == MultiviewLayout::HorizontalExtendedTop) {
			const float boxHeight = 2.0f * sceneInnerHeight + doubleBorder;
			fill(border, border, sceneInnerWidth, boxHeight, k_black);
			fill(float(2.5 * double(doubleBorder + bigInnerWidth) + double(border)), border,
			     sceneInnerWidth, boxHeight, k_black);
		}
	}

	gs_viewport_pop();
	gs_projection_pop();
}

// The position must be relative to the active window, as its size is the one used for fitting.
OBSSource Multiview::SourceAtPosition(int x, int y)
{
	QWidget *active = QApplication::activeWindow();
	if (!active)
		return nullptr;
	// The projector's title bar is not part of the picture on Linux either.
	return SourceAtPosition(x, y, QSize(active->width(), active->height() - 40));
}

OBSSource Multiview::SourceAtPosition(int x, int y, QSize window)
{
	const int wd = window.width(), hd = window.height();
	if (wd <= 0 || hd <= 0 || canvasAspect <= 0.0f)
		return nullptr;
	// The same fitting as in Draw, but in whole pixels: the limits enclose the picture without its
	// bars.
	int minX = 0, maxX = wd, minY = 0, maxY = hd;
	int validHeight = hd;
	const bool sideBars = float(wd) / float(hd) > canvasAspect;
	if (sideBars) {
		const int vw = int(canvasAspect * float(hd));
		minX = wd / 2 - vw / 2;
		maxX = wd / 2 + vw / 2;
	} else {
		validHeight = int(float(wd) / canvasAspect);
		minY = hd / 2 - validHeight / 2;
		maxY = hd / 2 + validHeight / 2;
	}
	if (x < minX || x > maxX)
		return nullptr;

	// Returns the cell number counted row by row, or -1 outside the rows. Whole number division
	// can leave a few pixels over, and the right and bottom limits count as inside, so the last
	// column and row absorb them. For 3 by 3 cells in a 1920 by 1080 picture, (1000, 500) gives
	// column 1, row 1 and index 4, and x = 1920 is held at column 2.
	auto grid = [&](int top, int left, int columns, int rows) -> int {
		if (y < top || y > maxY)
			return -1;
		const int cw = (maxX - left) / columns;
		const int ch = (maxY - top) / rows;
		if (cw <= 0 || ch <= 0)
			return -1;
		const int col = std::min((x - left) / cw, columns - 1);
		const int row = std::min((y - top) / ch, rows - 1);
		return row * columns + col;
	};

	int index = -1;
	switch (known(layout)) {
	case MultiviewLayout::HorizontalBottom: {
		if (y < minY || y > hd / 2)
			return nullptr;
		const int cw = (maxX - minX) / 4;
		if (cw <= 0 || hd / 2 - minY <= 0)
			return nullptr;
		// Scenes fill the upper half in two rows of four. In a 1920 by 1080 picture, (1000, 300)
		// is column 2 and below the middle at 270, so the index is 6, matching cellOrigin.
		index = std::min((x - minX) / cw, 3) + (y > minY + (hd / 2 - minY) / 2 ? 4 : 0);
		break;
	}
	case MultiviewLayout::VerticalLeft:
	case MultiviewLayout::VerticalRight: {
		// True when the scenes are on the left, which is the layout named for its big cells on the
		// right.
		const bool left = known(layout) == MultiviewLayout::VerticalRight;
		const int from = left ? minX : wd / 2, to = left ? wd / 2 : maxX;
		if (x < from || x > to || y < minY || y > maxY)
			return nullptr;
		const int ch = (maxY - minY) / 4;
		if (ch <= 0 || to - from <= 0)
			return nullptr;
		index = 2 * std::min((y - minY) / ch, 3) + (x > from + (to - from) / 2 ? 1 : 0);
		break;
	}
	case MultiviewLayout::HorizontalExtendedTop:
		// The scene rows start a third of the way down the picture. With bars above and below,
		// that is the window centre less a sixth of the picture height: 600 - 180 = 420 for a 1080
		// high picture in a 1200 high window, the same as 60 + 360.
		index = grid(sideBars ? hd / 3 : hd / 2 - validHeight / 6, minX, 6, 4);
		break;
	case MultiviewLayout::Horizontal18SceneTop:
		index = grid(hd / 2, minX, 6, 3);
		break;
	case MultiviewLayout::Scenes4:
		index = grid(minY, minX, 2, 2);
		break;
	case MultiviewLayout::Scenes9:
		index = grid(minY, minX, 3, 3);
		break;
	case MultiviewLayout::Scenes16:
		index = grid(minY, minX, 4, 4);
		break;
	case MultiviewLayout::Scenes25:
		index = grid(minY, minX, 5, 5);
		break;
	default: {
		if (y < hd / 2 || y > maxY)
			return nullptr;
		const int cw = (maxX - minX) / 4;
		if (cw <= 0 || maxY - hd / 2 <= 0)
			return nullptr;
		index = std::min((x - minX) / cw, 3) + (y > hd / 2 + (maxY - hd / 2) / 2 ? 4 : 0);
	}
	}
	// Rejects misses and cells that are drawn but hold no scene.
	if (index < 0 || uint64_t(index) >= sceneCount)
		return nullptr;
	OBSSourceAutoRelease source = obs_weak_source_get_source(scenes[size_t(index)]);
	// The returned OBSSource takes its own reference before the local one is released. It is null
	// if the scene no longer exists.
	return source.Get();
}
