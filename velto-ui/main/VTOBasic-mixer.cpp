// The mixer dock's title actions and the mixer's arrangement.

#include "VTOBasic.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "ui_OBSBasic.h"
#include "window-dock.hpp"

#include <libwidgetkit/VTODockTitle.h>

#include <QAction>
#include <QDockWidget>

namespace {

constexpr const char *k_module = "main/main-frame";

bool vertical_mixer()
{
	return App() && config_get_bool(App()->GlobalConfig(), "BasicWindow", "VerticalVolControl");
}

QString layout_action_text()
{
	// The action names the arrangement it switches to.
	return lookup_text(vertical_mixer() ? "Basic.MainMenu.Mixer.Horizontal" : "Basic.MainMenu.Mixer.Vertical");
}

} // namespace

void VTOBasic::setupMixerDockActions()
{
	auto *master = new QAction(ui->hMixerScrollArea);
	master->setObjectName(QStringLiteral("audioMasterControl"));
	connect(master, &QAction::triggered, this, &VTOBasic::OnActionAudioMasterControlTriggered);
	// TODO(VTOAudioControl): "muteAllAudio" and the tool tip from whether all audio is muted
	master->setProperty("muteAllAudio", false);
	master->setToolTip(lookup_text("Basic.Main.MuteAllAudio"));

	auto *advanced = new QAction(lookup_text("Basic.MainMenu.Edit.AdvAudio"), ui->hMixerScrollArea);
	advanced->setObjectName(QStringLiteral("audioAdvanced"));
	connect(advanced, &QAction::triggered, this, &VTOBasic::OnActionAdvAudioPropertiesTriggered,
		Qt::DirectConnection);

	mixerDetachAction = new QAction(ui->hMixerScrollArea);
	mixerDetachAction->setObjectName(QStringLiteral("detachBtn"));
	connect(mixerDetachAction, &QAction::triggered, this, &VTOBasic::OnMixerDockSeperateBtnClicked);
	connect(ui->mixerDock, &QDockWidget::topLevelChanged, this, &VTOBasic::OnMixerDockLocationChanged);
	OnMixerDockLocationChanged();

	mixerLayoutAction = new QAction(layout_action_text(), ui->hMixerScrollArea);
	connect(mixerLayoutAction, &QAction::triggered, this, &VTOBasic::OnMixerLayoutTriggerd);
	if (auto *title = ui->mixerDock->titleWidget()) {
		title->setButtonActions({master, advanced});
		title->setAdvButtonActions({mixerDetachAction.data(), mixerLayoutAction.data()});
	}
}

void VTOBasic::OnActionAudioMasterControlTriggered() const
{
	// TODO(VTOAudioControl): toggleAllMuted
	log_info(false, k_module, __FILE__, __LINE__, "%s requested; not available yet",
		 "VTOBasic::OnActionAudioMasterControlTriggered");
}

void VTOBasic::OnActionAdvAudioPropertiesTriggered()
{
	// TODO(OBSBasicAdvAudio): on_actionAdvAudioProperties_triggered opens the advanced audio properties
	log_info(false, k_module, __FILE__, __LINE__, "%s requested; not available yet",
		 "VTOBasic::OnActionAdvAudioPropertiesTriggered");
}

void VTOBasic::OnMixerDockLocationChanged()
{
	if (!mixerDetachAction)
		return;
	mixerDetachAction->setText(lookup_text(ui->mixerDock->isFloating() ? "main.mainframe.tooltip.reattach"
									   : "main.mainframe.tooltip.detach"));
}

void VTOBasic::OnMixerDockSeperateBtnClicked()
{
	ui->mixerDock->setFloating(!ui->mixerDock->isFloating());
	OnMixerDockLocationChanged();
}

void VTOBasic::OnMixerLayoutTriggerd()
{
	if (!App())
		return;
	config_t *global = App()->GlobalConfig();
	const bool vertical = !config_get_bool(global, "BasicWindow", "VerticalVolControl");
	config_set_bool(global, "BasicWindow", "VerticalVolControl", vertical);
	ApplyMixerLayout(vertical);
	if (mixerLayoutAction)
		mixerLayoutAction->setText(layout_action_text());
}

void VTOBasic::OnMixerOrderChanged()
{
	// TODO(VTOBasic mixer order): remember the dragged order of the current scene
}

void VTOBasic::ReorderAudioMixer()
{
	// TODO(VTOBasic mixer order): put the volume controls in the current scene's remembered order
}
