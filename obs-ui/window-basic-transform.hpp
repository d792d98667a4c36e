#pragma once
// The transform dialog of one scene item, and the item reset the dialog's
// Reset button and the dual-output group rule share.

#include <obs.hpp>

#include <QDialog>

class OBSBasic;
class QPushButton;

// Holds its own reference to the item, so the item outlives a removal from
// its scene while the dialog is open.
// TODO(OBSBasicTransform): the position, rotation, size, alignment, bounds and crop fields
class OBSBasicTransform : public QDialog {
	Q_OBJECT

public:
	OBSBasicTransform(obs_sceneitem_t *item, OBSBasic *parent);

	OBSSceneItem Item() const { return item; }
	QPushButton *ResetButton() const { return resetButton; }

private slots:
	void on_resetButton_clicked();

private:
	OBSSceneItem item;
	OBSBasic *main;
	QPushButton *resetButton = nullptr;
};

// Rotation 0, alignment top-left, no bounds, no crop. With `keep` the place
// and scale stay; otherwise the item goes to the origin at scale 1, a
// chat-template item to the canvas centre at scale 1.
void reset_item_transform(const char *id, obs_source_t *source, obs_sceneitem_t *item, bool keep);
