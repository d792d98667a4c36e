// Dual output's share of the controller: the switch and its set-up.

#include "VTOBasic.h"

#include "VTOPreviewTitle.h"
#include "frontend-api/RUZOriravAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "qt-display.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"
#include "ui_OBSBasic.h"
#include "window-basic-preview.hpp"

#include <host-api/frontend-events.h>
#include <libobs-vto/vertical-canvas.h>
#include <util/config-file.h>

namespace {

// The name of an output that holds the video, empty when none does.
QString active_output_name()
{
	QString name;
	obs_enum_outputs(
		[](void *param, obs_output_t *output) {
			if (!obs_output_active(output))
				return true;
			*static_cast<QString *>(param) = QString::fromUtf8(obs_output_get_name(output));
			return false;
		},
		&name);
	return name;
}

} // namespace

void VTOBasic::createStudioModeTitle()
{
	if (programTitle)
		return;
	config_t *global = App() ? App()->GlobalConfig() : nullptr;
	const bool portrait = global && config_get_bool(global, "BasicWindow", "StudioPortraitLayout");
	auto *title = new VTOPreviewProgramTitle(portrait, ui->previewContainer);
	title->setAllVisible(false);
	connect(title->landscapeApplyButton(), &QPushButton::clicked, this, &OBSBasic::TransitionClicked);
	connect(title->portraitApplyButton(), &QPushButton::clicked, this, &OBSBasic::TransitionClicked);
	programTitle = title;
}

void VTOBasic::UpdateStudioPortraitLayoutUI(bool studioMode, bool studioPortraitLayout)
{
	if (!studioMode) {
		if (programTitle)
			programTitle->setAllVisible(false);
		return;
	}
	createStudioModeTitle();
	VTOPreviewProgramTitle *title = programTitle.data();
	title->setPortraitLayout(studioPortraitLayout);
	OBSQTDisplay *program = ProgramDisplay();
	if (studioPortraitLayout) {
		ui->verticalLayout_3->insertWidget(0, title->portraitEditLabel());
		ui->verticalLayout_3->addWidget(title->portraitLiveLabel());
		if (program)
			ui->verticalLayout_3->addWidget(program, 1);
	} else {
		ui->verticalLayout_3->insertWidget(0, title->landscapeFrame());
		if (program)
			ui->perviewLayoutHrz->addWidget(program, 1);
	}
	if (program)
		program->show();
	OBSSceneAutoRelease current = GetCurrentScene();
	title->setEditSceneName(current ? QString::fromUtf8(obs_source_get_name(obs_scene_get_source(current)))
					: QString());
	OBSSource live = GetProgramSource();
	title->setLiveSceneName(live ? QString::fromUtf8(obs_source_get_name(live)) : QString());
}

void VTOBasic::refreshDualOutputPairing()
{
	VTOSceneitemMapManager *pairs = VTOSceneitemMapManager::instance();
	pairs->updateMappedScenes();
	pairs->refreshCurrentSceneMapping();
}

bool VTOBasic::setDualOutputEnabled(bool enable)
{
	static bool switching = false;
	if (obs_video_active()) {
		alert_warning(this, lookup_text("DualOutput.Title"),
			      lookup_text("DualOutput.3rd.Plugin.In.Using").arg(active_output_name()));
		return false;
	}
	if (vto_is_dual_output_on() == enable)
		return true;
	if (switching) {
		log_info(false, "main/dual-output", __FILE__, __LINE__,
			 "The app is switching between dual output. Please try again later.");
		return false;
	}
	switching = true;
	VTOSceneitemMapManager::instance()->registerFrontendEvents();
	const uint32_t cx = static_cast<uint32_t>(config_get_uint(ProfileConfig(), "Video", "BaseCXV"));
	const uint32_t cy = static_cast<uint32_t>(config_get_uint(ProfileConfig(), "Video", "BaseCYV"));
	if (!vto_set_dual_output_on(enable, cx, cy)) {
		switching = false;
		log_warn(false, "main/dual-output", __FILE__, __LINE__, "Dual output could not be switched %s",
			 enable ? "on" : "off");
		return false;
	}
	if (RUZOriravAPI *host = getApi())
		host->dispatchHostEvent(enable ? VTO_FRONTEND_EVENT_DUAL_OUTPUT_ON : VTO_FRONTEND_EVENT_DUAL_OUTPUT_OFF,
					{});
	// TODO(VTOBasic dual output): the side bar's "showMode" and the window's arrangement for two canvases
	ResetVideo();
	ResetOutputs();
	switching = false;
	emit sigOpenDualOutput(enable);
	return true;
}

void VTOBasic::showHorizontalDisplay(bool visible)
{
	if (OBSBasicPreview *preview = OBSBasicPreview::Instance())
		preview->setVisible(visible);
	// TODO(VTODualOutputTitle): showHorizontalDisplay on the dual-output title
}

void VTOBasic::showVerticalDisplay(bool visible)
{
	if (visible)
		CreateVerticalDisplay();
	if (OBSBasicPreview *preview = VerticalDisplay())
		preview->setVisible(visible);
	verticalPreviewEnabled = visible;
	// TODO(VTODualOutputTitle): showVerticalDisplay on the dual-output title
}
