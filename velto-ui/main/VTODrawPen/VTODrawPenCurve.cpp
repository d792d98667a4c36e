#include "VTODrawPenCurve.h"

#include <algorithm>
#include <cmath>

namespace {

struct Segment {
	vec2 p0, c1, c2, p3;
};

vec2 point(float x, float y)
{
	vec2 v;
	vec2_set(&v, x, y);
	return v;
}

void appendShortStroke(const std::vector<vec2> &points, std::vector<vec2> &out)
{
	const vec2 first = points.front();
	const vec2 last = points.back();
	out.insert(out.end(), {first, first, last, last});
}

std::vector<vec2> smoothPoints(const std::vector<vec2> &points, int radius)
{
	const int n = int(points.size());
	const double sum = double(radius + 1) * double(radius + 1);
	std::vector<vec2> smoothed(points);
	for (int j = 1; j <= n - 2; ++j) {
		double x = 0.0, y = 0.0;
		for (int k = -radius; k <= radius; ++k) {
			const int weight = radius + 1 - std::abs(k);
			const vec2 &p = points[size_t(std::clamp(j + k, 0, n - 1))];
			x += weight * double(p.x);
			y += weight * double(p.y);
		}
		smoothed[size_t(j)] = point(float(x / sum), float(y / sum));
	}
	return smoothed;
}

// The normal equations of the two free control points over the run s..e.
struct RunSums {
	double m11 = 0, m22 = 0, m12 = 0;
	double r1x = 0, r1y = 0, r2x = 0, r2y = 0;
	double det() const { return m11 * m22 - m12 * m12; }
};

RunSums runSums(const std::vector<vec2> &q, int s, int e)
{
	RunSums sums;
	const vec2 &p0 = q[size_t(s)];
	const vec2 &p3 = q[size_t(e)];
	for (int i = s + 1; i < e; ++i) {
		const double t = double(i - s) / double(e - s);
		const double u = 1.0 - t;
		const double a = u * u * t;
		const double b = t * t * u;
		const double dx = q[size_t(i)].x - u * u * u * p0.x - t * t * t * p3.x;
		const double dy = q[size_t(i)].y - u * u * u * p0.y - t * t * t * p3.y;
		sums.m11 += a * a;
		sums.m22 += b * b;
		sums.m12 += a * b;
		sums.r1x += a * dx;
		sums.r1y += a * dy;
		sums.r2x += b * dx;
		sums.r2y += b * dy;
	}
	sums.m11 *= 9.0;
	sums.m22 *= 9.0;
	sums.m12 *= 9.0;
	sums.r1x *= 3.0;
	sums.r1y *= 3.0;
	sums.r2x *= 3.0;
	sums.r2y *= 3.0;
	return sums;
}

constexpr double kDegenerate = 1e-5;

Segment solved(const std::vector<vec2> &q, int s, int e, const RunSums &m)
{
	const double det = m.det();
	Segment seg{q[size_t(s)], {}, {}, q[size_t(e)]};
	seg.c1 = point(float((m.r1x * m.m22 - m.r2x * m.m12) / det), float((m.r1y * m.m22 - m.r2y * m.m12) / det));
	seg.c2 = point(float((m.r2x * m.m11 - m.r1x * m.m12) / det), float((m.r2y * m.m11 - m.r1y * m.m12) / det));
	return seg;
}

Segment fitCubicSegment(const std::vector<vec2> &q, int s, int e)
{
	const Segment straight{q[size_t(s)], q[size_t(s)], q[size_t(e)], q[size_t(e)]};
	if (e <= s + 1)
		return straight;
	const RunSums m = runSums(q, s, e);
	if (m.det() < kDegenerate)
		return straight;
	return solved(q, s, e, m);
}

enum class Fit { Fits, TooFar, Degenerate };

Fit tryFitCubicSegment(const std::vector<vec2> &q, int s, int e, double maxError, Segment &result)
{
	const RunSums m = runSums(q, s, e);
	if (m.det() < kDegenerate)
		return Fit::Degenerate;
	const Segment seg = solved(q, s, e, m);
	for (int i = s + 1; i < e; ++i) {
		const double t = double(i - s) / double(e - s);
		const double u = 1.0 - t;
		const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
		const float x = float(b0 * seg.p0.x + b1 * seg.c1.x + b2 * seg.c2.x + b3 * seg.p3.x);
		const float y = float(b0 * seg.p0.y + b1 * seg.c1.y + b2 * seg.c2.y + b3 * seg.p3.y);
		const double dx = double(x) - q[size_t(i)].x;
		const double dy = double(y) - q[size_t(i)].y;
		if (dx * dx + dy * dy > maxError)
			return Fit::TooFar;
	}
	result = seg;
	return Fit::Fits;
}

std::vector<Segment> fitCurveRuns(const std::vector<vec2> &q, double maxError)
{
	std::vector<Segment> segments;
	const int last = int(q.size()) - 1;
	int s = 0;
	int e = std::min(last, 5);
	for (;;) {
		Segment candidate = fitCubicSegment(q, s, e - 1);
		Fit fit;
		for (;;) {
			Segment grown;
			fit = tryFitCubicSegment(q, s, e, maxError, grown);
			if (fit != Fit::Fits)
				break;
			candidate = grown;
			if (e >= last) {
				segments.push_back(candidate);
				return segments;
			}
			++e;
		}
		if (fit == Fit::TooFar) {
			segments.push_back(candidate);
			s = e - 1;
			e = std::min(e + 4, last);
			continue;
		}
		segments.push_back(fitCubicSegment(q, s, e));
		if (e == last)
			return segments;
		s = e;
		e = std::min(e + 5, last);
	}
}

vec2 normalizeVector(double x, double y)
{
	const double length = std::sqrt(x * x + y * y) + 1.1e-6;
	return point(float(x / length), float(y / length));
}

void alignJointTangent(const Segment &previous, Segment &next)
{
	const vec2 &joint = next.p0;
	const double vx = double(joint.x) - previous.c2.x;
	const double vy = double(joint.y) - previous.c2.y;
	const double len1 = std::sqrt(vx * vx + vy * vy);
	const double len2 = std::hypot(double(next.c1.x) - joint.x, double(next.c1.y) - joint.y);
	if (len1 < 1e-5 || len2 < 1e-5)
		return;
	const vec2 u = normalizeVector(vx, vy);
	next.c1 = point(float(joint.x + len2 * u.x), float(joint.y + len2 * u.y));
}

} // namespace

void smoothAndFitCurve(const std::vector<vec2> &points, float tolerance, int radius, std::vector<vec2> &out)
{
	if (points.empty())
		return;
	if (points.size() <= 2) {
		appendShortStroke(points, out);
		return;
	}
	const int r = radius < 2 ? 1 : radius;
	const std::vector<vec2> smoothed = smoothPoints(points, r);
	std::vector<Segment> segments = fitCurveRuns(smoothed, double(tolerance) * double(tolerance));
	for (size_t k = 1; k < segments.size(); ++k)
		alignJointTangent(segments[k - 1], segments[k]);
	for (const Segment &seg : segments)
		out.insert(out.end(), {seg.p0, seg.c1, seg.c2, seg.p3});
}
