#pragma once
// The cloud-B2B browser-settings window of the side bar.

#include "common/VTOSideBarDialogView.h"

// TODO(VTOZRB2bBrowserSettings): the service's browser docks, their names and addresses; an empty window until then.
class VTOZRB2bBrowserSettings : public VTOSideBarDialogView {
	Q_OBJECT

public:
	explicit VTOZRB2bBrowserSettings(QWidget *parent = nullptr);
};
