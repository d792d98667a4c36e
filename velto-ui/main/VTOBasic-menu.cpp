// The main menu's help, virtual-camera and laboratory entries.

#include "VTOBasic.h"

#include "common/VTOOpenSourceView.h"

#include "laboratory/VTOLaboratory.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "ui_OBSBasic.h"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOViews.h>

#include <QCursor>
#include <QMenu>
#include <QPushButton>

namespace {

constexpr const char *k_module = "main/main-menu";

void not_available(const char *slot)
{
	log_info(false, k_module, __FILE__, __LINE__, "%s requested; not available yet", slot);
}

} // namespace

void VTOBasic::showMainMenu()
{
	if (vto_get_app_exiting())
		return;
	// The press that closed the popup over the button must not open it again.
	if (mainMenuShown) {
		mainMenuShown = false;
		return;
	}
	mainMenuShown = true;
	auto *button = qobject_cast<QWidget *>(sender());
	const QPoint anchor = button ? button->mapToGlobal(button->rect().bottomLeft() + QPoint(0, 5)) : QCursor::pos();

	QMenu menu(this);
	vto_push_modal_view(&menu);
	menu.setObjectName(QStringLiteral("mainMenu"));
	menu.setWindowFlags(Qt::Popup | Qt::NoDropShadowWindowHint);
	menu.addActions(adjustedMenu());
	const bool outputs = isOutputActive();
	logoutAction->setEnabled(!outputs);
	ui->profileMenu->setEnabled(!outputs);
	mainMenuPopup = &menu;
	menu.exec(anchor);
	mainMenuPopup = nullptr;
	vto_pop_modal_view(&menu);
}

// TODO(VTOBasic main menu): the help links, dialogs and folders behind these entries

void VTOBasic::on_actionShowAbout_triggered()
{
	not_available("VTOBasic::on_actionShowAbout_triggered");
}

void VTOBasic::on_actionHelpPortal_triggered()
{
	not_available("VTOBasic::on_actionHelpPortal_triggered");
}

void VTOBasic::on_actionHelpOpenSource_triggered()
{
	vto_ui_step(false, k_module, "Main Menu Help Open Source License", "Click", __FILE__, __LINE__);
	VTOOpenSourceView view(this);
	view.exec();
}

void VTOBasic::on_actionDiscord_triggered() const
{
	not_available("VTOBasic::on_actionDiscord_triggered");
}

void VTOBasic::on_actionWebsite_triggered() const
{
	not_available("VTOBasic::on_actionWebsite_triggered");
}

void VTOBasic::on_actionContactUs_triggered(const QString &, const QString &)
{
	not_available("VTOBasic::on_actionContactUs_triggered");
}

void VTOBasic::on_actionRepair_triggered() const
{
	not_available("VTOBasic::on_actionRepair_triggered");
}

void VTOBasic::on_actionBlog_triggered() const
{
	not_available("VTOBasic::on_actionBlog_triggered");
}

void VTOBasic::on_actionStudioMode_triggered()
{
	not_available("VTOBasic::on_actionStudioMode_triggered");
}

void VTOBasic::on_actionVeltoPolicy_triggered() const
{
	not_available("VTOBasic::on_actionVeltoPolicy_triggered");
}

void VTOBasic::initVirtualCamMenu()
{
	// TODO(VTOBasic main menu): the virtual-camera menu and its entries
}

void VTOBasic::initLabMenu()
{
	// TODO(VTOBasic main menu): the entry's place among the other menu entries
	QAction *action = ui->menu_File->addAction(lookup_text("Basic.MainMenu.File.laboratory"));
	action->setObjectName(QStringLiteral("actionLaboratory"));
	connect(action, &QAction::triggered, this, &VTOBasic::actionLaboratory_triggered);
}

void VTOBasic::actionLaboratory_triggered()
{
	if (!laboratoryView) {
		auto *dialog = new VTOLaboratory(this);
		dialog->setObjectName(QStringLiteral("VTOLaboratory"));
		laboratoryView = dialog;
	}
	laboratoryView->show();
	laboratoryView->raise();
	laboratoryView->activateWindow();
}
