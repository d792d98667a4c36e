/*
 * Builds painter paths from recorded points: buildStrokePaths picks a builder by tool and shape,
 * and VTODrawPenGeometry runs it once and keeps the result. Freehand tools go through the curve
 * fitting, while shapes are spanned between the first and last point. Hit tests work on the same
 * kept paths, so they agree with what paths() hands out.
 */
#include "VTODrawPenGeometry.h"

#include "VTODrawPenCurve.h"

#include <util/profiler.h>

#include <QPainterPathStroker>

#include <cmath>

namespace {

QPointF at(const vec2 &v)
{
	return QPointF(v.x, v.y);
}

// A profiler section for the scope, when asked for.
class Section {
public:
	explicit Section(const char *name) : name(name)
	{
		if (name)
			profile_start(name);
	}
	~Section()
	{
		if (name)
			profile_end(name);
	}

private:
	// Only the pointer is kept, so the text must outlive the scope; string literals do.
	const char *name;
};

} // namespace

QPainterPath buildCurveGeometry(const std::vector<vec2> &points, bool profile)
{
	QPainterPath path;
	if (points.empty())
		return path;
	std::vector<vec2> segments;
	{
		Section section(profile ? "drawpen smoothcurve" : nullptr);
		smoothAndFitCurve(points, 1.0f, 3, segments);
	}
	// The path starts at the first recorded point, and each cubicTo continues from where the last
	// ended, so the start point stored in every group of four is skipped.
	path.moveTo(at(points.front()));
	if (segments.size() % 4 == 0) {
		for (size_t i = 0; i + 3 < segments.size(); i += 4)
			path.cubicTo(at(segments[i + 1]), at(segments[i + 2]), at(segments[i + 3]));
	}
	// Qt drops curves of no length, so a click would show nothing; with round
	// caps a tiny line is a dot of the stroke's width.
	if (path.elementCount() == 1)
		path.lineTo(points.front().x + 0.01f, points.front().y);
	return path;
}

VTODrawPenPaths buildArrowGeometry(const std::vector<vec2> &points, float width)
{
	VTODrawPenPaths arrow;
	if (points.empty())
		return arrow;
	const vec2 &f = points.front();
	const vec2 &l = points.back();
	const double h = 5.0 * width;
	const double k = 0.5 * h;
	// The angle points from the tip back to the start, so the head's base lies on the shaft's
	// side. With width 8, h is 40 and k is 20: a drag from (0,0) to (100,0) puts the base's middle
	// at (60,0) and its corners at (60,-20) and (60,20). When both points coincide atan2 answers
	// 0, and the head points left.
	const double a = std::atan2(double(f.y) - l.y, double(f.x) - l.x);
	const double c = std::cos(a), s = std::sin(a);
	const double bx = l.x + h * c, by = l.y + h * s;
	arrow.fill.moveTo(at(l));
	arrow.fill.lineTo(float(bx - k * s), float(by + k * c));
	arrow.fill.lineTo(float(bx + k * s), float(by - k * c));
	arrow.fill.closeSubpath();
	arrow.outline.moveTo(at(f));
	arrow.outline.lineTo(at(l));
	// The head joins the outline as well, so its edges are stroked and strokeContains, which looks
	// at the outline alone, can hit them.
	arrow.outline.addPath(arrow.fill);
	return arrow;
}

QPainterPath buildLineGeometry(const std::vector<vec2> &points)
{
	QPainterPath path;
	if (points.empty())
		return path;
	path.moveTo(at(points.front()));
	path.lineTo(at(points.back()));
	return path;
}

QPainterPath buildRectangleGeometry(const std::vector<vec2> &points)
{
	QPainterPath path;
	if (points.empty())
		return path;
	const vec2 &f = points.front();
	const vec2 &l = points.back();
	// Corner by corner, so that a drag in any direction outlines the same box.
	path.moveTo(f.x, f.y);
	path.lineTo(l.x, f.y);
	path.lineTo(l.x, l.y);
	path.lineTo(f.x, l.y);
	path.closeSubpath();
	return path;
}

