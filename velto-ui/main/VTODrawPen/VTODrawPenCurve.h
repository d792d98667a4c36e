#pragma once
// Turns the points of a pen stroke into a chain of cubic Bézier segments:
// a small triangular smoothing, then least-squares cubics grown while every
// point stays within the tolerance, then the joints made smooth.

#include <graphics/vec2.h>

#include <vector>

// Appends four points (start, first control, second control, end) per
// segment to `out`; the caller passes an empty list.
void smoothAndFitCurve(const std::vector<vec2> &points, float tolerance, int radius, std::vector<vec2> &out);
