/*
 * Paints strokes with Qt into an image of the canvas size and copies the finished image into a
 * libobs texture. createTarget or checkSize must have made both before a stroke can reach the
 * texture: beginDraw clears the image and opens a painter, drawGeometry paints through it, and
 * endDraw closes it and uploads. drawCurve and drawShape run that whole sequence themselves, so
 * each leaves a picture of its one stroke, while drawGeometry expects an open painter and so lets
 * several strokes share one picture.
 */
#include "VTODrawPenTarget.h"

#include "VTODrawPenMgr.h"

#include <obs.h>
#include <util/profiler.h>

VTODrawPenTarget::~VTODrawPenTarget()
{
	painter.reset();
	// Texture calls need the graphics context, which can be entered only while libobs is running.
	if (uploaded && obs_initialized()) {
		obs_enter_graphics();
		gs_texture_destroy(uploaded);
		obs_leave_graphics();
	}
}

// The low byte is red: 0x80FF0000 gives red 0, green 0, blue 255 and alpha 128, a half-transparent
// blue.
QColor VTODrawPenTarget::colorOf(uint32_t value)
{
	return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF),
		      int((value >> 24) & 0xFF));
}

bool VTODrawPenTarget::createTarget()
{
	int cx = 0, cy = 0;
	VTODrawPenMgr::instance()->canvasSize(&cx, &cy);
	if (cx <= 0 || cy <= 0)
		return false;
	// A painter still open on the old image has to end before that image is replaced.
	painter.reset();
	picture = QImage(cx, cy, QImage::Format_ARGB32_Premultiplied);
	picture.fill(Qt::transparent);
	obs_enter_graphics();
	gs_texture_destroy(uploaded);
	// Premultiplied ARGB32 is B, G, R, A in memory: libobs' BGRA.
	uploaded = gs_texture_create(uint32_t(cx), uint32_t(cy), GS_BGRA, 1, nullptr, GS_DYNAMIC);
	obs_leave_graphics();
	return uploaded != nullptr;
}

void VTODrawPenTarget::checkSize(int cx, int cy)
{
	int width = 0, height = 0;
	// Without a texture the size stays 0 x 0, so a real canvas size leads to createTarget.
	if (uploaded) {
		obs_enter_graphics();
		width = int(gs_texture_get_width(uploaded));
		height = int(gs_texture_get_height(uploaded));
		obs_leave_graphics();
	}
	if (width != cx || height != cy)
		createTarget();
}

bool VTODrawPenTarget::beginDraw()
{
	if (picture.isNull())
		return false;
	painter.reset();
	picture.fill(Qt::transparent);
	painter = std::make_unique<QPainter>(&picture);
	painter->setRenderHint(QPainter::Antialiasing);
	return true;
}

void VTODrawPenTarget::endDraw()
{
	if (!painter)
		return;
	// Closing the painter completes the pixels before they are read for the upload.
	painter.reset();
	if (!uploaded)
		return;
	obs_enter_graphics();
	gs_texture_set_image(uploaded, picture.constBits(), uint32_t(picture.bytesPerLine()), false);
	obs_leave_graphics();
}

void VTODrawPenTarget::strokePath(const QPainterPath &path, uint32_t color, float width, bool round)
{
	// The highlighter's style: a flat end and bevelled joins.
	QPen pen(colorOf(color), double(width), Qt::SolidLine, round ? Qt::RoundCap : Qt::FlatCap,
		 round ? Qt::RoundJoin : Qt::BevelJoin);
	painter->setPen(pen);
	painter->setBrush(Qt::NoBrush);
	painter->drawPath(path);
}

void VTODrawPenTarget::drawCurve(const std::vector<vec2> &points, uint32_t color, float width, bool round, int extra)
{
	if (points.empty() || !beginDraw())
		return;
	const QPainterPath path = buildCurveGeometry(points, false);
	if (!path.isEmpty())
		strokePath(path, color, width + float(extra), round);
	endDraw();
}

void VTODrawPenTarget::drawShape(const std::vector<vec2> &points, int shape, uint32_t color, float width)
{
	if (!beginDraw())
		return;
	if (points.size() >= 2 && shape >= DrawPenShapeArrow && shape <= DrawPenShapeTriangle)
		drawGeometry(buildStrokePaths(points, DrawPenToolShape, shape, int(width)), color, width, nullptr, true,
			     0);
	endDraw();
}

void VTODrawPenTarget::drawGeometry(const VTODrawPenPaths &paths, uint32_t color, float width, const char *section,
				    bool round, int extra)
{
	if (!painter || paths.outline.isEmpty())
		return;
	if (section)
		profile_start(section);
	// The fill goes first so that the outline lies over its edge.
	if (!paths.fill.isEmpty()) {
		painter->setPen(Qt::NoPen);
		painter->setBrush(colorOf(color));
		painter->drawPath(paths.fill);
	}
	strokePath(paths.outline, color, width + float(extra), round);
	if (section)
		profile_end(section);
}
