// The mixer dock's title actions and the mixer's arrangement.

#include "VTOBasic.h"

#include "audio-mixer/VTOAudioControl.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "mixer-content.hpp"
#include "obs-app.hpp"
#include "ui_OBSBasic.h"
#include "volume-control.hpp"
#include "window-dock.hpp"

#include <libwidgetkit/VTODockTitle.h>

#include <obs-compat/obs-compat.h>

#include <QAction>
#include <QBoxLayout>
#include <QDockWidget>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace {

constexpr const char *k_module = "main/main-frame";

// Without an application object the mixer counts as horizontal, and the action then offers the
// vertical arrangement.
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

// Makes the four title actions as children of the scroll area, which destroys them with itself.
// The detach and layout actions are kept in members because their texts change later; the other
// two are only needed here. VTOInit calls it once; another call would add a second set.
void VTOBasic::setupMixerDockActions()
{
	auto *master = new QAction(ui->hMixerScrollArea);
	master->setObjectName(QStringLiteral("audioMasterControl"));
	connect(master, &QAction::triggered, this, &VTOBasic::OnActionAudioMasterControlTriggered);
	// VTOAudioControl keeps the button's "muteAllAudio" and tool tip.
	master->setToolTip(lookup_text("Basic.Main.MuteAllAudio"));

	auto *advanced = new QAction(lookup_text("Basic.MainMenu.Edit.AdvAudio"), ui->hMixerScrollArea);
	advanced->setObjectName(QStringLiteral("audioAdvanced"));
	connect(advanced, &QAction::triggered, this, &VTOBasic::OnActionAdvAudioPropertiesTriggered,
		Qt::DirectConnection);

	mixerDetachAction = new QAction(ui->hMixerScrollArea);
	mixerDetachAction->setObjectName(QStringLiteral("detachBtn"));
	connect(mixerDetachAction, &QAction::triggered, this, &VTOBasic::OnMixerDockSeperateBtnClicked);
	// The dock can also be floated or docked by dragging, so the text follows the dock's own
	// signal and not just the button.
	connect(ui->mixerDock, &QDockWidget::topLevelChanged, this, &VTOBasic::OnMixerDockLocationChanged);
	// The action was made without a text; this gives it the first one, and must come after the
	// member is set.
	OnMixerDockLocationChanged();

	mixerLayoutAction = new QAction(layout_action_text(), ui->hMixerScrollArea);
	connect(mixerLayoutAction, &QAction::triggered, this, &VTOBasic::OnMixerLayoutTriggerd);
	if (auto *title = ui->mixerDock->titleWidget()) {
		title->setButtonActions({master, advanced});
		title->setAdvButtonActions({mixerDetachAction.data(), mixerLayoutAction.data()});
		// The buttons exist only after setButtonActions. The mute button is found by its object
		// name and given the present mute state, which may already be on at start-up.
		for (QToolButton *button : title->getButtons())
			if (button->objectName() == QLatin1String("audioMasterControl"))
				button->setProperty("muteAllAudio", VTOAudioControl::instance()->isAllMuted());
	}
}

void VTOBasic::OnActionAudioMasterControlTriggered() const
{
	VTOAudioControl::instance()->toggleAllMuted();
}

void VTOBasic::OnActionAdvAudioPropertiesTriggered()
{
	on_actionAdvAudioProperties_triggered();
}

void VTOBasic::OnMixerDockLocationChanged()
{
	// A call before setupMixerDockActions, or after the action is gone, has nothing to name.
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
	// Flips the setting, makes the strips again and names the action.
	ToggleMixerLayout();
}

// The text is read from the stored setting, so the setting must be flipped before this is called;
// otherwise the action would offer the arrangement already in use.
void VTOBasic::updateMixerLayoutActionText()
{
	if (mixerLayoutAction)
		mixerLayoutAction->setText(layout_action_text());
}

// Saves the order of the strips for the current scene, read from the layout as it stands now. The
// visible page of the stack decides whether the horizontal or the vertical strips are read. With
// no box layout or no scene, the stored order stays as it was.
void VTOBasic::OnMixerOrderChanged()
{
	auto *area = qobject_cast<QScrollArea *>(ui->stackedMixerArea->currentWidget());
	QWidget *content = area ? area->widget() : nullptr;
	auto *box = content ? qobject_cast<QBoxLayout *>(content->layout()) : nullptr;
	if (!box)
		return;
	std::vector<MixerOrderItem> items;
	for (int i = 0; i < box->count(); ++i) {
		// The layout may hold spacers or other widgets, for which the cast gives null: strip,
		// strip, spacer yields two items.
		auto *strip = qobject_cast<VolControl *>(box->itemAt(i)->widget());
		if (!strip)
			continue;
		// A null uuid becomes an empty text, since a string cannot be made from null.
		const char *uuid = obs_source_get_uuid(strip->GetSource());
		items.push_back({obs_source_get_name(strip->GetSource()), uuid ? uuid : ""});
	}
	OBSSceneAutoRelease scene = GetCurrentScene();
	const char *sceneUuid = scene ? obs_source_get_uuid(obs_scene_get_source(scene)) : nullptr;
	if (!sceneUuid)
		return;
	MixerOrder().updateOrder(sceneUuid, std::move(items));
}

void VTOBasic::ReorderAudioMixer()
{
	SortVolumeControls();
}
