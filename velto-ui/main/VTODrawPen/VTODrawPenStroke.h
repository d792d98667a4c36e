#pragma once
// One stroke of a drawing, or one entry of its undo and redo stacks.

#include "VTODrawPenGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

struct VTODrawPenStroke {
	// 1: a drawn stroke, or an entry that added one; 0: an entry that erased
	// one stroke or cleared the drawing.
	bool action = true;
	int32_t width = 0;
	// An erase entry's position in the stroke list; -1 otherwise.
	int64_t index = -1;
	// 0xAABBGGRR.
	uint32_t color = 0;
	std::string id;
	int32_t shape = 0;
	int32_t tool = 0;
	// Shared by every copy of the record.
	VTODrawPenGeometryPtr geometry;
	std::vector<vec2> points;
	// A clear entry's strokes, in order.
	std::vector<VTODrawPenStroke> removed;
};
