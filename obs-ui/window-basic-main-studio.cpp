// Studio mode: the preview edits the current scene while the program display
// shows what the outputs send.

#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "qt-display.hpp"
#include "scene-list.hpp"
#include "ui_OBSBasic.h"
#include "window-main-frame.hpp"

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOStyle.h>

#include <QLayout>

namespace {

constexpr const char *k_module = "main/scene";
constexpr const char *k_rule = "------------------------------------------------";

// Without a global config the answer is false, so both view settings read here count as off.
bool global_bool(const char *name)
{
	config_t *global = global_config();
	return global && config_get_bool(global, "BasicWindow", name);
}

} // namespace

void OBSBasic::TogglePreviewProgramMode()
{
	SetPreviewProgramMode(!IsPreviewProgramMode());
}

void OBSBasic::EnablePreviewProgram()
{
	SetPreviewProgramMode(true);
}

void OBSBasic::DisablePreviewProgram()
{
	SetPreviewProgramMode(false);
}

void OBSBasic::SetPreviewProgramMode(bool enabled)
{
	// adjustStudioModeLayout shifts a margin by a relative amount, so a repeated request has to
	// end here or the layout would drift.
	if (enabled == IsPreviewProgramMode())
		return;
	OBSMainFrame *frame = mainFrameApi();
	// Both canvases and the transition belong to the engine: before it runs
	// (or after it stopped) the switch has nothing to show.
	if (!obs_initialized()) {
		log_warn(false, "main/main-frame", __FILE__, __LINE__,
			 "Studio mode stays %s: the engine is not running", IsPreviewProgramMode() ? "on" : "off");
		// The mode did not change, so the button is set back to the mode still in force.
		if (frame)
			frame->setStudioModeChecked(IsPreviewProgramMode());
		return;
	}
	// Dual output blocks only the way in; switching studio mode off passes this test.
	if (enabled && vto_is_dual_output_on()) {
		if (frame) {
			frame->setStudioModeChecked(false);
			frame->showStudioModeTips(lookup_text("DualOutput.StudioModeDisabled"));
		}
		return;
	}
	// An accepted switch sends an empty text, in place of the tip a refused one may have left.
	if (frame)
		frame->showStudioModeTips(QString());
	// Has to run before the flags flip: InterruptPrevTransiton does nothing once studio mode is
	// on.
	if (enabled)
		InterruptPrevTransiton();

	// The flags flip before the scene work below, because SetCurrentScene and TransitionToScene
	// choose their path by the mode.
	ApplyStudioModeState(enabled);
	emit PreviewProgramModeChanged(enabled);

	if (enabled) {
		// A preview that was turned off is shown while studio mode lasts. previewEnabled is not
		// written here, so the way out can read it and hide the display again.
		if (!previewEnabled)
			EnablePreviewDisplay(true);
		BuildProgramDisplay();

		OBSSceneAutoRelease current = GetCurrentScene();
		obs_source_t *currentSource = current ? obs_scene_get_source(current) : nullptr;
		OBSSceneAutoRelease duplicate;
		obs_source_t *shown = currentSource;
		// With duplication the program gets a private copy of the scene, so moving items in the
		// preview does not reach the outputs. PRIVATE_COPY also copies the sources, while
		// PRIVATE_REFS shares them with the original.
		if (current && sceneDuplicationMode) {
			duplicate = obs_scene_duplicate(current, obs_source_get_name(currentSource),
							editPropertiesMode ? OBS_SCENE_DUP_PRIVATE_COPY
									   : OBS_SCENE_DUP_PRIVATE_REFS);
			shown = obs_scene_get_source(duplicate);
		}
		// The transition takes its own reference, so the duplicate outlives the auto-release at
		// the end of this block.
		if (OBSSourceAutoRelease transition = obs_get_output_source(0))
			obs_transition_set(transition, shown);
		// The preview counts as one more place showing the scene; the matching decrement is made
		// when the mode ends. Both weak references name the original scene, even when the outputs
		// show a duplicate.
		if (currentSource) {
			obs_source_inc_showing(currentSource);
			OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(currentSource);
			previewScene = weak.Get();
			programScene = weak.Get();
		}
		OnEvent(OBS_FRONTEND_EVENT_STUDIO_MODE_ENABLED);
		log_info(false, k_module, __FILE__, __LINE__, "Switched to Preview/Program mode");
		log_info(false, k_module, __FILE__, __LINE__, "%s", k_rule);
	} else {
		OBSSourceAutoRelease program = programScene.source();
		OBSSource keep = program.Get();
		// What is live stays live: the program scene becomes the current one. If it no longer
		// exists, the scene in the preview takes over.
		if (keep)
			SetCurrentScene(keep, true);
		else if (OBSSceneAutoRelease current = GetCurrentScene())
			keep = obs_scene_get_source(current);
		// SetCurrentScene may put its switch off to the next event turn. This forced call sets the
		// transition now, and also replaces a duplicate by the original scene.
		if (keep)
			TransitionToScene(keep, true);

		delete programDisplay.data();

		// Gives back the showing count that previewScene holds, taken on entry or moved along by
		// later scene switches.
		if (previewScene) {
			if (OBSSourceAutoRelease preview = obs_weak_source_get_source(previewScene))
				obs_source_dec_showing(preview);
			previewScene = nullptr;
		}
		programScene = nullptr;
		// A fade to black still waiting for its return must not carry over into the next studio
		// session.
		fadeToBlackReturnScene = nullptr;

		if (!previewEnabled)
			EnablePreviewDisplay(false);
		OnEvent(OBS_FRONTEND_EVENT_STUDIO_MODE_DISABLED);
		log_info(false, k_module, __FILE__, __LINE__, "Switched to regular Preview mode");
		log_info(false, k_module, __FILE__, __LINE__, "%s", k_rule);
	}

	// Comes after BuildProgramDisplay, since the layout step can only place a display that exists.
	ApplyStudioPortraitLayout();
	UpdateTitleBar();
	// Written at once: a crash later must not bring the old mode back.
	if (config_t *global = global_config()) {
		config_set_bool(global, "BasicWindow", "PreviewProgramMode", IsPreviewProgramMode());
		config_save_safe(global, "tmp", nullptr);
	}
}

