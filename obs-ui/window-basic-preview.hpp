#pragma once
// The editing preview of the main window. Its editing behaviour comes with
// its own work; the form needs only a display it can place.

#include "qt-display.hpp"

#include <obs.hpp>

#include <mutex>
#include <vector>

class OBSBasicPreview : public OBSQTDisplay {
	Q_OBJECT

public:
	explicit OBSBasicPreview(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
	~OBSBasicPreview() override;

	// The main window's editing preview, null while there is none.
	static OBSBasicPreview *Instance();

	// How items reaching outside the canvas are drawn.
	bool overflowHidden = false;
	bool overflowSelectionHidden = false;
	bool overflowAlwaysVisible = false;

	// The items the pointer is over, shared with the drawing; only under
	// selectMutex.
	// TODO(OBSBasicPreview): the drawing of the hovered items' boxes
	std::mutex selectMutex;
	std::vector<OBSSceneItem> hoveredPreviewItems;

	// Replaces the hovered items (empty clears), under the mutex.
	void SetHoveredItems(std::vector<OBSSceneItem> items);
	std::vector<OBSSceneItem> HoveredItems();
};
