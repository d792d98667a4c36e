/*
 * Keeps one scene's strokes and the history that undo and redo walk through. A press starts a list
 * of points, moves extend it, and the release turns it into a stroke that goes on both the stroke
 * list and the undo stack. Changes are made under the lock and then flagged through the manager's
 * events for the drawing thread, which fetches copies and may call eraseStroke. Every new edit
 * empties the redo stack.
 */
#include "VTODrawPenWin.h"

#include "VTODrawPenMgr.h"

#include <QUuid>

#include <algorithm>

namespace {

VTODrawPenMgr *draw_pen_manager()
{
	return VTODrawPenMgr::instance();
}

} // namespace

std::string newStrokeId()
{
	// Upper-case hexadecimal but for the third group, as identifiers were
	// always written.
	const QUuid uuid = QUuid::createUuid();
	// The text takes 38 characters and a terminator, so 64 leaves room.
	char text[64];
	snprintf(text, sizeof(text), "{%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}", uuid.data1, uuid.data2,
		 uuid.data3, uuid.data4[0], uuid.data4[1], uuid.data4[2], uuid.data4[3], uuid.data4[4], uuid.data4[5],
		 uuid.data4[6], uuid.data4[7]);
	return text;
}

VTODrawPenWin::VTODrawPenWin()
{
	// Passed on signal to signal, so the tool bar can listen to the manager instead of to each
	// scene's drawing.
	connect(this, &VTODrawPenWin::UndoDisabled, draw_pen_manager(), &VTODrawPenMgr::UndoDisabled);
	connect(this, &VTODrawPenWin::RedoDisabled, draw_pen_manager(), &VTODrawPenMgr::RedoDisabled);
}

VTODrawPenWin::~VTODrawPenWin()
{
	disconnect(this, nullptr, draw_pen_manager(), nullptr);
}

void VTODrawPenWin::mousePress(const vec2 &point)
{
	std::lock_guard guard(lock);
	points.clear();
	points.push_back(point);
	draw_pen_manager()->events().set(DrawPenEventLiveStroke);
}

void VTODrawPenWin::mouseMove(const vec2 &point)
{
	std::lock_guard guard(lock);
	points.push_back(point);
	draw_pen_manager()->events().set(DrawPenEventLiveStroke);
}

void VTODrawPenWin::mouseRelease(const vec2 &)
{
	std::lock_guard guard(lock);
	if (points.empty())
		return;
	const int tool = draw_pen_manager()->toolType();
	if (tool != DrawPenToolRubber) {
		// A click without a drag gives a shape no second corner, so nothing is added or committed.
		if (tool == DrawPenToolShape && points.size() < 2) {
			points.clear();
			return;
		}
		VTODrawPenStroke stroke;
		stroke.action = true;
		stroke.width = draw_pen_manager()->lineWidth();
		stroke.index = -1;
		stroke.color = draw_pen_manager()->color();
		stroke.id = newStrokeId();
		stroke.shape = draw_pen_manager()->shapeType();
		stroke.tool = tool;
		// A shape is defined by its two ends: a drag of 40 points keeps the first and the last,
		// while other tools keep all 40.
		stroke.points = tool == DrawPenToolShape ? std::vector<vec2>{points.front(), points.back()} : points;
		stroke.geometry = std::make_shared<VTODrawPenGeometry>(points, tool, stroke.shape, stroke.width);
		strokeList.push_back(stroke);
		pushUndo(stroke);
		dropRedo();
	}
	draw_pen_manager()->events().set(DrawPenEventCommit);
	points.clear();
}

// The rubber has no trail: each position replaces the one before, and the drawing thread tests the
// latest.
void VTODrawPenWin::eraseAt(const vec2 &point)
{
	std::lock_guard guard(lock);
	points.clear();
	points.push_back(point);
	draw_pen_manager()->events().set(DrawPenEventErase);
}

void VTODrawPenWin::removeFirst(const std::string &id)
{
	auto it = std::find_if(strokeList.begin(), strokeList.end(),
			       [&id](const VTODrawPenStroke &stroke) { return stroke.id == id; });
	if (it != strokeList.end())
		strokeList.erase(it);
}

