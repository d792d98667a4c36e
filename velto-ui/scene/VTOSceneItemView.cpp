#include "VTOSceneItemView.h"

#include "VTOSceneDisplay.h"

VTOSceneItemView::VTOSceneItemView(const QString &name_, OBSScene scene_, DisplayMethod method, QWidget *parent)
	: QFrame(parent), scene(scene_), name(name_)
{
	display = new VTOSceneDisplay(this);
	display->SetScene(scene);
	SetSceneDisplayMethod(method);
}

VTOSceneItemView::~VTOSceneItemView() = default;

QString VTOSceneItemView::getName() const
{
	return name;
}

OBSScene VTOSceneItemView::getScene() const
{
	return scene;
}

bool VTOSceneItemView::GetCurrentFlag() const
{
	return currentFlag;
}

void VTOSceneItemView::SetCurrentFlag(bool state)
{
	if (state == currentFlag)
		return;
	currentFlag = state;
	display->SetCurrentFlag(state);
	emit CurrentItemChanged(state);
}

void VTOSceneItemView::SetName(const QString &newName)
{
	name = newName;
}

void VTOSceneItemView::SetSceneDisplayMethod(DisplayMethod method)
{
	displayMethod = method;
	display->SetDisplayMethod(method);
}

void VTOSceneItemView::RefreshSceneBadge() {}

void VTOSceneItemView::RefreshSceneThumbnail() {}

void VTOSceneItemView::SetRenderFlag(bool render)
{
	display->SetRenderFlag(render);
}

void VTOSceneItemView::CreateDisplay()
{
	display->MakeDisplay();
}

void VTOSceneItemView::RefreshDisplay()
{
	display->update();
}

void VTOSceneItemView::SetDevicePixelRatio(float ratio)
{
	display->SetDevicePixelRatio(ratio);
}

void VTOSceneItemView::SetData(OBSScene scene_, const SceneSignalList &connections_)
{
	dataScene = scene_;
	connections = connections_;
}

void VTOSceneItemView::OnRenameOperation() {}

void VTOSceneItemView::OnCurrentItemChanged(bool) {}
