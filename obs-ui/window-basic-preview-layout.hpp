#pragma once
// Where a canvas sits inside a preview widget, and the preview's zoom steps.
// Pure arithmetic, so the tables of cases need no widget.

#include <cstdint>

struct PreviewLayoutInput {
	// Widget size in logical pixels and its device pixel ratio.
	int widgetCx = 0;
	int widgetCy = 0;
	double pixelRatio = 1.0;
	uint32_t baseCx = 0;
	uint32_t baseCy = 0;
	// A fixed zoom (scaling amount) with a pan, instead of fitting.
	bool fixedScaling = false;
	float scalingAmount = 1.0f;
	float scrollX = 0.0f;
	float scrollY = 0.0f;
};

struct PreviewLayout {
	// Origin of the drawn canvas and its size, in device pixels.
	int x = 0;
	int y = 0;
	int cx = 0;
	int cy = 0;
	float scale = 0.0f;
	// The target was below 20 device pixels and taken as 21.
	bool widthTooSmall = false;
	bool heightTooSmall = false;
	// The pan after clamping (fixed scaling only).
	float scrollX = 0.0f;
	float scrollY = 0.0f;
};

// Zero base size gives an empty layout.
PreviewLayout preview_layout(const PreviewLayoutInput &in);

// The zoom step showing the canvas at output size: round(ln(out/base) / ln(10^0.05)), in -20..20.
int preview_output_level(uint32_t outputCx, uint32_t baseCx);
// 10^(0.05 x level) for the level clamped to -20..20.
float preview_scaling_amount(int level);
int preview_clamp_level(int level);
// The pan of one axis, in device pixels: a canvas larger than the widget
// (its side rounded) until its edge meets the widget's centre, a smaller one
// until its centre meets the widget's edge.
float preview_clamp_scroll(float offset, double canvasSide, float scale, double widgetSide);

// The snap offset of one axis of a selection from lo to hi on a canvas side
// of that size: to an edge within reach, the centre overriding the edges,
// but never for a selection as wide as the canvas (within reach).
float preview_snap_axis(float lo, float hi, float size, float reach, bool edges, bool centre);

// A canvas fitted inside an area: its corner and scale, the corner centred.
struct CenteredScale {
	int x = 0;
	int y = 0;
	float scale = 0.0f;
};
CenteredScale compute_centered_scale(uint32_t baseCx, uint32_t baseCy, int areaCx, int areaCy);

// A bad scale may recur every frame: the log hears of its 1st, 10th, 110th, 210th... time.
class ScaleWarningCounter {
public:
	// Counts one more and tells whether this one is logged.
	bool note()
	{
		const unsigned n = ++count;
		return n == 1 || n % 100 == 10;
	}

private:
	unsigned count = 0;
};
