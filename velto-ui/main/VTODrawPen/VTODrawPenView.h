#pragma once
// The draw-pen toolbar above the previews; drawing is on while it shows.

#include <obs.hpp>

#include <QFrame>

// TODO(VTODrawPenView): the tools, colours and the drawing surface over the preview; an empty bar until then.
class VTODrawPenView : public QFrame {
	Q_OBJECT

public:
	explicit VTODrawPenView(QWidget *parent = nullptr);

	// A tool is chosen and the pen draws.
	bool isDrawPenActive() const;
	// The strokes of the scene now shown.
	void refreshForScene(OBSScene scene, bool loading);

protected:
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;
};
