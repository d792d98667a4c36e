#pragma once
// The drawing pen's state: one drawing per scene (kept under the scene's
// name, so that the strokes follow the scene list's adds, removals and
// renames), the current scene's drawing, the tool settings, the cursor that
// shows them, and the drawing thread's core and wake-up flags.

#include "VTODrawPenEvents.h"
#include "VTODrawPenStroke.h"
#include "draw-pen-control.hpp"

#include <obs.hpp>

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VTODrawPenWin;
class VTODrawPenCore;

// The drawing thread's wake-ups, lowest served first.
enum VTODrawPenEvent {
	DrawPenEventStop = 0,
	// Texture and canvas changes asked for by the mouse's thread.
	DrawPenEventJobs,
	DrawPenEventLiveStroke,
	DrawPenEventCommit,
	DrawPenEventRedraw,
	DrawPenEventErase,
};

class VTODrawPenMgr : public QObject, public OBSDrawPenControl {
	Q_OBJECT

public:
	static VTODrawPenMgr *instance();
	~VTODrawPenMgr() override;

	static constexpr uint32_t kPalette[12] = {0xFFD8F706, 0xFFF7A501, 0xFFFF5F3C, 0xFF6FD96F,
						  0xFF000000, 0xFFFFFFFF, 0xFF4D4DFF, 0xFF6513F6,
						  0xFFAC40FC, 0xFFF606DB, 0xFF3DF1FE, 0xFF25ADFC};
	static constexpr int kLineWidths[5] = {4, 8, 10, 14, 18};

	// Scene bookkeeping.
	void addScene(const QString &name);
	void removeScene(const QString &name);
	void renameScene(const QString &oldName, const QString &newName);
	void removeAllScenes();
	void clearAllScenes();
	void setScene(OBSScene scene);
	void signalRedraw() override;

	bool hasScene(const QString &name) const;
	// Null when the name has no drawing.
	std::shared_ptr<VTODrawPenWin> drawing(const QString &name) const;
	std::shared_ptr<VTODrawPenWin> currentDrawing() const;
	QStringList sceneNames() const;

	// Pointer input in canvas pixels.
	void mousePress(const vec2 &point) override;
	void mouseMove(const vec2 &point) override;
	void mouseRelease(const vec2 &point) override;
	static bool isInsideCanvas(const vec2 &point);
	bool isInsideCanvasPoint(const vec2 &point) const override { return isInsideCanvas(point); }
	bool isPressInside() const override { return pressInside; }

	void undo();
	void redo();
	void clear();
	void setVisible(bool visible);
	bool isVisible() const override;
	bool isUndoEmpty() const;
	bool isRedoEmpty() const;

	void setToolType(int tool);
	void setShapeType(int shape);
	void setColorIndex(int index);
	void setLineWidthIndex(int index);
	void setColor(uint32_t value);
	void setLineWidth(int width);
	void resetTools();
	int toolType() const { return tool; }
	int shapeType() const { return shape; }
	uint32_t color() const { return colorValue; }
	int colorIndex() const { return colorIdx; }
	int lineWidth() const { return width; }
	int lineWidthIndex() const { return widthIdx; }
	QPixmap cursorPixmap() const override { return QPixmap::fromImage(cursor); }
	bool smoothCursor() const override;
	void updateCursor();

	void setCanvasSize(int cx, int cy) override;
	void canvasSize(int *cx, int *cy) const;

	// For the drawing thread.
	std::vector<vec2> currentPoints() const;
	std::vector<VTODrawPenStroke> strokes() const;
	void eraseStroke(const std::string &id);
	bool takeSceneChanged() { return sceneChanged.exchange(false); }
	bool sceneChangedPending() const { return sceneChanged.load(); }
	VTODrawPenEvents &events() { return wakeups; }
	std::shared_ptr<VTODrawPenCore> core() const;

	// The scene the drawing shows on, and the preview's scale the cursor
	// follows: the main window's unless replaced (tests drive the pen
	// without one). The scene source may be called on the drawing thread.
	using SceneSource = std::function<OBSSceneAutoRelease()>;
	void setSceneSource(SceneSource source);
	OBSSceneAutoRelease currentScene() const;
	void setPreviewScaleSource(std::function<float()> source);

	// Stops the drawing thread; at shutdown.
	void release();

signals:
	void UndoDisabled(bool disabled);
	void RedoDisabled(bool disabled);

private:
	VTODrawPenMgr();
	float previewScale() const;
	// A move or release of a stroke that began on the canvas; the rubber erases instead.
	void continueStroke(const vec2 &point, void (VTODrawPenWin::*draw)(const vec2 &));

	bool pressInside = true;
	std::atomic<bool> sceneChanged{false};
	// Replaced whole; the drawing thread sees the old or the new one.
	std::atomic<std::shared_ptr<VTODrawPenWin>> current;
	mutable std::mutex drawingsMutex;
	std::map<QString, std::shared_ptr<VTODrawPenWin>> drawings;
	mutable std::mutex coreMutex;
	std::shared_ptr<VTODrawPenCore> drawCore;
	VTODrawPenEvents wakeups;
	// An image: the manager may live in a process without a screen.
	QImage cursor;

	std::atomic<int> canvasCx{0};
	std::atomic<int> canvasCy{0};
	std::atomic<uint32_t> colorValue{kPalette[0]};
	std::atomic<int> colorIdx{0};
	std::atomic<int> widthIdx{1};
	std::atomic<int> width{8};
	std::atomic<int> tool{0};
	std::atomic<int> shape{0};

	mutable std::mutex sourcesMutex;
	SceneSource sceneSource;
	std::function<float()> scaleSource;
};
