#pragma once
// What the draw-pen manager asks of one scene's drawing.

#include <graphics/vec2.h>

#include <QtPlugin>

class VTODrawPenInterface {
public:
	virtual void mousePress(const vec2 &point) = 0;
	virtual void reserved1(const vec2 &point) = 0;
	virtual void mouseMove(const vec2 &point) = 0;
	virtual void mouseRelease(const vec2 &point) = 0;
	virtual void eraseAt(const vec2 &point) = 0;
	virtual void undo() = 0;
	virtual void redo() = 0;
	virtual void clear() = 0;
	virtual void resize(float width, float height) = 0;
	virtual void setVisible(bool visible) = 0;
	virtual bool isVisible() const = 0;
	virtual bool isUndoEmpty() const = 0;
	virtual bool isRedoEmpty() const = 0;
	virtual void reserved13() = 0;
	virtual void reserved14() = 0;

protected:
	// Owned through the concrete drawing, never deleted as an interface.
	~VTODrawPenInterface() = default;
};

Q_DECLARE_INTERFACE(VTODrawPenInterface, "VTODrawPenInterface")