// Reverses the newest entry and moves it to the redo stack. An added stroke is taken out by id. An
// erased one goes back to its old position: with A, B, C and B erased at index 1, it returns
// between A and C. A clear entry puts back its whole list in order.
void VTODrawPenWin::undo()
{
	std::lock_guard guard(lock);
	if (undoStack.empty())
		return;
	const VTODrawPenStroke entry = undoStack.back();
	if (entry.action) {
		// The action flag and the removed list together tell the three kinds of entry apart;
		// clear() records nothing for an empty drawing, so an empty removed list means a single
		// erase.
		removeFirst(entry.id);
	} else if (entry.removed.empty()) {
		if (entry.index >= 0 && entry.index < int64_t(strokeList.size()))
			strokeList.insert(strokeList.begin() + entry.index, entry);
		else
			strokeList.push_back(entry);
	} else {
		strokeList.insert(strokeList.end(), entry.removed.begin(), entry.removed.end());
	}
	pushRedo(entry);
	popUndo();
	draw_pen_manager()->events().set(DrawPenEventRedraw);
}

void VTODrawPenWin::redo()
{
	std::lock_guard guard(lock);
	if (redoStack.empty())
		return;
	const VTODrawPenStroke entry = redoStack.back();
	if (entry.action)
		strokeList.push_back(entry);
	else if (entry.removed.empty())
		removeFirst(entry.id);
	else
		strokeList.clear();
	pushUndo(entry);
	popRedo();
	draw_pen_manager()->events().set(DrawPenEventRedraw);
}

void VTODrawPenWin::clear()
{
	std::lock_guard guard(lock);
	if (strokeList.empty())
		return;
	VTODrawPenStroke entry;
	entry.action = false;
	entry.index = -1;
	entry.id = newStrokeId();
	// Copied before the list is emptied, as undo restores the drawing from this copy.
	entry.removed = strokeList;
	pushUndo(entry);
	strokeList.clear();
	dropRedo();
	draw_pen_manager()->events().set(DrawPenEventRedraw);
}

void VTODrawPenWin::resize(float, float)
{
	if (visible)
		draw_pen_manager()->events().set(DrawPenEventRedraw);
}

void VTODrawPenWin::setVisible(bool show)
{
	// The scene-changed mark is taken only when showing, so a change noted while hiding stays
	// pending.
	if (show && draw_pen_manager()->takeSceneChanged())
		draw_pen_manager()->events().set(DrawPenEventRedraw);
	visible = show;
}

bool VTODrawPenWin::isUndoEmpty() const
{
	// The drawing thread's erase pushes on this stack.
	std::lock_guard guard(lock);
	return undoStack.empty();
}

bool VTODrawPenWin::isRedoEmpty() const
{
	std::lock_guard guard(lock);
	return redoStack.empty();
}

std::vector<vec2> VTODrawPenWin::currentPoints() const
{
	std::lock_guard guard(lock);
	return points;
}

std::vector<VTODrawPenStroke> VTODrawPenWin::strokes() const
{
	std::lock_guard guard(lock);
	return strokeList;
}

// Looks the stroke up by id because the drawing thread works on copies and the list may have
// changed since. The position is stored before the erase so that undo can put the stroke back in
// the same place.
void VTODrawPenWin::eraseStroke(const std::string &id)
{
	{
		std::lock_guard guard(lock);
		auto it = std::find_if(strokeList.begin(), strokeList.end(),
				       [&id](const VTODrawPenStroke &stroke) { return stroke.id == id; });
		if (it != strokeList.end()) {
			it->action = false;
			it->index = int64_t(it - strokeList.begin());
			pushUndo(*it);
			strokeList.erase(it);
			dropRedo();
		}
	}
	draw_pen_manager()->events().set(DrawPenEventRedraw);
}

// Signals just the step from empty to one entry, while the lock is held. The mutex is recursive,
// so a slot run directly may ask isUndoEmpty.
void VTODrawPenWin::pushUndo(const VTODrawPenStroke &entry)
{
	undoStack.push_back(entry);
	if (undoStack.size() == 1)
		emit UndoDisabled(false);
}

void VTODrawPenWin::popUndo()
{
	undoStack.pop_back();
	if (undoStack.empty())
		emit UndoDisabled(true);
}

void VTODrawPenWin::pushRedo(const VTODrawPenStroke &entry)
{
	redoStack.push_back(entry);
	if (redoStack.size() == 1)
		emit RedoDisabled(false);
}

void VTODrawPenWin::popRedo()
{
	redoStack.pop_back();
	if (redoStack.empty())
		emit RedoDisabled(true);
}

// A new edit makes the undone entries unusable, as their positions and ids refer to a drawing that
// no longer follows.
void VTODrawPenWin::dropRedo()
{
	if (redoStack.empty())
		return;
	redoStack.clear();
	emit RedoDisabled(true);
}
