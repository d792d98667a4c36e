// Curve fitting of pen strokes, checked against the smoothing and Bézier
// formulas worked out here.

#include "main/VTODrawPen/VTODrawPenCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

vec2 pt(float x, float y)
{
	vec2 v;
	v.x = x;
	v.y = y;
	return v;
}

// Every case fits with the same settings, and the expected values below hold for these only. The
// 1.0f is the one-pixel tolerance.
std::vector<vec2> fit(const std::vector<vec2> &points)
{
	std::vector<vec2> out;
	smoothAndFitCurve(points, 1.0f, 3, out);
	return out;
}

// Expects four control points at s. At t = 1/3 their weights are 8/27, 12/27, 6/27 and 1/27.
vec2 bezier(const vec2 *s, double t)
{
	const double u = 1 - t;
	const double b[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
	double x = 0, y = 0;
	for (int i = 0; i < 4; ++i) {
		x += b[i] * s[i].x;
		y += b[i] * s[i].y;
	}
	return pt(float(x), float(y));
}

// The 1-2-3-4-3-2-1 filter over sixteen, end points repeated.
vec2 smoothedAt(const std::vector<vec2> &p, int j)
{
	const int n = int(p.size());
	const int weights[7] = {1, 2, 3, 4, 3, 2, 1};
	double x = 0, y = 0;
	for (int k = -3; k <= 3; ++k) {
		// Clamping the index repeats the ends. For point 1 of the four-point case the indexes are
		// 0, 0, 0, 1, 2, 3, 3, which gives x = (4 * 30 + 3 * 80 + 3 * 120) / 16 = 45.
		const vec2 &q = p[size_t(std::min(std::max(j + k, 0), n - 1))];
		x += weights[k + 3] * q.x;
		y += weights[k + 3] * q.y;
	}
	return pt(float(x / 16), float(y / 16));
}

void expectPoint(const vec2 &actual, const vec2 &expected, float tolerance, const char *what)
{
	EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
	EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

struct ShortCase {
	std::vector<vec2> in;
	std::vector<vec2> out;
};

TEST(DrawPenCurve, ShortStrokesBecomeOneStraightOrPointSegment)
{
	const vec2 a = pt(10, 20), b = pt(40, 25), c = pt(70, 90);
	// Control points lying on the ends make the cubic a straight line. The comparison is exact, so
	// end points must be passed through and not smoothed.
	const ShortCase cases[] = {
		{{}, {}},
		{{a}, {a, a, a, a}},
		{{a, b}, {a, a, b, b}},
		// One inner point cannot place two control points: straight, b is not followed.
		{{a, b, c}, {a, a, c, c}},
	};
	for (const ShortCase &c : cases) {
		const std::vector<vec2> out = fit(c.in);
		ASSERT_EQ(out.size(), c.out.size()) << c.in.size() << " points";
		for (size_t i = 0; i < out.size(); ++i) {
			EXPECT_EQ(out[i].x, c.out[i].x) << c.in.size() << " points, output " << i;
			EXPECT_EQ(out[i].y, c.out[i].y) << c.in.size() << " points, output " << i;
		}
	}
}

TEST(DrawPenCurve, FourPointsGiveOneCubicThroughTheSmoothedPoints)
{
	const std::vector<vec2> in = {pt(0, 0), pt(30, 60), pt(80, 10), pt(120, 50)};
	const std::vector<vec2> out = fit(in);
	ASSERT_EQ(out.size(), 4u);
	EXPECT_EQ(out[0].x, in[0].x);
	EXPECT_EQ(out[3].y, in[3].y);
	// The two inner points fix the two free control points, so the cubic meets both smoothed
	// points, at even steps of t.
	expectPoint(bezier(out.data(), 1.0 / 3), smoothedAt(in, 1), 1e-3f, "at t = 1/3");
	expectPoint(bezier(out.data(), 2.0 / 3), smoothedAt(in, 2), 1e-3f, "at t = 2/3");
	// Not the straight fallback.
	EXPECT_FALSE(out[1].x == out[0].x && out[1].y == out[0].y);
}

TEST(DrawPenCurve, ALongStrokeIsAChainWithoutCornersThatKeepsItsEnds)
{
	std::vector<vec2> in;
	// The i % 3 term adds a small jitter to the wave, so the smoothed points differ from the
	// input.
	for (int i = 0; i < 200; ++i)
		in.push_back(pt(float(i * 3), float(100 + 60 * std::sin(i * 0.08) + (i % 3))));
	const std::vector<vec2> out = fit(in);
	ASSERT_FALSE(out.empty());
	// Each segment stores all four of its points, so a joint appears twice: as the end of one
	// segment and the start of the next.
	ASSERT_EQ(out.size() % 4, 0u);
	EXPECT_GT(out.size(), 4u) << "a wave does not fit one cubic";
	EXPECT_EQ(out.front().x, in.front().x);
	EXPECT_EQ(out.front().y, in.front().y);
	EXPECT_EQ(out.back().x, in.back().x);
	EXPECT_EQ(out.back().y, in.back().y);

	for (size_t s = 4; s < out.size(); s += 4) {
		const vec2 &joint = out[s];
		EXPECT_EQ(joint.x, out[s - 1].x) << "segment " << s / 4 << " starts where the last ended";
		EXPECT_EQ(joint.y, out[s - 1].y);
		// The directions into and out of the joint, taken from the control points on either side
		// of it.
		const double ax = joint.x - out[s - 2].x, ay = joint.y - out[s - 2].y;
		const double bx = out[s + 1].x - joint.x, by = out[s + 1].y - joint.y;
		const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
		// A handle of almost no length has no direction, and the division below would blow up.
		if (la < 1e-3 || lb < 1e-3)
			continue;
		// The cross product over both lengths is the sine of the angle between the directions. It
		// is also zero for a full reversal, which the dot product below rules out.
		EXPECT_NEAR((ax * by - ay * bx) / (la * lb), 0.0, 1e-3) << "a corner at segment " << s / 4;
		EXPECT_GT(ax * bx + ay * by, 0.0) << "the curve turns back at segment " << s / 4;
	}

	// Every smoothed point lies near the curve: within the one-pixel
	// tolerance but for what aligning the joints moves.
	for (int j = 1; j + 1 < int(in.size()); ++j) {
		const vec2 target = smoothedAt(in, j);
		// Searches for the nearest of 65 samples on every segment. The two end points are left out
		// of the outer loop because they were compared exactly above.
		double best = 1e9;
		for (size_t s = 0; s < out.size(); s += 4)
			for (int k = 0; k <= 64; ++k) {
				const vec2 p = bezier(&out[s], k / 64.0);
				best = std::min(best, std::hypot(double(p.x) - target.x, double(p.y) - target.y));
			}
		EXPECT_LT(best, 3.0) << "smoothed point " << j;
	}
}

} // namespace
