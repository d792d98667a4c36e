#include "VTOSceneDisplay.h"

VTOSceneDisplay::VTOSceneDisplay(QWidget *parent) : OBSQTDisplay(parent) {}

VTOSceneDisplay::~VTOSceneDisplay() = default;

void VTOSceneDisplay::SetScene(OBSScene newScene)
{
	std::lock_guard lock(mutex);
	scene = newScene;
}

void VTOSceneDisplay::SetDisplayMethod(int method)
{
	std::lock_guard lock(mutex);
	displayMethod = method;
}

void VTOSceneDisplay::SetRenderFlag(bool render)
{
	std::lock_guard lock(mutex);
	renderFlag = render;
}

bool VTOSceneDisplay::GetRenderFlag()
{
	std::lock_guard lock(mutex);
	return renderFlag;
}

void VTOSceneDisplay::SetRefreshFlag(bool refresh)
{
	std::lock_guard lock(mutex);
	refreshFlag = refresh;
}

void VTOSceneDisplay::SetCurrentFlag(bool current)
{
	std::lock_guard lock(mutex);
	currentFlag = current;
}

void VTOSceneDisplay::SetBadgeType(int type)
{
	std::lock_guard lock(mutex);
	badgeType = type;
}

void VTOSceneDisplay::SetCaptureRequest(bool request)
{
	std::lock_guard lock(mutex);
	captureRequest = request;
}

void VTOSceneDisplay::SetDevicePixelRatio(float ratio)
{
	devicePixelRatio = ratio;
}

void VTOSceneDisplay::AddDrawCallback() {}

void VTOSceneDisplay::RemoveDrawCallback() {}

void VTOSceneDisplay::SyncDisplaySize() {}

QSize VTOSceneDisplay::DevicePixelSize() const
{
	const int side = int(112 * devicePixelRatio.load());
	return {side, side};
}

void VTOSceneDisplay::OnDisplayCreated()
{
	AddDrawCallback();
}

void VTOSceneDisplay::CaptureImageFinished(QImage image)
{
	emit CaptureImageFinishedSignal(image);
}
