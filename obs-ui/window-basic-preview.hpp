#pragma once
// The editing preview of the main window: one for the main canvas and,
// while dual output is on, one for the vertical canvas. Selection, moving
// with snapping, the zoom state and the outline of selected and hovered
// items.

#include "qt-display.hpp"

#include <graphics/matrix4.h>
#include <obs.hpp>

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class OBSBasic;
class QKeyEvent;
class QMouseEvent;
class QTabletEvent;
class QWheelEvent;

// Handle flags: the numeric values are what the cursor choice computes with.
enum class ItemHandle : uint32_t {
	None = 0x0,
	TopLeft = 0x5,
	TopCenter = 0x4,
	TopRight = 0x6,
	CenterLeft = 0x1,
	CenterRight = 0x2,
	BottomLeft = 0x9,
	BottomCenter = 0x8,
	BottomRight = 0xA,
	Rotate = 0x10,
};

class OBSBasicPreview : public OBSQTDisplay {
	Q_OBJECT

public:
	explicit OBSBasicPreview(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
	~OBSBasicPreview() override;

	// The main window's horizontal editing preview, null while there is none.
	static OBSBasicPreview *Instance();
	static OBSBasicPreview *Get() { return Instance(); }

	// The window whose current scene and canvas geometry this preview edits.
	void SetMainWindow(OBSBasic *window);
	OBSBasic *MainWindow() const;

	// How items reaching outside the canvas are drawn.
	bool overflowHidden = false;
	bool overflowSelectionHidden = false;
	bool overflowAlwaysVisible = false;

	// Editing disabled; the saved flag is what the collection keeps.
	bool locked = false;
	bool savedLocked = false;
	bool isVerticalPreview = false;
	// A fixed zoom instead of fitting the widget.
	bool fixedScaling = false;
	int scalingLevel = 0;
	float scalingAmount = 1.0f;
	vec2 scrollingOffset = {};

	void SetScalingLevel(int level);
	// Scales the pan with the zoom.
	void SetScalingAmount(float amount);
	// Space held with a fixed zoom: the left button pans, the wheel zooms.
	bool scrollMode = false;
	vec2 scrollingFrom = {};
	bool tabletPressed = false;
	// The pen draws instead of editing: the horizontal preview in the main
	// window's drawing-pen mode.
	bool IsPenMode() const;
	// Tests drive the pen without a main window.
	void SetPenModeForTesting(std::optional<bool> on);
	void ClampScrollingOffsets();
	void ResetScrollingOffset();
	void ClearScrollingOffset() { ResetScrollingOffset(); }

	// The items the pointer is over (or inside the selection rectangle),
	// shared with the drawing: counted references, only under selectMutex,
	// so an item removed meanwhile lives until the list lets it go.
	std::mutex selectMutex;
	std::vector<OBSSceneItem> hoveredPreviewItems;
	std::vector<OBSSceneItem> selectedItems;

	// Replaces the hovered items (empty clears), under the mutex.
	void SetHoveredItems(std::vector<OBSSceneItem> items);
	std::vector<OBSSceneItem> HoveredItems();

	// Canvas units of a widget position.
	vec2 GetMouseEventPos(QMouseEvent *event);
	vec2 CanvasPos(QPointF widgetPos) const;
	OBSSceneItem GetItemAtPos(const vec2 &pos, bool selectBelow);
	bool SelectedAtPos(const vec2 &pos);
	void DoSelect(const vec2 &pos);
	void DoCtrlSelect(const vec2 &pos);
	void ProcessClick(const vec2 &pos);
	void BoxItems(const vec2 &startPos, const vec2 &pos);
	void MoveItems(const vec2 &pos);
	vec3 GetSnapOffset(const vec3 &tl, const vec3 &br);
	void SnapItemMovement(vec2 &offset);
	std::vector<OBSSceneItem> FindSelected();

	// Handles (window-basic-preview-handles.cpp). pos is in widget units
	// from the canvas origin; the drag steps take canvas units, already in
	// the group's space.
	void GetStretchHandleData(const vec2 &pos, bool ignoreGroup);
	void UpdateCursor(uint32_t &flags);
	void StretchItem(const vec2 &pos);
	void CropItem(const vec2 &pos);
	void RotateItem(const vec2 &pos);
	void ClampAspect(vec3 &tl, vec3 &br, vec2 &size, const vec2 &baseSize);
	void SnapStretchingToScreen(vec3 &tl, vec3 &br);
	vec3 CalculateStretchPos(const vec3 &tl, const vec3 &br);

	// Outline of the selected and hovered items of this canvas, their
	// handles, crop edges and the selection rectangle (graphics thread,
	// under the preview's projection and scale).
	void DrawSceneEditing();
	// The hatch over the parts of items outside the canvas: drawn before
	// the canvas, which covers it inside (graphics thread).
	void DrawOverflow();
	// The distances of a single selected item to the canvas edges, with
	// "NNpx" labels (graphics thread, under the preview's projection).
	void DrawSpacingHelpers();
	// A label's text ("" before it was first set) and how often the labels
	// were rewritten: a label changes only when its number does.
	QString SpacingLabelText(int index) const;
	uint64_t SpacingLabelUpdates() const { return spacerUpdates; }
	// The overlay's colours (0xAABBGGRR), read from the settings on the
	// main thread: the drawing never reads them itself.
	void UpdateOverlayColors();
	// Boxes drawn by DrawSceneEditing so far: a test waits on them.
	uint64_t HoverBoxesDrawn() const { return hoverBoxesDrawn; }
	uint64_t SelectionBoxesDrawn() const { return selectionBoxesDrawn; }

	// Reads the marks the drawing needs of the current scene's items on this
	// (the main) thread and hands them to the graphics thread at once.
	void PublishDrawMarks();

protected:
	void mousePressEvent(QMouseEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void keyPressEvent(QKeyEvent *event) override;
	void keyReleaseEvent(QKeyEvent *event) override;
	void wheelEvent(QWheelEvent *event) override;
	void tabletEvent(QTabletEvent *event) override;

private:
	OBSSceneAutoRelease CurrentScene() const;
	float Scale() const;
	vec2 Origin() const;
	void ResetPressState();
	// A press is over: only the item under the pointer stays hovered, and
	// the selection the press began with is forgotten.
	void EndPressAt(const vec2 &pos);
	// What the editing overlays draw over: nothing while the preview is locked.
	OBSSceneAutoRelease EditedScene() const;
	void UpdatePenCursor(const vec2 &pos);
	void ReleaseOverlayBuffers();
	void DrawEditedItem(obs_sceneitem_t *item, const std::vector<OBSSceneItem> &hovered, gs_eparam_t *colour);
	std::atomic<uint32_t> selectionColor{0xFF35FCEF};
	std::atomic<uint32_t> cropColor{0xFF00FF00};
	std::atomic<uint32_t> hoverColor{0xFFFF7F00};
	// Made on the graphics thread on first use.
	gs_vertbuffer_t *rectFill = nullptr;
	gs_vertbuffer_t *circleFill = nullptr;
	gs_texture_t *overflow = nullptr;
	OBSSource spacerLabel[4];
	int spacerPx[4] = {-1, -1, -1, -1};
	std::atomic<uint64_t> spacerUpdates{0};
	void RenderSpacingHelper(int index, vec3 start, vec3 end, const vec3 &viewport, float r, uint32_t cx,
				 uint32_t cy, gs_eparam_t *colour);
	bool overflowLoaded = false;
	float groupRot = 0.0f;
	std::optional<bool> penModeOverride;
	void RecordTransformUndo();
	void EndStretchGroupResize();

	QPointer<OBSBasic> main;
	vec2 startPos = {};
	vec2 mousePos = {};
	vec2 lastMoveOffset = {};
	bool mouseDown = false;
	bool mouseMoved = false;
	bool mouseOverItems = false;
	bool cropping = false;
	bool selectionBox = false;
	bool changed = false;
	OBSDataAutoRelease wrapper;

	// The handle under the cursor or being dragged.
	obs_sceneitem_crop startCrop = {};
	OBSSceneItem stretchGroup;
	OBSSceneItem stretchItem;
	ItemHandle stretchHandle = ItemHandle::None;
	float rotateAngle = 0.0f;
	vec2 rotatePoint = {};
	vec2 offsetPoint = {};
	vec2 stretchItemSize = {};
	matrix4 screenToItem = {};
	matrix4 itemToScreen = {};
	matrix4 invGroupTransform = {};
	std::atomic<uint64_t> hoverBoxesDrawn{0};
	std::atomic<uint64_t> selectionBoxesDrawn{0};

	// What the drawing needs of an item's private settings, which the main
	// thread rewrites: read there, never on the graphics thread. The id and
	// scene tell a new item at a freed one's address from the one read.
	struct DrawMark {
		int64_t id = 0;
		obs_scene_t *scene = nullptr;
		bool vertical = false;
		bool referencesScene = false;
	};
	using DrawMarks = std::unordered_map<obs_sceneitem_t *, DrawMark>;
	// Replaced whole, never changed: std::atomic_load and std::atomic_store.
	std::shared_ptr<const DrawMarks> drawMarks = std::make_shared<const DrawMarks>();
	// A publish is queued: the graphics thread met an item it has no mark of.
	std::atomic<bool> drawMarksRequested{false};
	void RequestDrawMarks();
	// The mark of an unlocked video item of this preview's canvas; null when
	// it is none, or when its mark is missing or stale (then one is asked for).
	const DrawMark *DrawableMark(const DrawMarks &marks, obs_sceneitem_t *item);
};
