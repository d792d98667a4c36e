// The controller's live and record state of the interface.

#include "VTOBasic.h"

#include "VTOBasicStatusBar.h"
#include "VTOMainView.h"
#include "log/log-wrappers.hpp"
#include "scene/VTOSceneListView.h"

namespace {

constexpr const char *k_module = "main/main-frame";

VTOBasicStatusBar *status_bar(const VTOBasic *main)
{
	VTOMainView *frame = main->getMainView();
	return frame ? frame->bottomStatusBar() : nullptr;
}

} // namespace

// The preview title takes the live and record badges once it exists.

void VTOBasic::enterLiveUiState()
{
	if (liveUiState)
		return;
	liveUiState = true;
	if (VTOBasicStatusBar *bar = status_bar(this))
		bar->setLiveState(true);
	if (VTOSceneListView *list = SceneList())
		list->setLiveState(true);
}

void VTOBasic::leaveLiveUiState()
{
	liveUiState = false;
	if (VTOBasicStatusBar *bar = status_bar(this))
		bar->setLiveState(false);
	if (VTOSceneListView *list = SceneList())
		list->setLiveState(false);
}

void VTOBasic::enterRecordUiState()
{
	if (VTOBasicStatusBar *bar = status_bar(this))
		bar->setRecordState(true);
	if (VTOSceneListView *list = SceneList())
		list->setRecordState(true);
}

void VTOBasic::leaveRecordUiState()
{
	if (VTOBasicStatusBar *bar = status_bar(this))
		bar->setRecordState(false);
	if (VTOSceneListView *list = SceneList())
		list->setRecordState(false);
}

// TODO(VTOPreviewProgramTitle): its live and record timers, which these read.
qint64 VTOBasic::getStartTimeStamp() const
{
	return 0;
}

int VTOBasic::getRecordSeconds() const
{
	return 0;
}
