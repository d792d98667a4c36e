#pragma once
// What the live-information dialogs share. So far only the link to the
// resolution guide, which the RTMP channel editor shows as well.

#include <QFrame>

#include <functional>

// TODO(VTOLiveInfoBase): the live-information dialog base of the services.
class VTOLiveInfoBase {
public:
	// A frame "ResolutionFrame" holding the link "ToResolutionBtn"; a click
	// runs the parent's showResolutionGuide. The frame belongs to parent.
	template<class Parent> static QFrame *createResolutionButtonsFrame(Parent *parent, bool isCloudService)
	{
		return createResolutionButtonsFrame(parent, isCloudService,
						    [parent] { parent->showResolutionGuide(); });
	}

	static QFrame *createResolutionButtonsFrame(QWidget *parent, bool isCloudService,
						    std::function<void()> onClicked);
};
