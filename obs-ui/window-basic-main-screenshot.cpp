// The main window's screenshots: of the output, the program, the current
// scene and the selected source, one at a time.

#include "window-basic-main.hpp"

#include "screenshot-obj.hpp"

#include "log/log-wrappers.hpp"
#include "scene-item-pairs.hpp"

namespace {

constexpr const char *k_module = "main/screenshot";

} // namespace

// A request made while screenshotData is set is refused, not queued. The object is stored before
// Begin, so a second request arriving during Begin is refused too, and its fields are filled first
// because Begin starts the work.
void OBSBasic::Screenshot(OBSSource source, bool isVerticalPreview)
{
	if (screenshotData) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "Cannot take new screenshot, screenshot currently in progress");
		return;
	}
	auto *shot = new ScreenshotObj(source);
	shot->vertical = isVerticalPreview;
	shot->mainWindow = this;
	screenshotData = shot;
	shot->Begin(true);
}

void OBSBasic::ScreenshotProgram()
{
	Screenshot(GetProgramSource());
}

void OBSBasic::ScreenshotScene()
{
	const bool vertical = getIsVerticalPreviewFromAction();
	// Keeps the scene referenced until Screenshot has been given its source; without a current
	// scene nothing is taken.
	OBSSceneAutoRelease current = GetCurrentScene();
	if (current)
		Screenshot(OBSSource(obs_scene_get_source(current)), vertical);
}

void OBSBasic::ScreenshotSelectedSource()
{
	OBSSceneItem item = GetCurrentSceneItem();
	// In the vertical preview the selected item is swapped for its mapped partner. That lookup may
	// find none, so the null test comes after it.
	if (item && getIsVerticalPreviewFromAction())
		item = SceneItemPairs::instance()->getSelectedMappedSceneItem(item);
	if (!item) {
		log_info(false, k_module, __FILE__, __LINE__, "Could not take a source screenshot: no source selected");
		return;
	}
	Screenshot(OBSSource(obs_sceneitem_get_source(item)));
}
