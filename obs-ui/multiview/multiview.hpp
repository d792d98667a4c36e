#pragma once
// The picture behind a multiview projector: preview and program as two big
// cells (except in the scenes-only layouts) and the collection's scenes as
// small cells framed by whether they are on program or in preview.

#include <obs.hpp>

#include <QSize>

#include <cstdint>
#include <vector>

class OBSBasic;

enum class MultiviewLayout : uint8_t {
	HorizontalTop = 0,
	HorizontalBottom = 1,
	VerticalLeft = 2,
	VerticalRight = 3,
	HorizontalExtendedTop = 4,
	Horizontal18SceneTop = 5,
	Scenes4 = 6,
	Scenes9 = 7,
	Scenes16 = 8,
	Scenes25 = 9,
};

// A new reference to a private label source showing `name`.
OBSSourceAutoRelease create_multiview_label(const char *name, uint64_t height);
// Where a label starts inside a cell, so that one wider than the cell
// overhangs both sides equally.
int multiview_label_offset(MultiviewLayout layout, obs_source_t *label, uint32_t cellWidth);

class Multiview {
public:
	// The main window whose preview, program and studio mode frame the
	// cells; null means the application's.
	explicit Multiview(OBSBasic *main = nullptr);
	~Multiview();
	Multiview(const Multiview &) = delete;
	Multiview &operator=(const Multiview &) = delete;

	// UI thread, never during a draw.
	void Refresh(MultiviewLayout layout, bool drawNames, bool drawSafeAreas);
	// Graphics thread, inside the display's draw callback, after a Refresh.
	void Draw(uint32_t width, uint32_t height);
	// The scene under a point of the active top-level window, or null.
	OBSSource SourceAtPosition(int x, int y);
	// The same for a projector window of the given size.
	OBSSource SourceAtPosition(int x, int y, QSize window);

	size_t SceneCount() const { return size_t(sceneCount); }

private:
	OBSBasic *mainWindow() const;
	void cellOrigin(size_t i);
	void drawLabel(obs_source_t *label, float x, float y);
	void drawBig(bool preview, obs_source_t *previewSource, bool studio, float x0, float y0, float f);

	OBSBasic *main = nullptr;
	bool drawNames = false;
	bool drawSafeAreas = false;
	MultiviewLayout layout = MultiviewLayout::HorizontalTop;
	uint64_t maxCells = 0;
	uint64_t sceneCount = 0;

	gs_vertbuffer_t *actionSafeFrame = nullptr;
	gs_vertbuffer_t *graphicsSafeFrame = nullptr;
	gs_vertbuffer_t *fourByThreeFrame = nullptr;
	gs_vertbuffer_t *leftCentreMark = nullptr;
	gs_vertbuffer_t *topCentreMark = nullptr;
	gs_vertbuffer_t *rightCentreMark = nullptr;

	std::vector<OBSWeakSource> scenes;
	std::vector<OBSSource> labels;

	float border = 6.0f;
	float labelShift = 0.0f;
	float doubleBorder = 12.0f;
	float bigCellWidth = 0.0f, bigCellHeight = 0.0f;
	float cellX = 0.0f, cellY = 0.0f;
	float labelX = 0.0f, labelY = 0.0f;
	float sceneCellWidth = 0.0f, sceneCellHeight = 0.0f;
	float bigInnerWidth = 0.0f, bigInnerHeight = 0.0f;
	float innerX = 0.0f, innerY = 0.0f;
	float sceneInnerWidth = 0.0f, sceneInnerHeight = 0.0f;
	float bigScaleX = 0.0f, bigScaleY = 0.0f;
	float sceneScaleX = 0.0f, sceneScaleY = 0.0f;
	float canvasWidth = 0.0f, canvasHeight = 0.0f, canvasAspect = 0.0f;
};
