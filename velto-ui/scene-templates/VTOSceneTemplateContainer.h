#pragma once
// The scene-template window of the side bar.

#include "common/VTOSideBarDialogView.h"

// TODO(VTOSceneTemplateContainer): the template list, its previews and installing one; an empty window until then.
class VTOSceneTemplateContainer : public VTOSideBarDialogView {
	Q_OBJECT

public:
	explicit VTOSceneTemplateContainer(DialogInfo info, QWidget *parent = nullptr);
};
