#pragma once
// The drawing pen over the preview, as the base feeds it: the studio
// registers its pen at start; without one the preview has no pen.

#include <obs.h>

#include <QPixmap>

#include <functional>

struct vec2;

class OBSDrawPenControl {
public:
	virtual ~OBSDrawPenControl() = default;

	// Pointer input in canvas pixels.
	virtual void mousePress(const vec2 &point) = 0;
	virtual void mouseMove(const vec2 &point) = 0;
	virtual void mouseRelease(const vec2 &point) = 0;
	virtual bool isInsideCanvasPoint(const vec2 &point) const = 0;
	virtual bool isPressInside() const = 0;
	virtual bool isVisible() const = 0;
	virtual QPixmap cursorPixmap() const = 0;
	// The tool's cursor is drawn scaled smoothly.
	virtual bool smoothCursor() const = 0;
	virtual void signalRedraw() = 0;
	virtual void setCanvasSize(int cx, int cy) = 0;
};

using draw_pen_provider = std::function<OBSDrawPenControl *()>;

// The provider makes the pen on its first call.
void set_draw_pen_provider(draw_pen_provider provider);
// Null when none was registered.
OBSDrawPenControl *draw_pen_control();