void OBSBasic::ApplyStudioModeState(bool enabled)
{
	if (OBSMainFrame *frame = mainFrameApi())
		frame->setStudioModeChecked(enabled);
	if (ui && ui->actionStudioMode) {
		ui->actionStudioMode->setText(lookup_text(enabled ? "Basic.MainMenu.View.StudioModeOff"
								  : "Basic.MainMenu.View.StudioModeOn"));
		ui->actionStudioMode->setChecked(enabled);
	}
	studioModeOn.exchange(enabled);
	previewProgramMode = enabled;
	adjustStudioModeLayout(enabled);
	if (ui && ui->previewContainer)
		vto_flush_style(ui->previewContainer, "studio_mode",
				enabled ? QStringLiteral("on") : QStringLiteral("off"));
}

void OBSBasic::adjustStudioModeLayout(bool studioMode)
{
	if (!ui)
		return;
	if (QLayout *layout = ui->horizontalLayout_2) {
		QMargins margins = layout->contentsMargins();
		// Relative change: a top margin of 16 becomes 6 on entry and 16 again on leaving. This
		// works as long as on and off calls alternate.
		margins.setTop(margins.top() + (studioMode ? -10 : 10));
		layout->setContentsMargins(margins);
	}
	if (OBSSceneList *list = SceneList())
		list->programSceneChanged();
	previewTitleStudioModeChanged(studioMode);
	if (ui->previewTitle)
		ui->previewTitle->hide();
}

void OBSBasic::ApplyStudioPortraitLayout()
{
	const bool studio = IsPreviewProgramMode();
	UpdateStudioPortraitLayoutUI(studio, global_bool("StudioPortraitLayout"));
	ApplyStudioModeLabels();
}

void OBSBasic::UpdateStudioPortraitLayoutUI(bool studioMode, bool)
{
	// Outside studio mode, or before the program display is built, there is nothing to place.
	if (studioMode && programDisplay && ui && ui->perviewLayoutHrz) {
		ui->perviewLayoutHrz->addWidget(programDisplay, 1);
		programDisplay->show();
	}
}

void OBSBasic::ApplyStudioModeLabels()
{
	const bool visible = IsPreviewProgramMode() && global_bool("StudioModeLabels");
	previewTitleSceneNamesVisible(visible);
}
