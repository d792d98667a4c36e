#pragma once
// The picture strokes are painted on: an image of the canvas size painted
// with Qt and uploaded to a libobs texture. Used on the drawing thread only.

#include "VTODrawPenGeometry.h"

#include <graphics/graphics.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

class VTODrawPenTarget {
public:
	~VTODrawPenTarget();

	// (Re)makes the image and texture at the manager's canvas size; false
	// for a size of 0.
	bool createTarget();
	// Re-makes them when the texture is not of this size.
	void checkSize(int cx, int cy);
	gs_texture_t *texture() const { return uploaded; }
	const QImage &image() const { return picture; }

	// Clears the picture and starts painting; false without a picture.
	bool beginDraw();
	// Ends painting and hands the picture to the texture.
	void endDraw();

	void drawCurve(const std::vector<vec2> &points, uint32_t color, float width, bool round, int extra);
	void drawShape(const std::vector<vec2> &points, int shape, uint32_t color, float width);
	// Between beginDraw and endDraw.
	void drawGeometry(const VTODrawPenPaths &paths, uint32_t color, float width, const char *section, bool round,
			  int extra);

	static QColor colorOf(uint32_t value);

private:
	void strokePath(const QPainterPath &path, uint32_t color, float width, bool round);

	QImage picture;
	std::unique_ptr<QPainter> painter;
	gs_texture_t *uploaded = nullptr;
};
