#pragma once
// The editing preview of the main window. Its editing behaviour comes with
// its own work; the form needs only a display it can place.

#include "qt-display.hpp"

class OBSBasicPreview : public OBSQTDisplay {
	Q_OBJECT

public:
	explicit OBSBasicPreview(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
	~OBSBasicPreview() override;

	// How items reaching outside the canvas are drawn.
	bool overflowHidden = false;
	bool overflowSelectionHidden = false;
	bool overflowAlwaysVisible = false;
};
