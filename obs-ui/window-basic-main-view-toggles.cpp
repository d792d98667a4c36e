// The View menu toggles of the main window that the form connects by name,
// and the hotkey slots that drive them.

#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "obs-app.hpp"
#include "source-tree.hpp"
#include "ui_OBSBasic.h"
#include "window-basic-adv-audio.hpp"

#include "window-main-frame.hpp"

#include <QAction>
#include <QCoreApplication>

void OBSBasic::on_toggleContextBar_toggled(bool visible)
{
	if (config_t *global = global_config())
		config_set_bool(global, "BasicWindow", "ShowContextToolbars", visible);
	// The drawing pen keeps the context bar hidden while it is on.
	if (!IsDrawPenMode())
		ui->contextContainer->setVisible(visible);
	UpdateContextBarDeferred(true);
}

void OBSBasic::on_toggleListboxToolbars_toggled(bool) {}

void OBSBasic::on_toggleStatusBar_toggled(bool visible)
{
	if (OBSFrameStatusBar *bar = frameStatusBar())
		bar->statusWidget()->setVisible(visible);
	if (config_t *global = global_config())
		config_set_bool(global, "BasicWindow", "ShowStatusBar", visible);
}

void OBSBasic::on_toggleSourceIcons_toggled(bool visible)
{
	ui->sources->SetSourceIconsVisible(visible);
	if (advAudioWindow)
		advAudioWindow->SetIconsVisible(visible);
	if (config_t *global = global_config())
		config_set_bool(global, "BasicWindow", "ShowSourceIcons", visible);
}

bool OBSBasic::ContextBarVisible() const
{
	return !ui->contextContainer->isHidden();
}

void OBSBasic::ShowContextBar()
{
	on_toggleContextBar_toggled(true);
	ui->toggleContextBar->setChecked(true);
}

void OBSBasic::HideContextBar()
{
	on_toggleContextBar_toggled(false);
	ui->toggleContextBar->setChecked(false);
}
