#pragma once
// The outline of one stroke or shape as painter paths, in canvas pixels.

#include <graphics/vec2.h>

#include <QPainterPath>
#include <QPointF>

#include <memory>
#include <mutex>
#include <vector>

enum VTODrawPenTool {
	DrawPenToolPen = 0,
	DrawPenToolHighlighter,
	DrawPenToolGlowPen,
	DrawPenToolShape,
	DrawPenToolRubber
};
enum VTODrawPenShape {
	DrawPenShapeArrow = 0,
	DrawPenShapeLine,
	DrawPenShapeRectangle,
	DrawPenShapeEllipse,
	DrawPenShapeTriangle
};

struct VTODrawPenPaths {
	QPainterPath outline;
	// Filled in the stroke colour: the arrow's head; empty for the others.
	QPainterPath fill;
};

// A finished stroke's paths. The inputs are kept when the stroke ends; the
// paths are made on the drawing thread on first use, so that the mouse's
// thread only records points.
class VTODrawPenGeometry {
public:
	VTODrawPenGeometry(std::vector<vec2> points, int tool, int shape, int width);

	// Null paths when the tool or shape draws nothing.
	const VTODrawPenPaths &paths() const;
	// Whether the outline stroked `width` wide covers `point`.
	bool strokeContains(const QPointF &point, double width) const;

private:
	const std::vector<vec2> points;
	const int tool;
	const int shape;
	const int width;
	mutable std::once_flag built;
	mutable VTODrawPenPaths made;
};

using VTODrawPenGeometryPtr = std::shared_ptr<const VTODrawPenGeometry>;

// The builders; each answers an empty path for an empty list. The shapes use
// the first and the last point only.
QPainterPath buildCurveGeometry(const std::vector<vec2> &points, bool profile);
VTODrawPenPaths buildArrowGeometry(const std::vector<vec2> &points, float width);
QPainterPath buildLineGeometry(const std::vector<vec2> &points);
QPainterPath buildRectangleGeometry(const std::vector<vec2> &points);
QPainterPath buildEllipseGeometry(const std::vector<vec2> &points);
QPainterPath buildTriangleGeometry(const std::vector<vec2> &points);
// The paths of a tool (and shape) over the points, as a finished stroke keeps them.
VTODrawPenPaths buildStrokePaths(const std::vector<vec2> &points, int tool, int shape, int width);
