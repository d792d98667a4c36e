#pragma once
// The camera's virtual-background window: the picker in camera mode, one
// window a process, raised when asked for again. What the camera does with
// a choice is its filter's business, which listens to the picker.

#include <libwidgetkit/VTODialogView.h>

class VTOMotionImageListView;

class VTOVirtualBackgroundView : public VTODialogView {
	Q_OBJECT

public:
	// Shows the window, made on first use (a child of the main frame when
	// there is one); it goes when closed.
	static VTOVirtualBackgroundView *showView();
	static VTOVirtualBackgroundView *existing();

	VTOMotionImageListView *picker() const { return m_picker; }

private:
	explicit VTOVirtualBackgroundView(QWidget *parent);

	VTOMotionImageListView *m_picker = nullptr;
};
