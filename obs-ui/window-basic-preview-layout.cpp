/*
 * Turns widget and canvas sizes into the place and size at which the canvas is drawn, and holds
 * the arithmetic for zoom steps, panning and snapping. preview_layout works in device pixels
 * inside a margin on each side: with a fixed zoom it centres the scaled canvas and adds the
 * clamped pan, otherwise it takes corner and scale from compute_centered_scale. The functions keep
 * no state, so a result depends on the arguments alone.
 */
#include "window-basic-preview-layout.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr int k_edge = 10;
constexpr int k_min_target = 20;

} // namespace

float preview_clamp_scroll(float offset, double canvasSide, float scale, double widgetSide)
{
	const double widget = std::round(widgetSide);
	const double canvas = canvasSide * scale;
	// A canvas of 1920 at scale 1 in a widget of 800 gives 560 + 400 = 960, half the canvas; a
	// canvas of 400 gives 0 + 400, half the widget.
	const double limit = std::max((canvas - widget) / 2.0, 0.0) + widget / 2.0;
	return static_cast<float>(std::clamp(static_cast<double>(offset), -limit, limit));
}

PreviewLayout preview_layout(const PreviewLayoutInput &in)
{
	PreviewLayout out;
	if (!in.baseCx || !in.baseCy)
		return out;
	int targetCx = static_cast<int>(std::lround(in.widgetCx * in.pixelRatio));
	int targetCy = static_cast<int>(std::lround(in.widgetCy * in.pixelRatio));
	if (targetCx < k_min_target) {
		out.widthTooSmall = true;
		// A width of 5 becomes 21, which leaves 1 pixel after both margins instead of a negative
		// area.
		targetCx = k_min_target + 1;
	}
	if (targetCy < k_min_target) {
		out.heightTooSmall = true;
		targetCy = k_min_target + 1;
	}
	targetCx -= 2 * k_edge;
	targetCy -= 2 * k_edge;

	const double aspect = double(in.baseCx) / double(in.baseCy);
	// A 1920x1080 canvas in an 820x620 widget at ratio 1 has 800x600 to fill; 1.33 is below 1.78,
	// so the width decides and the canvas becomes 800x450.
	const bool byWidth = double(targetCx) / double(targetCy) <= aspect;
	if (in.fixedScaling) {
		out.scale = in.scalingAmount;
		// The preview's own limit, so that no drag builds an offset the layout hides.
		out.scrollX = preview_clamp_scroll(in.scrollX, in.baseCx, out.scale, in.widgetCx * in.pixelRatio);
		out.scrollY = preview_clamp_scroll(in.scrollY, in.baseCy, out.scale, in.widgetCy * in.pixelRatio);
		out.cx = static_cast<int>(in.baseCx * out.scale);
		out.cy = static_cast<int>(in.baseCy * out.scale);
		out.x = static_cast<int>((targetCx - in.baseCx * out.scale) * 0.5);
		out.y = static_cast<int>((targetCy - in.baseCy * out.scale) * 0.5);
		out.x = static_cast<int>(out.x + out.scrollX);
		out.y = static_cast<int>(out.y + out.scrollY);
	} else {
		const CenteredScale fit = compute_centered_scale(in.baseCx, in.baseCy, targetCx, targetCy);
		out.x = fit.x;
		out.y = fit.y;
		out.scale = fit.scale;
		out.cx = byWidth ? targetCx : static_cast<int>(targetCy * aspect);
		out.cy = byWidth ? static_cast<int>(targetCx / aspect) : targetCy;
	}
	out.x += k_edge;
	out.y += k_edge;
	return out;
}

CenteredScale compute_centered_scale(uint32_t baseCx, uint32_t baseCy, int areaCx, int areaCy)
{
	CenteredScale out;
	if (!baseCx || !baseCy || areaCy <= 0)
		return out;
	const double baseAspect = double(baseCx) / double(baseCy);
	const double areaAspect = double(areaCx) / double(areaCy);
	int newCx = 0;
	int newCy = 0;
	if (areaAspect > baseAspect) {
		out.scale = float(areaCy) / float(baseCy);
		newCx = static_cast<int>(areaCy * baseAspect);
		newCy = areaCy;
	} else {
		out.scale = float(areaCx) / float(baseCx);
		newCx = areaCx;
		newCy = static_cast<int>(areaCx / baseAspect);
	}
	out.x = areaCx / 2 - newCx / 2;
	out.y = areaCy / 2 - newCy / 2;
	return out;
}

int preview_clamp_level(int level)
{
	return std::clamp(level, -20, 20);
}

int preview_output_level(uint32_t outputCx, uint32_t baseCx)
{
	if (!outputCx || !baseCx)
		return 0;
	// Half size gives ln(0.5) / ln(1.122) = -6.02, so level -6, which preview_scaling_amount turns
	// back into about 0.501.
	const double level = std::log(double(outputCx) / double(baseCx)) / std::log(std::pow(10.0, 0.05));
	return preview_clamp_level(static_cast<int>(std::lround(level)));
}

float preview_scaling_amount(int level)
{
	return static_cast<float>(std::pow(10.0, 0.05 * preview_clamp_level(level)));
}

float preview_snap_axis(float lo, float hi, float size, float reach, bool edges, bool centre)
{
	float o = 0.0f;
	if (edges && std::fabs(lo) < reach)
		o = -lo;
	// The far edge is tried only while the near one asks for no move: lo 4 and hi 995 on a side of
	// 1000 with reach 10 give -4, not 5.
	if (edges && std::fabs(o) < 0.0001f && std::fabs(size - hi) < reach)
		o = size - hi;
	const float mid = hi - (hi - lo) / 2.0f;
	if (centre && std::fabs(size - (hi - lo)) > reach && std::fabs(size / 2.0f - mid) < reach)
		o = size / 2.0f - mid;
	return o;
}
