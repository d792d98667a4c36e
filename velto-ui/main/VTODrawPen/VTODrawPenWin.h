#pragma once
// One scene's drawing: its strokes, the stroke in progress and its undo and
// redo stacks. The mouse's thread changes it; the drawing thread reads copies
// and erases what the rubber hits.

#include "VTODrawPenInterface.h"
#include "VTODrawPenStroke.h"

#include <QObject>

#include <atomic>

#include <mutex>
#include <string>
#include <vector>

class VTODrawPenWin : public QObject, public VTODrawPenInterface {
	Q_OBJECT
	Q_INTERFACES(VTODrawPenInterface)

public:
	VTODrawPenWin();
	~VTODrawPenWin() override;

	void mousePress(const vec2 &point) override;
	void reserved1(const vec2 &) override {}
	void mouseMove(const vec2 &point) override;
	void mouseRelease(const vec2 &point) override;
	void eraseAt(const vec2 &point) override;
	void undo() override;
	void redo() override;
	void clear() override;
	void resize(float width, float height) override;
	void setVisible(bool visible) override;
	bool isVisible() const override { return visible; }
	bool isUndoEmpty() const override;
	bool isRedoEmpty() const override;
	void reserved13() override {}
	void reserved14() override {}

	std::vector<vec2> currentPoints() const;
	std::vector<VTODrawPenStroke> strokes() const;
	// On the drawing thread: the rubber hit the stroke with this id.
	void eraseStroke(const std::string &id);

signals:
	void UndoDisabled(bool disabled);
	void RedoDisabled(bool disabled);

private:
	void pushUndo(const VTODrawPenStroke &entry);
	void popUndo();
	void pushRedo(const VTODrawPenStroke &entry);
	void popRedo();
	void dropRedo();
	void removeFirst(const std::string &id);

	mutable std::recursive_mutex lock;
	std::atomic<bool> visible = true;
	std::vector<vec2> points;
	std::vector<VTODrawPenStroke> strokeList;
	std::vector<VTODrawPenStroke> undoStack;
	std::vector<VTODrawPenStroke> redoStack;
};

// A new identifier each call: a GUID in braces.
std::string newStrokeId();
