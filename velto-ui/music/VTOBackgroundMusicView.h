#pragma once
// The background-music window of the side bar.

#include "common/VTOSideBarDialogView.h"

#include <obs.h>

// TODO(VTOBackgroundMusicView): the play list, its controls and the music sources; an empty window until then.
class VTOBackgroundMusicView : public VTOSideBarDialogView {
	Q_OBJECT

public:
	explicit VTOBackgroundMusicView(QWidget *parent = nullptr);

	void OnMediaStateChanged(const QString &sourceName, obs_media_state state);
	void OnLoopStateChanged(const QString &sourceName);
	void OnModeStateChanged(const QString &sourceName);
};
