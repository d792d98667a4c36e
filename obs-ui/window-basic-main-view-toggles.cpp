// The View menu toggles of the main window that the form connects by name,
// and the hotkey slots that drive them.

#include "window-basic-main.hpp"

#include "obs-app.hpp"
#include "ui_OBSBasic.h"

#include <QAction>
#include <QCoreApplication>

void OBSBasic::on_toggleContextBar_toggled(bool visible)
{
	auto *app = qobject_cast<OBSApp *>(QCoreApplication::instance());
	if (config_t *global = app ? app->GlobalConfig() : nullptr)
		config_set_bool(global, "BasicWindow", "ShowContextToolbars", visible);
	// The drawing pen keeps the context bar hidden; it does not exist yet.
	ui->contextContainer->setVisible(visible);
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