QPainterPath buildEllipseGeometry(const std::vector<vec2> &points)
{
	QPainterPath path;
	if (points.empty())
		return path;
	const vec2 &f = points.front();
	const vec2 &l = points.back();
	const QPointF centre(f.x + (l.x - f.x) * 0.5f, f.y + (l.y - f.y) * 0.5f);
	// Dragging left or up makes the differences negative, while radii must not be: x from 10 to 4
	// gives centre 7 and radius 3.
	path.addEllipse(centre, std::fabs((l.x - f.x) * 0.5f), std::fabs((l.y - f.y) * 0.5f));
	return path;
}

QPainterPath buildTriangleGeometry(const std::vector<vec2> &points)
{
	QPainterPath path;
	if (points.empty())
		return path;
	const vec2 &f = points.front();
	const vec2 &l = points.back();
	// The base lies at the last point's height and the apex at the first's, midway across: (0,0)
	// to (10,20) gives (10,20), (0,20) and apex (5,0). Dragging the other way vertically turns the
	// triangle over.
	path.moveTo(l.x, l.y);
	path.lineTo(f.x, l.y);
	path.lineTo(f.x + (l.x - f.x) * 0.5f, f.y);
	path.closeSubpath();
	return path;
}

VTODrawPenPaths buildStrokePaths(const std::vector<vec2> &points, int tool, int shape, int width)
{
	VTODrawPenPaths paths;
	switch (tool) {
	case DrawPenToolPen:
	case DrawPenToolHighlighter:
	case DrawPenToolGlowPen: {
		Section section("drawpen calculate_curve_geometry");
		paths.outline = buildCurveGeometry(points, true);
		break;
	}
	case DrawPenToolShape:
		switch (shape) {
		case DrawPenShapeArrow: {
			Section section("drawpen calculate_arrow_geometry");
			paths = buildArrowGeometry(points, float(width));
			break;
		}
		case DrawPenShapeLine: {
			Section section("drawpen calculate_line_geometry");
			paths.outline = buildLineGeometry(points);
			break;
		}
		case DrawPenShapeRectangle: {
			Section section("drawpen calculate_rectangle_geometry");
			paths.outline = buildRectangleGeometry(points);
			break;
		}
		case DrawPenShapeEllipse: {
			Section section("drawpen calculate_ellipse_geometry");
			paths.outline = buildEllipseGeometry(points);
			break;
		}
		case DrawPenShapeTriangle: {
			Section section("drawpen calculate_triangle_geometry");
			paths.outline = buildTriangleGeometry(points);
			break;
		}
		default:
			break;
		}
		break;
	// The rubber and unknown values end here with empty paths, which strokeContains answers with
	// false.
	default:
		break;
	}
	return paths;
}

VTODrawPenGeometry::VTODrawPenGeometry(std::vector<vec2> points_, int tool_, int shape_, int width_)
	: points(std::move(points_)), tool(tool_), shape(shape_), width(width_)
{
}

const VTODrawPenPaths &VTODrawPenGeometry::paths() const
{
	// Threads that arrive during the first build wait for it and then share the result. The inputs
	// are const, so the kept paths never go stale.
	std::call_once(built, [this] { made = buildStrokePaths(points, tool, shape, width); });
	return made;
}

bool VTODrawPenGeometry::strokeContains(const QPointF &point, double strokeWidth) const
{
	const VTODrawPenPaths &p = paths();
	if (p.outline.isEmpty())
		return false;
	// The outline is a centre line without thickness; the stroker turns it into the area a round
	// pen of this width covers, and the point is tested against that.
	QPainterPathStroker stroker;
	stroker.setWidth(strokeWidth);
	stroker.setCapStyle(Qt::RoundCap);
	stroker.setJoinStyle(Qt::RoundJoin);
	return stroker.createStroke(p.outline).contains(point);
}
