/*
 * Builds the small vertex buffers that outline and guide shapes are drawn from, and supplies the
 * selection colours. InitPrimitives throws away the earlier set through DestroyPrimitives, then
 * records each shape into a window member. The second set of safe-area buffers is made only while
 * dual output is on, so those members may be null. Building and freeing both happen inside the
 * graphics context. The colour getters read the global configuration on each call, so a changed
 * override shows at the next call.
 */
#include "window-basic-main.hpp"

#include "obs-app.hpp"
#include "ui_OBSBasic.h"

#include <libobs-vto/vertical-canvas.h>

#include <graphics/graphics.h>
#include <util/profiler.hpp>

#include <QWindow>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

using Point = std::pair<float, float>;

// Call inside the graphics context.
gs_vertbuffer_t *line_strip(std::initializer_list<Point> points)
{
	// With true, the vertices are collected for gs_render_save instead of being drawn at once. The
	// caller owns the buffer that comes back.
	gs_render_start(true);
	for (const auto &[x, y] : points)
		gs_vertex2f(x, y);
	return gs_render_save();
}

void destroy(gs_vertbuffer_t *&buffer)
{
	gs_vertexbuffer_destroy(buffer);
	// Clearing the caller's pointer lets DestroyPrimitives run again without freeing a buffer
	// twice.
	buffer = nullptr;
}

QColor packed_colour(config_t *global, const char *key)
{
	// The value is packed with red in the lowest byte: 0xff007fff gives red 255, green 127, blue
	// 0, alpha 255.
	const uint32_t abgr = static_cast<uint32_t>(config_get_int(global, "Accessibility", key));
	return QColor(abgr & 0xff, (abgr >> 8) & 0xff, (abgr >> 16) & 0xff, (abgr >> 24) & 0xff);
}

bool override_colours(config_t *global)
{
	return global && config_get_bool(global, "Accessibility", "OverrideColors");
}

} // namespace

void OBSBasic::InitSafeAreas(gs_vertbuffer_t **actionSafe, gs_vertbuffer_t **graphicsSafe,
			     gs_vertbuffer_t **fourByThreeSafe, gs_vertbuffer_t **left, gs_vertbuffer_t **top,
			     gs_vertbuffer_t **right)
{
	obs_enter_graphics();
	*actionSafe =
		line_strip({{0.035f, 0.035f}, {0.035f, 0.965f}, {0.965f, 0.965f}, {0.965f, 0.035f}, {0.035f, 0.035f}});
	*graphicsSafe = line_strip({{0.05f, 0.05f}, {0.05f, 0.95f}, {0.95f, 0.95f}, {0.95f, 0.05f}, {0.05f, 0.05f}});
	*fourByThreeSafe =
		line_strip({{0.1625f, 0.05f}, {0.8375f, 0.05f}, {0.8375f, 0.95f}, {0.1625f, 0.95f}, {0.1625f, 0.05f}});
	*left = line_strip({{0.0f, 0.5f}, {0.1f, 0.5f}});
	*top = line_strip({{0.5f, 0.0f}, {0.5f, 0.1f}});
	*right = line_strip({{1.0f, 0.5f}, {0.9f, 0.5f}});
	obs_leave_graphics();
}

void OBSBasic::InitPrimitives()
{
	ProfileScope("OBSBasic::InitPrimitives");
	// Without video there is no graphics context to build them in.
	if (!obs_get_video())
		return;

	obs_enter_graphics();
	// The graphics context may be entered again by the thread that holds it, so this call and
	// InitSafeAreas can enter it themselves.
	DestroyPrimitives();
	// These corners zigzag, the order a triangle strip needs to fill the square; the four edges
	// have buffers of their own below.
	box = line_strip({{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}});
	boxLeft = line_strip({{0.0f, 0.0f}, {0.0f, 1.0f}});
	boxTop = line_strip({{0.0f, 0.0f}, {1.0f, 0.0f}});
	boxRight = line_strip({{1.0f, 0.0f}, {1.0f, 1.0f}});
	boxBottom = line_strip({{0.0f, 1.0f}, {1.0f, 1.0f}});

	gs_render_start(true);
	// Steps of 18 degrees give 21 points, and the one at 360 meets the one at 0 to close the
	// circle.
	for (int degrees = 0; degrees <= 360; degrees += 18) {
		const float angle = static_cast<float>(degrees) * static_cast<float>(M_PI / 180.0);
		gs_vertex2f(cosf(angle), sinf(angle));
	}
	circle = gs_render_save();

	InitSafeAreas(&actionSafeMargin, &graphicsSafeMargin, &fourByThreeSafeMargin, &leftLine, &topLine, &rightLine);
	if (vto_is_dual_output_on())
		InitSafeAreas(&actionSafeMarginV, &graphicsSafeMarginV, &fourByThreeSafeMarginV, &leftLineV, &topLineV,
			      &rightLineV);
	obs_leave_graphics();
}

void OBSBasic::DestroyPrimitives()
{
	const std::initializer_list<gs_vertbuffer_t **> buffers = {&box,
								   &boxLeft,
								   &boxTop,
								   &boxRight,
								   &boxBottom,
								   &circle,
								   &actionSafeMargin,
								   &graphicsSafeMargin,
								   &fourByThreeSafeMargin,
								   &leftLine,
								   &topLine,
								   &rightLine,
								   &actionSafeMarginV,
								   &graphicsSafeMarginV,
								   &fourByThreeSafeMarginV,
								   &leftLineV,
								   &topLineV,
								   &rightLineV};
	// Buffers exist only with video, so nothing is asked of an engine that never made any.
	if (std::none_of(buffers.begin(), buffers.end(), [](gs_vertbuffer_t **buffer) { return *buffer != nullptr; }) &&
	    !programPicture.texture && !programPicture.point)
		return;
	obs_enter_graphics();
	for (gs_vertbuffer_t **buffer : buffers)
		destroy(*buffer);
	gs_texrender_destroy(programPicture.texture);
	gs_samplerstate_destroy(programPicture.point);
	// Resetting the struct drops both freed pointers, which the early return above tests on the
	// next call.
	programPicture = {};
	obs_leave_graphics();
}

QColor OBSBasic::GetSelectionColor() const
{
	config_t *global = App()->GlobalConfig();
	if (override_colours(global))
		return packed_colour(global, "SelectRed");
	return QColor::fromRgbF(0.937f, 0.988f, 0.208f, 1.0f);
}

QColor OBSBasic::GetSelectGreenColor() const
{
	config_t *global = App()->GlobalConfig();
	if (override_colours(global))
		return packed_colour(global, "SelectGreen");
	return QColor(0, 255, 0, 255);
}

QColor OBSBasic::GetSelectBlueColor() const
{
	config_t *global = App()->GlobalConfig();
	if (override_colours(global))
		return packed_colour(global, "SelectBlue");
	return QColor(0, 127, 255, 255);
}

void OBSBasic::SetDisplayAffinity(QWindow *)
{
	// Windows 10 2004 and later only; the Windows build here reads as 0.
}

void OBSBasic::ApplyMixerLayout(bool vertical)
{
	ui->stackedMixerArea->setMinimumSize(vertical ? 180 : 220, 0);
	ui->stackedMixerArea->setCurrentIndex(vertical ? 1 : 0);
	RebuildVolumeControls();
}
