// The controller's live and record state of the interface.

#include "VTOBasic.h"

#include "VTOBasicStatusBar.h"
#include "VTOMainView.h"
#include "VTOPreviewTitle.h"
#include "log/log-wrappers.hpp"
#include "scene/VTOSceneListView.h"

namespace {

constexpr const char *k_module = "main/main-frame";

// Null while there is no frame; the callers below then skip the bar or answer 0.
VTOBasicStatusBar *status_bar(const VTOBasic *main)
{
	VTOMainView *frame = main->getMainView();
	return frame ? frame->bottomStatusBar() : nullptr;
}

} // namespace

// Marks the status bar, the preview title and the scene list as live. A repeated call does nothing
// until leaveLiveUiState has cleared the flag.
void VTOBasic::enterLiveUiState()
{
	if (liveUiState)
		return;
	liveUiState = true;
	if (VTOBasicStatusBar *bar = status_bar(this))
		bar->OnLiveStatus(true);
	if (VTOPreviewProgramTitle *title = previewProgramTitle())
		title->OnLiveStatus(true);
	if (VTOSceneListView *list = qobject_cast<VTOSceneListView *>(SceneList()))
		list->setLiveState(true);
}

// Has no early return, unlike entering: a call without a live state before it still puts the bar,
// the title and the list back to not live.
void VTOBasic::leaveLiveUiState()
{
	liveUiState = false;
	if (VTOBasicStatusBar *bar = status_bar(this))
		bar->OnLiveStatus(false);
	if (VTOPreviewProgramTitle *title = previewProgramTitle())
		title->OnLiveStatus(false);
	if (VTOSceneListView *list = qobject_cast<VTOSceneListView *>(SceneList()))
		list->setLiveState(false);
}

// Recording keeps no flag here, so repeated calls reach the widgets each time. It is independent
// of the live state: leaving one does not end the other.
void VTOBasic::enterRecordUiState()
{
	if (VTOBasicStatusBar *bar = status_bar(this))
		bar->OnRecordStatus(true);
	if (VTOPreviewProgramTitle *title = previewProgramTitle())
		title->OnRecordStatus(true);
	if (VTOSceneListView *list = qobject_cast<VTOSceneListView *>(SceneList()))
		list->setRecordState(true);
}

void VTOBasic::leaveRecordUiState()
{
	if (VTOBasicStatusBar *bar = status_bar(this))
		bar->OnRecordStatus(false);
	if (VTOPreviewProgramTitle *title = previewProgramTitle())
		title->OnRecordStatus(false);
	if (VTOSceneListView *list = qobject_cast<VTOSceneListView *>(SceneList()))
		list->setRecordState(false);
}

// The status bar holds the time; without a bar the answer is 0, so callers cannot take 0 for a
// real start.
qint64 VTOBasic::getStartTimeStamp() const
{
	VTOBasicStatusBar *bar = status_bar(this);
	return bar ? bar->liveStartTime() : 0;
}

// As with the start time, 0 also stands for a missing bar.
int VTOBasic::getRecordSeconds() const
{
	VTOBasicStatusBar *bar = status_bar(this);
	return bar ? bar->recordSeconds() : 0;
}

// May be null, so the result is tested before each use in the live, record and title methods.
VTOPreviewProgramTitle *VTOBasic::previewProgramTitle() const
{
	return programTitle.data();
}

void VTOBasic::previewTitleStudioModeChanged(bool studioMode)
{
	if (VTOPreviewProgramTitle *title = previewProgramTitle()) {
		// The mode is set first, so that the resize already works with the new one.
		title->setStudioMode(studioMode);
		title->CustomResize();
	}
}

void VTOBasic::previewTitleSceneNamesVisible(bool visible)
{
	if (VTOPreviewProgramTitle *title = previewProgramTitle())
		title->setSceneNamesVisible(visible);
}

void VTOBasic::previewTitleLiveSceneChanged(const QString &name)
{
	if (VTOPreviewProgramTitle *title = previewProgramTitle())
		title->setLiveSceneName(name);
}

void VTOBasic::previewTitleApplyButtonsEnabled(bool enable)
{
	if (VTOPreviewProgramTitle *title = previewProgramTitle())
		title->setApplyButtonsEnabled(enable);
}
